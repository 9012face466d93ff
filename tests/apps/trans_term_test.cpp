// Truvesca's export to delimited text from the Transacciones menu in a real
// terminal (a private tmux server): the bounds form says what its letters
// mean and, confirmed with Ctrl+End and nothing chosen, asks the range of
// the first field instead of answering that the user cancelled; the field
// form marks CODIGO and NOMBRE "S" and the others "N"; the file holds
// exactly those two columns. An export saved under a name is listed and run
// again. Skipped when tmux cannot start; every wait has a deadline.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/apps/program_run.h"
#include "tests/apps/sample_copy.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmux_pane.h"

namespace eng::test {
namespace {

class TransTermTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    work_ = CopySample("Truvesca", dir_);
  }
  // Starts truvesca on the copy with its demo data and opens Transacciones >
  // Exportar a texto delimitado on the customers: its bounds form is up.
  bool StartAtBounds(TmuxPane& pane, std::string& error) {
    EXPECT_EQ(RunProgram(TRUVESCA_EXE, work_, {"/RUN:'PrcExec demo.prx'"}).exit_code, 0);
    if (!pane.StartLogged(work_, TRUVESCA_EXE, error)) return false;
    EXPECT_TRUE(Shows(pane, "Informes  Transacciones"));
    OpenTransactions(pane);
    pane.Keys("Down Enter");
    EXPECT_TRUE(Shows(pane, "clientes"));
    pane.Keys("Down Enter");
    return Shows(pane, "CODIGO (L desde-hasta, S igual a):");
  }
  static void OpenTransactions(TmuxPane& pane) {
    pane.Keys("F10");
    pane.Keys("Right Right Right");
    EXPECT_TRUE(Shows(pane, "Transacciones guardadas"));
  }
  // From the save dialog to the end of the export: the file named, added
  // to or not, every record of the first field's range.
  static void ExportTo(TmuxPane& pane, const std::string& name) {
    ASSERT_TRUE(Shows(pane, "Guardar como"));
    pane.Literal(name);
    pane.Keys("Enter");
    ASSERT_TRUE(Shows(pane, "Modo a\xC3\xB1" "adir:"));
    pane.Keys("C-End");
    // The range of the first field, left empty: every record.
    ASSERT_TRUE(Shows(pane, "CODIGO (Desde):"));
    pane.Keys("C-End");
    ASSERT_TRUE(Shows(pane, "Contados 2 registros en clientes"));
    pane.Keys("Enter");
    ASSERT_TRUE(Gone(pane, "Contados 2 registros"));
  }
  void Leave(TmuxPane& pane) {
    pane.Keys("Escape");
    ASSERT_TRUE(Shows(pane, "[ S\xC3\xAD ]"));
    pane.Keys("s");
    EXPECT_EQ(WaitFirstLine(work_.parent_path() / "exit.txt"), "0") << pane.Pane();
    EXPECT_EQ(ReadFile(work_.parent_path() / "stderr.txt"), "");
  }
  std::filesystem::path work_;
};

TEST_F(TransTermTest, TheExportTakesExactlyTheFieldsMarked) {
  TmuxPane pane("trans-term");
  std::string error;
  if (!StartAtBounds(pane, error)) GTEST_SKIP() << "tmux cannot start: " << error;
  // The bounds form: its letters explained; no bound chosen.
  pane.Keys("C-End");
  // The field form: CODIGO and NOMBRE exported, the other ten not.
  ASSERT_TRUE(Shows(pane, "CODIGO (S/N):"));
  EXPECT_EQ(pane.Pane().find("Cancelado"), std::string::npos) << pane.Pane();
  pane.Keys("S Tab S Tab N Tab N Tab N Tab N Tab N Tab N Tab N Tab N Tab N Tab N");
  ASSERT_TRUE(Shows(pane, "DIAS_PAGO (S/N):N"));
  pane.Keys("C-End");
  ASSERT_TRUE(Shows(pane, "Tipo de Actualizaci\xC3\xB3n Relacional:"));
  pane.Keys("Enter");
  ASSERT_TRUE(Shows(pane, "Salvar esta Configuraci\xC3\xB3n"));
  pane.Keys("Enter");  // No, the safe answer, has the focus
  ASSERT_NO_FATAL_FAILURE(ExportTo(pane, "marcados.csv"));
  EXPECT_EQ(ReadFile(work_ / "marcados.csv"),
            "1,\"Distribuciones del Norte\"\r\n"
            "2,\"Ferreter\xED" "a Central, S.A.\"\r\n");
  ASSERT_NO_FATAL_FAILURE(Leave(pane));
}

// An export saved under a name, in a sample whose data folder does not exist
// yet: the folder and the saved-transactions file are made, the export runs;
// Transacciones guardadas then lists the name and runs it again, its bounds
// form as it was saved.
TEST_F(TransTermTest, ASavedExportIsListedAndRunsAgain) {
  ASSERT_FALSE(std::filesystem::exists(work_ / ".." / "data"));
  TmuxPane pane("trans-saved-term");
  std::string error;
  if (!StartAtBounds(pane, error)) GTEST_SKIP() << "tmux cannot start: " << error;
  pane.Keys("C-End");
  ASSERT_TRUE(Shows(pane, "CODIGO (S/N):"));
  pane.Keys("C-End");
  ASSERT_TRUE(Shows(pane, "Tipo de Actualizaci\xC3\xB3n Relacional:"));
  pane.Keys("Enter");
  ASSERT_TRUE(Shows(pane, "Salvar esta Configuraci\xC3\xB3n"));
  pane.Keys("s");
  ASSERT_TRUE(Shows(pane, "Nombre del Archivo:"));
  pane.Literal("todos");
  pane.Keys("C-End");
  ASSERT_TRUE(Shows(pane, "Proceso Completado Satisfactoriamente"));
  pane.Keys("Enter");
  ASSERT_NO_FATAL_FAILURE(ExportTo(pane, "todos.csv"));
  const std::string saved = ReadFile(work_ / ".." / "data" / "TRtrans.ppn");
  EXPECT_EQ(saved.rfind(" 0 FD$='todos'\r\n", 0), 0u) << saved;
  EXPECT_NE(saved.find(" 1 TRANSPARMSMODE%=52\r\n"), std::string::npos) << saved;
  const std::string exported = ReadFile(work_ / "todos.csv");
  ASSERT_NE(exported.find("Distribuciones del Norte"), std::string::npos) << exported;

  // Transacciones guardadas: the name offered, run again with its bounds
  // form (the saved one, read back whole) on the second customer alone, and
  // offered again.
  OpenTransactions(pane);
  pane.Keys("Down Down Down Enter");
  ASSERT_TRUE(Shows(pane, "todos"));
  pane.Keys("Enter");
  ASSERT_TRUE(Shows(pane, "Guardar como"));
  pane.Literal("otra.csv");
  pane.Keys("Enter");
  ASSERT_TRUE(Shows(pane, "Modo a\xC3\xB1" "adir:"));
  pane.Keys("C-End");
  ASSERT_TRUE(Shows(pane, "CODIGO (Hasta):"));
  pane.Literal("2");
  pane.Keys("Tab");
  pane.Literal("2");
  pane.Keys("C-End");
  ASSERT_TRUE(Shows(pane, "Contados 1 registros en clientes"));
  pane.Keys("Enter");
  ASSERT_TRUE(Shows(pane, "Selecci\xC3\xB3n de Transac"));
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "Selecci\xC3\xB3n de Transac"));
  EXPECT_EQ(ReadFile(work_ / "otra.csv"), exported.substr(exported.find("\n") + 1));
  ASSERT_NO_FATAL_FAILURE(Leave(pane));
}

}  // namespace
}  // namespace eng::test
