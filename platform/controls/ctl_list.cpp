/*
 * Implements list boxes on top of a ListState that the list view also uses. Key and click messages
 * reach ListBoxProc, which moves the selection through ListMoveByKey or to the clicked row. With
 * kLbsNotify it reports changes to the parent as COMMAND messages. PaintListBox draws the rows
 * from top down, with the selected one reversed. The ListState helpers take the page size as a
 * parameter rather than reading a window. The accessors check the kind through ListRec and answer
 * -1, 0 or an empty string for other handles.
 */
#include "platform/controls/ctl_list.h"

#include <algorithm>

#include "platform/winsys/compositor.h"
#include "platform/winsys/win_core.h"
#include "platform/winsys/win_keys.h"
#include "platform/winsys/win_layout.h"

namespace plat {

namespace {

// Accepts both list boxes and combo boxes, since both keep their rows in the same ListState; any
// other kind yields nullptr.
Window* ListRec(WinSystem& ws, Hwnd h) {
  Window* w = ws.Rec(h);
  return w && (w->kind == WinKind::kListBox || w->kind == WinKind::kComboBox) ? w : nullptr;
}
const Window* ListRec(const WinSystem& ws, Hwnd h) {
  const Window* w = ws.Rec(h);
  return w && (w->kind == WinKind::kListBox || w->kind == WinKind::kComboBox) ? w : nullptr;
}

// The page size in rows is the client height in cells, at least 1 so that paging always moves.
int RowsShown(const WinSystem& ws, Hwnd h) { return std::max(1, WindowCells(ws, h).rows); }

// Commands go out only with kLbsNotify; the handle travels in l so the parent can tell which
// control sent it.
void Notify(WinSystem& ws, Hwnd h, int code) {
  const Window* w = ws.Rec(h);
  if (!w || !(w->style & kLbsNotify)) return;
  ws.Send(w->parent, kWmCommand, MakeCommandW(w->id, code), static_cast<int64_t>(h));
}

}  // namespace

bool ListMoveByKey(ListState& list, uint8_t vk, int rows_shown) {
  const int n = static_cast<int>(list.rows.size());
  // With no rows the moving keys are still claimed as handled, but nothing moves.
  if (n == 0) return vk == kVkUp || vk == kVkDown || vk == kVkHome || vk == kVkEnd || vk == kVkPrior || vk == kVkNext;
  // c is -1 when nothing is selected; Up and PgUp then start from row 0, and Down lands on 0.
  int c = list.sel >= 0 ? list.sel : -1;
  switch (vk) {
    case kVkUp: c = c < 0 ? 0 : c - 1; break;
    case kVkDown: c = c + 1; break;
    case kVkHome: c = 0; break;
    case kVkEnd: c = n - 1; break;
    // A page moves one row less than is shown, so the edge row stays in view; with 10 rows shown
    // and the selection on 25, PgUp gives 16.
    case kVkPrior: c = c < 0 ? 0 : c - std::max(1, rows_shown - 1); break;
    case kVkNext: c = (c < 0 ? 0 : c) + std::max(1, rows_shown - 1); break;
    default: return false;
  }
  // Clamping keeps every result in 0..n-1: End on 5 rows gives 4, and Down from the last row stays
  // there.
  c = std::clamp(c, 0, n - 1);
  list.sel = list.caret = c;
  ListScrollToCaret(list, rows_shown);
  return true;
}

void ListScrollToCaret(ListState& list, int rows_shown) {
  const int n = static_cast<int>(list.rows.size());
  // Scrolls only as far as needed: with the caret on 12, top 0 and 10 rows shown, top becomes 3.
  if (list.caret < list.top) list.top = list.caret;
  if (list.caret >= list.top + rows_shown) list.top = list.caret - rows_shown + 1;
  // top stays within the rows, and is 0 on an empty list; it is bounded by n - 1, not by n -
  // rows_shown.
  list.top = std::clamp(list.top, 0, std::max(0, n - 1));
}

bool ListSelectRow(ListState& list, int row, int rows_shown) {
  // -1 is accepted and means no selection; it leaves the caret and top where they were.
  if (row < -1 || row >= static_cast<int>(list.rows.size())) return false;
  list.sel = row;
  if (row >= 0) {
    list.caret = row;
    ListScrollToCaret(list, rows_shown);
  }
  return true;
}

int64_t ListBoxProc(WinSystem& ws, Hwnd h, uint32_t msg, uint64_t wp, int64_t lp) {
  Window* w = ws.Rec(h);
  if (!w) return 0;
  switch (msg) {
    case kWmKeyDown: {
      if (w->style & kLbsWantKeys) {
        // The key code and the caret row travel in the two halves of w; the parent runs before the
        // list moves, so the record is fetched again afterwards.
        int64_t r = ws.Send(w->parent, kWmVKeyToItem, MakeCommandW(static_cast<int>(wp), w->list.caret),
                            static_cast<int64_t>(h));
        if (r == -2) return 0;
        w = ws.Rec(h);
        if (!w) return 0;
      }
      // Only a real change is reported, so Home on the first row sends nothing.
      const int before = w->list.sel;
      if (ListMoveByKey(w->list, static_cast<uint8_t>(wp), RowsShown(ws, h)) && w->list.sel != before)
        Notify(ws, h, kCmdSelChange);
      return 0;
    }
    case kWmLButtonDown:
    case kWmLButtonDblClk: {
      // Only a single press takes the focus; the record is fetched again after SetFocus.
      if (msg == kWmLButtonDown) ws.SetFocus(h);
      w = ws.Rec(h);
      if (!w) return 0;
      // Rows are one cell high: with 16-pixel cells and top 4, a click 35 pixels down hits row 4 +
      // 2 = 6.
      const int row = w->list.top + PointFromL(lp).y / std::max(1, ws.metrics().cell_h);
      if (row < 0 || row >= static_cast<int>(w->list.rows.size())) return 0;
      // A double click on a row notifies the parent without touching the selection.
      if (msg == kWmLButtonDblClk) {
        Notify(ws, h, kCmdDblClick);
        return 0;
      }
      const bool changed = w->list.sel != row;
      // A click moves the caret with the selection but does not scroll.
      w->list.sel = w->list.caret = row;
      if (changed) Notify(ws, h, kCmdSelChange);
      return 0;
    }
    default:
      return WinSystem::DefProc(ws, h, msg, wp, lp);
  }
}

void PaintListBox(const WinSystem& ws, Hwnd h, CellGrid& grid, const CellRect& cells, const CellRect& clip) {
  const Window* w = ws.Rec(h);
  if (!w) return;
  const uint8_t base = w->enabled ? static_cast<uint8_t>(kAttrNormal) : static_cast<uint8_t>(kAttrDim);
  grid.Fill(cells, ' ', base, clip);
  // Rows are drawn through inner, the clip cut down to the control, so no row paints outside it.
  const CellRect inner = Intersect(clip, cells);
  for (int r = 0; r < cells.rows; ++r) {
    const int i = w->list.top + r;
    if (i >= static_cast<int>(w->list.rows.size())) break;
    const uint8_t attr = i == w->list.sel ? static_cast<uint8_t>(kAttrReverse) : base;
    const CellRect line{cells.col, cells.row + r, cells.cols, 1};
    grid.Fill(line, ' ', attr, inner);
    const auto& row = w->list.rows[static_cast<size_t>(i)];
    // Only a row's first text is shown.
    if (!row.empty()) grid.Text(cells.col, cells.row + r, row[0], attr, inner);
  }
}

Hwnd CreateListBox(WinSystem& ws, Hwnd parent, int id, Rect r, uint32_t style) {
  // Every list box is created visible and as a tab stop, whatever style is passed.
  CreateParams p = ChildParams(WinKind::kListBox, parent, id, r, style | kWsVisible | kWsTabStop);
  return ws.Create(p);
}

int ListBoxAdd(WinSystem& ws, Hwnd h, std::string_view text) {
  Window* w = ListRec(ws, h);
  if (!w) return -1;
  // Each row is a vector of texts; a list box row holds just one.
  w->list.rows.push_back({std::string(text)});
  return static_cast<int>(w->list.rows.size()) - 1;
}

void ListBoxClear(WinSystem& ws, Hwnd h) {
  if (Window* w = ListRec(ws, h)) {
    w->list.rows.clear();
    w->list.sel = -1;
    // Clearing also drops the selection and resets the caret and the view to the start.
    w->list.caret = w->list.top = 0;
  }
}

int ListBoxCount(const WinSystem& ws, Hwnd h) {
  const Window* w = ListRec(ws, h);
  return w ? static_cast<int>(w->list.rows.size()) : 0;
}

std::string ListBoxText(const WinSystem& ws, Hwnd h, int index) {
  const Window* w = ListRec(ws, h);
  if (!w || index < 0 || index >= static_cast<int>(w->list.rows.size())) return {};
  const auto& row = w->list.rows[static_cast<size_t>(index)];
  return row.empty() ? std::string() : row[0];
}

int ListBoxGetSel(const WinSystem& ws, Hwnd h) {
  const Window* w = ListRec(ws, h);
  return w ? w->list.sel : -1;
}

bool ListBoxSetSel(WinSystem& ws, Hwnd h, int index) {
  Window* w = ListRec(ws, h);
  return w && ListSelectRow(w->list, index, RowsShown(ws, h));
}

int ListBoxCaret(const WinSystem& ws, Hwnd h) {
  const Window* w = ListRec(ws, h);
  return w ? w->list.caret : 0;
}

void ListBoxSetItemHeight(WinSystem& ws, Hwnd h, int px) {
  if (Window* w = ListRec(ws, h)) w->list.item_height = px;
}

int ListBoxItemHeight(const WinSystem& ws, Hwnd h) {
  const Window* w = ListRec(ws, h);
  if (!w) return 0;
  // Without a positive item height set, the cell height is answered.
  return w->list.item_height > 0 ? w->list.item_height : ws.metrics().cell_h;
}

}  // namespace plat
