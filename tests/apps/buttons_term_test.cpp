// The buttons of the samples' windows on real terminals of 80 x 25 and
// 120 x 40 (a private tmux server): each one clicked with the mouse, and
// its key pressed, does what its label says, checked on the screen and, where
// it writes, in the data file:
// - truvesca's Clientes: [Inic.] [ Sig. ] [ Ant. ] [ Ult. ] (and RePág /
//   AvPág), [Buscar] (and F6), [Grabar] (and Ctrl+Fin), [Nuevo] (and F9),
//   [Borrar] (and F8, Esc keeping the record); a field whose text is refused
//   as [Grabar] is clicked keeps the cursor, so the text is corrected there;
// - a truvesca delivery note: [Inser.] [A.Lin.] [Grabar] [Cance.] [A.Doc.];
// - the limits forms of both samples: each field a blank after its label,
//   [Ok] clicked goes on to the device dialog as Tab past the last field does;
// - a question box: [ No ] and [ Sí ] clicked;
// - pelmora's "Operación predefinida": a form with an Ok button, its legend a
//   dialog's (no F9 alta, F8 borrar).
// Skipped when tmux cannot start; every wait has a deadline.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/apps/program_run.h"
#include "tests/apps/sample_copy.h"
#include "tests/apps/truvesca_sample_records.h"
#include "tests/apps/truvesca_term_steps.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmux_pane.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

struct Size {
  int cols;
  int rows;
};

constexpr const char* kSearch = "B\xC3\xBAsqueda";
constexpr const char* kEditing = "Edici\xC3\xB3n [AvPag";
constexpr const char* kDevices = "Selecci\xC3\xB3n de Dispositivo";

class ButtonsTermTest : public TempFolderTest, public ::testing::WithParamInterface<Size> {
 protected:
  // The sample copied, its set-up procedure run, the program started at the
  // size; false (the test skips) when tmux cannot start.
  bool Start(TmuxPane& pane, const char* sample, const char* exe, const char* setup) {
    work_ = CopySample(sample, dir_);
    EXPECT_EQ(RunProgram(exe, work_, {setup}).exit_code, 0);
    std::string error;
    return pane.StartLogged(work_, exe, error, GetParam().cols, GetParam().rows);
  }
  // The pane's last row: the legend of the window in use.
  std::string LastRow(TmuxPane& pane) {
    std::string shown = pane.Pane();
    while (!shown.empty() && shown.back() == '\n') shown.pop_back();
    return shown.substr(shown.rfind('\n') + 1);
  }
  // Waits until a record of the customers' file starts with the text (or,
  // `present` false, until none does).
  bool CustomerStored(const std::string& start, bool present = true) {
    for (int tries = 0; tries < 100; ++tries) {
      bool found = false;
      for (const std::string& r : trsample::Records(work_ / "clientes.FD", trsample::kCustomers))
        found = found || r.compare(0, start.size(), start) == 0;
      if (found == present) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Waits until the cursor stands on the label's row, right of the label.
  bool CursorBeside(TmuxPane& pane, const std::string& label) {
    int lc = 0, lr = 0;
    if (!pane.Find(label, false, &lc, &lr)) return false;
    for (int tries = 0; tries < 100; ++tries) {
      const std::string at = pane.Cursor();
      const size_t comma = at.find(',');
      if (comma != std::string::npos && std::stoi(at.substr(comma + 1)) == lr && std::stoi(at.substr(0, comma)) > lc)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  fs::path work_;
};

// One press of a button: clicked on its label, or its keys sent; then what
// the window shows (and what it no longer shows).
struct Press {
  const char* click;  // the button's label, or nullptr
  const char* keys;   // tmux key names, or nullptr
  const char* shows;
  const char* gone;
};

::testing::AssertionResult Do(TmuxPane& pane, const Press& p) {
  if (p.click && !pane.ClickOn(p.click)) return ::testing::AssertionFailure() << p.click << " not shown\n" << pane.Pane();
  if (p.keys) pane.Keys(p.keys);
  if (p.shows)
    if (auto r = Shows(pane, p.shows); !r) return r << "after " << (p.click ? p.click : p.keys);
  if (p.gone)
    if (auto r = Gone(pane, p.gone); !r) return r << "after " << (p.click ? p.click : p.keys);
  return ::testing::AssertionSuccess();
}

TEST_P(ButtonsTermTest, EveryButtonOfClientesWorksByMouseAndByItsKey) {
  TmuxPane pane("buttons-cli");
  if (!Start(pane, "Truvesca", TRUVESCA_EXE, "/RUN:'PrcExec empresa.prx'")) GTEST_SKIP() << "tmux cannot start";
  ASSERT_TRUE(Shows(pane, trterm::kMenuBar));
  ASSERT_TRUE(trterm::MenuItem(pane, 1, 0));
  ASSERT_TRUE(Shows(pane, kSearch));

  // Moving through the customers: each button, then its key where it has one.
  const std::vector<Press> moves = {
      {"[Inic.", nullptr, "Talleres Ruiz", nullptr},
      {"[ Sig.", nullptr, "Construcciones Gil", "Talleres Ruiz"},
      {"[ Ant.", nullptr, "Talleres Ruiz", "Construcciones Gil"},
      {nullptr, "NPage", "Construcciones Gil", "Talleres Ruiz"},
      {nullptr, "PPage", "Talleres Ruiz", "Construcciones Gil"},
      {"[ Ult.", nullptr, "Almacenes Vega", "Talleres Ruiz"},
      {"[Buscar", nullptr, "Selecci\xC3\xB3n de Campos", nullptr},
      {nullptr, "Escape", nullptr, "Selecci\xC3\xB3n de Campos"},
  };
  for (const Press& p : moves) ASSERT_TRUE(Do(pane, p));
  // Esc on the search by fields closes it quietly (before, a box "Cancelado
  // por el usuario" to acknowledge), the record still shown.
  EXPECT_FALSE(pane.WaitFor("Cancelado por el usuario", 1000)) << pane.Pane();
  ASSERT_TRUE(Shows(pane, "Almacenes Vega"));
  // F6 opens it as [Buscar] does.
  ASSERT_TRUE(Do(pane, {nullptr, "F6", "Selecci\xC3\xB3n de Campos", nullptr}));
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "Selecci\xC3\xB3n de Campos"));
  EXPECT_FALSE(pane.WaitFor("Cancelado por el usuario", 1000)) << pane.Pane();

  // [Grabar] with a NIF too long for its field: refused with a box, the
  // cursor back on the NIF; corrected there, [Grabar] stores it.
  ASSERT_TRUE(Do(pane, {"[Inic.", nullptr, "Talleres Ruiz", nullptr}));
  ASSERT_TRUE(CursorBeside(pane, "Nombre")) << pane.Cursor() << "\n" << pane.Pane();
  pane.Keys("Tab");
  ASSERT_TRUE(CursorBeside(pane, "NIF")) << pane.Cursor() << "\n" << pane.Pane();
  pane.Keys("C-u");
  pane.Literal("B123456789012");
  ASSERT_TRUE(Do(pane, {"[Grabar", nullptr, "admite 9", nullptr}));
  pane.Keys("Enter");
  ASSERT_TRUE(Gone(pane, "admite 9"));
  EXPECT_TRUE(CursorBeside(pane, "NIF")) << "the refused field keeps the cursor: " << pane.Cursor() << "\n"
                                         << pane.Pane();
  pane.Keys("C-u");
  pane.Literal("B11111111");
  ASSERT_TRUE(Do(pane, {"[Grabar", nullptr, kSearch, "Talleres Ruiz"}));
  EXPECT_TRUE(CustomerStored("21|Talleres Ruiz|B11111111")) << pane.Pane();

  // Ctrl+Fin stores as [Grabar] does.
  ASSERT_TRUE(Do(pane, {"[Inic.", nullptr, "Talleres Ruiz", nullptr}));
  pane.Keys("Tab C-u");
  pane.Literal("B22222222");
  ASSERT_TRUE(Do(pane, {nullptr, "C-End", kSearch, "Talleres Ruiz"}));
  EXPECT_TRUE(CustomerStored("21|Talleres Ruiz|B22222222")) << pane.Pane();

  // [Nuevo]: a blank new customer, the cursor on its code; stored by [Grabar].
  ASSERT_TRUE(Do(pane, {"[Nuevo", nullptr, "Nueva alta", nullptr}));
  EXPECT_TRUE(CursorBeside(pane, "C\xC3\xB3" "digo")) << pane.Cursor() << "\n" << pane.Pane();
  pane.Literal("77");
  pane.Keys("Tab");
  pane.Literal("Por el rat\xC3\xB3n");
  // Stored, the window is ready for the next new customer.
  ASSERT_TRUE(Do(pane, {"[Grabar", nullptr, "Nueva alta", "Por el rat"}));
  EXPECT_TRUE(CustomerStored("77|Por el rat\xF3n")) << pane.Pane();
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "Nueva alta"));
  ASSERT_TRUE(Shows(pane, kSearch));
  // F9: the same from the keyboard, stored by Ctrl+Fin.
  ASSERT_TRUE(Do(pane, {nullptr, "F9", "Nueva alta", nullptr}));
  pane.Literal("78");
  pane.Keys("Tab");
  pane.Literal("Por el teclado");
  ASSERT_TRUE(Do(pane, {nullptr, "Tab C-End", "Nueva alta", "Por el teclado"}));
  EXPECT_TRUE(CustomerStored("78|Por el teclado")) << pane.Pane();
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "Nueva alta"));
  ASSERT_TRUE(Shows(pane, kSearch));

  // [Borrar] asks; Esc keeps the record, Sí deletes it. F8 asks the same.
  pane.Literal("77");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "Por el rat"));
  ASSERT_TRUE(Shows(pane, kEditing));
  ASSERT_TRUE(Do(pane, {"[Borrar", nullptr, "\xC2\xBF" "Anular Registro(s)?", nullptr}));
  ASSERT_TRUE(Do(pane, {nullptr, "Escape", "Por el rat", "Anular Registro"}));
  EXPECT_TRUE(CustomerStored("77|")) << "Esc keeps it";
  // The window is back on the search, the record still shown: Tab reads it.
  ASSERT_TRUE(Shows(pane, kSearch));
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, kEditing));
  ASSERT_TRUE(Do(pane, {"[Borrar", nullptr, "\xC2\xBF" "Anular Registro(s)?", nullptr}));
  ASSERT_TRUE(Do(pane, {nullptr, "s", nullptr, "Por el rat"}));
  EXPECT_TRUE(CustomerStored("77|", false)) << pane.Pane();
  pane.Literal("78");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "Por el teclado"));
  ASSERT_TRUE(Shows(pane, kEditing));
  ASSERT_TRUE(Do(pane, {nullptr, "F8", "\xC2\xBF" "Anular Registro(s)?", nullptr}));
  ASSERT_TRUE(Do(pane, {nullptr, "s", nullptr, "Por el teclado"}));
  EXPECT_TRUE(CustomerStored("78|", false)) << pane.Pane();

  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "Clientes  |"));
  EXPECT_TRUE(trterm::Quit(pane, work_));
}

// A delivery note read again: [Inser.] opens a blank line above the one
// edited and [A.Lin.] takes it away; a quantity changed is stored by
// [Grabar]; [Cance.] leaves the note unchanged for the search; [A.Doc.] asks,
// Esc keeps the note, Sí voids it (its lines gone from the file).
TEST_P(ButtonsTermTest, TheButtonsOfADeliveryNoteWork) {
  TmuxPane pane("buttons-doc");
  if (!Start(pane, "Truvesca", TRUVESCA_EXE, "/RUN:'PrcExec empresa.prx'")) GTEST_SKIP() << "tmux cannot start";
  ASSERT_TRUE(Shows(pane, trterm::kMenuBar));
  ASSERT_TRUE(trterm::OpenNotes(pane));
  const trterm::Note note{"301", "20240226", "21", "01", {{"TORNILLOS", "10", "1.50"}}};
  ASSERT_TRUE(trterm::TypeNote(pane, note));
  // A new note numbered after every stored one: [Grabar] stores it (it was
  // shown disabled, the file being past its end).
  ASSERT_TRUE(Do(pane, {"[Grabar", nullptr, kSearch, "TORNILLOS"}));
  const fs::path lines = work_ / "lineas_albaran.FD";
  auto quantity = [&](const std::string& want) {
    for (int tries = 0; tries < 100; ++tries) {
      // The note's line (its header holds no line's fields).
      for (const std::string& r : trsample::Records(lines, trsample::kNoteLines))
        if (r.rfind("301|1|", 0) == 0 && trsample::Fields(r, 9)[3] == want) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  ASSERT_TRUE(quantity("10.00")) << ::testing::PrintToString(trsample::Records(lines, trsample::kNoteLines));

  pane.Literal("301");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "TORNILLOS"));
  pane.Keys("Tab Tab Tab");
  ASSERT_TRUE(Shows(pane, "Edici\xC3\xB3n de l\xC3\xADneas"));
  int col = 0, row = 0;
  ASSERT_TRUE(pane.Find("TORNILLOS", false, &col, &row));
  const std::string line_row = std::to_string(row);
  ASSERT_TRUE(pane.ClickOn("[Inser."));
  ASSERT_TRUE(pane.WaitFor("TORNILLOS")) << pane.Pane();
  for (int tries = 0; tries < 100 && pane.Find("TORNILLOS", false, &col, &row) && row == std::stoi(line_row); ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(row, std::stoi(line_row) + 1) << "a blank line above\n" << pane.Pane();
  ASSERT_TRUE(pane.ClickOn("[A.Lin."));
  for (int tries = 0; tries < 100 && pane.Find("TORNILLOS", false, &col, &row) && row != std::stoi(line_row); ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(row, std::stoi(line_row)) << "the blank line gone\n" << pane.Pane();
  pane.Keys("Tab");
  pane.Literal("7");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "7,00"));
  ASSERT_TRUE(Do(pane, {"[Grabar", nullptr, kSearch, "TORNILLOS"}));
  EXPECT_TRUE(quantity("7.00")) << ::testing::PrintToString(trsample::Records(lines, trsample::kNoteLines));

  pane.Literal("301");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "TORNILLOS"));
  ASSERT_TRUE(Do(pane, {"[Cance.", nullptr, kSearch, "TORNILLOS"}));
  EXPECT_EQ(pane.Pane().find("Posible p\xC3\xA9rdida"), std::string::npos) << "nothing changed";
  pane.Literal("301");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "TORNILLOS"));
  ASSERT_TRUE(Do(pane, {"[A.Doc.", nullptr, "\xC2\xBF" "Anular Registro(s)?", nullptr}));
  ASSERT_TRUE(Do(pane, {nullptr, "Escape", "TORNILLOS", "Anular Registro"}));
  EXPECT_TRUE(quantity("7.00")) << "Esc keeps the note";
  ASSERT_TRUE(Do(pane, {"[A.Doc.", nullptr, "\xC2\xBF" "Anular Registro(s)?", nullptr}));
  ASSERT_TRUE(Do(pane, {nullptr, "s", nullptr, "TORNILLOS"}));
  for (int tries = 0; tries < 100 && !trsample::Records(lines, trsample::kNoteLines).empty(); ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(trsample::Records(lines, trsample::kNoteLines).empty()) << pane.Pane();
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "Albaranes de venta"));
  EXPECT_TRUE(trterm::Quit(pane, work_));
}

// Both samples' limits forms: a blank between each label and the text typed
// in its field (before, "Desde la fecha01-01-24"); [Ok] clicked, and Tab past
// the last field, go on to the device dialog.
TEST_P(ButtonsTermTest, LimitsFormsSpaceTheirFieldsAndTheirOkWorks) {
  {
    TmuxPane pane("buttons-plim");
    if (!Start(pane, "Pelmora", PELMORA_EXE, "/RUN:'PrcExec ejercicio.prx'")) GTEST_SKIP() << "tmux cannot start";
    ASSERT_TRUE(Shows(pane, "Informes  Transacciones"));
    // Informes, Libro diario.
    pane.Keys("F10");
    pane.Keys("Right");
    pane.Keys("Right");
    ASSERT_TRUE(Shows(pane, "Libro diario"));
    pane.Keys("Down Down Enter");
    ASSERT_TRUE(Shows(pane, "Desde la fecha"));
    pane.Literal("01-01-24");
    pane.Keys("Tab");
    pane.Literal("31-12-24");
    ASSERT_TRUE(Shows(pane, "Desde la fecha 01-01-24"));
    ASSERT_TRUE(Shows(pane, "Hasta la fecha 31-12-24"));
    ASSERT_TRUE(Do(pane, {"[    Ok", nullptr, kDevices, "Desde la fecha"}));
    pane.Keys("Escape");
    ASSERT_TRUE(Gone(pane, kDevices));
    // Saldos: its account limits, spaced too.
    pane.Keys("F10");
    pane.Keys("Right");
    pane.Keys("Right");
    ASSERT_TRUE(Shows(pane, "Saldos del plan de cuentas"));
    pane.Keys("Enter");
    ASSERT_TRUE(Shows(pane, "Desde la cuenta"));
    pane.Literal("1");
    ASSERT_TRUE(Shows(pane, "Desde la cuenta (F1: lista) 1"));
    pane.Keys("Escape");
    ASSERT_TRUE(Gone(pane, "Desde la cuenta"));
    // A question's buttons by mouse: [ No ] keeps the program, [ Sí ] ends it.
    pane.Keys("Escape");
    ASSERT_TRUE(Shows(pane, "Recuerde sus Copias de Seguridad"));
    ASSERT_TRUE(Do(pane, {"[ No ]", nullptr, "Informes  Transacciones", "Recuerde sus Copias"}));
    pane.Keys("Escape");
    ASSERT_TRUE(Shows(pane, "Recuerde sus Copias de Seguridad"));
    ASSERT_TRUE(pane.ClickOn("[ S\xC3\xAD ]"));
    EXPECT_EQ(WaitFirstLine(work_.parent_path() / "exit.txt"), "0") << pane.Pane();
  }
  TmuxPane pane("buttons-tlim");
  if (!Start(pane, "Truvesca", TRUVESCA_EXE, "/RUN:'PrcExec empresa.prx'")) GTEST_SKIP() << "tmux cannot start";
  ASSERT_TRUE(Shows(pane, trterm::kMenuBar));
  pane.Keys("F10");
  pane.Keys("Right");
  pane.Keys("Right");
  ASSERT_TRUE(Shows(pane, "Listado de clientes"));
  pane.Keys("Enter");
  ASSERT_TRUE(Shows(pane, "Desde el cliente"));
  pane.Literal("21");
  pane.Keys("Tab");
  pane.Literal("25");
  ASSERT_TRUE(Shows(pane, "Desde el cliente    21"));
  ASSERT_TRUE(Shows(pane, "Hasta el cliente    25"));
  ASSERT_TRUE(Do(pane, {nullptr, "Tab", kDevices, "Desde el cliente"}));
  // The device dialog's legend is its own (before, the main window's "F10 menú").
  EXPECT_NE(LastRow(pane).find("Enter aceptar   Esc cancelar"), std::string::npos) << pane.Pane();
  EXPECT_EQ(LastRow(pane).find("F10"), std::string::npos) << pane.Pane();
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, kDevices));
  EXPECT_TRUE(trterm::Quit(pane, work_));
}

// The predefined operation, opened from the journal's debit account: a form
// with an Ok button, whose legend names a form's keys, not a maintenance
// window's; [Ok] posts the entry and closes it.
TEST_P(ButtonsTermTest, ThePredefinedOperationIsAFormWithAFormsLegend) {
  TmuxPane pane("buttons-op");
  if (!Start(pane, "Pelmora", PELMORA_EXE, "/RUN:'PrcExec ejercicio.prx'")) GTEST_SKIP() << "tmux cannot start";
  ASSERT_TRUE(Shows(pane, "Informes  Transacciones"));
  pane.Keys("F10");
  ASSERT_TRUE(Shows(pane, "Fin de ejercicio"));
  pane.Keys("Right");
  ASSERT_TRUE(Shows(pane, "Diario de asientos"));
  pane.Keys("Down Down Down Down Enter");
  ASSERT_TRUE(Shows(pane, "Modo Mantenimiento"));
  pane.Literal("01-06-24");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "Mensaje Informativo"));
  pane.Keys("Enter");
  ASSERT_TRUE(Shows(pane, "Edici\xC3\xB3n de l\xC3\xAD" "neas"));
  pane.Keys("Tab Tab");
  pane.Literal("1");
  pane.Keys("Tab F1");
  ASSERT_TRUE(Shows(pane, "Operaci\xC3\xB3n predefinida"));
  pane.Keys("Enter");
  ASSERT_TRUE(Shows(pane, "Cuenta de cargo"));
  const std::string legend = LastRow(pane);
  EXPECT_NE(legend.find("Esc cancelar"), std::string::npos) << legend;
  EXPECT_EQ(legend.find("F9 alta"), std::string::npos) << legend;
  EXPECT_EQ(legend.find("F8 borrar"), std::string::npos) << legend;
  // Amount, then the two accounts and the text; [Ok] posts the two lines.
  pane.Literal("10");
  pane.Keys("Tab Tab Tab");
  pane.Literal("57200001");
  pane.Keys("Tab");
  pane.Literal("10000000");
  pane.Keys("Tab");
  pane.Literal("Por el raton");
  pane.Keys("Tab");
  ASSERT_TRUE(Do(pane, {"[    Ok", nullptr, "|10000000|Por el raton", "Cuenta de cargo"}));
  EXPECT_TRUE(Shows(pane, "|57200001|        |Por el raton"));
  EXPECT_NE(LastRow(pane).find("anular documento"), std::string::npos) << "the journal's legend again";
}

INSTANTIATE_TEST_SUITE_P(Sizes, ButtonsTermTest, ::testing::Values(Size{80, 25}, Size{120, 40}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                           return std::to_string(info.param.cols) + "x" + std::to_string(info.param.rows);
                         });

}  // namespace
}  // namespace eng::test
