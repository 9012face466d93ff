// The fast find of truvesca's document windows in a real terminal (a private
// tmux server), on the sample month with its invoicing run done: F6 opens the
// window's find form; its values and Enter close the form and the document
// window shows the first matching document, loaded (not a blank new one);
// a find that matches nothing says so and leaves the form to be corrected or
// closed. In the notes window the page keys at the key go on to the next
// note that matches. Nothing is written by a find. Skipped when tmux cannot
// start; every wait has a deadline.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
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
using trsample::Records;
using namespace trterm;

class TruvescaFindTermTest : public TempFolderTest {
 protected:
  // The sample month and its invoicing run: invoices F24 0001-0005 of
  // customer 21, then 0006 (customer 21), 0007 and 0008 (customer 22).
  fs::path Prepare() {
    const fs::path work = CopySample("Truvesca", dir_);
    EXPECT_EQ(RunProgram(TRUVESCA_EXE, work, {"/RUN:'PrcExec mes.prx'"}).exit_code, 0);
    std::ofstream(work / "run.txt", std::ios::binary) << "AcceptRun TRFAC,1,60,14\n'20240201','20240229','1','','','0'\n";
    const RunResult run = RunProgram(TRUVESCA_EXE, work, {"/INPUT:run.txt"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    fs::remove(work / "run.txt");
    return work;
  }
  // F6 at the key opens the find form titled `title`; its fields are typed
  // in order (an empty value leaves the field) and Enter on the last one
  // confirms it.
  static ::testing::AssertionResult Find(TmuxPane& pane, const char* title, const std::vector<const char*>& values) {
    pane.Keys("F6");
    if (auto r = Shows(pane, title); !r) return r;
    for (size_t i = 0; i < values.size(); ++i) {
      if (*values[i]) pane.Literal(values[i]);
      pane.Keys(i + 1 < values.size() ? "Tab" : "Enter");
    }
    return ::testing::AssertionSuccess();
  }
};

TEST_F(TruvescaFindTermTest, AnInvoiceFoundByItsCustomerIsShownInTheInvoiceWindow) {
  const fs::path work = Prepare();
  const std::vector<std::string> invoices = Records(work / "facturas.FD", trsample::kInvoices);
  ASSERT_EQ(invoices.size(), 12u) << ::testing::PrintToString(invoices);
  TmuxPane pane("truvesca-find");
  std::string error;
  if (!pane.StartLogged(work, TRUVESCA_EXE, error, 80, 25)) GTEST_SKIP() << "tmux cannot start: " << error;
  ASSERT_TRUE(Shows(pane, kMenuBar));
  ASSERT_TRUE(OpenInvoices(pane));

  // The series alone as the lower bound, no upper bound, customer 22: its
  // first invoice, 0007, with its customer's name, its note and totals.
  ASSERT_TRUE(Find(pane, "Buscar facturas", {"F24", "", "22"}));
  ASSERT_TRUE(Gone(pane, "Buscar facturas")) << "the form closes";
  ASSERT_TRUE(Shows(pane, "Modificaci")) << "a stored invoice, not a new one";
  EXPECT_TRUE(Shows(pane, "Factura  0007"));
  EXPECT_TRUE(Shows(pane, "Construcciones Gil"));
  EXPECT_TRUE(Shows(pane, "   203|14-02-24"));
  EXPECT_TRUE(Shows(pane, "Total  78,65"));

  // Back to the key; a range of numbers: its first invoice, 0006 of
  // customer 21 with its two notes ("F24" as the upper bound takes every
  // number of the series).
  pane.Keys("Escape");
  ASSERT_TRUE(Shows(pane, "squeda"));
  ASSERT_TRUE(Gone(pane, "Construcciones Gil"));
  ASSERT_TRUE(Find(pane, "Buscar facturas", {"F240006", "F24", ""}));
  ASSERT_TRUE(Gone(pane, "Buscar facturas"));
  ASSERT_TRUE(Shows(pane, "Factura  0006"));
  EXPECT_TRUE(Shows(pane, "Talleres Ruiz"));
  EXPECT_TRUE(Shows(pane, "   201|05-02-24"));
  EXPECT_TRUE(Shows(pane, "   202|12-02-24"));

  // Nothing matches: the box says so, the form stays with what was typed
  // and Esc closes it; the window is back at the key, nothing loaded.
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "Talleres Ruiz"));
  ASSERT_TRUE(Find(pane, "Buscar facturas", {"", "", "99"}));
  ASSERT_TRUE(Shows(pane, "Fin de fichero"));
  pane.Keys("Enter");
  ASSERT_TRUE(Gone(pane, "Fin de fichero"));
  EXPECT_TRUE(Shows(pane, "Buscar facturas"));
  EXPECT_TRUE(Shows(pane, "99"));
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "Buscar facturas"));
  EXPECT_TRUE(Shows(pane, "squeda"));
  EXPECT_TRUE(Shows(pane, "Nueva alta"));

  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "Serie"));
  EXPECT_TRUE(Quit(pane, work));
  EXPECT_EQ(Records(work / "facturas.FD", trsample::kInvoices), invoices) << "a find writes nothing";
}

TEST_F(TruvescaFindTermTest, ANoteFoundByDateAndCustomerAndTheNextOneByPageDown) {
  const fs::path work = Prepare();
  const std::vector<std::string> lines = Records(work / "lineas_albaran.FD", trsample::kNoteLines);
  TmuxPane pane("truvesca-find-notes");
  std::string error;
  if (!pane.StartLogged(work, TRUVESCA_EXE, error, 120, 40)) GTEST_SKIP() << "tmux cannot start: " << error;
  ASSERT_TRUE(Shows(pane, kMenuBar));
  ASSERT_TRUE(OpenNotes(pane));

  // February's notes of customer 22: 203 of the 14th first.
  ASSERT_TRUE(Find(pane, "Buscar albaranes", {"20240201", "20240229", "22"}));
  ASSERT_TRUE(Gone(pane, "Buscar albaranes"));
  ASSERT_TRUE(Shows(pane, "Modificaci"));
  EXPECT_TRUE(Shows(pane, "Albarán        203    Fecha  14-02-24"));
  EXPECT_TRUE(Shows(pane, "CEMENTO"));

  // At the key, PgDn shows the next note of the find, 204, then none.
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "CEMENTO"));
  pane.Keys("PageDown");
  ASSERT_TRUE(Shows(pane, "Albarán        204    Fecha  20-02-24"));
  EXPECT_TRUE(Shows(pane, "ARENA"));
  EXPECT_EQ(pane.Pane().find("CEMENTO"), std::string::npos) << pane.Pane();
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "ARENA"));
  pane.Keys("PageDown");
  ASSERT_TRUE(Shows(pane, "Fin de fichero"));
  pane.Keys("Enter");
  ASSERT_TRUE(Gone(pane, "Fin de fichero"));

  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "Albaranes de venta"));
  EXPECT_TRUE(Quit(pane, work));
  EXPECT_EQ(Records(work / "lineas_albaran.FD", trsample::kNoteLines), lines) << "a find writes nothing";
}

}  // namespace
}  // namespace eng::test
