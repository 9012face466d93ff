// Scripts and journals in a real terminal (a private tmux server):
// truvesca's invoicing run is answered from an INPUT script, its end is
// shown, and then the main window opens, as after any script, until the
// user leaves it; a session of pelmora recorded with OUTPUT (an export
// through its forms, dialogs and a question) replays without a terminal to
// the same files. Skipped when tmux cannot start; every wait has a deadline.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/apps/program_run.h"
#include "tests/apps/sample_copy.h"
#include "tests/apps/truvesca_sample_records.h"
#include "tests/apps/truvesca_term_steps.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmux_pane.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;
using namespace trterm;

class ScriptTermTest : public TempFolderTest {};

TEST_F(ScriptTermTest, AfterTheScriptsFormTheMainWindowOpens) {
  const fs::path work = CopySample("Truvesca", dir_);
  ASSERT_EQ(RunProgram(TRUVESCA_EXE, work, {"/RUN:'PrcExec mes.prx'"}).exit_code, 0);
  const size_t invoices = trsample::Records(work / "facturas.FD", trsample::kInvoices).size();
  std::ofstream(work / "script.txt", std::ios::binary)
      << "AcceptRun TRFAC,1,60,14\n'20240201','20240229','1','','','0'\n";
  TmuxPane pane("script-term");
  std::string error;
  if (!pane.Start(work.string(),
                  ShellQuote(TRUVESCA_EXE) + " /INPUT:script.txt 2>../stderr.txt; echo $? >../exit.txt", error))
    GTEST_SKIP() << "tmux cannot start: " << error;

  ASSERT_TRUE(Shows(pane, "Proceso Completado Satisfactoriamente"));
  EXPECT_EQ(trsample::Records(work / "facturas.FD", trsample::kInvoices).size(), invoices + 7)
      << "three invoices of four notes";
  pane.Keys("Enter");
  ASSERT_TRUE(Shows(pane, kMenuBar)) << "the main window after the script";
  EXPECT_TRUE(Gone(pane, "Primera factura")) << "the answered form is gone";
  EXPECT_FALSE(fs::exists(work.parent_path() / "exit.txt")) << "the program still runs";
  EXPECT_TRUE(Quit(pane, work));
}

// WINOPEN 'PROGRESS', WINPROG with a text, WINMENU's chooser and WINCLOSE
// 'PROGRESS' in a terminal: the progress window shows the text, the chooser
// its items as buttons, the keys choose, and the choice reaches the
// procedure; then the progress window's Cancel ends the next procedure's
// loop at its next step.
TEST_F(ScriptTermTest, WinMenuAndTheProgressWindowInATerminal) {
  const fs::path work = CopySample("Pelmora", dir_);
  std::ofstream(work / ".." / "apps" / "menu.prx", std::ios::binary)
      << "WINOPEN 0,3,'PROGRESS'\n"
         "WINPROG 'Preparando'\n"
         "WINMENU 'Elija un informe','Diario,Sumas,Balance'\n"
         "R=_STAT\n"
         "WINCLOSE 'PROGRESS'\n"
         "MESSAGE 'Elegido '+FN$MASK('#';R)\n"
         "WINOPEN 0,0,'PROGRESS'\n"
         "N=0\n"
         "DO_WHILE N<1\n"
         "WINPROG 'Esperando'\n"
         "LOOP\n";
  TmuxPane pane("winmenu-term");
  std::string error;
  if (!pane.Start(work.string(),
                  ShellQuote(PELMORA_EXE) + " \"/RUN:'PrcExec menu.prx'\" 2>../stderr.txt; echo $? >../exit.txt", error))
    GTEST_SKIP() << "tmux cannot start: " << error;
  ASSERT_TRUE(Shows(pane, "Preparando"));
  ASSERT_TRUE(Shows(pane, "[ Balance  ]"));
  EXPECT_NE(pane.Pane().find("[  Diario  ]"), std::string::npos) << pane.Pane();
  pane.Keys("Down Enter");  // from the first button, highlighted at the start, to the one below it
  ASSERT_TRUE(Shows(pane, "Elegido 2"));
  EXPECT_TRUE(Gone(pane, "Preparando")) << "the progress window closed";
  pane.Keys("Enter");
  ASSERT_TRUE(Shows(pane, "Esperando"));
  pane.Keys("Escape");
  ASSERT_TRUE(Shows(pane, "Cancelado por el usuario (122)"));
  pane.Keys("Enter");
  EXPECT_EQ(WaitFirstLine(work.parent_path() / "exit.txt"), "122") << pane.Pane();
}

TEST_F(ScriptTermTest, TheJournalOfASessionReplaysWithoutATerminalToTheSameFiles) {
  const fs::path work = CopySample("Pelmora", dir_);
  ASSERT_EQ(RunProgram(PELMORA_EXE, work, {"/RUN:'PrcExec cuentas.prx'"}).exit_code, 0);
  const std::string chart = ReadFile(work / "cuentas.FD");
  TmuxPane pane("journal-term");
  std::string error;
  if (!pane.Start(work.string(),
                  ShellQuote(PELMORA_EXE) +
                      " \"/RUN:'FileTrans 52,cuentas'\" \"/OUTPUT:'journal.txt'\" 2>../stderr.txt; echo $? >../exit.txt",
                  error))
    GTEST_SKIP() << "tmux cannot start: " << error;
  // The fields to bound (the code), the fields exported (all), the kind
  // of relational update, the question to save the settings (no), the file
  // to write, its mode, the bounds (all), and the end.
  ASSERT_TRUE(Shows(pane, "CODIGO (L desde-hasta, S igual a):"));
  pane.Literal("L");
  pane.Keys("C-End");
  ASSERT_TRUE(Shows(pane, "HABER_ACTUAL (S/N):1"));
  pane.Keys("C-End");
  ASSERT_TRUE(Shows(pane, "Relacional:"));
  pane.Keys("C-End");
  ASSERT_TRUE(Shows(pane, "Salvar esta Configuraci"));
  pane.Keys("n");
  ASSERT_TRUE(Shows(pane, "Guardar como"));
  pane.Literal("cuentas.csv");
  pane.Keys("Enter");
  ASSERT_TRUE(Shows(pane, "Modo a"));
  pane.Keys("C-End");
  ASSERT_TRUE(Shows(pane, "CODIGO (Hasta):"));
  pane.Keys("C-End");
  ASSERT_TRUE(Shows(pane, "Contados 6 registros en cuentas"));
  pane.Keys("Enter");
  ASSERT_EQ(WaitFirstLine(work.parent_path() / "exit.txt"), "0") << pane.Pane();
  EXPECT_EQ(ReadFile(work.parent_path() / "stderr.txt"), "");

  const std::string csv = ReadFile(work / "cuentas.csv");
  ASSERT_NE(csv.find("\"43000001\",\"Clientes nacionales\",107.00,43.00"), std::string::npos) << csv;
  const std::string journal = ReadFile(work / "journal.txt");
  EXPECT_EQ(journal.rfind("FileTrans 52,cuentas\r\n'L',", 0), 0u) << journal;
  fs::remove(work / "cuentas.csv");
  RunResult r = RunProgram(PELMORA_EXE, work, {"/INPUT:journal.txt"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err,
            "pelmora: \xC2\xBFSalvar esta Configuraci\xC3\xB3n? -> No\n"
            "pelmora: Contados 6 registros en cuentas\n")
      << "the same answers, the end said once";
  EXPECT_EQ(ReadFile(work / "cuentas.csv"), csv);
  EXPECT_EQ(ReadFile(work / "cuentas.FD"), chart);
}

}  // namespace
}  // namespace eng::test
