/*
 * Implements combo boxes on a Window whose list state (rows, sel, top, caret, dropped) is shared
 * with the list box functions, which add, count and select the items. ComboProc turns keys, typed
 * characters and clicks into changes of list.sel, the field text and list.dropped, and sends
 * kWmCommand codes to the parent through Notify. SetDropped is the one place the drop state
 * changes and where the drop-down and close notifications are sent. PaintCombo draws row 0 as the
 * field and the rows below it as the list from list.top when the list is shown.
 */
#include "platform/controls/ctl_combo.h"

#include <algorithm>

#include "platform/controls/ctl_list.h"
#include "platform/winsys/compositor.h"
#include "platform/winsys/win_core.h"
#include "platform/winsys/win_keys.h"
#include "platform/winsys/win_layout.h"

namespace plat {

namespace {

// Returns null for a handle that is not a combo box, so the public functions below fall back to
// -1, 0, false or an empty string for other windows.
Window* Combo(WinSystem& ws, Hwnd h) {
  return ws.RecOf(h, WinKind::kComboBox);
}
const Window* Combo(const WinSystem& ws, Hwnd h) {
  return ws.RecOf(h, WinKind::kComboBox);
}

// A simple combo always shows its list; a drop-down one only while dropped.
bool ListShown(const Window& w) { return (w.style & kCbsSimple) || w.list.dropped; }

// Rows of the list below the field.
int ListRows(const WinSystem& ws, Hwnd h) { return std::max(1, WindowCells(ws, h).rows - 1); }

// Sends nothing when the handle has no record.
void Notify(WinSystem& ws, Hwnd h, int code) {
  const Window* w = ws.Rec(h);
  if (w) ws.Send(w->parent, kWmCommand, MakeCommandW(w->id, code), static_cast<int64_t>(h));
}

// Copies column 0 of the selected row into the field; a selection of -1 or past the rows leaves
// the text as it is.
void TakeItemText(Window& w) {
  if (w.list.sel >= 0 && w.list.sel < static_cast<int>(w.list.rows.size()))
    w.text = w.list.rows[static_cast<size_t>(w.list.sel)][0];
}

// Only drop-down combos change state, and asking for the current state is a no-op, so no
// notification is sent twice; a close_code below 0 closes without any notification.
void SetDropped(WinSystem& ws, Hwnd h, bool open, int close_code) {
  Window* w = Combo(ws, h);
  if (!w || !(w->style & kCbsDropDown) || w->list.dropped == open) return;
  w->list.dropped = open;
  if (open) Notify(ws, h, kCmdDropDown);
  else if (close_code >= 0) Notify(ws, h, close_code);
}

}  // namespace

int64_t ComboProc(WinSystem& ws, Hwnd h, uint32_t msg, uint64_t wp, int64_t lp) {
  Window* w = ws.Rec(h);
  if (!w) return 0;
  switch (msg) {
    case kWmKeyDown: {
      const uint8_t vk = static_cast<uint8_t>(wp);
      const uint8_t mods = KeyMods(lp);
      // The key three codes after kVkF1, or Alt+Down, toggles the list; closing it this way
      // reports kCmdSelEndCancel.
      if ((w->style & kCbsDropDown) && (vk == kVkF1 + 3 || (vk == kVkDown && (mods & kModAlt)))) {
        SetDropped(ws, h, !w->list.dropped, kCmdSelEndCancel);
        return 0;
      }
      // Enter confirms only when an item is selected, but closes the list silently either way.
      if (vk == kVkReturn) {
        if (w->list.sel >= 0) Notify(ws, h, kCmdSelEndOk);
        SetDropped(ws, h, false, -1);  // after a choice: nothing more to tell
        return 0;
      }
      // Esc on a closed list is consumed and does nothing.
      if (vk == kVkEscape && w->list.dropped) {
        SetDropped(ws, h, false, kCmdSelEndCancel);
        return 0;
      }
      // These keys move the selection whether or not the list is open; ListRows is the page for
      // PgUp and PgDn. The field text and kCmdSelChange follow only a real move, so Up on the
      // first item sends nothing.
      if (vk == kVkUp || vk == kVkDown || vk == kVkPrior || vk == kVkNext) {
        const int before = w->list.sel;
        ListMoveByKey(w->list, vk, ListRows(ws, h));
        if (w->list.sel != before) {
          TakeItemText(*w);
          Notify(ws, h, kCmdSelChange);
        }
        return 0;
      }
      return 0;
    }
    case kWmChar: {
      // A simple combo takes no typed text.
      if (!(w->style & kCbsDropDown)) return 0;
      // Backspace (8) removes the last byte and bytes 32 to 255 are appended; other control
      // characters return without touching the selection.
      if (wp == 8) {
        if (!w->text.empty()) w->text.pop_back();
      } else if (wp >= 32 && wp <= 255) {
        w->text += static_cast<char>(wp);
      } else {
        return 0;
      }
      w->list.sel = -1;  // a typed text is no item
      return 0;
    }
    case kWmLButtonDown:
    case kWmLButtonDblClk: {
      if (msg == kWmLButtonDown) ws.SetFocus(h);
      // Looked up again after SetFocus, and checked to be still a combo box, before the click is
      // used.
      w = Combo(ws, h);
      if (!w) return 0;
      // Row 0 is the field; row r from 1 shows item list.top + r - 1. With cell_h 16 and y 40 the
      // row is 2, item top + 1.
      const int row = PointFromL(lp).y / std::max(1, ws.metrics().cell_h);
      if (row == 0) {
        if (msg == kWmLButtonDown && (w->style & kCbsDropDown)) SetDropped(ws, h, !w->list.dropped, kCmdSelEndCancel);
        return 0;
      }
      if (!ListShown(*w)) return 0;
      const int item = w->list.top + row - 1;
      if (item < 0 || item >= static_cast<int>(w->list.rows.size())) return 0;
      // A double click only notifies; the button-down before it already selected the row.
      if (msg == kWmLButtonDblClk) {
        Notify(ws, h, kCmdDblClick);
        return 0;
      }
      // kCmdSelChange only when the row differs, but every click on a row sends kCmdSelEndOk and
      // then closes the list silently.
      const bool changed = w->list.sel != item;
      w->list.sel = w->list.caret = item;
      TakeItemText(*w);
      if (changed) Notify(ws, h, kCmdSelChange);
      Notify(ws, h, kCmdSelEndOk);
      SetDropped(ws, h, false, -1);  // after a choice: nothing more to tell
      return 0;
    }
    case kWmKillFocus:
      // Losing the focus closes an open drop-down list as cancelled; for a closed or simple list
      // SetDropped does nothing.
      SetDropped(ws, h, false, kCmdSelEndCancel);
      return 0;
    default:
      return WinSystem::DefProc(ws, h, msg, wp, lp);
  }
}

void PaintCombo(const WinSystem& ws, Hwnd h, CellGrid& grid, const CellRect& cells, const CellRect& clip) {
  const Window* w = Combo(ws, h);
  if (!w) return;
  const uint8_t base = w->enabled ? static_cast<uint8_t>(kAttrNormal) : static_cast<uint8_t>(kAttrDim);
  const CellRect inner = Intersect(clip, cells);
  const CellRect field{cells.col, cells.row, cells.cols, 1};
  const uint8_t field_attr = ws.Focus() == h ? static_cast<uint8_t>(kAttrBold) : base;
  grid.Fill(field, ' ', field_attr, inner);
  // The text stops one column short so the last column stays free for the drop-down marker.
  grid.Text(cells.col, cells.row, w->text, field_attr, Intersect(inner, {cells.col, cells.row, cells.cols - 1, 1}));
  if (w->style & kCbsDropDown) grid.Put(cells.col + cells.cols - 1, cells.row, 'v', kAttrReverse, inner);
  if (!ListShown(*w)) return;
  // Rows past the last item are filled blank so nothing earlier shows through.
  for (int r = 1; r < cells.rows; ++r) {
    const int i = w->list.top + r - 1;
    const CellRect line{cells.col, cells.row + r, cells.cols, 1};
    const bool exists = i < static_cast<int>(w->list.rows.size());
    const uint8_t attr = exists && i == w->list.sel ? static_cast<uint8_t>(kAttrReverse) : base;
    grid.Fill(line, ' ', attr, inner);
    if (exists) grid.Text(cells.col, cells.row + r, w->list.rows[static_cast<size_t>(i)][0], attr, inner);
  }
}

Hwnd CreateCombo(WinSystem& ws, Hwnd parent, int id, Rect r, uint32_t style) {
  CreateParams p = ChildParams(WinKind::kComboBox, parent, id, r, style | kWsVisible | kWsTabStop);
  return ws.Create(p);
}

// Items are kept by the list box functions on the same handle, after the kind check.
int ComboAdd(WinSystem& ws, Hwnd h, std::string_view text) { return Combo(ws, h) ? ListBoxAdd(ws, h, text) : -1; }
int ComboCount(const WinSystem& ws, Hwnd h) { return Combo(ws, h) ? ListBoxCount(ws, h) : 0; }
int ComboGetSel(const WinSystem& ws, Hwnd h) {
  const Window* w = Combo(ws, h);
  return w ? w->list.sel : -1;
}

// ListBoxSetSel decides whether the index is valid; on success -1 empties the field, any other
// index copies its item's text, and no notification is sent.
bool ComboSetSel(WinSystem& ws, Hwnd h, int index) {
  Window* w = Combo(ws, h);
  if (!w || !ListBoxSetSel(ws, h, index)) return false;
  if (index < 0) w->text.clear();
  else TakeItemText(*w);
  return true;
}

std::string ComboItem(const WinSystem& ws, Hwnd h, int index) { return Combo(ws, h) ? ListBoxText(ws, h, index) : std::string(); }

bool ComboDropped(const WinSystem& ws, Hwnd h) {
  const Window* w = Combo(ws, h);
  return w && w->list.dropped;
}

}  // namespace plat
