// What keys do in truvesca's windows on real terminals of 80 x 25 and
// 120 x 40 (a private tmux server), each step checked on the screen before
// and after:
// - the main window's footer "F10: menú" shows only while the main window is
//   in use; in a window in front of it, the last row tells that window's keys,
//   F10 among them (it voids a document, clears a customer's form);
// - F10 in a delivery note asks "¿Anular Registro(s)?" and Enter answers No;
// - a note read and walked through closes on Esc without a question; a
//   quantity changed asks (Esc and the close box), and No keeps it;
// - in Clientes a changed name is not dropped by F10 or the close box without
//   the question, and Esc on a code typed in the search asks too;
// - the close box clicked right after typing lines asks, and clicked again
//   at once after No (a double click on the same cell) asks again.
// Skipped when tmux cannot start; every wait has a deadline.
#include <gtest/gtest.h>

#include <filesystem>
#include <chrono>
#include <string>
#include <thread>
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
using namespace trterm;

struct Size {
  int cols;
  int rows;
};

class KeysTermTest : public TempFolderTest, public ::testing::WithParamInterface<Size> {
 protected:
  // The sample with its business data, the program started at the size.
  ::testing::AssertionResult StartTruvesca(TmuxPane& pane) {
    work_ = CopySample("Truvesca", dir_);
    if (RunProgram(TRUVESCA_EXE, work_, {"/RUN:'PrcExec empresa.prx'"}).exit_code != 0)
      return ::testing::AssertionFailure() << "empresa.prx failed";
    std::string error;
    if (!pane.StartLogged(work_, TRUVESCA_EXE, error, GetParam().cols, GetParam().rows)) skipped_ = true;
    if (skipped_) return ::testing::AssertionSuccess();
    return Shows(pane, kMenuBar);
  }
  std::string LastRow(TmuxPane& pane) {
    const std::string shown = pane.Pane();
    std::vector<std::string> rows;
    size_t at = 0;
    for (size_t next; (next = shown.find('\n', at)) != std::string::npos; at = next + 1)
      rows.push_back(shown.substr(at, next - at));
    const size_t last = static_cast<size_t>(GetParam().rows - 1);
    return last < rows.size() ? rows[last] : std::string();
  }
  // Where the close box of the window whose caption shows the text is (the
  // caption row's last "x"); false when no such caption shows.
  bool CloseBoxAt(TmuxPane& pane, const std::string& caption, int* col, int* row) {
    if (!pane.Find(caption, false, col, row)) return false;
    const std::string line = RowWith(pane, caption);
    int last = -1, c = 0;
    for (size_t i = 0; i < line.size(); ++i) {
      if ((static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) continue;
      if (line[i] == 'x') last = c;
      ++c;
    }
    *col = last;
    return last >= 0;
  }
  bool ClickClose(TmuxPane& pane, const std::string& caption) {
    int col = 0, row = 0;
    if (!CloseBoxAt(pane, caption, &col, &row)) return false;
    pane.Click(col, row);
    return true;
  }

  fs::path work_;
  bool skipped_ = false;
};

constexpr const char* kFooter = "F10: men\xC3\xBA    Esc: salir";
constexpr const char* kLoss = "Posible p\xC3\xA9rdida de datos";

TEST_P(KeysTermTest, F10SaysWhatItDoesAndADocumentReadClosesUnaskedUnlessChanged) {
  TmuxPane pane("keys-doc");
  ASSERT_TRUE(StartTruvesca(pane));
  if (skipped_) GTEST_SKIP() << "tmux cannot start";
  ASSERT_TRUE(Shows(pane, kFooter));
  EXPECT_NE(LastRow(pane).find("F10 men\xC3\xBA"), std::string::npos) << pane.Pane();

  // A note stored, then read again.
  ASSERT_TRUE(OpenNotes(pane));
  ASSERT_TRUE(Gone(pane, kFooter)) << "the main window's footer is not what the note's user reads";
  EXPECT_NE(LastRow(pane).find("F10/F11 anular documento"), std::string::npos) << pane.Pane();
  const Note note{"301", "20240226", "21", "01", {{"TORNILLOS", "10", "1.50"}, {"BROCAS", "4", "2.25"}}};
  ASSERT_TRUE(TypeNote(pane, note));
  pane.Keys("C-End");
  ASSERT_TRUE(Shows(pane, "B\xC3\xBAsqueda"));
  ASSERT_TRUE(Gone(pane, "TORNILLOS"));
  const fs::path lines_file = work_ / "lineas_albaran.FD";
  const std::vector<std::string> stored = trsample::Records(lines_file, trsample::kNoteLines);
  ASSERT_EQ(stored.size(), 3u) << pane.Pane();

  // F10 asks; Enter gives the safe answer: the note stays, on screen and on disk.
  pane.Literal("301");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "Modificaci"));
  ASSERT_TRUE(Shows(pane, "TORNILLOS"));
  pane.Keys("F10");
  ASSERT_TRUE(Shows(pane, "\xC2\xBF" "Anular Registro(s)?"));
  pane.Keys("Enter");
  ASSERT_TRUE(Gone(pane, "Anular Registro"));
  EXPECT_TRUE(Shows(pane, "TORNILLOS"));
  EXPECT_EQ(trsample::Records(lines_file, trsample::kNoteLines), stored);

  // Into the lines, down past the last and back up: nothing changed, Esc asks nothing.
  pane.Keys("Tab Tab Tab");
  ASSERT_TRUE(Shows(pane, "Edici\xC3\xB3n de l\xC3\xADneas"));
  pane.Keys("Down Down Down Up Up Tab");
  pane.Keys("Escape");
  ASSERT_TRUE(Shows(pane, "B\xC3\xBAsqueda"));
  ASSERT_TRUE(Gone(pane, "TORNILLOS"));
  EXPECT_EQ(pane.Pane().find(kLoss), std::string::npos) << "nothing changed\n" << pane.Pane();

  // A quantity changed on the line: Esc asks (No keeps it), so does the close box.
  pane.Literal("301");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "TORNILLOS"));
  pane.Keys("Tab Tab Tab");
  ASSERT_TRUE(Shows(pane, "Edici\xC3\xB3n de l\xC3\xADneas"));
  pane.Keys("Tab");
  pane.Literal("5");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "5,00"));
  pane.Keys("Escape");
  ASSERT_TRUE(Shows(pane, kLoss));
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, kLoss));
  EXPECT_TRUE(Shows(pane, "5,00")) << "No keeps the change";
  ASSERT_TRUE(ClickClose(pane, "Albaranes de venta  |"));
  ASSERT_TRUE(Shows(pane, kLoss));
  pane.Keys("s");
  ASSERT_TRUE(Gone(pane, "Albaranes de venta"));
  EXPECT_EQ(trsample::Records(lines_file, trsample::kNoteLines), stored) << "dropped, as answered";

  // The main window in use again: its footer is back.
  EXPECT_TRUE(Shows(pane, kFooter));
  EXPECT_TRUE(Quit(pane, work_));
}

TEST_P(KeysTermTest, ACustomersChangeIsNotDroppedByF10OrTheCloseBoxUnasked) {
  TmuxPane pane("keys-cli");
  ASSERT_TRUE(StartTruvesca(pane));
  if (skipped_) GTEST_SKIP() << "tmux cannot start";
  ASSERT_TRUE(MenuItem(pane, 1, 0));
  ASSERT_TRUE(Shows(pane, "Clientes  |"));
  ASSERT_TRUE(Gone(pane, kFooter));
  EXPECT_NE(LastRow(pane).find("F10 limpiar"), std::string::npos) << pane.Pane();
  const std::vector<std::string> before = trsample::Records(work_ / "clientes.FD", trsample::kCustomers);

  // Customer 21 read, its name retyped: F10 asks; No keeps the text.
  pane.Literal("21");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "Talleres Ruiz"));
  pane.Literal("Otro nombre");
  ASSERT_TRUE(Shows(pane, "Otro nombre"));
  pane.Keys("F10");
  ASSERT_TRUE(Shows(pane, kLoss));
  pane.Keys("n");
  ASSERT_TRUE(Gone(pane, kLoss));
  EXPECT_TRUE(Shows(pane, "Otro nombre"));
  // The close box asks too; No keeps the window.
  ASSERT_TRUE(ClickClose(pane, "Clientes  |"));
  ASSERT_TRUE(Shows(pane, kLoss));
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, kLoss));
  EXPECT_TRUE(Shows(pane, "Otro nombre"));
  // F10 and Sí: back to the key, the form blank, nothing written.
  pane.Keys("F10");
  ASSERT_TRUE(Shows(pane, kLoss));
  pane.Keys("s");
  ASSERT_TRUE(Gone(pane, "Otro nombre"));
  ASSERT_TRUE(Shows(pane, "B\xC3\xBAsqueda"));
  EXPECT_EQ(trsample::Records(work_ / "clientes.FD", trsample::kCustomers), before);

  // A code typed in the search: Esc asks; No keeps it, Sí closes.
  pane.Literal("22");
  ASSERT_TRUE(Shows(pane, "C\xC3\xB3" "digo         22"));
  pane.Keys("Escape");
  ASSERT_TRUE(Shows(pane, kLoss));
  pane.Keys("n");
  ASSERT_TRUE(Gone(pane, kLoss));
  EXPECT_TRUE(Shows(pane, "C\xC3\xB3" "digo         22"));
  pane.Keys("Escape");
  ASSERT_TRUE(Shows(pane, kLoss));
  pane.Keys("s");
  ASSERT_TRUE(Gone(pane, "Clientes  |"));
  EXPECT_TRUE(Shows(pane, kFooter));
  EXPECT_TRUE(Quit(pane, work_));
}

// Lines typed and the close box clicked at once, the program still busy with
// the typing: the click is taken and asks. Clicked again right after No
// (which the terminal reports as a double click on the same cell), it asks
// again; Sí drops the note, nothing written.
TEST_P(KeysTermTest, TheCloseBoxClickedRightAfterTypingLinesAsks) {
  TmuxPane pane("keys-click");
  ASSERT_TRUE(StartTruvesca(pane));
  if (skipped_) GTEST_SKIP() << "tmux cannot start";
  ASSERT_TRUE(OpenNotes(pane));
  const Note note{"302", "20240226", "21", "01", {{"TORNILLOS", "3", "1.50"}}};
  ASSERT_TRUE(TypeNote(pane, note));
  // No wait between the typing and the click.
  for (const char* value : {"BROCAS", "2", "2.25"}) {
    pane.Literal(value);
    pane.Keys("Tab");
  }
  ASSERT_TRUE(ClickClose(pane, "Albaranes de venta  |"));
  ASSERT_TRUE(Shows(pane, kLoss));
  EXPECT_TRUE(Shows(pane, "BROCAS"));
  // No, the box clicked again and Sí, at once: the keys and the click are
  // taken in order, so the window closes only if the second click asked.
  int box = 0, row = 0;
  ASSERT_TRUE(CloseBoxAt(pane, "Albaranes de venta  |", &box, &row));
  pane.Keys("n");
  pane.Click(box, row);
  pane.Keys("s");
  ASSERT_TRUE(Gone(pane, "Albaranes de venta")) << "the second click asked and Sí closed";
  EXPECT_TRUE(trsample::Records(work_ / "lineas_albaran.FD", trsample::kNoteLines).empty());
  EXPECT_TRUE(Quit(pane, work_));
}

// Tab through a customer's form goes in the order of the screen: top to
// bottom, and left to right on a row (Forma pago before Días pago; Banco,
// Sucursal, Control), the cursor in the field beside each label; past the
// last field (the unchanged record stored) it comes back to the first.
TEST_P(KeysTermTest, TabInClientesFollowsTheScreenOrder) {
  TmuxPane pane("keys-order");
  ASSERT_TRUE(StartTruvesca(pane));
  if (skipped_) GTEST_SKIP() << "tmux cannot start";
  ASSERT_TRUE(MenuItem(pane, 1, 0));
  ASSERT_TRUE(Shows(pane, "Clientes  |"));
  ASSERT_TRUE(Shows(pane, "B\xC3\xBAsqueda"));
  // Waits until the cursor stands on the label's row, right of it and left
  // of `next` (the next label on that row); false with where it stands.
  auto beside = [&](const std::string& label, int next, std::string* cursor) {
    int lc = 0, lr = 0;
    if (!pane.Find(label, false, &lc, &lr)) return false;
    for (int tries = 0; tries < 100; ++tries) {
      *cursor = pane.Cursor();
      const size_t comma = cursor->find(',');
      if (comma != std::string::npos) {
        const int cx = std::stoi(cursor->substr(0, comma)), cy = std::stoi(cursor->substr(comma + 1));
        if (cy == lr && cx > lc && cx < next) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  std::string cursor;
  EXPECT_TRUE(beside("C\xC3\xB3" "digo", 10000, &cursor)) << "on the code: " << cursor << "\n" << pane.Pane();
  pane.Literal("21");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "Talleres Ruiz"));
  const std::vector<std::string> order = {"Nombre", "NIF",   "Direcci\xC3\xB3n", "Poblaci\xC3\xB3n", "Forma pago",
                                          "D\xC3\xAD" "as pago", "Banco", "Sucursal", "Control", "Cuenta"};
  for (size_t i = 0; i < order.size(); ++i) {
    int lc = 0, lr = 0, nc = 0, nr = -1;
    ASSERT_TRUE(pane.Find(order[i], false, &lc, &lr)) << order[i] << "\n" << pane.Pane();
    const bool same_row = i + 1 < order.size() && pane.Find(order[i + 1], false, &nc, &nr) && nr == lr;
    EXPECT_TRUE(beside(order[i], same_row ? nc : 10000, &cursor))
        << order[i] << ": cursor at " << cursor << ", label at " << lc << "," << lr << "\n" << pane.Pane();
    pane.Keys("Tab");
  }
  // Past the last field: the first again.
  EXPECT_TRUE(beside("Nombre", 10000, &cursor)) << cursor << "\n" << pane.Pane();
  pane.Keys("Escape");
  ASSERT_TRUE(Shows(pane, "B\xC3\xBAsqueda"));
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "Clientes  |"));
  EXPECT_TRUE(Quit(pane, work_));
}

// Before: F9 on a code typed in the search said "Modificación de Clave
// descartada" and started a blank customer, the code gone. After: the new
// customer has the code typed, and is stored under it.
TEST_P(KeysTermTest, F9StartsANewCustomerWithTheCodeTyped) {
  TmuxPane pane("keys-f9");
  ASSERT_TRUE(StartTruvesca(pane));
  if (skipped_) GTEST_SKIP() << "tmux cannot start";
  ASSERT_TRUE(MenuItem(pane, 1, 0));
  ASSERT_TRUE(Shows(pane, "B\xC3\xBAsqueda"));
  pane.Literal("88");
  ASSERT_TRUE(Shows(pane, "C\xC3\xB3" "digo         88"));
  pane.Keys("F9");
  ASSERT_TRUE(Shows(pane, "Nueva alta"));
  EXPECT_TRUE(Shows(pane, "C\xC3\xB3" "digo         88"));
  EXPECT_EQ(pane.Pane().find("descartada"), std::string::npos) << pane.Pane();
  pane.Keys("Tab");
  pane.Literal("Cliente nuevo");
  pane.Keys("Tab C-End");
  ASSERT_TRUE(Gone(pane, "Cliente nuevo"));
  bool stored = false;
  std::vector<std::string> records;
  for (int tries = 0; tries < 100 && !stored; ++tries) {
    records = trsample::Records(work_ / "clientes.FD", trsample::kCustomers);
    for (const std::string& r : records) stored = stored || r == "88|Cliente nuevo";
    if (!stored) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(stored) << ::testing::PrintToString(records) << "\n" << pane.Pane();
  pane.Keys("Escape");
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "Clientes  |"));
  EXPECT_TRUE(Quit(pane, work_));
}

INSTANTIATE_TEST_SUITE_P(Sizes, KeysTermTest, ::testing::Values(Size{80, 25}, Size{120, 40}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                           return std::to_string(info.param.cols) + "x" + std::to_string(info.param.rows);
                         });

}  // namespace
}  // namespace eng::test
