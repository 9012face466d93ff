// The window statements of procedures, served as the screen slot's
// extension of the statement handler chain.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/messages/err_register.h"
#include "core/proc/exec_handlers.h"
#include "core/proc/exec_keywords.h"
#include "core/store/dyn_strings.h"
#include "core/store/runtime.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/text/cp1252.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "ui/accept/accept_def.h"
#include "ui/accept/accept_win.h"
#include "ui/menus/chooser.h"
#include "ui/menus/progress_win.h"
#include "ui/screens/screen_labels.h"
#include "ui/windows/ui_state.h"
#include "ui/windows/win_levels.h"
#include "ui/windows/win_stack.h"

namespace eng {

namespace {

bool IsProgress(StrPair t) { return StrCase(StrTrim(t, 3), 1).view() == "PROGRESS"; }

Status NotServed(uint16_t code, const ExecArgs& args) {
  if (ExecHandler next = Ui().levels.next_extension) return next(code, args);
  return kExecNotServed;
}

Status Accept(const ExecArgs& args) {
  if (args.count != 1 || args.Text(1).empty()) return kStSyntax;
  const WinLevel level = WinLevelCurrent();
  // The prompt is written at the cursor, as PRINT writes, and the field
  // follows it: a field placed at the cursor would push its prompt out of
  // the window to the left.
  size_t prompt = 0;
  {
    ScratchScope scope;
    const AcceptDef def = AcceptDefParse(StrOf(args.Text(1).str() + " "));
    const AcceptLabel label = AcceptItemLabel(def, 1);
    if (!label.placed) prompt = label.shown.size();
  }
  const std::string field = args.Text(1).str() + "/ROW=" + std::to_string(level.cursor_row) +
                            "/COL=" + std::to_string(level.cursor_column + prompt);
  return DynStrPush(sl::kPendingAccept, StrOf(field));
}

Status Read(const ExecArgs& args) {
  const uint16_t first = WinLevelCurrent().first_entry;
  std::string definition;
  for (uint16_t i = first; i < DynStrCount(sl::kPendingAccept); ++i) {
    if (!definition.empty()) definition += ',';
    definition.append(DynStrGet(sl::kPendingAccept, i).view());
  }
  definition += ' ';
  definition.append(args.Text(1).view());
  // The pending fields are read once.
  DynStrPopTo(sl::kPendingAccept, first);
  return WinCmdRead(StrOf(definition));
}

Status Print(const ExecArgs& args) {
  const WinLevel level = WinLevelCurrent();
  StrPair text = args.Text(1);
  if (WinTop() == plat::kNoWindow)
    return ErrIncident(kStWindowsControl, StrOf("PRINT: no hay ninguna ventana abierta donde escribir"), false);
  if (ScreenLabelDraw(level.cursor_row, level.cursor_column, text) != kOk)
    return ErrIncident(kStWindowsControl, StrOf("PRINT: el texto no se puede dibujar"), false);
  WinLevelSetCursor(level.cursor_row, level.cursor_column + text.len);
  return kOk;
}

Status Open(const ExecArgs& args) {
  if (WinCmdOpen(args.Int(1), args.Int(2), args.Text(3)) != 0)
    return ErrIncident(kStWindowsControl, StrOf("WINOPEN: la ventana no se puede crear"), false);
  if (WinLevelPush() != 0)
    return ErrIncident(kStDataOutBound, StrOf("WINOPEN: ya hay siete niveles de ventanas abiertos"), false);
  return kOk;
}

Status CloseLastWindow() {
  Status s = WinCmdClose();
  if (s == kOk) WinLevelPop();
  return s;
}

// WINMENU prompt, items: the chooser in a popup of its own; _STAT holds the
// 1-based choice (0 none) and the popup closes after a choice. Every answer
// lets the procedure go on: the choice is no status, whatever its number.
Status Menu(const ExecArgs& args) {
  SysVarSet(kVarStat, 0);
  if (args.Text(1).empty() || args.Text(2).empty())
    return ErrIncident(kStDataError, StrOf(Cp1252("WINMENU: hacen falta un título y una lista de opciones").view()), false);
  const uint16_t choice = ChoiceSelect(args.Text(1), args.Text(2), kChoiceOwnPopup);
  if (choice == kChoiceNone) return ErrIncident(kStWindowsControl, StrOf(Cp1252("WINMENU: la lista de selección no se puede abrir").view()), false);
  SysVarSet(kVarStat, static_cast<int16_t>(choice));
  if (choice != 0) ChoiceClose();
  return kOk;
}

// WINPROG text, or WINPROG n: a step of the progress window that shows the
// text, or moves the bar on by n (0 counts as 1); _STAT and the result are
// the step's answer, 122 once the user has cancelled.
Status ProgressStep(const ExecArgs& args) {
  const Status s = args.Kind(1) == 1 && !args.Text(1).empty()
                       ? ProgTextStep(0, 0, args.Text(1))
                       : ProgStep(0, static_cast<uint32_t>(std::max(args.Int(1), 0)), StrPair{});
  SysVarSet(kVarStat, static_cast<int16_t>(s));
  return s;
}

// WINOPEN kind, total, 'PROGRESS': the progress state starts again, with
// the first argument as its width and the second, read as a decimal
// integer, as its total; the window opens at the first step. A first
// argument too small for a bar and its Cancel button (a kind, such as the
// 1 procedures write, rather than pixels) gives the usual width.
Status ProgressReset(const ExecArgs& args) {
  constexpr int32_t kNarrowest = 120;  // pixels: the button and a bar beside it
  ScratchScope scope;
  const std::string text = StrTrim(args.Text(2), 3).str();
  const int64_t total = std::strtoll(text.c_str(), nullptr, 10);
  const int32_t width = args.Int(1) < kNarrowest ? 0 : std::min<int32_t>(args.Int(1), 0xFFFE);
  ProgReset(static_cast<uint16_t>(width), static_cast<uint32_t>(std::clamp<int64_t>(total, 0, INT32_MAX)),
            StrPair{});
  return kOk;
}

}  // namespace

Status WinStatements(uint16_t code, const ExecArgs& args) {
  switch (code) {
    case kExecAccept:
      return Accept(args);
    case kExecBounds: {
      // The form's caption says what it asks, in a terminal and in the line
      // that names a form nobody answered.
      ScratchScope scope;
      return AcceptWinRun(StrOf(Cp1252("Límites").view()), args.Text(1)).status;
    }
    case kExecColor:
      WinLevelSetColor(args.Int(1), args.Int(2));
      return kOk;
    case kExecLocate:
      WinLevelSetCursor(args.Int(1), args.Int(2));
      return kOk;
    case kExecPrint:
      return Print(args);
    case kExecRead:
      return Read(args);
    case kExecWait:
      return WinCmdWait(args.Text(1));
    case kExecWinOpen:
      if (args.count < 3) return kStSyntax;
      if (IsProgress(args.Text(3))) return ProgressReset(args);
      return Open(args);
    case kExecWinClose:
      if (IsProgress(args.Text(1))) {
        ProgClose();
        return kOk;
      }
      return CloseLastWindow();
    case kExecWinMenu:
      return Menu(args);
    case kExecWinProg:
      return ProgressStep(args);
    case kExecWinSelect: {
      // Checked before anything changes: a level that has no window is refused.
      const int n = args.Int(1);
      if (n < 1 || n > WinCmdCount() || n >= kWinLevels) return kStDataError;
      WinLevelSelect(n);
      return WinCmdSelect(n);
    }
    default:
      break;
  }
  return NotServed(code, args);
}

void WinStatementsInstall() {
  ExecHandler& slot = Core().exec.extensions[kExecSlotScreen];
  if (slot != &WinStatements) Ui().levels.next_extension = slot;
  ExecHandlerExtend(kExecSlotScreen, &WinStatements);
  ExecServices services = ExecGetServices();
  services.winopen_close = &CloseLastWindow;
  ExecSetServices(services);
}

}  // namespace eng
