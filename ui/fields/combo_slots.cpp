/*
 * Keeps combo box controls in a fixed table of slots in the UI state and lets the rest of the
 * engine reach them by slot number. ComboCreate splits the item list, claims the first slot whose
 * handle is no longer a live window, then sizes, creates and fills the control. The other
 * functions go through ComboHandle, so a free or out-of-range slot turns them into no-ops, or into
 * -1 for ComboGetSel.
 */
#include "ui/fields/combo_slots.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "core/text/str_items.h"
#include "platform/controls/ctl_combo.h"
#include "platform/winsys/win_core.h"
#include "ui/screens/window_procs.h"
#include "ui/windows/fonts.h"
#include "ui/windows/ui_state.h"

namespace eng {

namespace {

constexpr int kComboMargin = 20;
constexpr int kEditableRows = 5;

}  // namespace

plat::Hwnd ComboHandle(uint16_t slot) {
  plat::WinSystem* ws = UiWs();
  // The range check comes before the table is indexed, so a number such as kComboNone is rejected
  // without reading past the table.
  if (slot >= kComboSlots || !ws || !ws->IsWindow(Ui().combo_slots[slot])) return plat::kNoWindow;
  return Ui().combo_slots[slot];
}

uint16_t ComboCreate(plat::Hwnd parent, int y, int x, StrPair items, bool editable) {
  plat::WinSystem* ws = UiWs();
  if (!ws || !ws->IsWindow(parent)) return kComboNone;
  std::vector<std::string> texts;
  size_t longest = 0;
  {
    ScratchScope scope;
    // A failed or empty list gives no items; a non-editable box then gets zero rows and so a
    // height of zero.
    const uint16_t n = items.ok() && !items.empty() ? StrItemCount(items, ',') : 0;
    for (uint16_t i = 1; i <= n; ++i) {
      texts.push_back(StrUnquote(StrTrim(StrItem(items, ',', i), 3)).str());
      longest = std::max(longest, texts.back().size());
    }
  }
  // A slot whose control went with its parent window is free again.
  auto& slots = Ui().combo_slots;
  // A slot is reused once the window system no longer knows its handle, for example after the
  // parent window was destroyed and took the combo with it.
  auto free = std::find_if(slots.begin(), slots.end(), [ws](plat::Hwnd h) { return !ws->IsWindow(h); });
  if (free == slots.end()) return kComboNone;
  const uint16_t slot = static_cast<uint16_t>(free - slots.begin());
  const GeomSize cell = FontCellSize();
  // Width is the longest item in cells plus the margin: 8 characters at an 8-pixel cell give 64 +
  // 20 = 84 pixels, or 104 when editable.
  const int width = static_cast<int>(longest) * cell.w + kComboMargin + (editable ? kComboMargin : 0);
  const int rows = editable ? kEditableRows : static_cast<int>(texts.size());
  const plat::Rect r{x, y, width, rows * cell.h};
  const uint32_t style = plat::kWsVisible | plat::kWsTabStop | (editable ? plat::kCbsDropDown : plat::kCbsSimple);
  const plat::Hwnd h = plat::CreateCombo(*ws, parent, kIdComboBase + slot, r, style);
  if (!ws->IsWindow(h)) return kComboNone;
  ScreenCtrlSubclass(h, kSubComboOrButton);
  FontApply(h, kFontModeScreen);
  *free = h;
  for (const std::string& t : texts) plat::ComboAdd(*ws, h, t);
  return slot;
}

void ComboDestroy(uint16_t slot) {
  const plat::Hwnd h = ComboHandle(slot);
  if (!h) return;
  // The slot is cleared before the control is destroyed, so the slot is released even when no
  // window system is left.
  Ui().combo_slots[slot] = plat::kNoWindow;
  if (plat::WinSystem* ws = UiWs()) ws->Destroy(h);
}

int ComboGetSel(uint16_t slot) {
  plat::WinSystem* ws = UiWs();
  const plat::Hwnd h = ComboHandle(slot);
  if (!ws || !h) return -1;
  return plat::ComboGetSel(*ws, h);
}

void ComboSetSel(uint16_t slot, int index) {
  plat::WinSystem* ws = UiWs();
  const plat::Hwnd h = ComboHandle(slot);
  if (ws && h) plat::ComboSetSel(*ws, h, index);
}

void ComboSetFocus(uint16_t slot) {
  plat::WinSystem* ws = UiWs();
  const plat::Hwnd h = ComboHandle(slot);
  if (ws && h) ws->SetFocus(h);
}

}  // namespace eng
