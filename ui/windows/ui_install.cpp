/*
 * Connects the window layer to the core at installation. It first stores the window system. It
 * then replaces chosen members of the core's start, run, verb and message-box service tables with
 * functions from this layer. Each table is read, changed and written back whole, so members set
 * elsewhere are kept. The main window, accept, hook and statement windows are installed after the
 * tables.
 */
#include "ui/windows/ui_install.h"

#include <string>
#include <utility>

#include "core/messages/msg_box.h"
#include "core/start/app_run.h"
#include "core/start/app_state.h"
#include "core/start/app_verbs.h"
#include "core/store/runtime.h"
#include "core/text/cp1252.h"
#include "ui/accept/accept_win.h"
#include "ui/accept/hook_win.h"
#include "ui/fields/field_values.h"
#include "ui/menus/main_window.h"
#include "ui/screens/screen_open.h"
#include "ui/windows/font_cfg.h"
#include "ui/windows/geom.h"
#include "ui/windows/ui_state.h"
#include "ui/windows/win_levels.h"
#include "ui/windows/win_loop.h"
#include "ui/windows/win_stack.h"

namespace eng {

void UiInstallServices(plat::WinSystem* ws) {
  // Set first, so the UiWs calls made by the grid and font code below already find it.
  UiSetWinSystem(ws);
  AppStartServices start = AppGetStartServices();
  start.grid_size = [](uint16_t columns, uint16_t rows) { WinGridSetSize(columns, rows, true); };
  // The third margin parameter is ignored and spacing -1 keeps the grid's own.
  start.grid_margins = [](uint16_t left, uint16_t top, uint16_t, uint16_t bottom) {
    WinGridSetMargins(left, top, bottom, -1);
  };
  start.font_cfg_load = &FontCfgLoad;
  start.field_provider = &ScreenFieldProvider;
  AppSetStartServices(start);
  // The program may have set its grid before the layer was there.
  const AppGrid& grid = AppGetGrid();
  // Replays the grid the core holds onto the base grid; margins[2] is not used, matching the start
  // service above.
  WinGridSetSize(grid.columns, grid.rows, true);
  WinGridSetMargins(grid.margins[0], grid.margins[1], grid.margins[3], -1);
  // The main window's grid and its menu row must fit the terminal; a smaller
  // one says so, and how large it must be.
  if (ws) {
    // One row more than the grid leaves room for the menu row, e.g. an 80 x 25 grid needs an 80 x
    // 26 terminal.
    const int cols = grid.columns, rows = grid.rows + 1;
    std::string notice(Cp1252("Terminal demasiado pequeña: agrándela a ").view());
    notice += std::to_string(cols) + " x " + std::to_string(rows) + std::string(Cp1252(" o más").view());
    ws->SetMinimumArea(cols, rows, std::move(notice));
  }

  AppRunServices run = Core().run.services;
  // A window counts as open while the window stack has a top window.
  run.window_open = [] { return WinTop() != plat::kNoWindow; };
  run.modal_loop = []() -> Status {
    // The loop's result is not checked; the service always answers kOk.
    WinModalLoop(plat::kNoWindow);
    return kOk;
  };
  run.screen_close = [](int32_t which) { return ScreenClose(which); };
  AppRunServicesSet(run);
  MainWindowInstall();

  // The verb's argument is ignored.
  AppVerbServiceSet(kVerbFontSet, [](StrPair) { return FontSetVerb(); });

  MsgBoxHooks hooks = Core().msgbox.hooks;
  hooks.top_window = []() -> uint64_t { return WinTop(); };
  hooks.engine_window_open = [] { return WinTop() != plat::kNoWindow; };
  hooks.drop_pending_messages = [] {
    // Pending messages are only discarded when a window system is set.
    if (plat::WinSystem* w = UiWs()) w->DiscardPending();
  };
  MsgBoxSetHooks(hooks);
  AcceptInstall();
  MantHookWinInstall();
  WinStatementsInstall();
}

}  // namespace eng
