/*
 * Keeps a one-row disabled edit control, child id kIdStatus2, on the window's last visible row,
 * and composes its text for procedure commands. MainStatusShow finds or creates the control,
 * MainStatusFit moves it again with LineRect after a resize, and MainStatusOfProcedure builds the
 * text from a parsed command and a status.
 */
#include "ui/menus/main_status.h"

#include <algorithm>

#include "core/messages/err_names.h"
#include "core/start/app_verbs.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "platform/winsys/win_core.h"
#include "ui/fields/ctl_dialog.h"
#include "ui/windows/ui_state.h"

namespace eng {

namespace {

// The last row of the window's client area that shows, its full width: on
// the terminal desk the terminal's last row is the key row's.
plat::Rect LineRect(const plat::WinSystem& ws, plat::Hwnd window) {
  const plat::Rect client = ws.ClientRect(window);
  const int cell = ws.metrics().cell_h;
  // The line is one row up from the bottom, or two on the terminal desk; a client area shorter
  // than that puts it at y 0.
  const int above = (ws.terminal_desk() ? 2 : 1) * cell;
  const int indent = ws.metrics().cell_w;  // in line with the key row
  return {indent, client.h > above ? client.h - above : 0, std::max(0, client.w - indent), cell};
}

}  // namespace

void MainStatusShow(plat::Hwnd window, std::string_view text) {
  plat::WinSystem* ws = UiWs();
  if (!ws || !ws->IsWindow(window)) return;
  plat::Hwnd line = ws->FindChild(window, kIdStatus2);
  if (!line) {
    // An empty text never creates the line, so the control exists only once something has been
    // shown.
    if (text.empty()) return;
    const plat::Rect r = LineRect(*ws, window);
    line = CtlEditCreate(window, r.x, r.y, r.w, r.h, kIdStatus2, kEditDisabled);
    if (!line) return;
  }
  ws->SetText(line, text);
}

void MainStatusFit(plat::Hwnd window) {
  plat::WinSystem* ws = UiWs();
  if (!ws || !ws->IsWindow(window)) return;
  if (const plat::Hwnd line = ws->FindChild(window, kIdStatus2)) ws->Move(line, LineRect(*ws, window));
}

std::optional<std::string> MainStatusOfProcedure(StrPair command, Status status) {
  ScratchScope scope;
  const AppCommand c = AppParseVerb(command);
  if (AppVerbOf(c.verb_and_status) != kVerbPrcExec) return std::nullopt;
  std::string file = c.rest.ok() ? StrTrim(c.rest, 3).str() : std::string();
  // A name holding * or ? is dropped, which leaves only the status name.
  if (file.find_first_of("*?") != std::string::npos) file.clear();
  const StrPair name = ErrName(status);
  std::string text = file.empty() ? std::string() : file + ": ";
  // A status without a name gives "file: " alone, or the empty text when there is no file either;
  // this is still a value, not nullopt.
  if (name.ok()) text.append(name.view());
  return text;
}

}  // namespace eng
