/*
 * Runs document windows. Opening sets up the screen, the line limit, the data file's open state,
 * its relation rules and the scanner port. MovsLinsSetControls adds the lines grid and the
 * toolbar, and MovsLinsFitWindow widens the window to the grid. MovsActionWin handles window codes
 * and sends line codes to the line control. Anything it does not handle (kStDataError from
 * ScreenActionWinDefault) goes to MovsAction. Every result passes through MovsStatusShow, which
 * refreshes the status line, redraws the grid and sets the toolbar. MovsKeyFilter turns zone
 * changes into document codes. All of these share the current window record and the lines buffer
 * of its list level.
 */
#include "ui/documents/movs_win.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/messages/err_assert.h"
#include "core/messages/msg_box.h"
#include "core/messages/msg_catalog.h"
#include "core/store/module_parms.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_items.h"
#include "data/dict/dict_query.h"
#include "data/dict/record_buffer.h"
#include "data/records/file_command.h"
#include "data/records/open_state.h"
#include "data/rules/relup_rules.h"
#include "data/rules/selection_set.h"
#include "platform/winsys/win_core.h"
#include "ui/documents/grid_headings.h"
#include "ui/documents/grid_slots.h"
#include "ui/documents/lins_build.h"
#include "ui/documents/list_level.h"
#include "ui/documents/movs_line.h"
#include "ui/fields/combo_selector.h"
#include "ui/fields/ctl_dialog.h"
#include "ui/fields/field_store_words.h"
#include "ui/fields/field_values.h"
#include "ui/maint/maint_note.h"
#include "ui/maint/maint_parm.h"
#include "ui/maint/maint_win.h"
#include "ui/maint/maint_win_cmd.h"
#include "ui/maint/maint_win_state.h"
#include "ui/screens/scanner.h"
#include "ui/screens/screen_dispatch.h"
#include "ui/screens/screen_open.h"
#include "ui/screens/screen_parms.h"
#include "ui/screens/screen_table.h"
#include "ui/windows/action_codes.h"
#include "ui/windows/fonts.h"
#include "ui/windows/key_rows.h"
#include "ui/windows/ui_state.h"
#include "ui/windows/win_create.h"
#include "ui/windows/win_def.h"
#include "ui/windows/win_stack.h"

namespace eng {

namespace {

// Word passed to MovsRefreshSummary when the cursor leaves the lines.
constexpr uint16_t kSummaryRefresh = 116;
// Close answers: 4 when the window closed, 8 when a close-window code failed below warning level.
constexpr Status kAnswerClosed = 4;
constexpr Status kAnswerClose = 8;
// What MovsStatusShow returns once a handled action has refreshed the footer and toolbar.
constexpr Status kGoOn = 2;
// Bit of the screen-status variable that MovsAction sets on an entered code in the edit state.
// MovsKeyFilter reads it to choose between going to a line and entering the lines.
constexpr uint16_t kScrStatLines = 32;
constexpr uint16_t kMsgStatusItemNew = 8;

// Item 0 of the screen parameter, read as a number. A missing item or one without leading digits
// gives 0; for example "12x" gives 12.
int IntParm(uint16_t parameter) {
  ScratchScope scope;
  StrPair v = ScreenParmItem(parameter, 0);
  return v.ok() ? std::atoi(v.str().c_str()) : 0;
}

// Closes a document window: its grid level, its selector, its rules and its
// open state go with the window record.
Status DocWinClose() {
  // The screen and window are copied first. Then the selector, the selection, the grid level, the
  // rules and the open state are released, and the screen is closed last.
  const ScreenDesc d = ScreenCurrent();
  const ScreenWin w = ScreenWinCurrent();
  MovsSelectorCombo(kSelectorDestroy);
  if (d.data_file) SelFree(d.data_file);
  if (ListLevelGet(w.list_level)) ListLevelClose(w.list_level);
  RelUpdRelease(d.data_file, d.rule_mark);
  DataFileOpenState(StrOf("RESTORE"));
  return ScreenClose(-1);
}

Status LineControl(uint16_t code) { return MovsLinsControlLine(ScreenCurrent(), code); }

}  // namespace

// Null when there is no current window record or its list level is gone.
LinsBuf* MovsLines() {
  const ScreenWin* w = ScreenWinGet(-1);
  if (!w) return nullptr;
  ListLevel* lv = ListLevelGet(w->list_level);
  return lv ? &lv->lines : nullptr;
}

Status MovsWindowOpen(StrPair line) {
  const WinDefRecord r = WinDefParse(line);
  Status s = ScreenOpen(StrOf(r.file), StrOf(r.key), r.number, r.columns, r.rows, r.data_file, StrOf(r.entry));
  // Keys are set only on a clean open, and any nonzero status returns before the line limit or the
  // open state is touched.
  if (s == kOk) WinSetKeys(WinTop(), WinKeys::kDocument);
  if (s) return s;
  // The line limit comes from the maximum-lines parameter (0 or less means the default). It is
  // kept in a variable that MovsLinsSetControls reads later.
  int lmax = IntParm(kParmMaxLin);
  if (lmax <= 0) lmax = kLinsDefaultMax;
  SysVarSet(kVarLMax, static_cast<int16_t>(lmax));
  std::string open;
  {
    ScratchScope scope;
    // The parameter text lives in the scratch scope, so the open-state text is copied out before
    // the scope ends.
    open = MantOpenStateText(ScreenParmItem(kParmOpen, 0), r.data_file);
  }
  s = DataFileOpenState(StrOf(open));
  // The open-state result stays visible to expressions through the error variable.
  SysVarSet(kVarIer, static_cast<int16_t>(s));
  const ScreenDesc d = ScreenCurrent();
  if (s == kOk && d.data_file) {
    ScratchScope scope;
    const std::string relopt = ScreenParmItem(kParmRelOpt, 0).str();
    s = RelUpdLoad(d.data_file, StrOf(relopt));
  }
  if (s == kOk) s = MantRunSetItem(1);
  // Fields are refreshed after any non-error result, and a refresh error replaces that result.
  if (s < kStFirstError) {
    const Status refresh = ScreenFieldsRefreshRange(kStoreClearFile, 1, -1);
    if (refresh >= kStFirstError) s = refresh;
  }
  // Up to kStDetailText the window goes on to the scanner port. A worse status undoes the rules,
  // the open state and the screen.
  if (s <= kStDetailText) return ScanPortOpen();
  RelUpdRelease(d.data_file, d.rule_mark);
  DataFileOpenState(StrOf("RESTORE"));
  ScreenClose(-1);
  return s;
}

Status MovsLinsSetControls(StrPair line, uint16_t flags, ListKeyCallback callback) {
  ScreenWin* w = ScreenWinGet(-1);
  ErrAssert(w != nullptr, "MovsLinsSetControls");
  if (!w) return kStScreenStruct;
  const ScreenDesc d = ScreenCurrent();
  // Only a screen with a bounded range gets a grid; every screen gets the toolbar.
  if (d.bounded_first) {
    const std::string headings = ListHeadingsFromPan(line);
    if (!callback) callback = &MovsGridAction;
    const uint16_t limit = static_cast<uint16_t>(std::max<int>(1, SysVarGet(kVarLMax)));
    const uint16_t level = ListLevelOpen(StrOf(""), StrOf(headings), StrOf(""), 0xFFFF, limit,
                                         static_cast<uint16_t>(LinsModeGet() | kListHeadingWidth), callback);
    // kListNone means no level could be made. Other values at or above the first error are passed
    // on as statuses.
    if (level == kListNone) return kStDataOutBound;
    if (level >= kStFirstError) return level;
    if ((w = ScreenWinGet(-1)) != nullptr) w->list_level = level;
  }
  return MantToolbar(flags, StrOf(""));
}

void MovsLinsFitWindow() {
  plat::WinSystem* ws = UiWs();
  const ScreenWin w = ScreenWinCurrent();
  const uint16_t grid = ListLevelGrid(w.list_level);
  const plat::Hwnd top = WinTop();
  if (!ws || !top) return;
  if (grid != kListNone) {
    const plat::Rect g = GridPosition(grid, 0, true);
    const GeomSize outer = WinOuterSize(WinClientSize(top), 2, false);
    // The window only ever widens, to the grid width plus 1.2 cells rounded. For example, an
    // 8-pixel cell adds (960+50)/100 = 10.
    if (g.w > outer.w) {
      const plat::Rect r = ws->GetRect(top);
      const GeomSize cell = FontCellSize();
      WinTopSetPos(r.x, r.y, g.w + (cell.w * 120 + 50) / 100, r.h);
    }
  }
  WinShowTop(-1);
}

Status MovsLinsRedraw(ScreenWin* window) {
  if (!window) return kOk;
  ListLevel* lv = ListLevelGet(window->list_level);
  if (!lv) return kOk;
  LinsBuf& b = lv->lines;
  if (!(b.flags & kLinsRedraw)) return kOk;
  // The flag is cleared before drawing, so one request draws once.
  b.flags &= static_cast<uint16_t>(~kLinsRedraw);
  if (b.used == 0 && lv->grid != kListNone) GridClear(lv->grid);
  // One blank row follows the used lines while there is room. With 3 of 50 used, rows 1-4 are
  // shown; with 50 of 50 used, rows 1-50.
  const uint16_t to = static_cast<uint16_t>(b.used + (b.used < b.max_lines ? 1 : 0));
  ListLinesShow(window->list_level, 1, to);
  return kOk;
}

std::string MovsStatusText(const LinsBuf& buffer, const ScreenWin& window) {
  ScratchScope scope;
  const StrPair texts = MsgText("0027");
  auto item = [&](uint16_t n) { return StrItem(texts, ',', n).str(); };
  // Items of message 0027. A document shows new (8), read-only (14) or editable (9), then print
  // (13) or not (12). A navigation window shows 11 in maintenance mode, else 10.
  if (buffer.mode == kLinsDocument) {
    std::string t;
    if (!(window.flags & kMovsExists)) t = item(kMsgStatusItemNew);
    else if (window.flags & kMovsReadOnly) t = item(14);
    else t = item(9);
    return t + "/" + item((window.flags & kMovsPrint) ? 13 : 12);
  }
  if (buffer.mode == kLinsNavigation) return item((window.flags & kMovsMaintMode) ? 11 : 10);
  return "";
}

Status MovsStatusShow(Status result, ScreenWin* window) {
  // Errors and results other than 0 and 1 pass untouched. A result of 1 also fetches the current
  // window again.
  if (result >= kStFirstError || (result & ~1)) return result;
  if ((result & 1) || !window) window = ScreenWinGet(-1);
  if (!window) return result;
  const ListLevel* lv = ListLevelGet(window->list_level);
  std::string text;
  if (lv) {
    if (plat::WinSystem* ws = UiWs()) {
      if (const plat::Hwnd c = ws->FindChild(WinTop(), kIdStatus1)) ws->SetText(c, LinsPosText(lv->lines));
    }
    text = MovsStatusText(lv->lines, *window);
  }
  if (const Status r = MovsLinsRedraw(window)) return r;
  const Status e = MantEnableButtons(kMantStateCompute, StrOf(text));
  // A successful toolbar update turns any handled result into kGoOn.
  return e ? e : kGoOn;
}

Status MovsActionWin(uint16_t code) {
  ScreenWin* w = ScreenWinGet(-1);
  ErrAssert(w != nullptr, "MovsActionWin");
  if (!w) return kStScreenStruct;
  const ScreenDesc d = ScreenCurrent();
  Status r = kOk;
  switch (code) {
    case kAcCancel:
      r = MovsAction(code);
      // Removing the line's field controls ends the line edit, since a line counts as edited only
      // while those controls exist.
      if (r == kOk) ScreenFieldCtrlsDestroy(MovsLineFirst(d), MovsLineLast(d));
      break;
    case kMovsBeginEntered:
    case kAcComboConfirmed:
      r = MovsSelectorCombo(kSelectorShow);
      break;
    case kMovsBeginLeft:
      r = MovsSelectorCombo(kSelectorDestroy);
      break;
    case kMovsLinesEntered:
      // Entering the lines first runs the automatic import, then falls through to the line-move
      // handling. A warning or worse stops it there.
      r = MovsAutoImport(d.data_file, w);
      if (r == kOk) MovsLinsRedraw(ScreenWinGet(-1));
      [[fallthrough]];
    case kAcLineDown:
    case kAcLineUp:
    case kMovsLineGoto:
      if (r >= kStFirstWarning) break;
      w = ScreenWinGet(-1);
      // State 1 (the begin field) shows the selector, the edit state goes to the line control, and
      // every other state goes to MovsAction.
      if (w && w->state == 1) r = MovsSelectorCombo(kSelectorShow);
      else if (w && w->state == kStateEdit) r = LineControl(code);
      else r = MovsAction(code);
      break;
    case kMovsLinesLeft:
      // Leaving the lines commits the line first. Default handling follows only below warning
      // level, and MovsAction gets what the default left as kStDataError.
      r = LineControl(code);
      if (r < kStFirstWarning) {
        r = ScreenActionWinDefault(code);
        if (r == kStDataError) r = MovsAction(code);
      }
      break;
    case kAcFirstFocus:
      r = ScreenActionWinDefault(code);
      // First focus blanks both buffers of every defined file from 1 to 255.
      for (uint16_t f = 1; f <= 255; ++f) {
        if (!DictFileDefined(f)) continue;
        BufBlank(f, kBufBoth);
      }
      MantFieldSetState(kMantStateCompute);
      break;
    default:
      r = ScreenActionWinDefault(code);
      if (r == kStDataError) r = MovsAction(code);
      break;
  }
  return MovsStatusShow(r, ScreenWinGet(-1));
}

uint16_t MovsKeyFilter(uint16_t began, uint16_t now, uint16_t code) {
  // -2 means no rule here, so MantKeyNext decides; -1 means no next code.
  int next = -2;  // no rule
  const uint16_t scr = SysVarBits(kVarScrStat);
  switch (now) {
    case 0:
    case 2:
      if (began == 1) next = kMovsBeginLeft;
      break;
    case 1:
      if (began != 1) next = kMovsBeginEntered;
      break;
    case 3:
      if (began == kMantSearch) {
        // A page command has shown the next document already.
        const uint16_t cls = ActionClassOf(code), sub = ActionSubOf(code);
        const bool page = cls == kAcCommand && (sub == kCmdTop || sub == kCmdPrv || sub == kCmdNxt || sub == kCmdBot);
        // After a page command the next document is already shown, so nothing follows; any other
        // code loads the key just left.
        next = page ? -1 : kMovsLoad;
      }
      break;
    case kStateEdit:
      // Arriving in the lines from the key search without the lines flag loads the document first,
      // unless this code is already a load or a lines-entered.
      if (began == kMantSearch && code != kMovsLoad && code != kMovsLinesEntered && !(scr & kScrStatLines)) {
        next = kMovsLoad;
      } else if (began == kStateEdit || code == kMovsLinesEntered) {
        // A wrapped cursor clears its flag. It then moves a line down from the range's first
        // field, and up from anywhere else.
        if (scr & kScrStatWrapped) {
          SysVarSet(kVarScrStat, static_cast<int16_t>(scr & ~kScrStatWrapped));
          next = ScreenWinCurrent().current_field == ScreenCurrent().bounded_first ? kAcLineDown : kAcLineUp;
        }
      } else if (code == kAcNextField || code == kAcLineDown) {
        next = (scr & kScrStatLines) ? kMovsLineGoto : kMovsLinesEntered;
      } else if (code == kAcPrevField || code == kAcLineUp) {
        next = kMovsLineGoto;
      } else if (code == kMovsLoad) {
        next = kMovsLinesEntered;
      } else {
        next = -1;
      }
      break;
    case 5:
      if (began == kStateEdit) next = kMovsLinesLeft;
      break;
    default:
      break;
  }
  if (next == -2) {
    const uint16_t m = MantKeyNext(began, now, code);
    next = m == 27 ? -1 : (m == kMovsNoCode ? -1 : m);
  }
  // Sending back the same code would repeat the action, so it becomes no code.
  if (next < 0 || static_cast<uint16_t>(next) == code) return kMovsNoCode;
  return static_cast<uint16_t>(next);
}

Status MovsAction(uint16_t code) {
  ScreenWin* w = ScreenWinGet(-1);
  ErrAssert(w != nullptr, "MovsAction");
  if (!w) return kStScreenStruct;
  LinsBuf* b = MovsLines();
  ErrAssert(b != nullptr, "MovsAction");
  if (!b) return kStScreenStruct;
  const ScreenDesc d = ScreenCurrent();
  const uint16_t cls = ActionClassOf(code), sub = ActionSubOf(code);
  Status r = kOk;
  MantNoteEndsWith(code);
  switch (cls) {
    case kAcCancel:
      r = MovsCancel(d, w, b);
      break;
    case kAcCommand:
      switch (sub) {
        case kCmdNew: r = MovsCancel(d, w, b); break;
        case kCmdTop:
        case kCmdPrv:
        case kCmdNxt:
        case kCmdBot: r = MovsPageMove(sub, w); break;
        case kCmdFnd: r = MovsFind(); break;
        case kCmdSve: r = MovsSave(d, w, b); break;
        case kCmdIns: r = MovsLineInsert(d, w, b); break;
        case kCmdDel: r = MovsLineDelete(d, b, false); break;
        case kCmdImp: r = MovsImport(w, b); break;
        case kCmdDde: r = MovsDeleteDoc(d, w); break;
        case kCmdPrn: w->flags ^= kMovsPrint; break;
        default: break;
      }
      // A no-data result stands only while the window is still in the edit state.
      if (r == kStNoData) {
        const ScreenWin* now = ScreenWinGet(-1);
        if (!now || now->state != kStateEdit) r = kOk;
      }
      break;
    case kAcCloseRequest:
    case kAcCloseWindow: {
      // The close box drops what was not saved as Esc does: asked first.
      // While the key is being looked for, only text typed there counts (the
      // header's defaults are not the user's).
      if (cls == kAcCloseRequest && !MantDropAllowed(MovsDocChanged(d, b))) return kOk;
      // The parameter file is written before the window goes. Any failure keeps the window open.
      Status s = MantParmFileWrite();
      if (s == kOk) s = DocWinClose();
      if (s == kOk) return kAnswerClosed;
      if (cls == kAcCloseWindow && s < kStFirstWarning) return kAnswerClose;
      return s;
    }
    case kMovsLinesLeft:
      r = MovsRefreshSummary(d, kSummaryRefresh);
      break;
    case kAcEntered:
      // Marks that the lines were entered, for MovsKeyFilter.
      if (w->state == kStateEdit) SysVarSet(kVarScrStat, static_cast<int16_t>(SysVarBits(kVarScrStat) | kScrStatLines));
      r = MantAction(code);
      break;
    case kMovsLoad:
      r = MovsLoadDocument(d, w, b);
      // A key that finds no document starts a new one. The window and buffer are fetched again
      // after the load.
      if (r == kStDataError) {
        if ((w = ScreenWinGet(-1)) != nullptr && (b = MovsLines()) != nullptr) r = MovsNewDocument(d, w, b);
      }
      break;
    case kMovsSave:
      r = MovsSave(d, w, b);
      break;
    default:
      r = MantAction(code);
      break;
  }
  return r;
}

}  // namespace eng
