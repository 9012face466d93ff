#include "platform/controls/ctl_listview.h"

#include <algorithm>

#include "platform/controls/ctl_list.h"
#include "platform/winsys/cell_color.h"
#include "platform/winsys/compositor.h"
#include "platform/winsys/win_core.h"
#include "platform/winsys/win_keys.h"
#include "platform/winsys/win_layout.h"

namespace plat {

namespace {

Window* Lv(WinSystem& ws, Hwnd h) {
  return ws.RecOf(h, WinKind::kListView);
}
const Window* Lv(const WinSystem& ws, Hwnd h) {
  return ws.RecOf(h, WinKind::kListView);
}

struct Colors {
  uint8_t fg = kColorDefault;
  uint8_t bg = kColorDefault;
};

// The rows' colours. The usual black on white leaves the terminal's own
// colours; anything else is drawn in the nearest palette colours, both of
// them, so that text never lands on a background it was not chosen for. Two
// different colours that come out the same keep the text readable.
Colors RowColors(const ListState& l) {
  // Black on white maps to kColorDefault for both the text and the background.
  if (l.text_color == 0x000000 && l.back_color == 0xFFFFFF) return {};
  Colors c{NearestCellColor(l.text_color), NearestCellColor(l.back_color)};
  // This applies only when two colours that differ in their low 24 bits collapse to one palette
  // entry; the top byte is masked out, so a difference there never counts.
  if (c.fg == c.bg && c.fg != kColorDefault && (l.text_color & 0xFFFFFF) != (l.back_color & 0xFFFFFF)) {
    const uint32_t b = CellColorBgr(c.bg);
    // The weights 3, 6 and 1 add up to 10, so white gives 2550 and 1280 is about half; a light
    // background gets black text and a dark one white.
    const int light = 3 * (b & 0xFF) + 6 * ((b >> 8) & 0xFF) + ((b >> 16) & 0xFF);  // tenfold luminance
    c.fg = light >= 1280 ? kColorBlack : kColorWhite;
  }
  return c;
}

// A column's cells counted from the control's left cell: the first is the
// cell its left pixel falls in, the span reaches the cell its right edge
// falls in (at least one).
struct ColumnSpan {
  int first = 0;
  int span = 0;
};
// With 8-pixel cells, x 20 and width 30 give first 2 and span 50/8 - 2 = 4; a column narrower than
// a cell still gets one cell.
ColumnSpan SpanOf(int x, int width, int cw) { return {x / cw, std::max(1, (x + width) / cw - x / cw)}; }
// Cells of the span that hold text: with grid lines the last one holds "|".
int TextCols(const Window& w, int span) { return (w.style & kLvsGridLines) ? std::max(0, span - 1) : span; }

// Rows of data shown below the heading.
int RowsShown(const WinSystem& ws, Hwnd h) { return std::max(1, WindowCells(ws, h).rows - 1); }

// Returns the parent's answer, which the key handler uses to let the parent consume a key.
int64_t Notify(WinSystem& ws, Hwnd h, int code, int64_t extra) {
  const Window* w = ws.Rec(h);
  if (!w) return 0;
  return ws.Send(w->parent, kWmNotify, MakeCommandW(w->id, code), extra);
}

}  // namespace

int64_t ListViewProc(WinSystem& ws, Hwnd h, uint32_t msg, uint64_t wp, int64_t lp) {
  Window* w = ws.Rec(h);
  if (!w) return 0;
  switch (msg) {
    case kWmSetFocus:
      Notify(ws, h, kLvSetFocus, 0);
      return 0;
    case kWmKeyDown: {
      const uint8_t vk = static_cast<uint8_t>(wp);
      // A nonzero answer ends the handling; the record is looked up again because the parent's
      // handler ran in between.
      if (Notify(ws, h, kLvKeyDown, vk) != 0) return 0;
      w = Lv(ws, h);
      if (!w) return 0;
      // Return reports the selected row (-1 when none) and moves nothing.
      if (vk == kVkReturn) {
        Notify(ws, h, kLvReturn, w->list.sel);
        return 0;
      }
      // Unlike in list boxes, moves made by keys send no notification.
      ListMoveByKey(w->list, vk, RowsShown(ws, h));
      return 0;
    }
    case kWmLButtonDown:
    case kWmRButtonDown:
    case kWmLButtonDblClk: {
      // Both button presses take the focus; a double click does not.
      if (msg != kWmLButtonDblClk) ws.SetFocus(h);
      w = Lv(ws, h);
      if (!w) return 0;
      const LvHit hit = LvHitTest(ws, h, PointFromL(lp));
      // Presses select the row under the point; misses and double clicks leave the selection, yet
      // all three are still reported with hit.row.
      if (hit.row >= 0 && msg != kWmLButtonDblClk) {
        w->list.sel = w->list.caret = hit.row;
      }
      const int code = msg == kWmLButtonDown ? kLvClick : msg == kWmRButtonDown ? kLvRightClick : kLvDblClick;
      Notify(ws, h, code, hit.row);
      return 0;
    }
    default:
      return WinSystem::DefProc(ws, h, msg, wp, lp);
  }
}

void PaintListView(const WinSystem& ws, Hwnd h, CellGrid& grid, const CellRect& cells, const CellRect& clip) {
  const Window* w = Lv(ws, h);
  if (!w) return;
  const CellRect inner = Intersect(clip, cells);
  const uint8_t base = w->enabled ? static_cast<uint8_t>(kAttrNormal) : static_cast<uint8_t>(kAttrDim);
  const Colors colors = RowColors(w->list);
  // The whole control is filled in the row colours first, so the space below the last row and
  // right of the last column takes the background.
  grid.Fill(cells, ' ', base, inner, colors.fg, colors.bg);
  // The cell width is kept at 1 or more because SpanOf divides by it.
  const int cw = std::max(1, ws.metrics().cell_w);
  const bool lines = (w->style & kLvsGridLines) != 0;
  // texts is null only for the heading, whose words come from the columns.
  auto draw_row = [&](int screen_row, const std::vector<std::string>* texts, bool heading, uint8_t attr,
                      Colors look) {
    grid.Fill({cells.col, screen_row, cells.cols, 1}, ' ', attr, inner, look.fg, look.bg);
    int x = 0;
    for (size_t c = 0; c < w->list.columns.size(); ++c) {
      const ListColumn& col = w->list.columns[c];
      const ColumnSpan s = SpanOf(x, col.width, cw);
      const int first = cells.col + s.first;
      const int span = s.span;
      // x runs in pixels, so rounding to cells happens at each column edge and does not add up:
      // columns 12 pixels wide with 8-pixel cells start in cells 0, 1 and 3.
      x += col.width;
      const int text_cols = TextCols(*w, span);
      // Text is clipped to the column's text cells, so a long value never spills into the next
      // column or over the separator.
      const CellRect cell_clip = Intersect(inner, {first, screen_row, text_cols, 1});
      // A row with fewer cells than there are columns shows the missing ones empty.
      std::string text = heading ? col.heading : (c < texts->size() ? (*texts)[c] : std::string());
      int at = first;
      // Right alignment applies only to data shorter than its cells; longer text starts at the
      // left edge and is cut.
      if (col.right && !heading && static_cast<int>(text.size()) < text_cols)
        at = first + text_cols - static_cast<int>(text.size());
      grid.Text(at, screen_row, text, attr, cell_clip, look.fg, look.bg);
      // The separator goes in the last cell of the span, which TextCols left free.
      if (lines) grid.Put(first + span - 1, screen_row, '|', attr, inner, look.fg, look.bg);
    }
  };
  // The heading and the selected row keep the terminal's highlight.
  draw_row(cells.row, nullptr, true, kAttrReverse, Colors{});
  // cells.rows - 1 lines remain under the heading.
  for (int r = 0; r < cells.rows - 1; ++r) {
    const int i = w->list.top + r;
    if (i >= static_cast<int>(w->list.rows.size())) break;
    const bool sel = i == w->list.sel;
    draw_row(cells.row + 1 + r, &w->list.rows[static_cast<size_t>(i)], false,
             sel ? static_cast<uint8_t>(kAttrReverse) : base, sel ? Colors{} : colors);
  }
}

Hwnd CreateListView(WinSystem& ws, Hwnd parent, int id, Rect r, uint32_t style) {
  CreateParams p = ChildParams(WinKind::kListView, parent, id, r, style | kWsVisible | kWsTabStop);
  return ws.Create(p);
}

int LvInsertColumn(WinSystem& ws, Hwnd h, int index, std::string_view heading, int width_px, bool right) {
  Window* w = Lv(ws, h);
  if (!w || index < 0 || width_px < 0) return -1;
  auto& cols = w->list.columns;
  // An index past the end appends the column.
  index = std::min(index, static_cast<int>(cols.size()));
  cols.insert(cols.begin() + index, ListColumn{std::string(heading), width_px, right});
  // Rows that already have a cell at index get an empty one there, so their later cells stay under
  // their columns; shorter rows are left as they are and read as empty.
  for (auto& row : w->list.rows)
    if (static_cast<int>(row.size()) > index) row.insert(row.begin() + index, std::string());
  return index;
}

int LvColumnCount(const WinSystem& ws, Hwnd h) {
  const Window* w = Lv(ws, h);
  return w ? static_cast<int>(w->list.columns.size()) : 0;
}

int LvColumnWidth(const WinSystem& ws, Hwnd h, int col) {
  const Window* w = Lv(ws, h);
  if (!w || col < 0 || col >= static_cast<int>(w->list.columns.size())) return -1;
  return w->list.columns[static_cast<size_t>(col)].width;
}

int LvAddRow(WinSystem& ws, Hwnd h) {
  Window* w = Lv(ws, h);
  if (!w) return -1;
  // A new row has no cells; LvSetCell grows it on demand.
  w->list.rows.emplace_back();
  return static_cast<int>(w->list.rows.size()) - 1;
}

int LvRowCount(const WinSystem& ws, Hwnd h) {
  const Window* w = Lv(ws, h);
  return w ? static_cast<int>(w->list.rows.size()) : 0;
}

void LvDeleteAll(WinSystem& ws, Hwnd h) {
  if (Window* w = Lv(ws, h)) {
    w->list.rows.clear();
    w->list.sel = -1;
    w->list.caret = w->list.top = 0;
  }
}

bool LvSetCell(WinSystem& ws, Hwnd h, int row, int col, std::string_view text) {
  Window* w = Lv(ws, h);
  if (!w || row < 0 || row >= static_cast<int>(w->list.rows.size()) || col < 0 ||
      col >= static_cast<int>(w->list.columns.size()))
    return false;
  auto& cells = w->list.rows[static_cast<size_t>(row)];
  // Setting a cell past the row's end pads the row with empty cells: col 3 on a one-cell row
  // leaves it four cells long.
  if (static_cast<int>(cells.size()) <= col) cells.resize(static_cast<size_t>(col) + 1);
  cells[static_cast<size_t>(col)] = std::string(text);
  return true;
}

std::string LvCell(const WinSystem& ws, Hwnd h, int row, int col) {
  const Window* w = Lv(ws, h);
  // The column is not checked against the columns; any col past the row's cells reads as empty.
  if (!w || row < 0 || row >= static_cast<int>(w->list.rows.size()) || col < 0) return {};
  const auto& cells = w->list.rows[static_cast<size_t>(row)];
  return col < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(col)] : std::string();
}

int LvGetSel(const WinSystem& ws, Hwnd h) {
  const Window* w = Lv(ws, h);
  return w ? w->list.sel : -1;
}

bool LvSetSel(WinSystem& ws, Hwnd h, int row) {
  Window* w = Lv(ws, h);
  return w && ListSelectRow(w->list, row, RowsShown(ws, h));
}

int LvFocused(const WinSystem& ws, Hwnd h) {
  const Window* w = Lv(ws, h);
  return w ? w->list.caret : 0;
}

void LvSetColors(WinSystem& ws, Hwnd h, uint32_t text, uint32_t back) {
  if (Window* w = Lv(ws, h)) {
    w->list.text_color = text;
    w->list.back_color = back;
  }
}

Rect LvRowRect(const WinSystem& ws, Hwnd h, int row) {
  const Window* w = Lv(ws, h);
  if (!w || row < 0 || row >= static_cast<int>(w->list.rows.size())) return {};
  const int ch = ws.metrics().cell_h;
  int width = 0;
  for (const auto& c : w->list.columns) width += c.width;
  // The row's offset from top plus one for the heading, so a row above the view gets a negative y;
  // the width is the sum of all the columns.
  return {0, (row - w->list.top + 1) * ch, width, ch};
}

Rect LvCellRect(const WinSystem& ws, Hwnd h, int row, int col) {
  const Window* w = Lv(ws, h);
  Rect r = LvRowRect(ws, h, row);
  // A width of 0 from LvRowRect marks a missing row.
  if (!w || r.w == 0 || col < 0 || col >= static_cast<int>(w->list.columns.size())) return {};
  int x = 0;
  for (int c = 0; c < col; ++c) x += w->list.columns[static_cast<size_t>(c)].width;
  return {x, r.y, w->list.columns[static_cast<size_t>(col)].width, r.h};
}

LvTextCells LvColumnTextCells(const WinSystem& ws, Hwnd h, int col) {
  const Window* w = Lv(ws, h);
  if (!w || col < 0 || col >= static_cast<int>(w->list.columns.size())) return {};
  int x = 0;
  for (int c = 0; c < col; ++c) x += w->list.columns[static_cast<size_t>(c)].width;
  const ColumnSpan s = SpanOf(x, w->list.columns[static_cast<size_t>(col)].width, std::max(1, ws.metrics().cell_w));
  // Uses the same arithmetic as painting, so the cells answered are the cells the text is drawn
  // in.
  return {s.first, TextCols(*w, s.span)};
}

LvHit LvHitTest(const WinSystem& ws, Hwnd h, Point p) {
  LvHit hit;
  const Window* w = Lv(ws, h);
  // Points left of or above the client area hit nothing.
  if (!w || p.x < 0 || p.y < 0) return hit;
  const int ch = std::max(1, ws.metrics().cell_h);
  const int line = p.y / ch;
  if (line == 0) return hit;  // the heading
  const int row = w->list.top + line - 1;
  if (row >= static_cast<int>(w->list.rows.size())) return hit;
  int x = 0;
  for (size_t c = 0; c < w->list.columns.size(); ++c) {
    x += w->list.columns[c].width;
    // Column c covers the pixels from the sum of the earlier widths up to, but not including, that
    // sum plus its own width.
    if (p.x < x) {
      hit.row = row;
      hit.col = static_cast<int>(c);
      return hit;
    }
  }
  hit.row = row;  // right of the last column: the row, no cell
  return hit;
}

int LvScroll(WinSystem& ws, Hwnd h, int dy_px) {
  Window* w = Lv(ws, h);
  if (!w) return 0;
  const int ch = std::max(1, ws.metrics().cell_h);
  const int last_top = std::max(0, static_cast<int>(w->list.rows.size()) - RowsShown(ws, h));
  // dy_px is truncated toward zero into whole rows, so -20 pixels with 16-pixel cells scrolls up
  // one row; top stays between 0 and the top of the last full page.
  w->list.top = std::clamp(w->list.top + dy_px / ch, 0, last_top);
  return w->list.top;
}

int LvTopRow(const WinSystem& ws, Hwnd h) {
  const Window* w = Lv(ws, h);
  return w ? w->list.top : 0;
}

}  // namespace plat
