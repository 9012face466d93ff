// The entry sequence both programs share (apps/common/app_head.h).
#include "apps/common/app_head.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "apps/common/app_services.h"
#include "apps/common/app_usage.h"
#include "core/files/folders.h"
#include "core/files/script_io.h"
#include "core/messages/msg_box.h"
#include "core/start/app_run.h"
#include "core/start/app_state.h"
#include "core/start/cmd_line.h"
#include "core/start/help.h"
#include "core/start/hooks.h"
#include "core/store/runtime.h"
#include "core/text/scratch_arena.h"
#include "data/records/app_start.h"
#include "data/records/session_state.h"
#include "platform/frontends/run_windows.h"
#include "platform/system/end_signals.h"
#include "platform/winsys/win_core.h"
#include "ui/menus/popup_install.h"
#include "ui/windows/ui_install.h"

namespace eng::apphead {

namespace {

int ExitCode(Status s) { return s > 255 ? 255 : static_cast<int>(s); }

// The exit code of a command line that names an option nobody reads.
constexpr int kExitUsage = 2;

// A run without a terminal does its RUN command and INPUT file; with neither
// it had nothing to do.
bool NothingToRun() {
  ScratchScope scope;
  StrPair run = CmdOption(kOptRun);
  StrPair input = CmdOption(kOptInput);
  return (!run.ok() || run.empty()) && (!input.ok() || input.empty());
}

// The name the program was started under, without its folder.
std::string ProgramName(int argc, const char* const* argv) {
  std::string_view name = argc > 0 && argv[0] ? std::string_view(argv[0]) : std::string_view();
  size_t slash = name.rfind('/');
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  return std::string(name);
}

// The window layer over the run's window system: in a terminal, or over the
// headless front end when there is none, so that windows, forms and window
// statements work in both; only the main window is left out of a batch run,
// which ends with the status of its commands.
void InstallWindowLayer(plat::RunWindows& windows) {
  plat::WinSystem* ws = &windows.ws();
  MsgBoxSetService(&windows.msgbox());
  UiInstallServices(ws);
  UiInstallPopupServices(ws);
  AppInstallWindowServices(ws);
  if (windows.batch()) {
    ScriptSetAttended(false);
    windows.SetCancelNotice(&ScriptSetUnanswered);
    AppRunServices run = Core().run.services;
    run.main_window = nullptr;
    AppRunServicesSet(run);
  }
}

// A run that a signal asked to end: says so, then ends by that signal.
void EndedBySignal(const std::string& program) {
  const int sig = plat::EndSignalled();
  if (!sig) return;
  std::fprintf(stderr, "%s: terminado por %s\n", program.c_str(), plat::EndSignalName(sig));
  std::fflush(stdout);
  std::fflush(stderr);
  plat::EndSignalsFinish();
}

}  // namespace

int AppHeadMain(const AppHeadDesc& head, int argc, const char* const* argv) {
  const std::string program = ProgramName(argc, argv);
  if (CmdHelpAsked(argc, argv)) {
    const std::string usage = AppUsageText(program, std::string_view(head.identity).substr(0, 2));
    std::fwrite(usage.data(), 1, usage.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 255;
  }
  if (CmdVersionAsked(argc, argv)) {
    std::printf("%s %s %.*s\n", program.c_str(), head.title, static_cast<int>(kAppVersion.size()), kAppVersion.data());
    return std::fflush(stdout) == 0 ? 0 : 255;
  }
  if (const std::string unknown = CmdUnknownOption(argc, argv); !unknown.empty()) {
    // A misspelt switch is no run of something else: refused before anything
    // starts, with the options that exist.
    std::fprintf(stderr, "%s: opción desconocida: %s\n\n", program.c_str(), unknown.c_str());
    const std::string usage = AppUsageText(program, std::string_view(head.identity).substr(0, 2));
    std::fwrite(usage.data(), 1, usage.size(), stderr);
    return kExitUsage;
  }
  // A hang-up, SIGTERM or SIGINT from here on ends the run at its next step,
  // as an ordinary end does, instead of killing it between two.
  plat::EndSignalsInstall();
  MemSetLimits(kArenaKb, 0xFFFF);
  AppSetActionCallback(head.action);
  AppSetScreenSize(kGridColumns, kGridRows, 0, 0, 0, 0);
  // The display font (kFontFace, kFontHeight, kFontWidth, kFontWeight) is
  // the window layer's; the grid's 12 x 24 cell is its default.
  //
  // Without a terminal every box is written to standard error and answered
  // with its safe default, and a window that waits cancels the run; in a
  // terminal the window system shows both. It lives to the end of the
  // process: the engine's tables keep its windows until then.
  static plat::RunWindows windows(program);
  windows.Open();
  AppInstallScriptServices();
  InstallWindowLayer(windows);
  AppFunctionsSet(head.functions);

  Status s = AppStartArgv(nullptr, argc, argv, StrFromC(head.identity), StrFromC(head.title), kStartFlags,
                          head.phase);
  if (s) {
    windows.Close();
    EndedBySignal(program);
    return ExitCode(s);
  }
  Status run = kOk;
  {
    ScratchScope scope;
    StrPair menu = AppStartMenuName(StrFromC(head.menu));
    run = AppRunMenu(menu);
  }
  if (windows.batch() && run == kOk && NothingToRun()) {
    std::fprintf(stderr,
                 "%s: nada que hacer: sin terminal solo se ejecutan /RUN:'orden' y /INPUT:fichero "
                 "(%s --help)\n",
                 program.c_str(), program.c_str());
  }
  // The files closed first, then the session marked closed (or left open
  // for the next start to recover, when something could not be finished).
  SessionEnd();
  // The shut-down reports errors only; a run that stopped on a smaller
  // status (a procedure stopped at a statement, a cancel) did not end
  // normally either, and its exit code says so.
  Status end = AppShutdown(head.phase, run);
  // A window that waited in a batch run cancelled it, whatever came after.
  if (windows.cancelled() && run == kOk) run = kStCancelled;
  windows.Close();
  EndedBySignal(program);
  return ExitCode(end ? end : run);
}

}  // namespace eng::apphead
