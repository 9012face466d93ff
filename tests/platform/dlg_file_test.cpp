// The file dialog: listing order and filters, choosing, typing a name,
// changing folder, the default extension on save, cancel.
#include "platform/controls/ctl_list.h"
#include "platform/controls/dlg_file.h"
#include "tests/platform/dlg_fixture.h"

namespace plat::test {

// Runs the file dialog over files made in the fixture's folder and checks its list, its caption
// and the path it returns. Rows reads every row of a list box found by id in the active window, so
// tests call it from WhileOpen or a timer while a dialog is up. Each dialog call consumes a script
// queued beforehand, and an empty answer means the dialog was cancelled or stalled.
std::vector<std::string> DlgTest::Rows(int id) {
  std::vector<std::string> out;
  Hwnd h = ws.FindChild(ws.Active(), id);
  for (int i = 0; i < ListBoxCount(ws, h); ++i) out.push_back(ListBoxText(ws, h, i));
  return out;
}

namespace {

class FileDlgTest : public DlgTest {
 protected:
  void SetUp() override {
    // The base setup runs first; the files and the folder below are made after it.
    DlgTest::SetUp();
    Put("b.pdf");
    Put("A.PDF");
    Put("notes.txt");
    // Putting a file inside zeta also makes the zeta folder listed later.
    Put("zeta/inner.pdf");
    Folder("alpha");
  }
  FileDlgRequest Pdf(bool save) {
    FileDlgRequest r;
    r.save = save;
    r.title = "Guardar PDF";
    // The first filter applies when the dialog opens; the second, *.*, is chosen by keys in one
    // test.
    r.filters = {{"Ficheros PDF (*.PDF)", "*.PDF"}, {"Todos (*.*)", "*.*"}};
    r.folder = dir.string();
    // Saving appends this extension to a typed name that has none, as nuevo becomes nuevo.PDF.
    r.default_ext = "PDF";
    r.owner = top;
    return r;
  }
};

TEST(FileDlgWildcard, MatchesLikeTheFileSystemListings) {
  struct Case {
    const char* pattern;
    const char* name;
    bool hit;
  } cases[] = {
      {"*.PDF", "a.pdf", true},   {"*.PDF", "a.pdfx", false}, {"PL*.PDF", "PLx.pdf", true},
      {"PL*.PDF", "XPL.pdf", false}, {"??DICC.DAT", "PLDICC.DAT", true}, {"??DICC.DAT", "PDICC.DAT", false},
      {"*.*", "README", true},    {"*.*", "a.b", true},       {"*", "", true},
      {"a*b*c", "aXbYbZc", true}, {"a*b*c", "aXbYbZ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.hit) << c.pattern << " " << c.name;
}

TEST_F(FileDlgTest, ListsFoldersFirstThenMatchingFilesSortedAndTheFilterCanChange) {
  std::vector<std::string> first, after;
  std::string caption;
  WhileOpen([&] {
    caption = ws.GetText(ws.Active());
    first = Rows(kFileDlgList);
  });
  // The filter combo: open it, move to "Todos", confirm; then cancel the dialog.
  d.Run(Script().Wait(20));
  // Two Tabs reach the filter combo; F4 opens it, Down moves to the second filter and Enter
  // confirms it.
  d.Run("key Tab\nkey Tab\nkey F4\nkey Down\nkey Enter");
  // Timer 98 fires at 30 ms, after the filter change and before the Esc queued after a 40 ms wait.
  ws.SetTimer(kNoWindow, 98, 30, [&](WinSystem& s, Hwnd, int) {
    s.KillTimer(kNoWindow, 98);
    after = Rows(kFileDlgList);
  });
  d.Run(Script().Wait(40).Key("Esc"));
  EXPECT_EQ(RunFileDialog(ws, Pdf(false)), "");
  EXPECT_EQ(caption, "Guardar PDF");
  // Folders come first in brackets after the parent row, then the files the PDF filter lets
  // through.
  EXPECT_EQ(first, (std::vector<std::string>{"..", "[alpha]", "[zeta]", "A.PDF", "b.pdf"}));
  // With *.* the txt file joins the list.
  EXPECT_EQ(after, (std::vector<std::string>{"..", "[alpha]", "[zeta]", "A.PDF", "b.pdf", "notes.txt"}));
  EXPECT_EQ(d.input().remaining(), 0u);
  EXPECT_TRUE(ws.IsEnabled(top));
  // The focus returns to the control that had it before the dialog.
  EXPECT_EQ(ws.Focus(), e1);
}

TEST_F(FileDlgTest, AnswersFromTheScript) {
  struct Case {
    const char* what;
    bool save;
    const char* script;
    std::string answer;
  };
  const Case cases[] = {
      {"choose a file in the list", false, "key Tab\nkey End\nkey Enter", At("b.pdf")},
      {"type a name and Enter", false, "type \"A.PDF\"\nkey Enter", At("A.PDF")},
      {"the OK button", false, "type \"b.pdf\"\nclick id=1", At("b.pdf")},
      {"open a folder, then a file in it", false, "key Tab\nkey Down\nkey Down\nkey Enter\nkey Down\nkey Enter",
       At("zeta/inner.pdf")},
      {"a folder typed, then the parent row", false,
       "type \"zeta\"\nkey Enter\nkey Tab\nkey Home\nkey Enter\nkey Shift+Tab\ntype \"notes.txt\"\nkey Enter",
       At("notes.txt")},
      {"open wants an existing file", false, "type \"none.pdf\"\nkey Enter\nkey Esc", ""},
      {"save appends the default extension", true, "type \"nuevo\"\nkey Enter", At("nuevo.PDF")},
      {"save keeps a typed extension", true, "type \"nuevo.txt\"\nkey Enter", At("nuevo.txt")},
      {"a typed pattern filters, a name then answers", true, "type \"*.txt\"\nkey Enter\ntype \"x\"\nkey Enter",
       At("x.PDF")},
      {"save into a missing folder stays open", true, "type \"nada/nuevo\"\nkey Enter\nkey Esc", ""},
      {"save into a subfolder typed with the name", true, "type \"zeta/nuevo\"\nkey Enter", At("zeta/nuevo.PDF")},
      {"Esc cancels", true, "type \"nuevo\"\nkey Esc", ""},
      {"the Cancel button", true, "type \"nuevo\"\nclick id=2", ""},
      {"the close box", false, "close", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    d.Run(c.script);
    EXPECT_EQ(RunFileDialog(ws, Pdf(c.save)), c.answer);
    // A stall would leave the rest of the script to the next case, so the loop stops at once.
    ASSERT_EQ(stall_report, "");
    EXPECT_EQ(d.input().remaining(), 0u);
    EXPECT_TRUE(ws.IsEnabled(top));
  }
}

TEST_F(FileDlgTest, AnInitialPatternFiltersAndAnInitialNameFillsTheField) {
  FileDlgRequest r = Pdf(false);
  // A pattern as the initial name filters the list instead of filling in a name.
  r.initial_name = "*.txt";
  std::vector<std::string> rows;
  WhileOpen([&] { rows = Rows(kFileDlgList); });
  d.Run(Script().Wait(20).Key("Esc"));
  EXPECT_EQ(RunFileDialog(ws, r), "");
  EXPECT_EQ(rows, (std::vector<std::string>{"..", "[alpha]", "[zeta]", "notes.txt"}));

  // A plain name fills the field, so Enter alone answers it.
  r.initial_name = "b.pdf";
  d.Run("key Enter");
  EXPECT_EQ(RunFileDialog(ws, r), At("b.pdf"));
}

TEST_F(FileDlgTest, AMissingFolderListsNothingAndAnExhaustedScriptCancels) {
  FileDlgRequest r = Pdf(false);
  r.folder = At("missing");
  std::vector<std::string> rows;
  WhileOpen([&] { rows = Rows(kFileDlgList); });
  d.Run(Script().Wait(20));
  // The script holds only a wait, so the dialog runs out of input, stalls and returns an empty
  // answer.
  EXPECT_EQ(RunFileDialog(ws, r), "");
  // A folder that does not exist lists only the parent row.
  EXPECT_EQ(rows, (std::vector<std::string>{".."}));
  EXPECT_TRUE(ws.stalled());
  EXPECT_NE(stall_report.find("FileDialog"), std::string::npos);
}

}  // namespace
}  // namespace plat::test
