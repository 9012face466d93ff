/*
 * Finds and starts viewer programs, and runs shell commands whose output is read through a pipe.
 * ChildViewFile gets its program from ChildViewerPath (the configured program of the number, else
 * the default, searched along PATH) and starts it through ChildStart; a failure is recorded with
 * ChildViewerMissing's text. ChildStart and ChildRunPiped flush every device first, and
 * ChildRunPiped turns the platform's result into a status; ChildRunCapture is ChildRunPiped with a
 * sink that gathers the text.
 */
#include "output/devices/child_programs.h"

#include <unistd.h>

#include "core/messages/err_register.h"
#include "core/text/cp1252.h"
#include "core/text/str_pair.h"
#include "output/devices/device.h"
#include "output/devices/output_messages.h"
#include "output/devices/output_state.h"
#include "platform/system/child_process.h"

namespace eng {

namespace {

// Runnable means the process may execute the path (access with X_OK), not merely that it exists.
bool Runnable(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

std::string FindOnPath(const std::string& program) {
  if (program.empty()) return {};
  // A name holding "/" is checked as given and never searched along PATH.
  if (program.find('/') != std::string::npos) return Runnable(program) ? program : std::string();
  const char* path = ::getenv("PATH");
  // With PATH unset, "/usr/bin:/bin" is searched.
  std::string_view dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  for (;;) {
    size_t end = dirs.find(':', start);
    std::string dir(dirs.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    // Empty entries (a leading, trailing or doubled ":") are skipped rather than taken as the
    // current directory.
    if (!dir.empty() && Runnable(dir + "/" + program)) return dir + "/" + program;
    if (end == std::string_view::npos) return {};
    start = end + 1;
  }
}

}  // namespace

std::string ChildViewerPath(uint16_t n) {
  if (n < 1 || n > 5) return {};
  const OutputConfig& c = Out().config;
  // viewers is indexed by n itself (1-5); an empty entry falls back to viewer_default.
  return FindOnPath(c.viewers[n].empty() ? c.viewer_default : c.viewers[n]);
}

Status ChildViewFile(uint16_t n, std::string_view file) {
  // Only one pair of surrounding quotes goes: "\"informe.pdf\"" becomes informe.pdf.
  if (file.size() >= 2 && file.front() == '"' && file.back() == '"') file = file.substr(1, file.size() - 2);
  std::string program = ChildViewerPath(n);
  std::string what;
  if (program.empty()) {
    what = ChildViewerMissing(n);
  } else if (ChildStart({program, std::string(file)}) != kOk) {
    what = std::string(kMsgViewerNoStart.view()) + " " + program;
  } else {
    return kOk;
  }
  // Both failures, missing and not started, are recorded as kStChildExec with the text and the
  // file.
  return OutRecord(OutFail(kStChildExec, what, file));
}

std::string ChildViewerMissing(uint16_t n) {
  static constexpr auto k1 = Cp1252("ficheros de texto: instale un editor de textos");
  static constexpr auto k2 = Cp1252("páginas web: instale un navegador");
  static constexpr auto k3 = Cp1252("ficheros PDF: instale un visor de PDF");
  static constexpr auto k4 = Cp1252("documentos: instale un procesador de textos");
  static constexpr auto k5 = Cp1252("documentos de oficina: instale un paquete ofimático");
  // kKinds is indexed by n - 1, so viewer 3 gets k3.
  static constexpr std::string_view kKinds[] = {k1.view(), k2.view(), k3.view(), k4.view(), k5.view()};
  if (n < 1 || n > 5) return std::string(kMsgNoViewerNumber.view()) + " " + std::to_string(n);
  const OutputConfig& c = Out().config;
  const std::string& configured = c.viewers[n].empty() ? c.viewer_default : c.viewers[n];
  return std::string(kMsgNoViewer.view()) + std::string(kKinds[n - 1]) + " o " +
         (configured == "xdg-open" ? std::string("xdg-utils") : configured);
}

Status ChildStart(const std::vector<std::string>& argv) {
  DeviceFlushAll();  // the child may read what a report is writing
  return plat::ChildStartDetached(argv) ? kOk : kStLowFailure;
}

Status ChildRunPiped(std::string_view command, const ChildOutSink& sink) {
  std::vector<std::string> argv = {"/bin/sh", "-c", std::string(command)};
  DeviceFlushAll();  // the child may read what a report is writing
  plat::ChildResult r = plat::ChildRunPiped(
      argv,
      [&](const char* bytes, size_t n) -> int { return sink ? sink(std::string_view(bytes, n)) : 0; },
      Out().config.child_limit_ms);
  // The checks go in order: the shell not started, then a sink's non-zero answer as the status,
  // then the time limit.
  if (!r.started) return ErrIncident(kStFileNotFound, StrOf(command), true);
  if (r.stopped) return static_cast<Status>(r.stopped);
  if (r.timed_out) return ErrIncident(kStDeviceTimeout, StrOf(command), true);
  return kOk;
}

Status ChildRunCapture(std::string_view command, std::string& text) {
  text.clear();
  return ChildRunPiped(command, [&](std::string_view chunk) -> Status {
    // A chunk that would pass kMaxText is refused whole; text keeps what came before it.
    if (text.size() + chunk.size() > kMaxText) return kStStringTooLong;
    text.append(chunk);
    return kOk;
  });
}

}  // namespace eng
