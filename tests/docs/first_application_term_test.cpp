// The application of the guide's first chapter, made exactly as the chapter
// tells its reader (its examples run first, on an empty folder), then used
// in a real terminal (a private tmux server) as the reader would: the menu
// bar, the customers' screen from its menu item (a customer found by its
// code with its balance in decimals, the next one, a new one added), the
// list of customers from its menu item into the viewer, and the way out.
// Skipped when tmux cannot start; every wait has a deadline.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/apps/program_run.h"
#include "tests/docs/doc_examples.h"
#include "tests/support/tmux_pane.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

class FirstApplicationTermTest : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    scratch_ = fs::temp_directory_path() / ("docsterm-" + std::to_string(rd()));
    fs::create_directories(scratch_);
  }
  void TearDown() override { fs::remove_all(scratch_); }
  // The chapter's application, made as the chapter tells (its examples run
  // on an empty folder); its work folder, or empty when an example failed.
  fs::path ChapterApplication() {
    const DocPrograms programs{PELMORA_EXE, TRUVESCA_EXE, fs::path(DOCS_DIR).parent_path().string()};
    std::vector<std::string> problems = CheckChapter(fs::path(DOCS_DIR) / "01-first-application.md",
                                                     fs::path(DOCS_DIR) / "examples" / "app", scratch_, programs);
    for (const std::string& p : problems) ADD_FAILURE() << p;
    return problems.empty() ? scratch_ / "app" / "work" : fs::path();
  }
  fs::path scratch_;
};

TEST_F(FirstApplicationTermTest, TheMenuTheScreenAndTheReportAsTheChapterTellsThem) {
  const fs::path work = ChapterApplication();
  ASSERT_FALSE(work.empty());

  TmuxPane pane("first-app");
  std::string error;
  if (!pane.StartLogged(work, PELMORA_EXE, error)) GTEST_SKIP() << "tmux cannot start: " << error;
  ASSERT_TRUE(Shows(pane, " Customers  Reports"));

  // Customers > Customer screen: the window in search state, its texts from
  // the catalogue the chapter copied (with their accents).
  pane.Keys("F10");
  ASSERT_TRUE(Shows(pane, "Customer screen"));
  pane.Keys("Down");
  pane.Keys("Enter");
  ASSERT_TRUE(Shows(pane, "B\xC3\xBAsqueda [AvPag/RePag]"));
  pane.Literal("000001");
  pane.Keys("Enter");
  ASSERT_TRUE(Shows(pane, "Ana Ruiz"));
  EXPECT_NE(RowWith(pane, "Balance").find("120,50"), std::string::npos) << pane.Pane();
  pane.Keys("PageDown");
  ASSERT_TRUE(Shows(pane, "Bruno Sanz"));

  // F9: a new customer, saved once its last field is left.
  pane.Keys("F9");
  ASSERT_TRUE(Shows(pane, "Nueva alta"));
  pane.Literal("000004");
  pane.Keys("Enter");
  pane.Literal("Dora Gil");
  pane.Keys("Enter");
  ASSERT_TRUE(Gone(pane, "Dora Gil"));
  pane.Keys("Escape");
  ASSERT_TRUE(Shows(pane, "B\xC3\xBAsqueda [AvPag/RePag]"));
  pane.Literal("000004");
  pane.Keys("Enter");
  ASSERT_TRUE(Shows(pane, "Dora Gil"));
  pane.Keys("Escape");
  ASSERT_TRUE(Shows(pane, "B\xC3\xBAsqueda [AvPag/RePag]"));
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "B\xC3\xBAsqueda"));

  // Reports > List of customers: every customer (empty limits) in the viewer.
  pane.Keys("F10");
  ASSERT_TRUE(Shows(pane, "Customer screen"));
  pane.Keys("Right");
  ASSERT_TRUE(Shows(pane, "List of customers"));
  pane.Keys("Enter");
  ASSERT_TRUE(Shows(pane, "Captura de L\xC3\xADmites de Informe"));
  ASSERT_TRUE(Shows(pane, "From code"));
  pane.Keys("Enter");
  pane.Keys("Enter");
  ASSERT_TRUE(Shows(pane, "Selecci\xC3\xB3n de Dispositivo"));
  pane.Keys("Enter");
  ASSERT_TRUE(Shows(pane, "LIST OF CUSTOMERS Page   1"));
  const std::string list = pane.Pane();
  EXPECT_NE(list.find("000001 Ana Ruiz                          120,50"), std::string::npos) << list;
  EXPECT_NE(list.find("000003 Carla Vidal                       -35,10"), std::string::npos) << list;
  EXPECT_NE(list.find("000004 Dora Gil"), std::string::npos) << list;

  // Esc closes the viewer; the limits come back and Esc drops them; Esc on
  // the main window asks, and Sí leaves.
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "LIST OF CUSTOMERS"));
  ASSERT_TRUE(Shows(pane, "From code"));
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "From code"));
  pane.Keys("Escape");
  ASSERT_TRUE(Shows(pane, "Recuerde sus Copias de Seguridad"));
  pane.Keys("s");
  EXPECT_EQ(WaitFirstLine(work.parent_path() / "exit.txt"), "0") << pane.Pane();
  EXPECT_EQ(ReadFile(work.parent_path() / "stderr.txt"), "") << "nothing went to standard error";

  // The customer typed in the window is in the file, beside the three.
  RunResult r = RunProgram(PELMORA_EXE, work, {"/RUN:'PrcExec alta.prx'"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "pelmora: Customers in the file:   4\n");
}

// The menus chapter's rule for quotes in a menu line, on the same
// application: an apostrophe leaves the line no comma outside quotes (an empty
// submenu with the whole line as its title); a text in double quotes keeps
// its apostrophe and its command.
TEST_F(FirstApplicationTermTest, AnApostropheInAMenuTextMakesAnEmptySubmenu) {
  const fs::path work = ChapterApplication();
  ASSERT_FALSE(work.empty());
  std::ofstream(work / ".." / "apps" / "P2MENU.PMT", std::ios::binary)
      << "Customers\n\tCustomer's screen,MantMain CLIENTES,1,50,8,1\n"
         "\t\"Customer's screen\",MantMain CLIENTES,1,50,8,1\n";

  TmuxPane pane("menu-quote");
  std::string error;
  if (!pane.StartLogged(work, PELMORA_EXE, error)) GTEST_SKIP() << "tmux cannot start: " << error;
  ASSERT_TRUE(Shows(pane, " Customers "));
  pane.Keys("F10");
  ASSERT_TRUE(Shows(pane, "\"Customer's screen\""));
  EXPECT_NE(RowWith(pane, "Customer's screen,MantMain CLIENTES,1,50,8,1").find(">"), std::string::npos)
      << "a submenu:\n" << pane.Pane();
  pane.Keys("Down");
  pane.Keys("Enter");
  ASSERT_TRUE(Shows(pane, "B\xC3\xBAsqueda [AvPag/RePag]"));
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "B\xC3\xBAsqueda"));
  pane.Keys("Escape");
  ASSERT_TRUE(Shows(pane, "Recuerde sus Copias de Seguridad"));
  pane.Keys("s");
  EXPECT_EQ(WaitFirstLine(work.parent_path() / "exit.txt"), "0") << pane.Pane();
}

}  // namespace
}  // namespace eng::test
