// The key rows of the engine's windows: the table of windows and the row
// each shows on the terminal's last row, at 80 and at 120 columns (the keys
// every user needs stay on the narrow one), and the row a window of each
// kind gets when it is made. What the keys do is checked where they act
// (forms in accept_win_test, lists in chooser_test, the programs' windows
// in the terminal tests of tests/apps).
#include "ui/windows/key_rows.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/ui/ui_fixture.h"
#include "ui/menus/progress_win.h"
#include "ui/windows/win_create.h"
#include "ui/windows/win_stack.h"

namespace eng::test {
namespace {

struct Shown {
  WinKeys keys;
  const char* at80;   // laid out in 78 cells (a blank each side)
  const char* at120;  // in 118
};

const Shown kTable[] = {
    {WinKeys::kMain, "F1 ayuda   F10 men\xFA   Esc salir", "F1 ayuda   F10 men\xFA   Esc salir"},
    {WinKeys::kMaint, "Enter siguiente campo   Ctrl+Fin grabar   F9 alta   F10 limpiar   Esc salir",
     "F1 ayuda   Enter siguiente campo   Ctrl+Fin grabar   ReP\xE1g/AvP\xE1g ficha   F9 alta   F8 borrar   "
     "F10 limpiar   Esc salir"},
    {WinKeys::kDocument, "Enter siguiente campo   Ctrl+Fin grabar   F10/F11 anular documento   Esc salir",
     "F1 ayuda  Enter siguiente campo  Ctrl+Fin grabar  F9/F8 insertar/borrar l\xEDnea  F10/F11 anular documento  "
     "Esc salir"},
    {WinKeys::kForm, "Enter siguiente campo (al final, acepta)   Ctrl+Fin aceptar   Esc cancelar",
     "F1 ayuda   Enter siguiente campo (al final, acepta)   Ctrl+Fin aceptar   Esc cancelar"},
    {WinKeys::kFormOne, "F1 ayuda   Enter aceptar   Esc cancelar", "F1 ayuda   Enter aceptar   Esc cancelar"},
    {WinKeys::kList, "Arriba/Abajo opci\xF3n   Enter elegir   Esc cancelar",
     "Arriba/Abajo opci\xF3n   Enter elegir   Esc cancelar"},
    {WinKeys::kProgress, "Esc detener", "Esc detener"},
};

TEST(KeyRowsTable, EachWindowsRowAt80And120Columns) {
  for (const Shown& s : kTable) {
    SCOPED_TRACE(s.at120);
    const plat::KeyRow& row = WinKeyRow(s.keys);
    EXPECT_EQ(plat::KeyRowText(row, 78), s.at80);
    EXPECT_EQ(plat::KeyRowText(row, 118), s.at120);
    // Enter and Esc are in every row but the progress window's, and always shown.
    for (const plat::KeyHint& h : row)
      if (h.key == "Enter" || h.key == "Esc") EXPECT_EQ(h.rank, 0) << h.key;
  }
  EXPECT_TRUE(WinKeyRow(WinKeys::kNone).empty());
  EXPECT_EQ(WinFormKeys(1), WinKeys::kFormOne);
  EXPECT_EQ(WinFormKeys(2), WinKeys::kForm);
  EXPECT_EQ(WinFormKeys(0), WinKeys::kForm);
}

class KeyRowsTest : public UiTest {};

TEST_F(KeyRowsTest, AWindowOfEachKindIsMadeWithItsRow) {
  const struct {
    int kind;
    WinKeys keys;
  } kinds[] = {{0, WinKeys::kMain},     {1, WinKeys::kDocument}, {2, WinKeys::kDocument}, {3, WinKeys::kMaint},
               {4, WinKeys::kList},     {5, WinKeys::kForm},     {6, WinKeys::kForm},     {7, WinKeys::kProgress},
               {8, WinKeys::kNone}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.kind);
    const plat::Hwnd h = WinCreateKind(k.kind, 0, StrOf("T"), 0, 40, 10, {});
    ASSERT_NE(h, plat::kNoWindow);
    EXPECT_EQ(d.ws().KeyRowOf(h), WinKeyRow(k.keys));
    WinStackPop(h);
    d.ws().Destroy(h);
  }
  // The progress window, made on its own: Esc stops what runs.
  ASSERT_EQ(ProgCreate(0, 10, false), kOk);
  EXPECT_EQ(d.ws().LegendOf(d.ws().Active()), "Esc detener");
  ProgClose();
}

}  // namespace
}  // namespace eng::test
