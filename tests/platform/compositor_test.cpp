// The pixel-to-cell mapping, checked with the engine's own geometry values,
// and the drawing of frames, children and clipping.
#include "platform/controls/dlg_modal.h"
#include "platform/winsys/compositor.h"
#include "tests/platform/win_fixture.h"

namespace plat::test {
namespace {

// Half a cell rounds up, towards positive: 6/12 = 0.5 gives 1, and -6/12 = -0.5 gives 0, but -7/12
// gives -1.
TEST(PixelToCell, RoundsToTheNearestCell) {
  struct Case { int v, cell, want; };
  const Case cases[] = {{0, 12, 0}, {5, 12, 0}, {6, 12, 1}, {17, 12, 1}, {18, 12, 2}, {-1, 12, 0},
                        {-6, 12, 0}, {-7, 12, -1}, {-18, 12, -1}, {-19, 12, -2}, {11, 24, 0}, {12, 24, 1}};
  for (const Case& c : cases) EXPECT_EQ(PxToCell(c.v, c.cell), c.want) << c.v << "/" << c.cell;
  EXPECT_EQ(PxSpanCells(0, 0, 12), 0);
  EXPECT_EQ(PxSpanCells(0, 1, 12), 1);  // a visible width never vanishes
  // Pixels 5 to 8: the start rounds to cell 0 and the end to cell 1, so one cell.
  EXPECT_EQ(PxSpanCells(5, 3, 12), 1);
}

// The main window is 960 x 600 pixels, 80 x 25 cells of 12 x 24, with a menu bar, so each case
// measures against a known client origin one row down.
class Mapping : public WinTest {
 protected:
  Hwnd main = kNoWindow;
  void SetUp() override {
    // The main window: an 80 x 24 grid of 12 x 24 cells plus the menu row.
    CreateParams p;
    p.class_name = "Main";
    p.style = kWsCaption;
    p.x = 0;
    p.y = 0;
    p.w = 960;
    p.h = 600;
    main = ws.Create(p);
    int bar = ws.MenuCreate();
    ws.MenuAppend(bar, "Archivo", 1500);
    ws.SetMenu(main, bar);
    ws.Show(main, ShowCmd::kShow);
  }
  // A child's cells relative to the client origin.
  CellRect Rel(Rect px) {
    // The probe static is destroyed before returning, so every call leaves the window tree as it
    // found it.
    Hwnd c = CreateStatic(ws, main, 0, px, "");
    CellRect r = WindowCells(ws, c);
    CellRect o = ClientCells(ws, main);
    ws.Destroy(c);
    return {r.col - o.col, r.row - o.row, r.cols, r.rows};
  }
};

// 600 / 24 gives 25 rows; row 0 holds the menu, leaving a 576-pixel client area of 24 rows from
// row 1.
TEST_F(Mapping, TheMainWindowFillsTheTerminal) {
  EXPECT_EQ(WindowCells(ws, main), (CellRect{0, 0, 80, 25}));
  EXPECT_EQ(ClientCells(ws, main), (CellRect{0, 1, 80, 24}));
  EXPECT_EQ(ws.ClientRect(main), (Rect{0, 0, 960, 576}));
}

TEST_F(Mapping, WorkedExamplesOfTheEngineGeometry) {
  struct Case {
    const char* what;
    Rect px;
    CellRect cells;
  };
  // An engine column or row c starts one pixel past (c - 1) cells, and that pixel rounds away:
  // column 30 is x 349, 349 / 12 = 29.08, cell 29.
  auto col_x = [](int c) { return (c - 1) * 12 + 1; };
  auto row_y = [](int r) { return (r - 1) * 24 + 1; };
  // Half-height spacing lands on whole rows by rounding: y 37 gives 1.54, row 2; y 73 gives 3.04,
  // row 3; y 109 gives 4.54, row 5. A field at x 106 width 294 spans cells 9 to 33, so 24 columns.
  const Case cases[] = {
      {"column 1 and row 1", {col_x(1), row_y(1), 12, 24}, {0, 0, 1, 1}},
      {"column 30, row 10", {col_x(30), row_y(10), 12, 24}, {29, 9, 1, 1}},
      {"margins 2 and 1, spacing 50: row 1", {25, 37, 12, 24}, {2, 2, 1, 1}},
      {"margins 2 and 1, spacing 50: row 2", {25, 73, 12, 24}, {2, 3, 1, 1}},
      {"spacing 50: row 1", {1, 1, 12, 24}, {0, 0, 1, 1}},
      {"spacing 50: row 2", {1, 37, 12, 24}, {0, 2, 1, 1}},
      {"spacing 50: row 3", {1, 73, 12, 24}, {0, 3, 1, 1}},
      {"spacing 50: row 4", {1, 109, 12, 24}, {0, 5, 1, 1}},
      {"field at column 2 less a quarter cell, width for 1", {12 * 2 - 14, 0, 18, 24}, {1, 0, 1, 1}},
      {"field at column 10 less a quarter cell, width for 25", {12 * 10 - 14, 0, 294, 24}, {9, 0, 24, 1}},
      {"label of 7 characters at column 5", {col_x(5), 0, 84, 24}, {4, 0, 7, 1}},
      {"check box", {col_x(5), 0, 48, 24}, {4, 0, 4, 1}},
      {"Ok button", {781, 541, 144, 24}, {65, 23, 12, 1}},
      {"footer button", {0, 553, 60, 24}, {0, 23, 5, 1}},
      {"footer status line 1", {1, 553, 84, 24}, {0, 23, 7, 1}},
      {"footer status line 2", {84, 553, 876, 24}, {7, 23, 73, 1}},
      {"toolbar button 1", {180, 2, 120, 24}, {15, 0, 10, 1}},
      {"toolbar button 2", {300, 2, 120, 24}, {25, 0, 10, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(Rel(c.px), c.cells) << c.what;
}

// The label takes x 49, columns 4 to 10 for its 7 characters, and the edit starts at x 142, which
// rounds to column 12, one blank column after the colon.
TEST_F(Mapping, TheSnapshotShowsControlsWhereTheMappingPutsThem) {
  CreateStatic(ws, main, 4005, {1 + 4 * 12, 1 + 2 * 24, 84, 24}, "Nombre:", kSsRight);  // column 5, row 3
  CreateEdit(ws, main, 2001, {12 * 13 - 14, 1 + 2 * 24, 294, 24}, 0, "ACME");        // field at column 13
  CreateButton(ws, main, 3100, {781, 541, 144, 24}, "Ok");
  CellGrid g = Compose(ws);
  // Client row 2 is screen row 3 (below the menu row).
  EXPECT_EQ(g.Row(3), "    Nombre: ACME");
  // The Ok button: x 781 rounds to column 65, 144 pixels make 12 columns, and y 541 is client row
  // 23, screen row 24.
  EXPECT_EQ(g.Row(24), std::string(65, ' ') + "[    Ok    ]");
  EXPECT_EQ(g.Row(0), " Archivo");
}

TEST_F(Mapping, ACascadeOffsetMovesAWindowByWholeCells) {
  Hwnd w = Top("w", {0, 0, 480, 264});
  Hwnd label = CreateStatic(ws, w, 0, {25, 1, 60, 24}, "abc");
  // 100 / 12 = 8.33 gives column 8 and 60 / 24 = 2.5 gives row 3; the label sits one row lower,
  // under the caption.
  ws.Move(w, {100, 60, 480, 264});
  EXPECT_EQ(WindowCells(ws, w), (CellRect{8, 3, 40, 11}));
  EXPECT_EQ(WindowCells(ws, label), (CellRect{10, 4, 5, 1}));
  // Wherever the window lands, its inside keeps its layout.
  for (int x : {95, 101, 106, 107}) {
    ws.Move(w, {x, 60, 480, 264});
    CellRect top = WindowCells(ws, w);
    EXPECT_EQ(WindowCells(ws, label).col - top.col, 2) << x;
  }
}

TEST_F(Mapping, ScrollStepsMoveChildrenByCells) {
  // y 240 is client row 10, screen row 11.
  Hwnd c = CreateStatic(ws, main, 0, {0, 240, 12, 24}, "x");
  ws.ScrollChildren(main, 0, -24);  // a page: one cell height
  EXPECT_EQ(WindowCells(ws, c).row, 1 + 9);
  // Each 2-pixel step is far less than a cell, but twelve of them add up to 24 pixels, one row
  // further up.
  for (int i = 0; i < 12; ++i) ws.ScrollChildren(main, 0, -2);  // twelve line steps
  EXPECT_EQ(WindowCells(ws, c).row, 1 + 8);
  ws.ScrollChildren(main, -12, 0);
  EXPECT_EQ(WindowCells(ws, c).col, -1);
  // The child now sits at column -1, outside the client area, so its row is blank.
  EXPECT_EQ(Compose(ws).Row(9), "");  // clipped at the client edge
}

TEST_F(Mapping, OtherCellSizes) {
  HeadlessDriver small(Metrics{8, 16, 100, 30, 24});
  CreateParams p;
  p.style = kWsCaption;
  p.x = 40;
  p.y = 32;
  p.w = 160;
  p.h = 80;
  Hwnd w = small.ws().Create(p);
  Hwnd e = CreateEdit(small.ws(), w, 1, {20, 16, 80, 16});
  // With 8 x 16 cells, x 40 and y 32 give column 5 and row 2, and 160 x 80 pixels give 20 x 5
  // cells.
  EXPECT_EQ(WindowCells(small.ws(), w), (CellRect{5, 2, 20, 5}));
  // The edit is 20 / 8 = 2.5, rounded to 3 columns in, and one row below the caption row.
  EXPECT_EQ(WindowCells(small.ws(), e), (CellRect{8, 4, 10, 1}));
  EXPECT_EQ(VBarCols(small.ws()), 3);
  EXPECT_EQ(HBarRows(small.ws()), 2);
}

TEST_F(Mapping, ChildrenAreClippedToTheirParentsClientArea) {
  // At x 120 and y 48 this window covers columns 10 to 29 and rows 2 to 5.
  Hwnd w = Top("w", {120, 48, 240, 96});
  ws.Show(w, ShowCmd::kShow);
  // Starting two columns left of the client area, the first two characters, and all beyond column
  // 20 of the client, are cut off.
  CreateStatic(ws, w, 0, {-24, 0, 360, 24}, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  // Two rows high from client row 2, its second row would be screen row 6, below the window, so
  // only "down" on row 5 is drawn.
  CreateStatic(ws, w, 0, {0, 48, 60, 48}, "down");
  CellGrid g = Compose(ws);
  EXPECT_EQ(g.Row(2), std::string(10, ' ') + " w" + std::string(17, ' ') + "x");
  EXPECT_EQ(g.Row(3), std::string(10, ' ') + "23456789ABCDEFGHIJKL");
  EXPECT_EQ(g.Row(5), std::string(10, ' ') + "down");
  EXPECT_EQ(g.Row(6), "");
  EXPECT_EQ(g.at(10, 2).attr, kAttrReverse);  // the caption row
}

TEST_F(Mapping, DialogsAreFramedAsMessageBoxesAre) {
  // A dialog: its side columns and bottom row in the caption's colour, so the
  // window below does not run into it.
  DlgFrame dlg(ws, main, "Dlg", "Dialogo", 20, 6);
  ws.Show(dlg.window(), ShowCmd::kShow);
  const CellRect c = WindowCells(ws, dlg.window());
  CellGrid g = Compose(ws);
  // Both side columns over the full height, then the bottom row, must be reversed, while an inside
  // cell is not.
  for (int r = c.row; r < c.row + c.rows; ++r) {
    EXPECT_EQ(g.at(c.col, r).attr, kAttrReverse) << r;
    EXPECT_EQ(g.at(c.col + c.cols - 1, r).attr, kAttrReverse) << r;
  }
  for (int k = c.col; k < c.col + c.cols; ++k) EXPECT_EQ(g.at(k, c.row + c.rows - 1).attr, kAttrReverse) << k;
  EXPECT_EQ(g.at(c.col + 2, c.row + 2).attr, kAttrNormal) << "the inside";
}

}  // namespace
}  // namespace plat::test
