// Key rows: how a row of hints is laid out in the cells there are (narrow
// terminals drop the least needed hints first), that the terminal's last row
// shows the active window's own row and never the row of the window behind
// it, and that a terminal smaller than the program's windows says so there
// and how large it must be.
#include "platform/winsys/key_row.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/winsys/compositor.h"
#include "tests/platform/win_fixture.h"

namespace plat::test {
namespace {

TEST(KeyRowText, HintsAreSpacedThenTheLeastNeededGiveWay) {
  const KeyRow row = {{"F1", "ayuda", 3},    {"Enter", "siguiente campo", 0}, {"Ctrl+Fin", "grabar", 0},
                      {"F9", "alta", 1},     {"F8", "borrar", 2},             {"F10", "limpiar", 1},
                      {"Esc", "salir", 0}};
  struct Case {
    int cells;
    const char* text;
  };
  const Case cases[] = {
      {200, "F1 ayuda   Enter siguiente campo   Ctrl+Fin grabar   F9 alta   F8 borrar   F10 limpiar   Esc salir"},
      // Two blanks before anything is left out.
      {92, "F1 ayuda  Enter siguiente campo  Ctrl+Fin grabar  F9 alta  F8 borrar  F10 limpiar  Esc salir"},
      // Rank 3 first, then rank 2, then the rightmost of rank 1; each time
      // three blanks again where they fit.
      {91, "Enter siguiente campo   Ctrl+Fin grabar   F9 alta   F8 borrar   F10 limpiar   Esc salir"},
      {82, "Enter siguiente campo  Ctrl+Fin grabar  F9 alta  F8 borrar  F10 limpiar  Esc salir"},
      {78, "Enter siguiente campo   Ctrl+Fin grabar   F9 alta   F10 limpiar   Esc salir"},
      {74, "Enter siguiente campo  Ctrl+Fin grabar  F9 alta  F10 limpiar  Esc salir"},
      {60, "Enter siguiente campo  Ctrl+Fin grabar  F9 alta  Esc salir"},
      // Rank 0 always stays, one blank apart when nothing else fits.
      {40, "Enter siguiente campo Ctrl+Fin grabar Esc salir"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cells);
    EXPECT_EQ(KeyRowText(row, c.cells), c.text);
  }
  EXPECT_EQ(KeyRowText({{"Tab campo   Enter aceptar", "", 0}}, 80), "Tab campo   Enter aceptar") << "a ready-made text";
  EXPECT_EQ(KeyRowText({}, 80), "");
}

class LastRowTest : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    ws.SetTerminalDesk(true);
    main = Top("main", {0, 0, 960, 600});
    menu = ws.MenuCreate();
    ws.MenuAppend(menu, "Procesos", 1500);
    ws.SetMenu(main, menu);
    ws.SetKeyRow(main, {{"F10", "men\xFA"}, {"Esc", "salir"}});
    ws.Show(main, ShowCmd::kShow);
    ws.Activate(main);
  }
  std::string LastRow() { return Compose(ws).Row(ws.metrics().rows - 1); }

  Hwnd main = kNoWindow;
  int menu = 0;
};

TEST_F(LastRowTest, TheActiveWindowsOwnRowShowsNeverTheOneBehind) {
  EXPECT_EQ(LastRow(), " F10 men\xFA   Esc salir");
  Hwnd form = Top("form", {120, 48, 480, 264}, main);
  ws.Show(form, ShowCmd::kShow);
  ws.Activate(form);
  EXPECT_EQ(LastRow(), "") << "a window without a row of its own shows none, not its owner's";
  ws.SetKeyRow(form, {{"Enter", "elegir"}, {"Esc", "cancelar"}});
  EXPECT_EQ(LastRow(), " Enter elegir   Esc cancelar");
  ws.Destroy(form);
  ws.Activate(main);
  EXPECT_EQ(LastRow(), " F10 men\xFA   Esc salir");
}

TEST_F(LastRowTest, ATerminalTooSmallSaysSoUntilItIsLargeEnough) {
  ws.SetMinimumArea(80, 25, "Terminal demasiado peque\xF1" "a: agr\xE1ndela a 80 x 25 o m\xE1s");
  struct Case {
    int cols, rows;
    bool small;
  };
  const Case cases[] = {{80, 25, false}, {79, 25, true}, {80, 24, true}, {60, 20, true}, {120, 40, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + " x " + std::to_string(c.rows));
    ws.SetWorkArea(c.cols, c.rows);
    EXPECT_EQ(ws.AreaTooSmall(), c.small);
    const CellGrid g = Compose(ws);
    if (c.small) {
      EXPECT_EQ(g.Row(c.rows - 1), " Terminal demasiado peque\xF1" "a: agr\xE1ndela a 80 x 25 o m\xE1s");
      EXPECT_EQ(g.at(0, c.rows - 1).attr, kAttrReverse) << "it stands out";
    } else {
      EXPECT_EQ(g.Row(c.rows - 1), " F10 men\xFA   Esc salir");
    }
  }
  // Without the desk (no terminal) there is nothing to tell.
  ws.SetTerminalDesk(false);
  ws.SetWorkArea(60, 20);
  EXPECT_FALSE(ws.AreaTooSmall());
}

}  // namespace
}  // namespace plat::test
