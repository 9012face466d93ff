// The grid-code callback of document windows: the lines grid's mouse and
// key events become line moves and document commands.
#include <algorithm>

#include "core/messages/err_assert.h"
#include "core/messages/msg_catalog.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "platform/winsys/win_core.h"
#include "ui/documents/grid_slots.h"
#include "ui/documents/list_level.h"
#include "ui/documents/movs_line.h"
#include "ui/documents/movs_win.h"
#include "ui/fields/ctl_dialog.h"
#include "ui/fields/field_values.h"
#include "ui/maint/maint_win_state.h"
#include "ui/menus/popups.h"
#include "ui/screens/screen_dispatch.h"
#include "ui/screens/screen_table.h"
#include "ui/windows/action_codes.h"
#include "ui/windows/ui_state.h"
#include "ui/windows/win_stack.h"

namespace eng {

namespace {

// The popup's choices 1 to 4 map, in this order, to these grid codes, so a menu pick is handled by
// the switch in MovsGridAction as if its key had come from the grid.
constexpr uint16_t kPopupCodes[] = {kGridEnter, kGridF9, kGridF8, 109};

void ShowPosition(const LinsBuf& b) {
  plat::WinSystem* ws = UiWs();
  if (!ws) return;
  if (const plat::Hwnd c = ws->FindChild(WinTop(), kIdStatus1)) ws->SetText(c, LinsPosText(b));
}

// Maps a grid key code to the command that ScreenRunAction runs; a code not listed gives 0.
uint16_t CommandOf(uint16_t code) {
  switch (code) {
    case kGridF5: return 0x1119;
    case kGridF8: return 0x0A19;
    case kGridF9: return 0x0919;
    case kGridF11: return 0x1019;
    case 109: return 0x0719;
    default: return 0;
  }
}

}  // namespace

Status MovsGridGoLine(ScreenWin* window, int row) {
  if (!window) return kStScreenStruct;
  ListLevel* lv = ListLevelGet(window->list_level);
  if (!lv || row < 0) return kOk;
  const ScreenDesc screen = ScreenCurrent();
  window->flags |= kMovsRowChange;
  LinsBuf& b = lv->lines;
  Status s = MovsLineRowRefresh(window->list_level);
  // The grid item of the current line is selected again, whether or not the move goes ahead.
  if (b.current) GridSetItemState(lv->grid, b.current - 1, true);
  if (s == kOk && row + 1 != b.current && row < b.used) {
    s = MovsLineCommit(screen, window->list_level);
    if (s == kOk) {
      ScreenFieldCtrlsDestroy(MovsLineFirst(screen), MovsLineLast(screen));
      LinsSetCurrent(b, static_cast<uint16_t>(row + 1));
      s = MovsLineShowFields(screen, window->list_level, b.current);
      ShowPosition(b);
    }
  }
  // The flag is cleared on the window on top of the stack at the end, whatever status the move
  // returned.
  if (ScreenWin* w = ScreenWinGet(-1)) w->flags &= static_cast<uint16_t>(~kMovsRowChange);
  return s;
}

// A negative row means the grid's selected row, or row 0 when nothing is selected. The open line
// is committed first, and a failed commit leaves the cursor where it was.
Status MovsGridOpenLine(ScreenWin* window, int row) {
  if (!window) return kStScreenStruct;
  ListLevel* lv = ListLevelGet(window->list_level);
  if (!lv) return kOk;
  if (row < 0) {
    const uint16_t selected = GridSelectedRow(lv->grid);
    row = selected == kGridNone ? 0 : selected;
  }
  const ScreenDesc screen = ScreenCurrent();
  Status s = MovsLineCommit(screen, window->list_level);
  if (s) return s;
  LinsSetCurrent(lv->lines, static_cast<uint16_t>(row + 1));
  s = MovsLinsControlLine(screen, kMovsLineGoto);
  // Any status below kStFirstWarning counts as success here, and the field under the grid's column
  // cursor is then focused. A negative column counts as column 0, the line's first field.
  if (s < kStFirstWarning) {
    const int column = GridColumnAtCursor(lv->grid);
    const int field = MovsLineFirst(screen) + std::max(column, 0);
    if (ListFieldCtrlExists(static_cast<uint16_t>(field))) ScreenFieldGoto(field), ScreenFieldFocus(field);
  }
  return s;
}

// Only Enter sets step2; the statuses of the other cases are dropped. Those cases always redraw
// and return 0. Enter returns 0 below kStFirstWarning, and otherwise the low byte of its status.
uint8_t MovsGridAction(plat::Hwnd window, uint16_t level, uint16_t code) {
  ScreenWin* w = ScreenWinGet(-1);
  ErrAssert(w != nullptr, "MovsGridAction");
  if (!w) return 0;
  ListLevel* lv = ListLevelGet(level);
  Status step2 = kOk;
  if (code == kGridRightClick) {
    ScratchScope scope;
    const uint16_t choice = PopupMenuChoose(window, MsgText("0026"), nullptr);
    if (choice == 0 || choice > 4) return 0;
    code = kPopupCodes[choice - 1];
  }
  switch (code) {
    case kGridEnter:
      step2 = MovsGridOpenLine(w, -1);
      break;
    case kGridF5:
    case kGridF8:
    case kGridF9:
    case kGridF11:
    case 109:
      ScreenRunAction(CommandOf(code));
      break;
    case kGridClick:
      if (lv) {
        const uint16_t selected = GridSelectedRow(lv->grid);
        // With no selection, the row of the last used line is taken. An empty buffer gives row 0:
        // max(0, 1) - 1.
        const int row = selected == kGridNone ? std::max<int>(lv->lines.used, 1) - 1 : selected;
        MovsGridGoLine(w, row);
      }
      break;
    case kGridUpDown:
      if (lv) {
        const int step = SysVarGet(kVarLastKey) == kKeyUp ? -1 : 1;
        MovsGridGoLine(w, lv->lines.current - 1 + step);
      }
      break;
    case kGridFocus:
      // Outside edit state, the selected row becomes the current line. A current field outside the
      // bounded range is reset to its first field, and then edit state begins.
      if (w->state != kStateEdit && lv) {
        const uint16_t selected = GridSelectedRow(lv->grid);
        if (selected != kGridNone) LinsSetCurrent(lv->lines, static_cast<uint16_t>(selected + 1));
        const ScreenDesc screen = ScreenCurrent();
        if (w->current_field < screen.bounded_first || w->current_field > screen.bounded_last) {
          w->current_field = screen.bounded_first;
          SysVarSet(kVarCurEdFld, static_cast<int16_t>(screen.bounded_first));
        }
        MovsLinsControlLine(screen, kGridFocus);
        MantFieldSetState(kStateEdit);
      }
      break;
    case kGridEsc:
      MovsActionWin(kAcCancel);
      break;
    default:
      break;
  }
  if (step2 < kStFirstWarning) MovsLinsRedraw(ScreenWinGet(-1));
  return step2 < kStFirstWarning ? 0 : static_cast<uint8_t>(step2 & 0xFF);
}

}  // namespace eng
