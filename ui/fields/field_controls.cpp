/*
 * Builds the edit and check-box controls for the current screen's fields on the top window.
 * ScreenSetWin converts each field's column and row to pixels with the grid geometry and calls
 * ScreenFieldCtrlCreate for each visible field outside the bounded range. ScreenFieldCtrlCreate
 * creates and subclasses the control, applies the screen font and stores the handle in the field's
 * descriptor, where ScreenFieldStore later finds it.
 */
#include "ui/fields/field_controls.h"

#include <algorithm>

#include "core/messages/err_assert.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "platform/controls/ctl_button.h"
#include "platform/controls/ctl_edit.h"
#include "ui/fields/ctl_dialog.h"
#include "ui/screens/screen_table.h"
#include "ui/screens/window_procs.h"
#include "ui/windows/fonts.h"
#include "ui/windows/geom.h"
#include "ui/windows/ui_state.h"
#include "ui/windows/win_stack.h"

namespace eng {

namespace {

// Either layout bit 2 or bit 4 selects the flat form: a shorter control with no border, raised
// above its siblings.
constexpr int kLayoutFlat = 2 | 4;
constexpr int kMinEditWidth = 15;
constexpr int kCheckBoxCells = 4;

bool RightAligned(char type) { return type == 'N' || type == 'L' || (type >= '1' && type <= '9'); }

}  // namespace

plat::Hwnd ScreenFieldCtrlCreate(int n, int x, int y, int layout) {
  plat::WinSystem* ws = UiWs();
  ScreenBlock* b = ScreenBlockOf(ScreenCounterGet(kCurScreen));
  if (!ws || !b || n < 1 || static_cast<size_t>(n) > b->fields.size()) return plat::kNoWindow;
  ScreenFieldDesc& f = b->fields[n - 1];
  if (f.order == kOrderHidden) return plat::kNoWindow;
  const GeomSize cell = FontCellSize();
  const bool flat = (layout & kLayoutFlat) != 0;
  int h = cell.h;
  if (flat) {
    // With a 16-pixel cell the flat height is 16 - 2 = 14.
    h -= cell.h / 8;
  } else {
    // With a cell width of 8, x 2 becomes max(1, 2 - 2) = 1.
    x = std::max(1, x - cell.w / 4);
  }
  const plat::Hwnd top = WinTop();
  const int id = kIdFieldBase + n;
  plat::Hwnd c = plat::kNoWindow;
  if (f.type == 'L' && SysVarHas(kVarAuxStat, kAuxStatCheckBoxes)) {
    c = plat::CreateButton(*ws, top, id, {x, y, kCheckBoxCells * cell.w, h}, "", plat::WinKind::kCheckBox);
    ScreenCtrlSubclass(c, kSubCheckBox);
  } else {
    uint32_t style = plat::kEsAutoHScroll | (flat ? 0u : uint32_t{plat::kWsBorder});
    const ScreenDesc d = ScreenCurrent();
    // A begin_field of 0 means the screen names no begin field, so no field is made read-only for
    // that reason.
    if (f.order == kOrderReadOnly || (d.begin_field != 0 && n == d.begin_field)) {
      style |= plat::kEsReadOnly;
    } else if (f.type == 'P') {
      style |= plat::kEsPassword;
      // The change is written into the shared descriptor, so later formatting treats the field as
      // 'A', and a second call no longer makes a password edit.
      f.type = 'A';
    }
    if (RightAligned(f.type)) style |= plat::kEsRight;
    const int w = std::max(CtlEditWidth(f.width), kMinEditWidth);
    c = plat::CreateEdit(*ws, top, id, {x, y, w, h}, style);
    // No text limit at the field's length: typing is never stopped without a
    // word; a text the field cannot take is refused when it is stored.
    ScreenCtrlSubclass(c, kSubEdit);
  }
  if (!c) return plat::kNoWindow;
  FontApply(c, kFontModeScreen);
  if (flat) ws->BringChildToTop(c);
  // This handle is how ScreenFieldStore reaches the control when it shows a stored value.
  f.control = c;
  return c;
}

Status ScreenSetWin(uint16_t flags) {
  ScreenDesc* d = ScreenGet(ScreenCounterGet(kCurScreen));
  ErrAssert(d != nullptr, "ScreenSetWin");
  if (!d) return kStScreenStruct;
  d->control_flags = static_cast<uint8_t>(flags);
  if (flags & 1) return DynStrClear(sl::kMenuLevels);
  const ScreenDesc desc = *d;
  for (int n = 1; n <= desc.field_count; ++n) {
    // A bounded_first of 0 means there is no bounded range, so no field is skipped.
    if (desc.bounded_first && n >= desc.bounded_first && n <= desc.bounded_last) continue;
    const ScreenFieldDesc f = ScreenFieldGet(n);
    if (f.order == kOrderHidden) continue;
    // The same flags serve as the layout bits. When a creation fails the function returns, and the
    // controls already made stay in place.
    if (!ScreenFieldCtrlCreate(n, GeomColToX(f.column), GeomRowToY(f.row), flags)) return kStWindowsControl;
  }
  return kOk;
}

}  // namespace eng
