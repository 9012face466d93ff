/*
 * Renders the window system into a fresh grid of character cells on each Compose call. Compose
 * paints the visible top-level windows in TopLevels order, so later ones overwrite earlier ones;
 * PaintTop draws the frame row, the client lines, the children (through PaintChildren and the
 * per-kind painters of PaintControl), a dialog frame and the scroll bars. Compose then adds the
 * legend row on the terminal desk and decides whether a caret that painting set stays shown.
 * CellGrid only stores cells, dropping writes outside the clip or its own bounds.
 */
#include "platform/winsys/compositor.h"

#include <algorithm>

#include "platform/controls/ctl_button.h"
#include "platform/controls/ctl_combo.h"
#include "platform/controls/ctl_edit.h"
#include "platform/controls/ctl_list.h"
#include "platform/controls/ctl_listview.h"
#include "platform/controls/ctl_menu.h"
#include "platform/controls/ctl_progress.h"
#include "platform/controls/ctl_static.h"
#include "platform/winsys/label_fit.h"
#include "platform/winsys/win_core.h"

namespace plat {

// Negative sizes become 0, giving an empty grid where every write falls outside bounds.
CellGrid::CellGrid(int cols, int rows)
    : cols_(std::max(0, cols)), rows_(std::max(0, rows)), cells_(static_cast<size_t>(cols_) * rows_) {}

void CellGrid::Put(int col, int row, uint8_t ch, uint8_t attr, const CellRect& clip, uint8_t fg, uint8_t bg) {
  // Both checks are needed: a clip may reach past the grid, and only in-bounds positions are valid
  // indices into cells_.
  if (!clip.Contains(col, row) || !bounds().Contains(col, row)) return;
  cells_[static_cast<size_t>(row) * cols_ + col] = Cell{ch, attr, fg, bg};
}

void CellGrid::Text(int col, int row, std::string_view text, uint8_t attr, const CellRect& clip, uint8_t fg,
                    uint8_t bg) {
  for (size_t i = 0; i < text.size(); ++i)
    Put(col + static_cast<int>(i), row, static_cast<uint8_t>(text[i]), attr, clip, fg, bg);
}

void CellGrid::Fill(const CellRect& r, uint8_t ch, uint8_t attr, const CellRect& clip, uint8_t fg, uint8_t bg) {
  // Clipping the rectangle once lets the loops index cells_ directly; an empty intersection gives
  // loops that run zero times.
  CellRect a = Intersect(Intersect(r, clip), bounds());
  for (int y = a.row; y < a.row + a.rows; ++y)
    for (int x = a.col; x < a.col + a.cols; ++x) cells_[static_cast<size_t>(y) * cols_ + x] = Cell{ch, attr, fg, bg};
}

std::string CellGrid::Row(int row) const {
  std::string s;
  if (row < 0 || row >= rows_) return s;
  for (int x = 0; x < cols_; ++x) s += static_cast<char>(at(x, row).ch);
  // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
  // erased; "ab  " becomes "ab".
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::string CellGrid::Snapshot() const {
  std::string out;
  for (int y = 0; y < rows_; ++y) {
    out += Row(y);
    out += '\n';
  }
  return out;
}

std::string CellGrid::AttrSnapshot() const {
  std::string out;
  for (int y = 0; y < rows_; ++y) {
    std::string line;
    for (int x = 0; x < cols_; ++x) {
      uint8_t a = at(x, y).attr;
      // Reverse outranks bold, bold outranks dim, dim outranks underline: a cell both reversed and
      // underlined shows 'r'.
      line += (a & kAttrReverse) ? 'r' : (a & kAttrBold) ? 'b' : (a & kAttrDim) ? 'd' : (a & kAttrUnderline) ? 'u' : ' ';
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + '\n';
  }
  return out;
}

std::string CellGrid::ColorSnapshot(bool back) const {
  std::string out;
  for (int y = 0; y < rows_; ++y) {
    std::string line;
    for (int x = 0; x < cols_; ++x) line += CellColorCode(back ? at(x, y).bg : at(x, y).fg);
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + '\n';
  }
  return out;
}

void PaintControl(const WinSystem& ws, Hwnd h, CellGrid& grid, const CellRect& cells, const CellRect& clip) {
  const Window* w = ws.Rec(h);
  if (!w) return;
  switch (w->kind) {
    case WinKind::kEdit: PaintEdit(ws, h, grid, cells, clip); break;
    case WinKind::kButton:
    case WinKind::kCheckBox:
    case WinKind::kBitmapButton:
    case WinKind::kOwnerDrawButton: PaintButton(ws, h, grid, cells, clip); break;
    case WinKind::kStatic: PaintStatic(ws, h, grid, cells, clip); break;
    case WinKind::kListBox: PaintListBox(ws, h, grid, cells, clip); break;
    case WinKind::kComboBox: PaintCombo(ws, h, grid, cells, clip); break;
    case WinKind::kListView: PaintListView(ws, h, grid, cells, clip); break;
    case WinKind::kProgress: PaintProgress(ws, h, grid, cells, clip); break;
    case WinKind::kTop: break;
  }
}

namespace {

void PaintChildren(const WinSystem& ws, Hwnd parent, CellGrid& grid, const CellRect& clip) {
  for (Hwnd c : ws.Children(parent)) {
    const Window* w = ws.Rec(c);
    if (!w || !w->visible) continue;
    CellRect cells = WindowCells(ws, c);
    PaintControl(ws, c, grid, cells, clip);
    // Grandchildren are clipped to both the outer clip and this child's cells, so nested controls
    // stay inside every ancestor.
    PaintChildren(ws, c, grid, Intersect(clip, cells));
  }
}

void PaintBar(const WinSystem& ws, const ScrollInfo& s, bool vert, const CellRect& bar, CellGrid& grid,
              const CellRect& clip) {
  int len = vert ? bar.rows : bar.cols;
  // The end cells are arrows and the rest a ':' track with '#' at the thumb; an arrow wins when
  // the thumb falls on an end cell.
  int thumb = ScrollThumbCell(s, len);
  for (int i = 0; i < len; ++i) {
    uint8_t ch = ':';
    if (i == 0) ch = vert ? '^' : '<';
    else if (i == len - 1) ch = vert ? 'v' : '>';
    else if (i == thumb) ch = '#';
    // A vertical bar paints one row per step across its full width, a horizontal bar one column
    // per step across its full height.
    CellRect cell = vert ? CellRect{bar.col, bar.row + i, bar.cols, 1} : CellRect{bar.col + i, bar.row, 1, bar.rows};
    grid.Fill(cell, ch, kAttrNormal, clip);
  }
  (void)ws;
}

// Expects h to have a record: Compose calls this only after Rec returned one.
void PaintTop(const WinSystem& ws, Hwnd h, CellGrid& grid) {
  const Window* w = ws.Rec(h);
  const CellRect screen = grid.bounds();
  CellRect outer = WindowCells(ws, h);
  // Blanking the whole outer rectangle first keeps lower windows from showing through this one.
  grid.Fill(outer, ' ', kAttrNormal, screen);
  if (ws.FrameTop(h) > 0) {
    CellRect row{outer.col, outer.row, outer.cols, 1};
    grid.Fill(row, ' ', kAttrReverse, screen);
    if (w->menu) {
      PaintMenuBar(ws, w->menu, grid, row, Intersect(screen, row));
    } else {
      // The caption leaves a blank before the close box.
      const int room = row.cols - 1 - ((w->style & kWsSysMenu) ? 2 : 0);
      grid.Text(outer.col + 1, outer.row, FitCaption(w->text, room), kAttrReverse, Intersect(screen, row));
    }
    if (w->style & kWsSysMenu) grid.Put(outer.col + outer.cols - 1, outer.row, 'x', kAttrReverse, screen);
  }
  CellRect client = ClientCells(ws, h);
  CellRect clip = Intersect(screen, client);
  // A window of lines with a border and no caption (a drop-down menu) is
  // framed a cell all round, its lines inside the frame.
  const bool boxed = (w->style & kWsBorder) && ws.FrameTop(h) == 0 && client.cols > 2 && client.rows > 2;
  if (boxed) {
    grid.Fill(client, ' ', kAttrReverse, clip);
    client = {client.col + 1, client.row + 1, client.cols - 2, client.rows - 2};
    clip = Intersect(screen, client);
  }
  for (size_t i = 0; i < w->lines.size(); ++i) {
    int row = client.row + static_cast<int>(i);
    uint8_t attr = static_cast<int>(i) == w->hot_line ? kAttrReverse : kAttrNormal;
    grid.Fill({client.col, row, client.cols, 1}, ' ', attr, clip);
    grid.Text(client.col, row, w->lines[i], attr, clip);
  }
  PaintChildren(ws, h, grid, clip);
  constexpr uint32_t kDialogFrame = kWsBorder | kWsModalMark;
  // Drawn after the children, so the frame stays over any child reaching the edges.
  if ((w->class_name == kMsgBoxClass || (w->style & kDialogFrame) == kDialogFrame) && outer.rows > 1) {
    // A message box (and a modal dialog with a border) is framed in the colour of
    // its caption: the left and right columns and the bottom row, so it
    // stands apart from what is below.
    grid.Fill({outer.col, outer.row, 1, outer.rows}, ' ', kAttrReverse, screen);
    grid.Fill({outer.col + outer.cols - 1, outer.row, 1, outer.rows}, ' ', kAttrReverse, screen);
    grid.Fill({outer.col, outer.row + outer.rows - 1, outer.cols, 1}, ' ', kAttrReverse, screen);
  }
  if (w->vbar.shown) {
    // The bars sit just outside the client rectangle, so they are clipped to the outer rectangle
    // instead.
    CellRect bar{client.col + client.cols, client.row, VBarCols(ws), client.rows};
    PaintBar(ws, w->vbar, true, bar, grid, Intersect(screen, outer));
  }
  if (w->hbar.shown) {
    CellRect bar{client.col, client.row + client.rows, client.cols, HBarRows(ws)};
    PaintBar(ws, w->hbar, false, bar, grid, Intersect(screen, outer));
  }
}

}  // namespace

CellGrid Compose(const WinSystem& ws) {
  CellGrid grid(ws.metrics().cols, ws.metrics().rows);
  for (Hwnd top : ws.TopLevels()) {
    const Window* w = ws.Rec(top);
    if (w && w->visible) PaintTop(ws, top, grid);
  }
  // On the terminal desk the last row tells the keys of the active window.
  if (ws.terminal_desk() && grid.rows() > 1) {
    const std::string legend = ws.LegendOf(ws.Active());
    // Not over a window that reaches the last row (one taller than the rest).
    bool covered = false;
    for (Hwnd top : ws.TopLevels()) {
      const Window* w = ws.Rec(top);
      if (w && w->visible && !(w->menu && w->owner == kNoWindow)) {
        const CellRect c = WindowCells(ws, top);
        // A visible window whose bottom reaches or passes the last row covers it; windows of zero
        // height do not.
        covered = covered || (c.row + c.rows >= grid.rows() && c.rows > 0);
      }
    }
    const CellRect row{0, grid.rows() - 1, grid.cols(), 1};
    if (ws.AreaTooSmall()) {
      // A terminal too small for the windows says so, over whatever reaches
      // its last row, rather than cutting them off without a word.
      grid.Fill(row, ' ', kAttrReverse, grid.bounds());
      grid.Text(1, row.row, ws.small_notice(), kAttrReverse, row);
    } else if (!legend.empty() && !covered) {
      grid.Fill(row, ' ', kAttrDim, grid.bounds());
      grid.Text(1, row.row, legend, kAttrDim, row);
    }
  }
  // The caret shows only in the focused edit (the edit's painting records it);
  // a window drawn over it hides it.
  if (grid.caret_shown) {
    CellRect focus_cells = WindowCells(ws, ws.Focus());
    // The caret is dropped when the focused window is not shown or the caret lies outside its
    // cells.
    if (!ws.IsShown(ws.Focus()) || !focus_cells.Contains(grid.caret_col, grid.caret_row)) grid.caret_shown = false;
    Hwnd top = ws.TopLevelOf(ws.Focus());
    const auto& z = ws.TopLevels();
    auto it = std::find(z.begin(), z.end(), top);
    if (it != z.end()) {
      // Only top levels after the focus's own top level in TopLevels are drawn over it, so only
      // they can hide the caret.
      for (++it; it != z.end(); ++it) {
        const Window* above = ws.Rec(*it);
        if (above && above->visible && WindowCells(ws, *it).Contains(grid.caret_col, grid.caret_row))
          grid.caret_shown = false;
      }
    }
  }
  return grid;
}

}  // namespace plat
