// The terminal desk: the main window (menu bar, no owner) covers the work
// area and keeps its footer on the bottom rows when the area changes; other
// top-level windows stay below its menu bar and inside the area, one without
// a position of its own centred over its owner; a change of the area lays
// them out again from where they were asked to be. Without the desk nothing
// moves. Also: the keys a running procedure looks at (Esc, Ctrl+C) taken out
// of the input without disturbing the rest, message boxes framed, and
// editable fields drawn underlined.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls/ctl_static.h"
#include "platform/controls/msgbox.h"
#include "platform/winsys/compositor.h"
#include "platform/winsys/win_keys.h"
#include "tests/platform/win_fixture.h"

namespace plat::test {
namespace {

class DeskTest : public WinTest {
 protected:
  // The main window as the programs make it: 960 x 600 (80 x 24 cells and
  // the menu row), placed by the engine at px (x, y), then given its menu.
  Hwnd Main(int x = 0, int y = 0) {
    Hwnd h = Top("main", {x, y, 960, 600});
    int menu = ws.MenuCreate();
    ws.MenuAppend(menu, "Procesos", 1500);
    ws.SetMenu(h, menu);
    return h;
  }
};

TEST_F(DeskTest, WindowsLandBelowTheMenuBarAndInsideTheTerminal) {
  struct Case {
    const char* what;
    int cols, rows;
    Rect asked;          // px, as the engine places the window
    bool default_place;  // made without a position of its own
    CellRect cells;      // where it is drawn
  };
  const Case cases[] = {
      {"over the menu bar: one row down", 80, 25, {0, 0, 480, 264}, false, {0, 1, 40, 11}},
      {"the cascade, inside already", 80, 25, {100, 60, 480, 264}, false, {8, 3, 40, 11}},
      {"past the right and bottom edges: above the legend row", 80, 25, {800, 500, 480, 264}, false, {40, 13, 40, 11}},
      {"left to the system: centred over the main window", 80, 25, {0, 0, 480, 264}, true, {20, 7, 40, 11}},
      {"left to the system on a large terminal", 120, 40, {0, 0, 480, 264}, true, {40, 15, 40, 11}},
      {"taller than the terminal: from below the menu bar", 80, 25, {0, 200, 480, 720}, false, {0, 1, 40, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ws.SetWorkArea(c.cols, c.rows);
    ws.SetTerminalDesk(true);
    Hwnd main = Main(480, 288);
    EXPECT_EQ(WindowCells(ws, main), (CellRect{0, 0, c.cols, c.rows})) << "the main window covers the terminal";
    CreateParams p;
    p.text = "form";
    p.style = kWsCaption | kWsSysMenu | kWsPopup;
    p.owner = main;
    p.x = c.default_place ? kUseDefault : c.asked.x;
    p.y = c.default_place ? kUseDefault : c.asked.y;
    p.w = c.asked.w;
    p.h = c.asked.h;
    Hwnd form = ws.Create(p);
    EXPECT_EQ(WindowCells(ws, form), c.cells);
    ws.Destroy(form);
    ws.Destroy(main);
  }
}

TEST_F(DeskTest, AResizeLaysOutTheMainWindowAndEveryOpenWindow) {
  ws.SetTerminalDesk(true);
  Hwnd main = Main();
  // The footer on the grid's row 22 (of 24), the logo as wide as the client area.
  Hwnd footer = CreateStatic(ws, main, 4001, {12, 21 * 24 + 1, 240, 24}, "F10: menu");
  Hwnd logo = CreateStatic(ws, main, 0, {3, 3, 954, 570}, "logo");
  Hwnd form = Top("form", {400, 60, 480, 264}, main);
  ws.SetWorkArea(120, 40);
  EXPECT_EQ(WindowCells(ws, main), (CellRect{0, 0, 120, 40}));
  EXPECT_EQ(WindowCells(ws, footer).row, 37) << "the footer keeps its distance to the bottom";
  EXPECT_EQ(WindowCells(ws, logo).cols, 120) << "the logo takes the width";
  EXPECT_EQ(WindowCells(ws, form), (CellRect{33, 3, 40, 11}));

  // A small terminal pushes the form inside; a large one gives it back its place.
  ws.SetWorkArea(60, 20);
  EXPECT_EQ(WindowCells(ws, main), (CellRect{0, 0, 60, 20}));
  EXPECT_EQ(WindowCells(ws, footer).row, 17);
  EXPECT_EQ(WindowCells(ws, form), (CellRect{20, 3, 40, 11}));
  ws.SetWorkArea(80, 25);
  EXPECT_EQ(WindowCells(ws, footer).row, 22);
  EXPECT_EQ(WindowCells(ws, form), (CellRect{33, 3, 40, 11}));
}

TEST_F(DeskTest, WithoutTheDeskWindowsStayWhereTheyAreAsked) {
  Hwnd main = Main(480, 288);
  Hwnd form = Top("form", {0, 0, 480, 264}, main);
  ws.SetWorkArea(120, 40);
  EXPECT_EQ(ws.GetRect(main), (Rect{480, 288, 960, 600}));
  EXPECT_EQ(ws.GetRect(form), (Rect{0, 0, 480, 264}));
}

TEST_F(DeskTest, EscAndCtrlCAreTakenOutOfTheInputTheRestStaysInOrder) {
  Hwnd main = Main();
  Hwnd edit = Edit(main, 2000, "edit", {12, 24, 240, 24}, kWsVisible);
  ws.Show(main, ShowCmd::kShow);
  ws.Activate(main, edit);
  EXPECT_FALSE(ws.TakeInterruptKey()) << "nothing typed";
  d.Run("type \"ab\"\nkey Esc\ntype \"c\"\n");
  EXPECT_TRUE(ws.TakeInterruptKey());
  ws.Pump();
  EXPECT_EQ(ws.GetText(edit), "abc") << "the other keys reach the field";
  d.Run("key Ctrl+C\n");
  EXPECT_TRUE(ws.TakeInterruptKey());
  d.Run("type \"d\"\n");
  EXPECT_FALSE(ws.TakeInterruptKey());
  ws.Pump();
  EXPECT_EQ(ws.GetText(edit), "abcd");
}

TEST_F(DeskTest, EditableFieldsAreUnderlinedEvenEmpty) {
  Hwnd form = Top("form", {0, 0, 480, 264});
  Edit(form, 2000, "edit", {12, 0, 120, 24}, kWsVisible);
  Edit(form, 2001, "ro", {12, 24, 120, 24}, kWsVisible | kEsReadOnly);
  ws.Show(form, ShowCmd::kShowNoActivate);
  const CellGrid grid = Compose(ws);
  std::vector<std::string> rows;
  std::string all = grid.AttrSnapshot();
  for (size_t at = 0, nl; (nl = all.find('\n', at)) != std::string::npos; at = nl + 1) rows.push_back(all.substr(at, nl - at));
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[0], std::string(40, 'r')) << "the caption";
  EXPECT_EQ(rows[1], " uuuuuuuuuu") << "the empty field shows where it is";
  EXPECT_EQ(rows[2], "") << "a read-only field is no field to type in";
}

}  // namespace
}  // namespace plat::test
