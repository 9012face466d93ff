// The programs' screens on real terminals of 80 x 25 and 120 x 40 (a private
// tmux server): the main window covers the terminal with its menu bar on
// the first row and its footer at the bottom, forms open below the menu bar,
// a resize lays everything out again, F1 and the Ayuda menu show the
// sample's help and the About box its title, version and folders, Esc on a
// field with typed text asks before dropping it, a question closed with Esc
// gives its safe answer, the last row tells the keys of the window in use,
// and a procedure that loops for ever is stopped with Esc or Ctrl+C. Skipped when tmux cannot start; every wait has a deadline.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/apps/sample_copy.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmux_pane.h"

namespace eng::test {
namespace {

constexpr const char* kBar = " Procesos  Ficheros  Informes  Transacciones  Ayuda";

std::vector<std::string> Rows(const std::string& pane) {
  std::vector<std::string> rows;
  std::istringstream in(pane);
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  return rows;
}

// The pane's row r (empty beyond the last).
std::string Row(TmuxPane& pane, size_t r) {
  std::vector<std::string> rows = Rows(pane.Pane());
  return r < rows.size() ? rows[r] : std::string();
}

// Waits until row r of the pane starts with the text.
::testing::AssertionResult RowStarts(TmuxPane& pane, size_t r, const std::string& text, int ms = 8000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (Row(pane, r).starts_with(text)) return ::testing::AssertionSuccess();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return ::testing::AssertionFailure() << "row " << r << " does not start with \"" << text << "\":\n" << pane.Pane();
}

// The menu bar on the first row, with the close box at the terminal's last
// column, and (while the main window is in use: `footer`) the footer two
// rows above the bottom, where the menu screen puts it on an 80 x 25
// terminal.
::testing::AssertionResult MainWindowCovers(TmuxPane& pane, int cols, int rows, bool footer = true) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(8000);
  for (;;) {
    const std::vector<std::string> shown = Rows(pane.Pane());
    const bool bar = !shown.empty() && shown[0].starts_with(kBar) && shown[0].size() == static_cast<size_t>(cols) &&
                     shown[0].back() == 'x';
    const size_t row = static_cast<size_t>(rows - 3);
    if (bar && (!footer || (shown.size() > row && shown[row].starts_with(" F10: men"))))
      return ::testing::AssertionSuccess();
    if (std::chrono::steady_clock::now() > end)
      return ::testing::AssertionFailure() << "no menu bar across " << cols << " columns with its close box, or no "
                                           << "footer on row " << rows - 3 << ":\n" << pane.Pane();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// Ficheros, Plan de cuentas: the chart of accounts' maintenance window.
::testing::AssertionResult OpenChartOfAccounts(TmuxPane& pane) {
  pane.Keys("F10");
  pane.Keys("Right");
  pane.Keys("Enter");
  return Shows(pane, "Plan de cuentas  |");
}

struct Size {
  int cols;
  int rows;
};

class ScreensTermTest : public TempFolderTest, public ::testing::WithParamInterface<Size> {};

// Before: a limits form was drawn over the menu bar at 80 x 25, and at
// 120 x 40 the main window sat in a corner of the terminal. After: the menu
// bar stays on the first row and the form opens on the row below it.
TEST_P(ScreensTermTest, TheMainWindowCoversTheTerminalAndFormsOpenBelowItsMenuBar) {
  const Size size = GetParam();
  const std::filesystem::path work = CopySample("Pelmora", dir_);
  TmuxPane pane("screens-desk");
  std::string error;
  if (!pane.StartLogged(work, PELMORA_EXE, error, size.cols, size.rows)) GTEST_SKIP() << "tmux: " << error;
  ASSERT_TRUE(MainWindowCovers(pane, size.cols, size.rows));

  // Informes, Libro diario: the limits form.
  pane.Keys("F10");
  pane.Keys("Right");
  pane.Keys("Right");
  ASSERT_TRUE(Shows(pane, "Libro diario"));
  pane.Keys("Down");
  pane.Keys("Down");
  pane.Keys("Enter");
  ASSERT_TRUE(Shows(pane, "Captura de L\xC3\xADmites"));
  // Its caption whole (it was "Captura de Límites de I…"): the form is as
  // wide as its title.
  EXPECT_TRUE(Shows(pane, "Captura de L\xC3\xADmites de Informe"));
  EXPECT_TRUE(RowStarts(pane, 0, kBar)) << "the form left the menu bar alone";
  const std::vector<std::string> rows = Rows(pane.Pane());
  size_t caption = 0;
  while (caption < rows.size() && rows[caption].find("Captura de L\xC3\xADmites") == std::string::npos) ++caption;
  EXPECT_GE(caption, 1u) << pane.Pane();
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "Captura de L\xC3\xADmites"));
}

// Before: resizing the terminal moved nothing (cut off the menu and the close
// box, left a form off screen). After: the main window follows the terminal
// and the open form stays inside it.
TEST_P(ScreensTermTest, AResizeLaysOutTheMainWindowAndTheOpenForm) {
  const Size size = GetParam();
  const std::filesystem::path work = CopySample("Pelmora", dir_);
  TmuxPane pane("screens-resize");
  std::string error;
  if (!pane.StartLogged(work, PELMORA_EXE, error, size.cols, size.rows)) GTEST_SKIP() << "tmux: " << error;
  ASSERT_TRUE(MainWindowCovers(pane, size.cols, size.rows));
  ASSERT_TRUE(OpenChartOfAccounts(pane));

  // The main window's footer is hidden while the form is in use.
  const Size other = size.cols == 80 ? Size{120, 40} : Size{90, 30};
  pane.Resize(other.cols, other.rows);
  EXPECT_TRUE(MainWindowCovers(pane, other.cols, other.rows, false));
  EXPECT_TRUE(Shows(pane, "Plan de cuentas  |"));

  // A terminal narrower than the form: it moves inside, its caption whole.
  pane.Resize(60, 20);
  EXPECT_TRUE(MainWindowCovers(pane, 60, 20, false));
  EXPECT_TRUE(Shows(pane, "  Plan de cuentas  |"));
  EXPECT_TRUE(Shows(pane, "Cuenta"));
  pane.Resize(size.cols, size.rows);
  EXPECT_TRUE(MainWindowCovers(pane, size.cols, size.rows, false));
  // The form closed (the empty chart opened adding: Esc goes to the search,
  // Esc again closes), the footer is back where it belongs at this size.
  pane.Keys("Escape");
  ASSERT_TRUE(Shows(pane, "B\xC3\xBAsqueda"));
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "Plan de cuentas  |"));
  EXPECT_TRUE(MainWindowCovers(pane, size.cols, size.rows));
}

// Before: F1 did nothing, the About box was empty, and a delivery note's F10
// voided it while the only legend said "F10: menú". After: F1 and Ayuda >
// Ayuda show the sample's help, Acerca de the title, the version and the data
// folder, and the note's legend row says what F10 does there.
TEST_P(ScreensTermTest, HelpAndTheAboutBox) {
  const Size size = GetParam();
  const std::filesystem::path work = CopySample("Truvesca", dir_);
  TmuxPane pane("screens-help");
  std::string error;
  if (!pane.StartLogged(work, TRUVESCA_EXE, error, size.cols, size.rows)) GTEST_SKIP() << "tmux: " << error;
  ASSERT_TRUE(MainWindowCovers(pane, size.cols, size.rows));
  pane.Keys("F1");
  ASSERT_TRUE(Shows(pane, "Ayuda de Truvesca"));
  EXPECT_TRUE(Shows(pane, "Esc o Ctrl+C"));
  pane.Keys("Enter");
  ASSERT_TRUE(Gone(pane, "Ayuda de Truvesca"));

  pane.Keys("F10");
  pane.Keys("Left");
  ASSERT_TRUE(Shows(pane, "Acerca de Truvesca"));
  pane.Keys("Enter");
  ASSERT_TRUE(Shows(pane, "Ayuda de Truvesca")) << "the menu's Ayuda";
  pane.Keys("Enter");
  ASSERT_TRUE(Gone(pane, "Ayuda de Truvesca"));

  pane.Keys("F10");
  pane.Keys("Left");
  pane.Keys("Down");
  pane.Keys("Enter");
  ASSERT_TRUE(Shows(pane, "Truvesca, versi\xC3\xB3n 2.20"));
  EXPECT_TRUE(Shows(pane, "Carpeta de datos: "));
  pane.Keys("Enter");
  EXPECT_TRUE(Gone(pane, "Carpeta de datos"));

  // A delivery note: its legend says that F10 and F11 void the document.
  pane.Keys("F10");
  pane.Keys("Right");
  ASSERT_TRUE(Shows(pane, "Albaranes"));
  pane.Keys("Down");
  pane.Keys("Down");
  pane.Keys("Enter");
  ASSERT_TRUE(Shows(pane, "Albaranes de venta  |"));
  EXPECT_NE(Row(pane, static_cast<size_t>(size.rows - 1)).find("F10/F11 anular documento"), std::string::npos)
      << pane.Pane();
}

// Before: Esc dropped what was typed in a field without a word, and a
// question took Sí on Enter and ignored Esc. After: Esc asks; Esc on the
// question answers No and the typed text stays; on an unchanged form Esc
// closes it without asking; the close question of the program keeps it open
// on Esc.
TEST_P(ScreensTermTest, EscAsksBeforeDroppingTypedTextAndQuestionsTakeTheSafeAnswer) {
  const Size size = GetParam();
  const std::filesystem::path work = CopySample("Pelmora", dir_);
  TmuxPane pane("screens-esc");
  std::string error;
  if (!pane.StartLogged(work, PELMORA_EXE, error, size.cols, size.rows)) GTEST_SKIP() << "tmux: " << error;
  ASSERT_TRUE(MainWindowCovers(pane, size.cols, size.rows));
  // The last row: the keys of the window in use.
  const size_t last = static_cast<size_t>(size.rows - 1);
  EXPECT_TRUE(RowStarts(pane, last, " F1 ayuda   F10 men\xC3\xBA   Esc salir"));
  ASSERT_TRUE(OpenChartOfAccounts(pane));
  EXPECT_TRUE(RowStarts(pane, last, size.cols == 80 ? " Enter siguiente campo   Ctrl+Fin grabar"
                                                     : " F1 ayuda   Enter siguiente campo   Ctrl+Fin grabar"));
  // The keys every user needs stay on a narrow terminal, the others give way.
  EXPECT_NE(Row(pane, last).find(size.cols == 80 ? "F9 alta   F10 limpiar   Esc salir"
                                                 : "F9 alta   F8 borrar   F10 limpiar   Esc salir"),
            std::string::npos)
      << pane.Pane();
  // The empty fields are drawn underlined.
  EXPECT_NE(pane.PaneWithAttributes().find("\x1b[4m"), std::string::npos) << "no underlined cell";

  pane.Literal("4300");
  ASSERT_TRUE(Shows(pane, "Cuenta    4300"));
  pane.Keys("Escape");
  ASSERT_TRUE(Shows(pane, "Posible p\xC3\xA9rdida de datos"));
  EXPECT_TRUE(RowStarts(pane, last, " S S\xC3\xAD   N No   Esc No"));
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "Posible p\xC3\xA9rdida de datos"));
  EXPECT_TRUE(Shows(pane, "Cuenta    4300")) << "what was typed is kept";

  // Yes drops it; then Esc on the unchanged form closes it at once.
  pane.Keys("Escape");
  ASSERT_TRUE(Shows(pane, "Posible p\xC3\xA9rdida de datos"));
  pane.Keys("s");
  ASSERT_TRUE(Gone(pane, "4300"));
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "Plan de cuentas  |"));
  EXPECT_EQ(pane.Pane().find("Posible p\xC3\xA9rdida"), std::string::npos);

  // The program's close question: Esc keeps it running, Sí ends it.
  pane.Keys("Escape");
  ASSERT_TRUE(Shows(pane, "Recuerde sus Copias de Seguridad"));
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "Recuerde sus Copias de Seguridad"));
  EXPECT_TRUE(RowStarts(pane, 0, kBar));
  EXPECT_FALSE(std::filesystem::exists(work.parent_path() / "exit.txt"));
  pane.Keys("Escape");
  ASSERT_TRUE(Shows(pane, "Recuerde sus Copias de Seguridad"));
  pane.Keys("s");
  EXPECT_EQ(WaitFirstLine(work.parent_path() / "exit.txt"), "0");
}

// Before: a procedure that loops for ever ignored Esc and Ctrl+C and the
// program had to be killed. After: once it has run a moment a banner says it
// runs and how to stop it; either key asks; No lets it go on, Sí stops it
// with 122 and the menu is back, its last row telling how the procedure
// ended; a procedure that ends well says so there too.
TEST_P(ScreensTermTest, ALoopingProcedureIsInterruptedFromTheKeyboard) {
  const Size size = GetParam();
  const std::filesystem::path work = CopySample("Pelmora", dir_);
  // The menu's "Resumen del plan de cuentas" runs resumen.prx: a loop here.
  std::ofstream(work.parent_path() / "apps" / "resumen.prx", std::ios::binary)
      << "; vuelta sin fin\r\nN=0\r\nDO_WHILE 1==1\r\nN=N+1\r\nLOOP\r\n";
  TmuxPane pane("screens-loop");
  std::string error;
  if (!pane.StartLogged(work, PELMORA_EXE, error, size.cols, size.rows)) GTEST_SKIP() << "tmux: " << error;
  ASSERT_TRUE(MainWindowCovers(pane, size.cols, size.rows));
  pane.Keys("F10");
  ASSERT_TRUE(Shows(pane, "Resumen del plan de cuentas"));
  pane.Keys("Down");
  pane.Keys("Down");
  pane.Keys("Enter");
  ASSERT_TRUE(Gone(pane, "Resumen del plan de cuentas"));
  ASSERT_TRUE(Shows(pane, "Proceso en progreso"));
  EXPECT_TRUE(Shows(pane, "Esc o Ctrl+C: detener"));

  pane.Keys("Escape");
  ASSERT_TRUE(Shows(pane, "\xC2\xBFInterrumpir el proceso en marcha?"));
  pane.Keys("n");
  ASSERT_TRUE(Gone(pane, "Interrumpir el proceso"));
  EXPECT_EQ(pane.Pane().find("Cancelado"), std::string::npos) << "it goes on";
  EXPECT_TRUE(Shows(pane, "Proceso en progreso"));

  pane.Keys("C-c");
  ASSERT_TRUE(Shows(pane, "\xC2\xBFInterrumpir el proceso en marcha?"));
  pane.Keys("s");
  ASSERT_TRUE(Shows(pane, "Cancelado por el usuario (122)"));
  EXPECT_TRUE(Shows(pane, "resumen.prx, l\xC3\xADnea "));  // wherever in the loop it was
  pane.Keys("Enter");
  ASSERT_TRUE(Gone(pane, "Cancelado por el usuario (122)"));
  EXPECT_TRUE(Shows(pane, "resumen.prx: Cancelado por el usuario"));
  EXPECT_EQ(pane.Pane().find("Proceso en progreso"), std::string::npos) << pane.Pane();
  // The menu works again: "Listado de prueba en PDF" ends well, and says so.
  pane.Keys("F10");
  EXPECT_TRUE(Shows(pane, "Resumen del plan de cuentas"));
  pane.Keys("Down");
  pane.Keys("Enter");
  EXPECT_TRUE(Shows(pane, "listado.prx: Proceso Completado Satisfactoriamente"));
  EXPECT_EQ(pane.Pane().find("resumen.prx"), std::string::npos) << pane.Pane();
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreensTermTest, ::testing::Values(Size{80, 25}, Size{120, 40}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                           return std::to_string(info.param.cols) + "x" + std::to_string(info.param.rows);
                         });

}  // namespace
}  // namespace eng::test
