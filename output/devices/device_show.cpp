/*
 * Decides what becomes of a file a device put in place. When ChildViewerPath gives a program for
 * the viewer, ChildViewFile opens the device's name. Otherwise an attended window run shows a text
 * in the report viewer, and any other case gets an information box with the path. A file that is
 * not shown is kept in the output state until DeviceWrittenTake hands it over and clears it.
 */
#include "output/devices/device_show.h"

#include <filesystem>

#include "core/messages/msg_box.h"
#include "core/text/scratch_arena.h"
#include "output/devices/channels.h"
#include "output/devices/child_programs.h"
#include "output/devices/output_state.h"

namespace eng {

namespace {

// The file a device put in place: its staged target, else its name.
std::string WrittenPath(const DeviceRecord& d) {
  return DeviceFullPath(d.staged.target().empty() ? std::string_view(d.name) : std::string_view(d.staged.target()));
}

// Whether a person can read the engine's viewer now.
bool Attended() {
  const OutputConfig& c = Out().config;
  return c.win && (!c.attended || c.attended());
}

}  // namespace

std::string DeviceFullPath(std::string_view name) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(std::string(name)), ec);
  // If the path cannot be made absolute, the name comes back as given.
  if (ec) return std::string(name);
  return p.lexically_normal().string();
}

void DeviceTellWritten(std::string_view path, std::string_view cause) {
  std::string text = std::string(kMsgFileWritten.view()) + std::string(path);
  if (!cause.empty()) text += " (" + std::string(cause) + ")";
  ScratchScope scope;
  MsgBox(StrOf(text), StrOf(""), 1);
}

Status DeviceShowFile(DeviceRecord& d, uint16_t viewer) {
  if (!ChildViewerPath(viewer).empty()) return ChildViewFile(viewer, d.name);
  const std::string path = WrittenPath(d);
  // Only viewer 1 goes to the report viewer, and only when the device has an open channel.
  if (viewer == 1 && Attended() && d.has_channel) return ReportWinShowFile(d, path);
  DeviceTellWritten(path, ChildViewerMissing(viewer));
  return kOk;
}

void DeviceNoteWritten(const DeviceRecord& d) { Out().written = WrittenPath(d); }

std::string DeviceWrittenTake() {
  std::string path = std::move(Out().written);
  // A moved-from string is left unspecified, so clearing it makes the next take empty.
  Out().written.clear();
  return path;
}

}  // namespace eng
