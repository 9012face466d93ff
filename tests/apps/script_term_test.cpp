// An INPUT script in a real terminal (a private tmux server): truvesca's
// invoicing run is answered from the script, its end is shown, and then the
// main window opens, as after any script, until the user leaves it. Skipped
// when tmux cannot start; every wait has a deadline.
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

}  // namespace
}  // namespace eng::test
