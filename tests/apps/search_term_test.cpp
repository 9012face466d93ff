// Searches in truvesca's maintenance windows in a real terminal (a private
// tmux server), at 80 x 25 and 120 x 40: in Clientes, standing on a later
// customer, F6 with a name typed in part and in small letters finds
// "Pinturas Ebro" at once; a name nobody has answers "Fin de fichero" and
// leaves the window on the empty key, so that what is typed next changes no
// customer (the data files' bytes stay as they were). In Artículos the
// first letters of a code find the item. Skipped when tmux cannot start;
// every wait has a deadline.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/apps/program_run.h"
#include "tests/apps/sample_copy.h"
#include "tests/apps/truvesca_term_steps.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmux_pane.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;
using namespace trterm;

struct Size {
  int cols, rows;
};

class SearchTermTest : public TempFolderTest, public ::testing::WithParamInterface<Size> {};

TEST_P(SearchTermTest, AFailedSearchLeavesNoRecordToChangeAndAPartFindsTheFirst) {
  const Size size = GetParam();
  const fs::path work = CopySample("Truvesca", dir_);
  ASSERT_EQ(RunProgram(TRUVESCA_EXE, work, {"/RUN:'PrcExec empresa.prx'"}).exit_code, 0);
  const std::string records = ReadFile(work / "clientes.FD"), index = ReadFile(work / "clientes.DIR");
  TmuxPane pane("search-term");
  std::string error;
  if (!pane.StartLogged(work, TRUVESCA_EXE, error, size.cols, size.rows)) GTEST_SKIP() << "tmux: " << error;
  ASSERT_TRUE(Shows(pane, kMenuBar));
  ASSERT_TRUE(MenuItem(pane, 1, 0));
  ASSERT_TRUE(Shows(pane, "Búsqueda"));
  // On customer 30, after the one looked for.
  pane.Literal("30");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "Papelería Goya"));
  // F6, the name in part, Ctrl+End: found at once.
  pane.Keys("F6");
  ASSERT_TRUE(Shows(pane, "NOMBRE:"));
  pane.Keys("Down");
  pane.Literal("pinturas");
  pane.Keys("C-End");
  ASSERT_TRUE(Shows(pane, "Pinturas Ebro"));
  ASSERT_TRUE(Shows(pane, "Edición"));
  // Nobody: "Fin de fichero", then the window waits on the empty key.
  pane.Keys("F6");
  ASSERT_TRUE(Shows(pane, "NOMBRE:"));
  pane.Keys("Down End");
  for (int i = 0; i < 8; ++i) pane.Keys("BSpace");
  pane.Literal("Nadie");
  pane.Keys("C-End");
  ASSERT_TRUE(Shows(pane, "Fin de fichero"));
  pane.Keys("Enter");
  ASSERT_TRUE(Gone(pane, "Fin de fichero"));
  ASSERT_TRUE(Shows(pane, "Búsqueda"));
  EXPECT_EQ(pane.Pane().find("Pinturas Ebro"), std::string::npos) << "no customer shown\n" << pane.Pane();
  // What is typed next goes to the key, never into a customer's name.
  pane.Literal("Construcciones Nuevas");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "no es un n\xC3\xBAmero"));
  pane.Keys("Enter");
  ASSERT_TRUE(Gone(pane, "no es un n\xC3\xBAmero"));
  EXPECT_EQ(ReadFile(work / "clientes.FD"), records);
  EXPECT_EQ(ReadFile(work / "clientes.DIR"), index);
  // Esc drops what was typed on the key (asking first) and leaves.
  pane.Keys("Escape");
  ASSERT_TRUE(Shows(pane, "Posible pérdida de datos"));
  pane.Keys("s");
  ASSERT_TRUE(Gone(pane, "Búsqueda"));

  // Artículos: "TOR" and Tab find TORNILLOS.
  ASSERT_TRUE(MenuItem(pane, 1, 1));
  ASSERT_TRUE(Shows(pane, "Búsqueda"));
  pane.Literal("TOR");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "TORNILLOS"));
  ASSERT_TRUE(Shows(pane, "Edición"));
  pane.Keys("Escape");
  ASSERT_TRUE(Shows(pane, "Búsqueda"));
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "Búsqueda"));
  ASSERT_TRUE(Quit(pane, work));
  EXPECT_EQ(ReadFile(work / "clientes.FD"), records);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SearchTermTest, ::testing::Values(Size{80, 25}, Size{120, 40}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                           return std::to_string(info.param.cols) + "x" + std::to_string(info.param.rows);
                         });

}  // namespace
}  // namespace eng::test
