/*
 * Runs a small editable table whose columns come from an accept definition's items, with the
 * accept form's fields laid over the current row. LinsGridPadCreate selects the form in grid
 * layout, opens a list level with one column per item, and installs _linsGridPadActionWin as the
 * window's action handler. Grid events reach _linsGridPadAction, which turns popup choices into
 * grid codes for GridCode. Window actions are routed to the Movs functions or the screens' default
 * handling, and a successful step redraws the lines.
 */
#include "ui/accept/grid_pad.h"

#include <cctype>
#include <iterator>
#include <string>
#include <vector>

#include "core/messages/err_assert.h"
#include "core/messages/msg_box.h"
#include "core/messages/msg_catalog.h"
#include "core/start/hooks.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "core/text/str_items.h"
#include "platform/winsys/win_messages.h"
#include "ui/accept/accept_def.h"
#include "ui/accept/accept_win.h"
#include "ui/documents/grid_slots.h"
#include "ui/documents/list_level.h"
#include "ui/documents/movs_line.h"
#include "ui/documents/movs_win.h"
#include "ui/menus/popups.h"
#include "ui/screens/screen_actions.h"
#include "ui/screens/screen_dispatch.h"
#include "ui/screens/screen_open.h"
#include "ui/screens/screen_table.h"
#include "ui/windows/action_codes.h"
#include "ui/windows/key_rows.h"
#include "ui/windows/ui_state.h"
#include "ui/windows/win_stack.h"

namespace eng {

namespace {

// Set in the window record's state once the lines are entered; GridCode's focus step does nothing
// while it holds.
constexpr uint8_t kStateLines = 4;
constexpr uint16_t kAnswerCloseWindow = 8;
// Answered once the close request succeeded, since the record a redraw would need is gone.
constexpr Status kAnswerClosed = 4;
constexpr Status kFormComplete = 64;
constexpr uint16_t kSubPrv = 3, kSubNxt = 5, kSubIns = 9, kSubDel = 10, kSubOk = 100;
constexpr uint16_t kLinesEntered = 35;

// The grid codes the popup's items stand for ("Visualizar,Insertar,Eliminar,Buscar").
constexpr uint16_t kPopupCodes[] = {kGridEnter, kGridF9, kGridF8, 109};

ListLevel* PadLevel(const ScreenWin& w) { return ListLevelGet(w.list_level); }

// The pad's grid codes that act on the lines; a status of 128 or more from
// the grid's own step (the popup) skips the redraw.
Status GridCode(ScreenWin* w, uint16_t level, uint16_t code) {
  ListLevel* lv = ListLevelGet(level);
  const ScreenDesc screen = ScreenCurrent();
  switch (code) {
    case kGridEnter: return MovsGridOpenLine(w, -1);
    case kGridF8: return MovsLineDelete(screen, lv ? &lv->lines : nullptr, false);
    case kGridF9: return MovsLineInsert(screen, w, lv ? &lv->lines : nullptr);
    case kGridClick: {
      const uint16_t row = lv ? GridSelectedRow(lv->grid) : kGridNone;
      const int target = row != kGridNone ? row : (lv && lv->lines.used ? lv->lines.used - 1 : 0);
      return MovsGridGoLine(w, target);
    }
    case kGridFocus: {
      // Skipped when the pad is already editing lines or has no level, so a repeated focus does
      // not run the control step again.
      if (w->state == kStateLines || !lv) return kOk;
      const uint16_t row = GridSelectedRow(lv->grid);
      if (row != kGridNone) LinsSetCurrent(lv->lines, static_cast<uint16_t>(row + 1));
      const Status s = MovsLinsControlLine(screen, kGridFocus);
      if (ScreenWin* now = ScreenWinGet(-1)) now->state = kStateLines;
      return s;
    }
    default: return kOk;
  }
}

}  // namespace

uint16_t GridPadColumnWidth(StrPair type) {
  ScratchScope scope;
  // Trims the type and drops one pair of matching quotes, so "'A50'" reads as A50.
  std::string t = StrTrim(type, 3).ok() ? StrTrim(type, 3).str() : std::string();
  if (t.size() >= 2 && (t.front() == '\'' || t.front() == '"') && t.back() == t.front()) t = t.substr(1, t.size() - 2);
  if (t.empty()) return 0;
  unsigned width = 0;
  // Digits are read from the second character, past the type letter, up to the first non-digit; no
  // digit is added once the value reaches 10000.
  for (size_t i = 1; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])) && width < 10000; ++i)
    width = width * 10 + static_cast<unsigned>(t[i] - '0');
  return static_cast<uint16_t>(width);
}

uint16_t LinsGridPadCreate(StrPair title, StrPair definition, uint16_t rows, uint16_t limit, ScreenKeyFilter hook,
                           ListKeyCallback callback) {
  const std::string def = definition.ok() ? definition.str() : std::string();
  // A form that cannot be selected gives its status as the result, before any level is opened.
  if (Status s = AcceptWinSelect(StrOf(def), kAcceptGrid)) return s;
  const AcceptDef parsed = AcceptDefParse(StrOf(def));
  std::string headings, columns;
  for (size_t i = 1; i <= parsed.items.size(); ++i) {
    uint16_t width = GridPadColumnWidth(StrOf(parsed.items[i - 1].Part(2)));
    // An item typed by a field reference has no length of its own: its field's.
    if (width == 0) width = ScreenFieldGet(static_cast<int>(i)).storage_len;
    if (i > 1) {
      headings += ",";
      columns += ",";
    }
    std::string label = AcceptItemLabel(parsed, i).shown;
    // Headings are a comma list, so a comma in a label would split it into two columns.
    for (char& c : label)
      if (c == ',') c = ' ';
    headings += label;
    columns += "'" + std::string(width ? width : 1, ' ') + "'";
  }
  if (!callback) callback = &_linsGridPadAction;
  const uint16_t level = ListLevelOpen(title, StrOf(headings), StrOf(columns), rows, limit, kGridPadFlags,
                                       std::move(callback));
  // Results of kStFirstError or more are failures: the form's screen record is closed so nothing
  // stays open, and kListNone is reported as kStDataOutBound.
  if (level >= kStFirstError) {
    ScreenClose(-1);
    return level == kListNone ? static_cast<uint16_t>(kStDataOutBound) : level;
  }
  ScreenWin* w = ScreenWinGet(-1);
  ErrAssert(w != nullptr, "LinsGridPadCreate");
  if (!w) return kStScreenStruct;
  w->window = WinTop();
  w->list_level = level;
  // The pad's lines are edited as a form's fields are, not picked from.
  WinSetKeys(w->window, WinKeys::kForm);
  ScreenActionSet(&_linsGridPadActionWin, nullptr, hook);
  HookSetFn<HookLineFieldFn>(&MovsGridFieldValue, kHookLineField);
  ListLevel* lv = ListLevelGet(level);
  lv->lines.max_lines = limit;
  const uint16_t shown = ListVisibleColumns(lv->lines);
  for (uint16_t r = 0; r < rows; ++r)
    for (uint16_t c = 0; c < shown; ++c) GridSetCell(lv->grid, r, c, "");
  LinsSetCurrent(lv->lines, 1);
  // The pad was shown before the form moved into it: its first focus (the
  // first line opened for editing) comes now.
  if (plat::WinSystem* ws = UiWs()) ws->Send(w->window, plat::kWmSetFocus);
  return level;
}

uint8_t _linsGridPadAction(plat::Hwnd window, uint16_t level, uint16_t code) {
  (void)window;
  ScreenWin* w = ScreenWinGet(-1);
  ErrAssert(w != nullptr, "_linsGridPadAction");
  if (!w) return 0;
  // A right click shows the popup; choices 1 to 4 pick the grid code at that position, and 0 or
  // any other number does nothing.
  if (code == kGridRightClick) {
    ScratchScope scope;
    const uint16_t choice = PopupMenuChoose(w->window, MsgText("0026"), nullptr);
    if (choice == 0 || choice > std::size(kPopupCodes)) return 0;
    code = kPopupCodes[choice - 1];
  }
  const Status s = GridCode(w, level, code);
  // Statuses under kStFirstError redraw the lines; others are shown in an error box. The answer is
  // 0 either way.
  if (s < kStFirstError) MovsLinsRedraw(ScreenWinGet(-1));
  else MsgErrorBox(s);
  return 0;
}

Status _linsGridPadActionWin(uint16_t code) {
  ScreenWin* w = ScreenWinGet(-1);
  ErrAssert(w != nullptr, "_linsGridPadActionWin");
  if (!w) return kStScreenStruct;
  const ScreenDesc screen = ScreenCurrent();
  ListLevel* lv = PadLevel(*w);
  LinsBuf* lines = lv ? &lv->lines : nullptr;
  const uint16_t cls = ActionClassOf(code);
  const uint16_t sub = ActionSubOf(code);
  Status r = kOk;
  if (code == kAcCancel) {
    r = kAnswerCloseWindow;
  } else if (cls == kAcCommand && (sub == kSubPrv || sub == kSubNxt)) {
    r = MovsPageMove(code, w);
  } else if (cls == kAcCommand && sub == kSubIns) {
    r = MovsLineInsert(screen, w, lines);
  } else if (cls == kAcCommand && sub == kSubDel) {
    r = MovsLineDelete(screen, lines, false);
  } else if (code == kActionOk) {
    r = MovsPadConfirm(kActionOk);
  } else if (code == kAcCloseRequest) {
    r = MovsPadClose(-1);
    // The window record is gone: nothing of it is shown again.
    return r == kOk ? kAnswerClosed : r;
  } else if (code == kAcLineDown || code == kAcLineUp) {
    r = MovsLinsControlLine(screen, code);
  } else if (code == kAcEntered) {
    // Entering the pad marks the record as editing lines and sets the lines-loaded bit of the
    // screen status; r stays kOk so the lines are drawn.
    w->state = kStateLines;
    SysVarSet(kVarScrStat, static_cast<int16_t>(SysVarBits(kVarScrStat) | kScrStatLinesLoaded));
  } else if (code == kAcFirstFocus) {
    r = ScreenActionWinDefault(code);
    if (r < kStFirstError) r = MovsLinsControlLine(screen, kLinesEntered);
  } else {
    r = ScreenActionWinDefault(code);
    // Actions the default handler does not take go on to the key defaults; a second kStDataError
    // there is swallowed as kOk.
    if (r == kStDataError) {
      r = ScreenKeyDefault(code, ScreenWinCurrent());
      if (r == kFormComplete) {
        r = MovsPadConfirm(kActionOk);
      } else if (r == kStDataError) {
        r = kOk;
      } else if (r == kOk && SysVarHas(kVarScrStat, kScrStatWrapped)) {
        // The field cursor wrapped inside the line's fields: the line ends.
        SysVarSet(kVarScrStat, static_cast<int16_t>(SysVarBits(kVarScrStat) & ~kScrStatWrapped));
        const ScreenWin now = ScreenWinCurrent();
        if (now.current_field) ScreenFieldFocus(now.current_field);
        const uint16_t first = MovsLineFirst(ScreenCurrent());
        return _linsGridPadActionWin(now.current_field == first ? kAcLineDown : kAcLineUp);
      }
    }
  }
  // Only a step that answered kOk redraws the lines and refocuses the current field; other answers
  // go back unchanged.
  if (r == kOk) {
    ScreenWin* now = ScreenWinGet(-1);
    r = MovsLinsRedraw(now);
    if (r == kOk && now && now->current_field) ScreenFieldFocus(now->current_field);
  }
  return r;
}

Status MovsPadConfirm(uint16_t code) {
  const ScreenWin w = ScreenWinCurrent();
  // The edited line is committed first, and the form ends only when that succeeds, so ON_CONFIRM$
  // sees the committed lines.
  Status s = MovsLineCommit(ScreenCurrent(), w.list_level);
  if (s == kOk) s = AcceptWinExit(code);
  return s;
}

Status MovsPadClose(int level) {
  // The window record is closed before its level; the record's close status is the result.
  const Status s = ScreenClose(-1);
  ListLevelClose(level);
  return s;
}

}  // namespace eng
