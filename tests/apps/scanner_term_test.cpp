// A barcode scanner in truvesca's item screen with a scanner ("Artículos con
// lector", Ficheros), in a real terminal (a private tmux server), on the
// sample's items: a scanner that types like a keyboard sends character 29,
// the code and Enter (Ctrl+], the code, Enter in a terminal); the code fills
// the code field and the item is shown, or, after F9, gives a new item its
// code; a scan longer than a code is not looked up. A serial
// scanner on a pseudo-terminal that the configuration names as COM1 delivers
// its code to the same field while the window is open. Skipped when tmux
// cannot start; every wait has a deadline.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/apps/program_run.h"
#include "tests/apps/sample_copy.h"
#include "tests/apps/truvesca_sample_records.h"
#include "tests/apps/truvesca_term_steps.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmux_pane.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;
using namespace trterm;

const std::vector<size_t> kItems = {10, 40, 12, 2};  // articulos: code, description, price, VAT

class ScannerTermTest : public TempFolderTest {
 protected:
  // The sample's business (its nine items), and `config` added to the
  // application's configuration.
  fs::path Prepare(const std::string& config = "") {
    const fs::path work = CopySample("Truvesca", dir_);
    const RunResult r = RunProgram(TRUVESCA_EXE, work, {"/RUN:'PrcExec empresa.prx'"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    if (!config.empty()) std::ofstream(work / ".." / "apps" / "TRCLCFIX.DAT", std::ios::binary | std::ios::app) << config;
    return work;
  }
  // Ficheros, Artículos con lector: the window waits for a code.
  static ::testing::AssertionResult OpenScannerItems(TmuxPane& pane) {
    if (auto r = Shows(pane, kMenuBar); !r) return r;
    if (auto r = MenuItem(pane, 1, 5); !r) return r;
    if (auto r = Shows(pane, "Artículos con lector"); !r) return r;
    return Shows(pane, "squeda");
  }
  static void Scan(TmuxPane& pane, const std::string& code) {
    pane.Keys("C-]");
    pane.Literal(code);
    pane.Keys("Enter");
  }
};

TEST_F(ScannerTermTest, AScanFillsTheCodeAndShowsTheItemOrStartsANewOne) {
  const fs::path work = Prepare();
  const std::vector<std::string> before = trsample::Records(work / "articulos.FD", kItems);
  ASSERT_EQ(before.size(), 9u) << ::testing::PrintToString(before);
  TmuxPane pane("truvesca-scan");
  std::string error;
  if (!pane.StartLogged(work, TRUVESCA_EXE, error, 80, 25)) GTEST_SKIP() << "tmux cannot start: " << error;
  ASSERT_TRUE(OpenScannerItems(pane));

  // An item of the sample: its description and price are shown.
  Scan(pane, "BROCAS");
  ASSERT_TRUE(Shows(pane, "Brocas de 6 mm"));
  EXPECT_TRUE(Shows(pane, "2,50"));
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "Brocas de 6 mm"));
  ASSERT_TRUE(Shows(pane, "squeda"));

  // 21 characters are no code: the field keeps what was typed, nothing is
  // looked up (no item shown, no "not found").
  Scan(pane, "123456789012345678901");
  ASSERT_TRUE(Shows(pane, "345678901"));
  EXPECT_TRUE(Shows(pane, "squeda"));
  EXPECT_TRUE(Gone(pane, "Clave no encontrada"));

  // A code that is no item: F9 starts a new one, the scan gives its code;
  // described, priced and saved.
  pane.Keys("End BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace "
            "BSpace BSpace BSpace BSpace BSpace BSpace BSpace");
  ASSERT_TRUE(Gone(pane, "345678901"));
  pane.Keys("F9");
  ASSERT_TRUE(Shows(pane, "Nueva alta"));
  Scan(pane, "84123456");
  ASSERT_TRUE(Shows(pane, "84123456"));
  pane.Literal("Cinta metrica 5 m");
  pane.Keys("Tab");
  pane.Literal("7,95");
  pane.Keys("Tab");
  pane.Literal("21");
  pane.Keys("Tab C-End");
  std::vector<std::string> after = before;
  after.push_back("84123456|Cinta metrica 5 m|7.95|21");
  EXPECT_TRUE(HasRecords(work / "articulos.FD", kItems, after)) << pane.Pane();

  // The window stays ready for the next new item; Esc steps back to the
  // search, a second one leaves.
  ASSERT_TRUE(Shows(pane, "Nueva alta"));
  pane.Keys("Escape");
  ASSERT_TRUE(Shows(pane, "squeda"));
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "Artículos con lector"));
  EXPECT_TRUE(Quit(pane, work));
}

TEST_F(ScannerTermTest, ASerialScannerNamedInTheConfigurationFillsTheCode) {
  PtyPair port;
  ASSERT_FALSE(port.slave.empty());
  const fs::path work = Prepare("CHKSCAN=1\r\nCOM1$='" + port.slave + "'\r\n");
  TmuxPane pane("truvesca-scan-serial");
  std::string error;
  if (!pane.StartLogged(work, TRUVESCA_EXE, error, 120, 40)) GTEST_SKIP() << "tmux cannot start: " << error;
  ASSERT_TRUE(OpenScannerItems(pane));

  // The scanner sends the code and a carriage return, in two pieces.
  ASSERT_TRUE(port.Write("PINT"));
  ASSERT_TRUE(port.Write("URA\r"));
  ASSERT_TRUE(Shows(pane, "Pintura blanca 4 l"));
  EXPECT_TRUE(Shows(pane, "18,75"));

  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "Pintura blanca"));
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "Artículos con lector"));
  EXPECT_TRUE(Quit(pane, work));
}

}  // namespace
}  // namespace eng::test
