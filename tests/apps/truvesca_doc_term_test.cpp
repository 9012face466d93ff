// A delivery note typed in truvesca's document window in a real terminal (a
// private tmux server): opened from the menu, the note's header and three
// lines are typed and saved, and the status line says so; on disk the
// header (no line number) and the three numbered lines are there, and the
// note's record the invoicing run reads carries the header and the lines'
// sum. The note found again by its
// number shows its header and its three lines under their grid's headings.
// Skipped when tmux cannot start; every wait has a deadline.
#include <gtest/gtest.h>

#include <filesystem>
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

class TruvescaDocTermTest : public TempFolderTest {};

TEST_F(TruvescaDocTermTest, ADeliveryNoteWithThreeLinesIsSavedAndFoundAgain) {
  const fs::path work = CopySample("Truvesca", dir_);
  // The business's customers and items, which a note must name.
  ASSERT_EQ(RunProgram(TRUVESCA_EXE, work, {"/RUN:'PrcExec empresa.prx'"}).exit_code, 0);
  TmuxPane pane("truvesca-doc");
  std::string error;
  if (!Start(pane, work, error)) GTEST_SKIP() << "tmux cannot start: " << error;
  ASSERT_TRUE(Shows(pane, kMenuBar));
  ASSERT_TRUE(OpenNotes(pane));
  // The lines grid shows its column headings.
  ASSERT_TRUE(Shows(pane, "Artículo"));
  EXPECT_TRUE(Shows(pane, "Cantidad"));

  const Note note{"301", "20240226", "21", "01",
                  {{"TORNILLOS", "10", "1.50"}, {"BROCAS", "4", "2.25"}, {"PINTURA", "2", "18.75"}}};
  ASSERT_TRUE(TypeNote(pane, note));
  // Ctrl+End saves the note and starts a new one.
  pane.Keys("C-End");
  const fs::path lines_file = work / "lineas_albaran.FD";
  const std::vector<std::string> saved_lines = {
      "301|||||20240226|21|01",
      "301|1|TORNILLOS|10.00|1.50|20240226|21|01|21",
      "301|2|BROCAS|4.00|2.25|20240226|21|01|21",
      "301|3|PINTURA|2.00|18.75|20240226|21|01|21",
  };
  ASSERT_TRUE(HasRecords(lines_file, trsample::kNoteLines, saved_lines)) << pane.Pane();
  ASSERT_TRUE(Shows(pane, "Búsqueda [AvPag/RePag] [Documento grabado]")) << "the save is told";
  EXPECT_EQ(pane.Pane().find("TORNILLOS"), std::string::npos) << "a new note is shown\n" << pane.Pane();
  // The note's record for the invoicing run: header data and the lines' sum.
  EXPECT_EQ(Records(work / "albara_ventas.FD", trsample::kNotes),
            (std::vector<std::string>{"301|20240226|21|01|61.50"}));

  // Found again by its number: its header and its three lines.
  pane.Literal("301");
  pane.Keys("Tab");
  ASSERT_TRUE(pane.WaitFor("Modificaci")) << pane.Pane();
  EXPECT_TRUE(Shows(pane, "Cliente        21 Talleres Ruiz         F.pago 01"));
  for (const NoteLine& line : note.lines) EXPECT_TRUE(Shows(pane, line.item));
  EXPECT_EQ(RowWith(pane, "TORNILLOS").find("TORNILLOS"), RowWith(pane, "Artículo").find("Artículo"))
      << "the item under its heading\n" << pane.Pane();
  EXPECT_NE(pane.Pane().find("18,75"), std::string::npos) << pane.Pane();

  // Esc leaves the shown note, unchanged, without a question; Esc on the
  // key closes the window; Esc again asks to end the program. Nothing was
  // written meanwhile.
  pane.Keys("Escape");
  ASSERT_TRUE(pane.WaitGone("TORNILLOS")) << pane.Pane();
  EXPECT_EQ(pane.Pane().find("Posible pérdida"), std::string::npos) << "nothing changed\n" << pane.Pane();
  ASSERT_TRUE(Shows(pane, "Búsqueda"));
  pane.Keys("Escape");
  ASSERT_TRUE(pane.WaitGone("Albaranes de venta")) << pane.Pane();
  EXPECT_TRUE(Quit(pane, work));
  EXPECT_EQ(Records(lines_file, trsample::kNoteLines), saved_lines);
  EXPECT_EQ(fs::file_size(work / "albara_ventas.FD"), 42u) << "the notes file holds the one note";
}

// Clicks the close box of the window whose title row shows the text (the
// last "x" of that row).
bool ClickCloseBox(TmuxPane& pane, const std::string& title) {
  const std::string row = RowWith(pane, title);
  const size_t x = row.rfind('x');
  if (row.empty() || x == std::string::npos) return false;
  const std::string shown = pane.Pane();
  int r = 0;
  for (size_t at = 0, next; (next = shown.find('\n', at)) != std::string::npos; at = next + 1, ++r)
    if (shown.compare(at, next - at, row) == 0) break;
  int col = 0;
  for (size_t i = 0; i < x; ++i)
    if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) ++col;
  pane.Click(col, r);
  return true;
}

// The close box of a note window where nothing was typed closes it without a
// question, at both terminal sizes (a changed note asks: the window tests).
TEST_F(TruvescaDocTermTest, TheCloseBoxOfAnUntouchedNoteAsksNothing) {
  for (auto [cols, rows] : {std::pair{80, 25}, std::pair{120, 40}}) {
    SCOPED_TRACE(std::to_string(cols) + "x" + std::to_string(rows));
    const fs::path work = CopySample("Truvesca", dir_ / std::to_string(cols));
    ASSERT_EQ(RunProgram(TRUVESCA_EXE, work, {"/RUN:'PrcExec empresa.prx'"}).exit_code, 0);
    TmuxPane pane("truvesca-close");
    std::string error;
    if (!pane.StartLogged(work, TRUVESCA_EXE, error, cols, rows)) GTEST_SKIP() << "tmux cannot start: " << error;
    ASSERT_TRUE(Shows(pane, kMenuBar));

    // Nothing typed: the close box closes at once.
    ASSERT_TRUE(OpenNotes(pane));
    ASSERT_TRUE(ClickCloseBox(pane, "Albaranes de venta  |"));
    ASSERT_TRUE(Gone(pane, "Albaranes de venta"));
    EXPECT_EQ(pane.Pane().find("Posible pérdida"), std::string::npos) << pane.Pane();

    EXPECT_TRUE(Quit(pane, work));
  }
}

}  // namespace
}  // namespace eng::test
