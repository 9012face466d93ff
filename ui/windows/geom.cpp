/*
 * Converts grid rows and columns into pixel positions and sizes. The UI state holds two grids, and
 * InForce picks the override while its columns are non-zero, else the base. Every setter and
 * converter goes through InForce and combines its grid with FontCellSize. Only WinGridSetSize and
 * WinGridSetMargins change the grids; the Geom functions just read them.
 */
#include "ui/windows/geom.h"

#include <algorithm>

#include "ui/windows/fonts.h"
#include "ui/windows/ui_state.h"

namespace eng {

namespace {

ScreenGrid& InForce() {
  UiState& u = Ui();
  // Setting the override's columns to 0 hands layout back to the base grid, whatever the
  // override's other fields hold.
  return u.override_grid.columns != 0 ? u.override_grid : u.base_grid;
}

uint16_t U16(int v) { return static_cast<uint16_t>(v); }

int WorkHeight() {
  plat::WinSystem* ws = UiWs();
  // Without a window system the work height comes from default-constructed metrics.
  return ws ? ws->WorkArea().h : plat::Metrics{}.work_h();
}

}  // namespace

ScreenGrid WinGridGet() { return InForce(); }
ScreenGrid WinGridBase() { return Ui().base_grid; }
ScreenGrid WinGridOverride() { return Ui().override_grid; }

ScreenGrid WinGridSetSize(int columns, int rows, bool base) {
  UiState& u = Ui();
  if (base) {
    u.base_grid.columns = U16(columns);
    u.base_grid.rows = U16(rows);
    return InForce();
  }
  ScreenGrid& o = u.override_grid;
  // An override whose left, top and spacing are all 0 is first loaded from the base, so setting
  // only its rows keeps the base's columns.
  if (o.left == 0 && o.top == 0 && o.spacing == 0) o = u.base_grid;
  if (columns != -1) {
    o.columns = U16(columns);
    // Columns 0 also takes the override out of force.
    if (columns == 0) o.left = 0;
  }
  if (rows != -1) {
    o.rows = U16(rows);
    if (rows == 0) o.top = o.bottom = o.spacing = 0;
  }
  return InForce();
}

void WinGridSetMargins(int left, int top, int bottom, int spacing) {
  // Margins go to whichever grid is in force at the time of the call, so order relative to
  // WinGridSetSize decides which grid they land on.
  ScreenGrid& g = InForce();
  if (left != -1) g.left = U16(left);
  if (top != -1) g.top = U16(top);
  if (bottom != -1) g.bottom = U16(bottom);
  if (spacing != -1) g.spacing = U16(spacing);
}

int GeomRowHeight(int n, int spacing, int cell_h) {
  // Rounded half away from zero, in integers.
  int64_t v = int64_t(2) * n * cell_h * (100 + spacing);
  int64_t r = v >= 0 ? (v + 100) / 200 : -((-v + 100) / 200);
  return static_cast<int>(r);
}

int GeomColToX(int column) {
  const ScreenGrid g = InForce();
  const int cw = FontCellSize().w;
  // Column -1 gives the x just past the last column.
  if (column == -1) return g.columns * cw + 1;
  // For example, column 1 with left 0 and cell width 12 starts at 1; column 3 with left 2 starts
  // at 4 x 12 + 1 = 49.
  return (column + g.left - 1) * cw + 1;
}

int GeomRowToY(int row) {
  const ScreenGrid g = InForce();
  const int ch = FontCellSize().h;
  if (row == -1) return GeomRowHeight(g.rows, g.spacing, ch) + 1;
  // Row 1 with top 0 starts at GeomRowHeight(0) + 1 = 1.
  return GeomRowHeight(row + g.top - 1, g.spacing, ch) + 1;
}

int GeomColFromRight(int n) {
  const ScreenGrid g = InForce();
  // n is capped at the column count, e.g. 80 columns and n 10 give column 70's x; any n of 80 or
  // more gives column 0's x.
  return GeomColToX(g.columns - std::min<int>(n, g.columns));
}

int GeomRowToYFromBottom(int n) {
  const ScreenGrid g = InForce();
  // The bottom margin is counted in, e.g. 25 rows, bottom 0 and n 1 give row 24's y.
  return GeomRowToY(g.rows + g.bottom - n);
}

int GeomColsToWidth(int n) {
  const ScreenGrid g = InForce();
  const int cw = FontCellSize().w;
  if (n == -1) return (g.columns + g.left) * cw;
  return n * cw;
}

int GeomRowsToHeight(int n) {
  const ScreenGrid g = InForce();
  const int ch = FontCellSize().h;
  if (n == -1) return GeomRowHeight(g.rows + g.top + g.bottom, g.spacing, ch);
  return GeomRowHeight(n, g.spacing, ch);
}

GeomSize GeomGridSize(int columns, int rows) {
  const ScreenGrid g = InForce();
  const GeomSize cell = FontCellSize();
  if (columns == -1) columns = g.columns;
  if (rows == -1) rows = g.rows;
  GeomSize s;
  // A count of 0 gives 0 in that dimension rather than the margins alone; for example, 80 columns,
  // left 0 and cell width 12 give 960.
  s.w = columns == 0 ? 0 : (columns + g.left) * cell.w;
  s.h = rows == 0 ? 0 : GeomRowHeight(rows + g.top + g.bottom, g.spacing, cell.h);
  return s;
}

void GeomGridForChoices(int width, int count, int cell_h) {
  // The margins are cleared on the grid in force before the override is sized.
  WinGridSetMargins(0, 0, 0, 0);
  const int w = std::max(width, 12);
  // The width is at least 12 plus a quarter, e.g. 20 gives 25 columns; each choice takes three
  // rows.
  int columns = w + w / 4;
  int rows = 3 * count;
  const int area = WorkHeight();
  // The y of row "rows" with the given cell height, margins cleared above.
  const int spacing = InForce().spacing;
  // While the last row's y would pass the work area, rows halve and columns double, e.g. 30 rows
  // become 15; this stops at 1 row.
  while (rows > 1 && GeomRowHeight(rows - 1, spacing, cell_h) + 1 > area) {
    columns *= 2;
    rows /= 2;
  }
  WinGridSetSize(columns, rows, false);
}

int CtlFieldWidth(int length) {
  const int cw = FontCellSize().w;
  // k counts tens rounded, with a remainder of exactly 5 rounding down. Length 25 with cell width
  // 12 gives k 2, so 300 - 6 = 294. Length 5 gives k 0, so 60 + 6 = 66.
  int k = length / 10 + (length % 10 > 5 ? 1 : 0);
  return length * cw - (k - 1) * (cw / 2);
}

int CtlEditWidth(int length) { return length * FontCellSize().w; }

}  // namespace eng
