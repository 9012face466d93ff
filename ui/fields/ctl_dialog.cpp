/*
 * Builds the child controls of engine dialogs: edit fields and check boxes, plain, image and
 * owner-drawn buttons, an Ok button, a footer row and a toolbar of verb buttons. Controls are
 * found again later only by their id under the parent, through FindChild. This is how CtlGetText
 * and CtlSetText reach the fields that the create functions made. Toolbar buttons carry
 * kIdToolbarBase plus the verb's index, and CtlToolbarEnable uses that number to reach them on the
 * top window.
 */
#include "ui/fields/ctl_dialog.h"

#include <string>

#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "core/text/str_items.h"
#include "data/records/file_command.h"
#include "platform/controls/ctl_button.h"
#include "platform/controls/ctl_edit.h"
#include "platform/winsys/win_core.h"
#include "ui/windows/fonts.h"
#include "ui/windows/geom.h"
#include "ui/windows/ui_state.h"
#include "ui/windows/win_loop.h"
#include "ui/windows/win_stack.h"

namespace eng {

namespace {

constexpr int kFooterButtonWidth = 60;
constexpr int kToolbarFixedWidth = 60;
constexpr int kToolbarTop = 2;

plat::Hwnd WithFont(plat::Hwnd h) {
  if (h) FontApply(h, kFontModeScreen);
  return h;
}

}  // namespace

plat::Hwnd CtlEditCreate(plat::Hwnd parent, int x, int y, int width, int height, int id, int flags) {
  plat::WinSystem* ws = UiWs();
  if (!ws) return plat::kNoWindow;
  uint32_t style = plat::kWsBorder;
  if (flags & kEditDisabled) style |= plat::kWsDisabled;
  plat::Hwnd h = plat::kNoWindow;
  const plat::Rect r{x, y, width, height};
  // A check box takes only the disabled and font flags; the multiline and numeric flags apply to
  // edit fields alone.
  if (flags & kEditCheckBox) {
    h = plat::CreateButton(*ws, parent, id, r, "", plat::WinKind::kCheckBox, style);
  } else {
    if (flags & kEditMultiline) style |= plat::kEsMultiline | plat::kEsAutoHScroll;
    if (flags & kEditNumeric) style |= plat::kEsNumber | plat::kEsRight;
    h = plat::CreateEdit(*ws, parent, id, r, style);
  }
  if (h && !(flags & kEditNoFont)) FontApply(h, kFontModeScreen);
  return h;
}

StrPair CtlGetText(plat::Hwnd parent, int id, int maximum) {
  plat::WinSystem* ws = UiWs();
  // Without a window system the text is read from kNoWindow, and WinGetText decides what comes
  // back.
  return WinGetText(ws ? ws->FindChild(parent, id) : plat::kNoWindow, maximum);
}

Status CtlSetText(plat::Hwnd parent, int id, StrPair text) {
  plat::WinSystem* ws = UiWs();
  plat::Hwnd c = ws ? ws->FindChild(parent, id) : plat::kNoWindow;
  // An id with no control under the parent returns kStWindowsControl and writes nothing.
  if (!c) return kStWindowsControl;
  ws->SetText(c, text.view());
  return kOk;
}

plat::Hwnd CtlButtonCreate(plat::Hwnd parent, int x, int y, int width, int height, StrPair text, int id) {
  plat::WinSystem* ws = UiWs();
  if (!ws) return plat::kNoWindow;
  return plat::CreateButton(*ws, parent, id, {x, y, width, height}, text.view());
}

plat::Hwnd CtlButtonFromText(plat::Hwnd parent, int x, int y, int width, int height, StrPair text, int id,
                             int state, int flags, CtlAttributeFn attribute) {
  plat::WinSystem* ws = UiWs();
  if (!ws) return plat::kNoWindow;
  const plat::Rect r{x, y, width, height};
  // An image button is tried first; when it cannot be made, the code falls through to the text
  // button below.
  if (flags & kButtonImage) {
    plat::Hwnd h = plat::CreateBitmapButton(*ws, parent, id, r, text.view());
    if (h) return h;
  }
  // State -1, or an attribute callback that answers -1, gives a plain button with the label
  // unquoted; any other state makes an owner-drawn button whose state is sent with kBmSetValue.
  if (state == -1 || (attribute && attribute(id, state) == -1)) {
    ScratchScope scope;
    return CtlButtonCreate(parent, x, y, width, height, StrUnquote(text), id);
  }
  plat::Hwnd h = plat::CreateButton(*ws, parent, id, r, text.view(), plat::WinKind::kOwnerDrawButton);
  if (h) ws->Send(h, plat::kBmSetValue, static_cast<uint64_t>(state));
  return h;
}

void CtlAddOkButton(plat::Hwnd parent) {
  plat::WinSystem* ws = UiWs();
  // A parent gets at most one Ok button: when a kIdOk child already exists, nothing is added.
  if (!ws || ws->FindChild(parent, kIdOk)) return;
  const int ch = FontCellSize().h;
  // The button is 12 columns wide, starts 14 columns from the right edge and sits half a cell
  // above the bottom row's y.
  WithFont(CtlButtonCreate(parent, GeomColFromRight(14), GeomRowToYFromBottom(0) - ch / 2, GeomColsToWidth(12), ch,
                           StrOf("Ok"), kIdOk));
}

void CtlDialogFooter(plat::Hwnd parent, int flags) {
  const int y = GeomRowToYFromBottom(0);
  const int ch = FontCellSize().h;
  int end = 0;  // the width of the element placed last
  if (flags & kFooterButton) {
    WithFont(CtlButtonCreate(parent, 0, y, kFooterButtonWidth, ch, StrOf(""), kIdFooterButton));
    end = kFooterButtonWidth;
  }
  if (flags & kFooterStatus1) {
    const int w = GeomColsToWidth(7);
    WithFont(CtlEditCreate(parent, 1, y, w, ch, kIdStatus1, kEditDisabled | kEditNoFont));
    end = w;
  }
  if (flags & kFooterStatus2) {
    // The second status field fills the space from the last element to the full width: with only
    // the 60-pixel button it starts at 60 and is the full width minus 60.
    CtlEditCreate(parent, end, y, GeomColsToWidth(-1) - end, ch, kIdStatus2, kEditDisabled);
  }
}

void CtlToolbarCreate(plat::Hwnd parent, int layout, StrPair verbs, StrPair labels, int height, StrPair shown) {
  ScratchScope scope;
  const int n = StrItemCount(verbs, ',');
  const int listed = StrItemCount(shown, ',');
  // When a shown list is given, its item count sizes and centres the buttons; otherwise all verbs
  // are counted.
  const int s = listed ? listed : n;
  const int full = GeomColsToWidth(-1);
  int width = 0;
  // Flag 8 fixes the width at 60, flag 4 divides the full width by every verb, and otherwise the
  // width is divided by the shown count: 600 pixels and 3 of 4 verbs shown give 200 each.
  if (layout & 8) {
    width = kToolbarFixedWidth;
  } else if (layout & 4) {
    width = n ? full / n : 0;
  } else {
    width = s ? full / s : 0;
  }
  // Any nonzero layout centres the row: with flag 4, 600 pixels and 3 of 4 verbs shown, the width
  // is 150 and x = (600 − 450) / 2 = 75.
  int x = layout != 0 ? (full - s * width) / 2 : 2;
  for (int i = 1; i <= n; ++i) {
    // Verbs whose position is not in the shown list leave no gap, because x advances only for
    // buttons that are made.
    if (listed && StrRangeIndex(shown, i) == 0) continue;
    const uint16_t verb = DataFileCmdIndex(StrTrim(StrItem(verbs, ',', static_cast<uint16_t>(i)), 3),
                                           StrOf(kToolbarVerbs));
    WithFont(CtlButtonCreate(parent, x, kToolbarTop, width, height,
                             StrItem(labels, ',', static_cast<uint16_t>(i)), kIdToolbarBase + verb));
    x += width;
  }
}

void CtlToolbarEnable(int n, bool enable) {
  plat::WinSystem* ws = UiWs();
  if (!ws) return;
  if (plat::Hwnd b = ws->FindChild(WinTop(), kIdToolbarBase + n)) ws->Enable(b, enable);
}

}  // namespace eng
