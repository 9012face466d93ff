/*
 * Keeps up to four list-view controls in Ui().grids. Each slot holds the control's handle, its
 * item and column counts, and the grid's origin in the parent's pixels. Every call finds its slot
 * through SlotRec and needs a window system from UiWs. When either is missing, the call answers
 * kGridNone, -1, 0 or an empty value and leaves the control alone. Column 0 gets two extra pixels
 * when it is inserted, and GridColumnWidth takes them off again. GridCellPos adds the stored
 * origin to the control's cell rectangles.
 */
#include "ui/documents/grid_slots.h"

#include <algorithm>
#include <string>

#include "platform/controls/ctl_listview.h"
#include "platform/winsys/win_core.h"
#include "ui/windows/fonts.h"
#include "ui/windows/ui_state.h"

namespace eng {

namespace {

// Gives null for an index of kGridSlotCount or more, and for a slot that holds no window.
GridSlot* SlotRec(uint16_t slot) {
  if (slot >= kGridSlotCount) return nullptr;
  GridSlot& g = Ui().grids[slot];
  return g.window ? &g : nullptr;
}

}  // namespace

bool GridTypeNumeric(char type) { return type && std::string_view("NL123456789").find(type) != std::string_view::npos; }

plat::Hwnd GridWindow(uint16_t slot) {
  const GridSlot* g = SlotRec(slot);
  return g ? g->window : plat::kNoWindow;
}

uint16_t GridCreate(plat::Hwnd parent, int x, int y, int width, int height) {
  plat::WinSystem* ws = UiWs();
  if (!ws) return kGridNone;
  // Free slots are searched in index order, and each slot's control id is kIdGridBase plus the
  // slot, so ids differ between grids.
  for (uint16_t s = 0; s < kGridSlotCount; ++s) {
    GridSlot& g = Ui().grids[s];
    if (g.window) continue;
    const plat::Hwnd h =
        plat::CreateListView(*ws, parent, kIdGridBase + s, {x, y, width, height}, plat::kLvsGridLines | plat::kWsBorder);
    // A control that cannot be created leaves the slot free.
    if (!h) return kGridNone;
    plat::LvSetColors(*ws, h, 0x000000, kGridBackColor);
    FontApply(h, kFontModeScreen);
    g = GridSlot{h, 0, 0, static_cast<uint16_t>(y), static_cast<uint16_t>(x)};
    return s;
  }
  return kGridNone;
}

uint16_t GridDestroy(uint16_t slot) {
  if (slot == kGridNone) {
    // kGridNone clears every slot through the single-slot path and answers 0 even when no slot
    // held a grid.
    for (uint16_t s = 0; s < kGridSlotCount; ++s) GridDestroy(s);
    return 0;
  }
  GridSlot* g = SlotRec(slot);
  if (!g) return kGridNone;
  const plat::Hwnd h = g->window;
  *g = GridSlot{};
  if (plat::WinSystem* ws = UiWs(); ws && ws->IsWindow(h)) ws->Destroy(h);
  return 0;
}

uint16_t GridColumnInsert(uint16_t slot, int column, std::string_view heading, char type, int width) {
  GridSlot* g = SlotRec(slot);
  plat::WinSystem* ws = UiWs();
  if (!g || !ws) return kGridNone;
  if (column == 0) width += 2;
  // A negative answer means the control refused the column, and the column count is raised only on
  // success.
  if (plat::LvInsertColumn(*ws, g->window, column, heading, width, GridTypeNumeric(type)) < 0) return kGridNone;
  ++g->columns;
  return 0;
}

void GridClear(uint16_t slot) {
  GridSlot* g = SlotRec(slot);
  plat::WinSystem* ws = UiWs();
  if (!g || !ws) return;
  plat::LvDeleteAll(*ws, g->window);
  // After deleting all rows, one row is added with an empty first cell, so items is 1.
  plat::LvAddRow(*ws, g->window);
  plat::LvSetCell(*ws, g->window, 0, 0, "");
  g->items = 1;
}

void GridSetCell(uint16_t slot, int row, int column, std::string_view text) {
  GridSlot* g = SlotRec(slot);
  plat::WinSystem* ws = UiWs();
  if (!g || !ws || row < 0) return;
  // Rows are appended one at a time until the row index exists. For example, row 3 on a one-row
  // grid adds three rows. If an append fails, the call returns before setting the cell.
  while (plat::LvRowCount(*ws, g->window) <= row) {
    if (plat::LvAddRow(*ws, g->window) < 0) return;
  }
  // The item count is read back from the control, so it covers rows that were already there.
  g->items = static_cast<uint16_t>(plat::LvRowCount(*ws, g->window));
  plat::LvSetCell(*ws, g->window, row, column, text);
  ws->Show(g->window, plat::ShowCmd::kShow);
}

uint16_t GridSelectedRow(uint16_t slot) {
  const GridSlot* g = SlotRec(slot);
  plat::WinSystem* ws = UiWs();
  if (!g || !ws) return kGridNone;
  const int mark = plat::LvFocused(*ws, g->window);
  // A focus index of 0 is taken as a real row only while some row is selected. A nonzero focus
  // index is answered as it is.
  if (mark == 0 && plat::LvGetSel(*ws, g->window) < 0) return kGridNone;
  return static_cast<uint16_t>(mark);
}

int GridColumnWidth(uint16_t slot, int column) {
  const GridSlot* g = SlotRec(slot);
  plat::WinSystem* ws = UiWs();
  if (!g || !ws) return -1;
  const int w = plat::LvColumnWidth(*ws, g->window, column);
  // Negative answers from the control pass through untouched.
  return w < 0 ? w : (column == 0 ? w - 2 : w);
}

plat::Rect GridCellPos(uint16_t slot, int row, int column) {
  const GridSlot* g = SlotRec(slot);
  plat::WinSystem* ws = UiWs();
  if (!g || !ws) return {};
  const plat::Rect r = plat::LvCellRect(*ws, g->window, row, column);
  // A zero width means the control gave no rectangle, and it is answered unadjusted.
  if (r.w == 0) return r;
  // The grid draws a cell's text from a whole character cell; the rectangle
  // starts on that cell's left edge, so that an edit laid over it (a few
  // pixels in, or a quarter cell back) maps to that same cell and not to
  // the next one, and it ends where the column's separator begins.
  const int cw = std::max(1, ws->metrics().cell_w);
  const plat::LvTextCells text = plat::LvColumnTextCells(*ws, g->window, column);
  // Example: with cells 8 pixels wide, an origin in cell 2 and text starting at cell 3, x is (2 +
  // 3) * 8 = 40.
  const int x = (plat::PxToCell(g->x, cw) + text.first) * cw;
  return {x, r.y + g->y, std::max(1, text.cols) * cw, r.h};
}

plat::Rect GridPosition(uint16_t slot, int row, bool own) {
  const GridSlot* g = SlotRec(slot);
  plat::WinSystem* ws = UiWs();
  if (!g || !ws) return {};
  // The row rectangle is in the control's coordinates, without the grid origin that GridCellPos
  // adds.
  if (own) return ws->GetRect(g->window);
  return plat::LvRowRect(*ws, g->window, row);
}

int GridColumnAtCursor(uint16_t slot) {
  const GridSlot* g = SlotRec(slot);
  plat::WinSystem* ws = UiWs();
  if (!g || !ws) return -1;
  const int sel = plat::LvGetSel(*ws, g->window);
  const plat::Rect row = plat::LvRowRect(*ws, g->window, sel);
  if (row.w == 0) return -1;
  const plat::Point origin = ws->ClientToScreen(g->window, {0, 0});
  const plat::Point mouse = ws->MousePos();
  // The mouse x is made relative to the control, while the y is taken from the selected row. The
  // hit test therefore looks only along that row, whatever the mouse's height.
  return plat::LvHitTest(*ws, g->window, {mouse.x - origin.x, row.y}).col;
}

int GridScroll(uint16_t slot, int rows) {
  const GridSlot* g = SlotRec(slot);
  plat::WinSystem* ws = UiWs();
  if (!g || !ws) return 0;
  // Rows are turned into pixels by the cell height. With 0 rows the call only asks for the top
  // row.
  if (rows != 0) return plat::LvScroll(*ws, g->window, rows * ws->metrics().cell_h);
  return plat::LvTopRow(*ws, g->window);
}

void GridSetItemState(uint16_t slot, int row, bool focused) {
  const GridSlot* g = SlotRec(slot);
  plat::WinSystem* ws = UiWs();
  if (!g || !ws) return;
  // Clearing passes -1 to the control, and the row is then ignored.
  plat::LvSetSel(*ws, g->window, focused ? row : -1);
}

void GridShow(uint16_t slot) {
  const GridSlot* g = SlotRec(slot);
  if (plat::WinSystem* ws = UiWs(); g && ws) ws->Show(g->window, plat::ShowCmd::kShow);
}

GeomSize GridClientSize(uint16_t slot) {
  const GridSlot* g = SlotRec(slot);
  plat::WinSystem* ws = UiWs();
  if (!g || !ws) return {};
  const plat::Rect r = ws->ClientRect(g->window);
  return {r.w, r.h};
}

uint16_t GridSlotOf(plat::Hwnd window) {
  // A null handle is refused before the scan.
  if (!window) return kGridNone;
  for (uint16_t s = 0; s < kGridSlotCount; ++s)
    if (Ui().grids[s].window == window) return s;
  return kGridNone;
}

}  // namespace eng
