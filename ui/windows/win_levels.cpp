/*
 * Runs the procedures' window statements. These cover a stack of text windows (open, close, select
 * by number), READ (an accept form in the top window, run until a key ends it), WAIT KEY, and
 * nested window levels holding cursor, origin, grid and colours. Ui().levels holds both the
 * command windows and the levels array indexed by current. WinCmdProc turns OK, Close, Esc and
 * destruction into the last-key variable and ends the modal loop with a quit.
 */
#include "ui/windows/win_levels.h"

#include <string>

#include "core/messages/err_register.h"
#include "core/messages/msg_box.h"
#include "core/messages/msg_catalog.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "core/text/str_items.h"
#include "platform/winsys/win_keys.h"
#include "platform/winsys/win_messages.h"
#include "ui/accept/accept_win.h"
#include "ui/accept/script_io.h"
#include "ui/fields/ctl_dialog.h"
#include "ui/screens/screen_dispatch.h"
#include "ui/screens/screen_labels.h"
#include "ui/screens/screen_open.h"
#include "ui/screens/screen_table.h"
#include "ui/screens/window_procs.h"
#include "ui/windows/action_codes.h"
#include "ui/windows/fonts.h"
#include "ui/windows/geom.h"
#include "ui/windows/ui_state.h"
#include "ui/windows/win_create.h"
#include "ui/windows/win_loop.h"
#include "ui/windows/win_stack.h"

namespace eng {

namespace {

constexpr int kKindDialog = 5;
constexpr uint16_t kCompatRelative = 1;
constexpr int kFirstFieldId = 2000;
constexpr int16_t kKeyCancelAsked = 15;
constexpr plat::Point kDefaultPoint{100, 60};

WinLevelState& L() { return Ui().levels; }

// Removes h while keeping the others in order and clearing the freed slot. It runs on close and
// again on destroy, and the second call finds nothing.
void Forget(plat::Hwnd h) {
  WinLevelState& l = L();
  for (uint16_t i = 0; i < l.count; ++i) {
    if (l.windows[i] != h) continue;
    for (uint16_t k = i; k + 1 < l.count; ++k) l.windows[k] = l.windows[k + 1];
    l.windows[--l.count] = plat::kNoWindow;
    return;
  }
}

}  // namespace

uint16_t WinCmdCount() { return L().count; }

int WinCmdOpen(int columns, int rows, StrPair lines) {
  WinLevelState& l = L();
  plat::WinSystem* ws = UiWs();
  if (!ws || l.count >= kWinCmdStackSize) return -1;
  const std::string items = lines.ok() ? lines.str() : std::string();
  const WinLevel level = l.levels[l.current];
  int row = level.cursor_row, column = level.cursor_column;
  const plat::Hwnd below = WinTop();
  const plat::Rect base = below ? ws->GetRect(below) : plat::Rect{};
  // A row or column of 0 means no cursor was set. Then a pixel point is turned into cells: with an
  // 8x16 cell, (100,60) gives column 12, row 3.
  if (row == 0 || column == 0) {
    plat::Point p = kDefaultPoint;
    if (below && (base.x == 0 || base.y == 0)) p = WinPlaceNearFocus(0);
    const GeomSize cell = FontCellSize();
    column = cell.w ? p.x / cell.w : 1;
    row = cell.h ? p.y / cell.h : 1;
  }
  // The relative compatibility bit counts the cursor from the level's origin: row 10 at origin row
  // 4 becomes row 7.
  if (SysVarHas(kVarCompat, kCompatRelative)) {
    row = row - level.origin_row + 1;
    column = column - level.origin_column + 1;
  }
  const plat::Hwnd h = WinCreateKind(kKindDialog, 0, StrOf(""), 0, columns, rows, &WinCmdProc);
  if (!h) return -1;
  WinGridSetSize(columns, rows, false);
  ScratchScope scope;
  StrPair t = StrOf(items);
  // Item 1 is the window's title, and each later item is drawn as a label with its item number.
  const uint16_t count = items.empty() ? 0 : StrItemCount(t, ',');
  if (count >= 1) WinSetText(h, StrUnquote(StrTrim(StrItem(t, ',', 1), 3)));
  for (uint16_t i = 2; i <= count; ++i) ScreenLabelDraw(i, 1, StrUnquote(StrTrim(StrItem(t, ',', i), 3)));
  l.windows[l.count++] = h;
  WinTopSetPos(base.x + GeomColToX(column), base.y + GeomRowToY(row), GeomColsToWidth(columns),
               GeomRowsToHeight(rows + 1));
  WinShowTop(-1);
  return 0;
}

Status WinCmdClose() {
  WinLevelState& l = L();
  if (l.count == 0) return kStDataOutBound;
  const plat::Hwnd h = l.windows[l.count - 1];
  Forget(h);
  WinDestroy(h);
  return kOk;
}

Status WinCmdSelect(int n) {
  WinLevelState& l = L();
  if (n < 1 || n > l.count) return kStDataError;
  const plat::Hwnd h = l.windows[n - 1];
  WinStackPush(h, WinStackValue(h));
  WinActivate(h);
  const WinLevel level = l.levels[l.current];
  WinGridSetSize(level.columns, level.rows, false);
  return kOk;
}

Status WinCmdRead(StrPair definition) {
  const std::string def = definition.ok() ? definition.str() : std::string();
  plat::WinSystem* ws = UiWs();
  const plat::Hwnd top = WinTop();
  if (!ws || !top) return ErrIncident(kStDataOutBound, StrOf("READ: no hay ninguna ventana abierta donde leer"), false);
  const ScreenGrid saved = WinGridGet();
  // Controls left by an earlier READ are destroyed by id from 2000 up, stopping at the first id
  // with no control.
  for (int id = kFirstFieldId;; ++id) {
    plat::Hwnd c = ws->FindChild(top, id);
    if (!c) break;
    ws->Destroy(c);
  }
  Status s = AcceptWinCreate(StrOf(""), StrOf(def), 0, top, nullptr);
  // Statuses below kStFirstError end the READ as success.
  if (s != kOk) return s >= kStFirstError ? s : kOk;
  AcceptMarkCollected();
  // The form's record becomes the top window's stack value, which WinCmdProc's focus case tests.
  // It is reset to -1 afterwards only if still unchanged.
  const int record = ScreenCounterGet(kCurWin);
  WinStackSetValue(top, record);
  ScreenActionDispatch(plat::kNoWindow, kAcFirstFocus);
  // The INPUT script answers as a person would type the fields and press
  // Enter; when nobody will answer, the reading ends as an Esc that was
  // confirmed; otherwise the person reads.
  std::string line;
  const ScriptInput script = ScriptWindowAnswer(&line);
  if (script == kScriptEnd) {
    SysVarSet(kVarLastKey, kKeyCancelAsked);
  } else if (script == kScriptLine && ScriptStoreLine(StrOf(line)) == kOk) {
    SysVarSet(kVarLastKey, kKeyEnter);
  } else {
    WinModalLoop(top);
  }
  const uint16_t key = SysVarBits(kVarLastKey);
  ScreenWinSelect(record);
  ScratchScope scope;
  AcceptResult r = AcceptWinCollect(StrOf(def), key, record);
  if (WinStackValue(top) == record) WinStackSetValue(top, -1);
  WinGridSetSize(saved.columns, saved.rows, false);
  return r.status >= kStFirstError ? r.status : kOk;
}

Status WinCmdWait(StrPair text) {
  if (StrCase(text, 1).view() != "KEY") return kOk;
  const uint16_t key = CtlWaitKey();
  SysVarSet(kVarLastKey, static_cast<int16_t>(key));
  // No key came: nobody is there to press one (a run without a terminal
  // says so and is cancelled) or the run is ending. The procedure stops
  // here rather than go on as if a key had been pressed.
  return key == 0xFFFF ? Status{kStCancelled} : Status{kOk};
}

// Close after OK (key Enter) just quits the loop. With kKeyOther it closes through the default and
// records Esc, which the destroy case then turns into a quit.
int64_t WinCmdProc(plat::WinSystem& ws, plat::Hwnd h, uint32_t msg, uint64_t w, int64_t l) {
  const int16_t key = SysVarGet(kVarLastKey);
  switch (msg) {
    case plat::kWmCommand:
      if (plat::CommandId(w) == kIdOk && plat::CommandCode(w) == plat::kCmdClicked) {
        SysVarSet(kVarLastKey, kKeyEnter);
        WinPostQuit(h);
        return 0;
      }
      break;
    case plat::kWmClose:
      if (key == kKeyEnter) {
        WinPostQuit(h);
        return 0;
      }
      if (key == kKeyOther) {
        const int64_t r = ScreenWinProcDefault(ws, h, msg, w, l);
        SysVarSet(kVarLastKey, kKeyEsc);
        return r;
      }
      break;
    case plat::kWmKeyDown:
      if (static_cast<uint8_t>(w) == plat::kVkEscape) {
        ScratchScope scope;
        // Esc asks message 0020. Only a yes sets key 15, the same confirmed Esc that READ uses
        // when the script ends. The key is consumed either way.
        if (MsgAskYesNo(MsgText("0020")) == 1) SysVarSet(kVarLastKey, kKeyCancelAsked);
        return 0;
      }
      break;
    case plat::kWmSetFocus:
      // A text window shows no form until READ gives it one: its focus has
      // no field to go to and no record to select.
      if (WinStackValue(h) == -1) return plat::WinSystem::DefProc(ws, h, msg, w, l);
      break;
    case plat::kWmDestroy:
      Forget(h);
      if (key == kKeyEsc) WinPostQuit(h);
      break;
    default:
      break;
  }
  return ScreenWinProcDefault(ws, h, msg, w, l);
}

WinLevel WinLevelCurrent() { return L().levels[L().current]; }

// Returns -1 at the last level. The new level gets cursor 1,1, the parent's cursor as its origin,
// the grid's size, the parent's colours, and the current count of pending accept entries.
int WinLevelPush() {
  WinLevelState& l = L();
  if (l.current >= kWinLevels - 1) return -1;
  const WinLevel parent = l.levels[l.current];
  WinLevel next;
  next.level = static_cast<uint16_t>(l.current + 1);
  next.origin_row = parent.cursor_row;
  next.origin_column = parent.cursor_column;
  next.cursor_row = 1;
  next.cursor_column = 1;
  const ScreenGrid g = WinGridGet();
  next.columns = g.columns;
  next.rows = g.rows;
  next.color1 = parent.color1;
  next.color2 = parent.color2;
  next.first_entry = DynStrCount(sl::kPendingAccept);
  l.current = next.level;
  l.levels[l.current] = next;
  return 0;
}

// Level 0 is never popped. The popped level's data stays in its slot until the next push
// overwrites it.
WinLevel WinLevelPop() {
  WinLevelState& l = L();
  if (l.current > 0) --l.current;
  return l.levels[l.current];
}

Status WinLevelSelect(int n) {
  if (n < 0 || n >= kWinLevels) return kStDataError;
  L().current = static_cast<uint16_t>(n);
  return kOk;
}

void WinLevelSetCursor(int row, int column) {
  WinLevel& v = L().levels[L().current];
  v.cursor_row = static_cast<uint16_t>(row);
  v.cursor_column = static_cast<uint16_t>(column);
}

void WinLevelSetColor(int first, int second) {
  WinLevel& v = L().levels[L().current];
  v.color1 = static_cast<uint16_t>(first);
  v.color2 = static_cast<uint16_t>(second);
}

}  // namespace eng
