// pelmora on the sample year (ejercicio.prx) in a real terminal (a private
// tmux server), where a keystroke could lose the books: an account the
// journal uses is not deleted (one without movements still is), the
// predefined operation proposes a new entry rather than an existing one and
// refuses to write into one, and the year-end close asks before it runs (No
// leaves every file as it was). Skipped when tmux cannot start; every wait
// has a deadline.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/apps/pelmora_term_steps.h"
#include "tests/apps/program_run.h"
#include "tests/apps/sample_copy.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmux_pane.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Whether a live record of the chart (code first, records of 76 bytes)
// holds the code.
bool ChartHas(const fs::path& work, const std::string& code) {
  const std::string bytes = ReadFile(work / "cuentas.FD");
  for (size_t at = 0; at + 76 <= bytes.size(); at += 76)
    if (bytes[at] != '\x1B' && bytes.compare(at, code.size(), code) == 0) return true;
  return false;
}

bool WaitChart(const fs::path& work, const std::string& code, bool has) {
  for (int waited = 0; waited <= 8000; waited += 50) {
    if (ChartHas(work, code) == has) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The books a process could change, as bytes.
std::vector<std::string> Books(const fs::path& work) {
  std::vector<std::string> out;
  for (const char* f : {"diario.FD", "cuentas.FD", "acumulados.FD", "registro.FD"}) out.push_back(ReadFile(work / f));
  out.push_back(ReadFile(work / ".." / "data" / "PLPARINI.DAT"));
  return out;
}

class PelmoraGuardTermTest : public TempFolderTest {
 protected:
  // A fresh copy holding the sample year, the program started on it.
  bool Start(TmuxPane& pane, const fs::path& where, int cols = 120, int rows = 40) {
    work_ = CopySample("Pelmora", where);
    if (RunProgram(PELMORA_EXE, work_, {"/RUN:'PrcExec ejercicio.prx'"}).exit_code != 0) return false;
    std::string error;
    return pane.StartLogged(work_, PELMORA_EXE, error, cols, rows);
  }
  // In a chart window waiting for a code: the bank (about forty journal
  // lines name it) is shown, F8 says why it stays, asks nothing and deletes
  // nothing.
  void ExpectBankKept(TmuxPane& pane) {
    pane.Literal("57200001");
    pane.Keys("Tab");
    ASSERT_TRUE(Shows(pane, "Banco Norte"));
    pane.Keys("F8");
    ASSERT_TRUE(Shows(pane, "La cuenta 57200001 tiene apuntes en el diario: no se puede borrar"));
    EXPECT_EQ(pane.Pane().find("Anular Registro"), std::string::npos) << "nothing is asked";
    pane.Keys("Enter");
    ASSERT_TRUE(Gone(pane, "no se puede borrar"));
    EXPECT_TRUE(ChartHas(work_, "57200001"));
  }
  fs::path work_;
};

TEST_F(PelmoraGuardTermTest, AnAccountTheJournalUsesIsNotDeleted) {
  for (auto [cols, rows] : {std::pair{120, 40}, std::pair{80, 25}}) {
    SCOPED_TRACE(std::to_string(cols) + "x" + std::to_string(rows));
    TmuxPane pane("chart-guard");
    if (!Start(pane, dir_ / std::to_string(cols), cols, rows)) GTEST_SKIP() << "tmux cannot start";
    ASSERT_TRUE(plterm::OpenFicheros(pane, "Plan de cuentas", 1, "B\xC3\xBAsqueda"));

    // The bank: about forty journal lines name it.
    ExpectBankKept(pane);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(Shows(pane, "Banco Norte")) << "the account stays shown";

    // A new account without movements goes as before.
    pane.Keys("F9");
    ASSERT_TRUE(Shows(pane, "Nueva alta"));
    pane.Literal("99900000");
    pane.Keys("Tab");
    pane.Literal("Cuenta de prueba");
    pane.Keys("Enter");
    ASSERT_TRUE(WaitChart(work_, "99900000", true)) << pane.Pane();
    pane.Keys("Escape");
    ASSERT_TRUE(Shows(pane, "B\xC3\xBAsqueda"));
    pane.Literal("99900000");
    pane.Keys("Tab");
    ASSERT_TRUE(Shows(pane, "Cuenta de prueba"));
    pane.Keys("F8");
    ASSERT_TRUE(Shows(pane, "Anular Registro"));
    pane.Keys("s");
    EXPECT_TRUE(WaitChart(work_, "99900000", false)) << pane.Pane();
    EXPECT_TRUE(ChartHas(work_, "57200001"));
  }
}

// The journal's own way to the chart: on a line's account, F1, "Plan de
// cuentas" opens the chart's maintenance window over the journal; F8 there
// on the bank says why it stays and deletes nothing, as from the menu.
TEST_F(PelmoraGuardTermTest, TheChartOpenedFromTheJournalKeepsAnAccountItUses) {
  TmuxPane pane("journal-chart-guard");
  if (!Start(pane, dir_)) GTEST_SKIP() << "tmux cannot start";
  ASSERT_TRUE(Shows(pane, plterm::kMenuBar));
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
  ASSERT_TRUE(Gone(pane, "Mensaje Informativo"));
  pane.Keys("Tab Tab");
  pane.Literal("1");
  pane.Keys("Tab");
  pane.Keys("F1");
  ASSERT_TRUE(Shows(pane, "Plan de cuentas"));
  pane.Keys("Down Down Enter");
  ASSERT_TRUE(Shows(pane, "F9: cuenta nueva"));
  pane.Keys("Escape");
  ASSERT_TRUE(Shows(pane, "B\xC3\xBAsqueda"));
  ExpectBankKept(pane);
}

// Ficheros > Cuentas línea a línea: F8 on the line of an account the
// journal uses says why it stays and deletes nothing.
TEST_F(PelmoraGuardTermTest, TheChartLineByLineKeepsAnAccountTheJournalUses) {
  TmuxPane pane("lines-guard");
  if (!Start(pane, dir_)) GTEST_SKIP() << "tmux cannot start";
  ASSERT_TRUE(plterm::OpenFicheros(pane, "Cuentas l\xC3\xADnea a l\xC3\xADnea", 4, "Grupo"));
  pane.Literal("572");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "57200001 |Banco Norte"));
  const std::string chart = ReadFile(work_ / "cuentas.FD");
  pane.Keys("F8");
  ASSERT_TRUE(Shows(pane, "La cuenta 57200001 tiene apuntes en el diario: no se puede borrar"));
  pane.Keys("Enter");
  ASSERT_TRUE(Gone(pane, "no se puede borrar"));
  EXPECT_TRUE(Shows(pane, "57200001 |Banco Norte")) << "the line stays";
  EXPECT_EQ(ReadFile(work_ / "cuentas.FD"), chart);
}

// Ficheros > Asiento predefinido from the menu: the form proposes a new
// entry (the sample year has 24; no day was typed in the journal, so the
// day is today's, a later one), and a new one for the day typed; an entry
// number that exists on that day is refused with its number and date, and
// nothing is written; the proposed number posts.
TEST_F(PelmoraGuardTermTest, TheOperationProposesANewEntryAndNeverWritesIntoOne) {
  TmuxPane pane("oper-guard");
  if (!Start(pane, dir_)) GTEST_SKIP() << "tmux cannot start";
  ASSERT_TRUE(plterm::OpenFicheros(pane, "Asiento predefinido", 6, "Vencimientos (1/0)"));
  EXPECT_NE(RowWith(pane, "Asiento").find("25"), std::string::npos) << pane.Pane();
  const std::string journal = ReadFile(work_ / "diario.FD");

  pane.Literal("100");
  pane.Keys("Tab");
  pane.Literal("31-01-24");
  pane.Keys("Tab");
  // Entries 5 to 7 are of 31 January: the next one is 8.
  ASSERT_TRUE(Shows(pane, "Asiento                8"));
  for (const char* value : {"7", "62800000", "57200001", "Prueba"}) {
    pane.Literal(value);
    pane.Keys("Tab");
  }
  pane.Keys("C-End");
  ASSERT_TRUE(Shows(pane, "El asiento 7 del 31-01-2024 ya existe: elija otro n\xC3\xBAmero"));
  pane.Keys("Enter");
  ASSERT_TRUE(Gone(pane, "ya existe"));
  EXPECT_EQ(ReadFile(work_ / "diario.FD"), journal) << "nothing written";
  EXPECT_TRUE(Shows(pane, "Vencimientos (1/0)")) << "the form stays for the correction";
}

// Procesos > Fin de ejercicio > Cierre del ejercicio: the form's key legend
// says what Enter does there; confirmed, the close asks first, naming the
// year; No writes nothing and leaves the form; Yes closes the year.
TEST_F(PelmoraGuardTermTest, TheCloseAsksFirstAndNoLeavesTheBooksOnDisk) {
  TmuxPane pane("close-guard");
  if (!Start(pane, dir_)) GTEST_SKIP() << "tmux cannot start";
  ASSERT_TRUE(Shows(pane, plterm::kMenuBar));
  pane.Click(2, 0);
  ASSERT_TRUE(Shows(pane, "Fin de ejercicio"));
  ASSERT_TRUE(ClickOn(pane, "Fin de ejercicio", 2));
  ASSERT_TRUE(Shows(pane, "Cierre del ejercicio"));
  ASSERT_TRUE(ClickOn(pane, "Cierre del ejercicio", 2));
  ASSERT_TRUE(Shows(pane, "Fecha de cierre"));
  EXPECT_TRUE(Shows(pane, "Enter siguiente campo (al final, acepta)   Ctrl+Fin aceptar"));
  const std::vector<std::string> before = Books(work_);

  pane.Keys("C-End");
  ASSERT_TRUE(Shows(pane, "\xC2\xBF" "Cerrar el ejercicio del 01-01-2024 al 31-12-2024?"));
  pane.Keys("n");
  ASSERT_TRUE(Gone(pane, "Cerrar el ejercicio del"));
  EXPECT_TRUE(Shows(pane, "Fecha de cierre")) << "the form stays";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(Books(work_), before) << "No changes nothing on disk";
  EXPECT_FALSE(fs::exists(work_ / "CLOSEYEAR.LOG"));

  pane.Keys("C-End");
  ASSERT_TRUE(Shows(pane, "Cerrar el ejercicio del 01-01-2024 al 31-12-2024?"));
  pane.Keys("s");
  ASSERT_TRUE(Shows(pane, "Proceso Completado Satisfactoriamente"));
  EXPECT_NE(ReadFile(work_ / ".." / "data" / "PLPARINI.DAT").find("20250101"), std::string::npos);
  EXPECT_NE(ReadFile(work_ / "CLOSEYEAR.LOG").find("Step#1. Amortization (no elegido)"), std::string::npos);
}

}  // namespace
}  // namespace eng::test
