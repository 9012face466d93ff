// Edit controls: editing keys, styles, limits and horizontal scrolling,
// checked on the text, the caret and the drawn cells.
#include <vector>

#include "platform/winsys/compositor.h"
#include "tests/platform/win_fixture.h"

namespace plat::test {
namespace {

// Only shows an empty form; each test creates and focuses its own edits on it.
class EditTest : public WinTest {
 protected:
  Hwnd top = kNoWindow;
  void SetUp() override {
    top = Top("form", {0, 0, 480, 264});
    ws.Show(top, ShowCmd::kShow);
  }
  // The drawn cells of a window, as text (blanks kept).
  std::string Cells(Hwnd h) {
    CellGrid g = Compose(ws);
    CellRect c = WindowCells(ws, h);
    std::string s;
    // Only the window's first cell row is read, one character per cell, so blanks after the text
    // stay in the result.
    for (int i = 0; i < c.cols; ++i) s += static_cast<char>(g.at(c.col + i, c.row).ch);
    return s;
  }
};

// One row of the editing table: style flags, optional limit, starting text, the keys to drive, and
// the expected text, caret index and drawn cells.
struct EditCase {
  const char* name;
  uint32_t style;
  size_t limit;        // 0: the default
  const char* initial;
  std::function<void(Script&)> keys;
  const char* text;
  size_t caret;
  const char* cells;   // the edit's 10 cells
};

TEST_F(EditTest, EditingTable) {
  // The caret starts at 0 in a new edit, which is why Shift+Right selects the "a" in the limit
  // case; there "x" replaces it and "y" is refused at three characters. Read-only ignores
  // Backspace and "x" but Left still moves from 3 to 2. Bytes above 0x7F are kept and drawn
  // unchanged. Once the text is longer than the 10 cells, the view keeps the last cell blank for
  // the caret: 11 characters with the caret at 11 start the view at index 11 - 9 = 2, so
  // "cdefghijk ".
  const EditCase cases[] = {
      {"insert", 0, 0, "", [](Script& s) { s.Type("abc"); }, "abc", 3, "abc       "},
      {"insert in the middle", 0, 0, "", [](Script& s) { s.Type("abc").Key("Left").Key("Left").Type("X"); }, "aXbc", 2,
       "aXbc      "},
      {"typing replaces the selection", 0, 0, "hello",
       [](Script& s) { s.Key("End").Key("Shift+Left").Key("Shift+Left").Type("p!"); }, "help!", 5, "help!     "},
      {"select to the start and type", 0, 0, "hello", [](Script& s) { s.Key("End").Key("Shift+Home").Type("x"); },
       "x", 1, "x         "},
      {"backspace and delete", 0, 0, "abcd", [](Script& s) { s.Key("End").Key("Backspace").Key("Home").Key("Delete"); },
       "bc", 0, "bc        "},
      {"backspace at the start and delete at the end do nothing", 0, 0, "ab",
       [](Script& s) { s.Key("Backspace").Key("End").Key("Delete"); }, "ab", 2, "ab        "},
      {"control characters are ignored", 0, 0, "",
       [](Script& s) { s.Type("a\x01\x1D").Key("Enter").Key("Tab").Key("Esc").Type("b"); }, "ab", 2, "ab        "},
      {"code page 1252 letters", 0, 0, "", [](Script& s) { s.Type("A\xD1O \x80"); }, "A\xD1O \x80", 5,
       "A\xD1O \x80     "},
      {"text limit refuses more", 0, 3, "", [](Script& s) { s.Type("abcd"); }, "abc", 3, "abc       "},
      {"at the limit a selection can still be replaced", 0, 3, "abc",
       [](Script& s) { s.Key("Shift+Right").Type("xy"); }, "xbc", 1, "xbc       "},
      {"digits only", kEsNumber, 0, "", [](Script& s) { s.Type("1a2.3"); }, "123", 3, "123       "},
      {"read-only keeps its text but moves the caret", kEsReadOnly, 0, "abc",
       [](Script& s) { s.Key("End").Key("Backspace").Type("x").Key("Left"); }, "abc", 2, "abc       "},
      {"password shows stars", kEsPassword, 0, "", [](Script& s) { s.Type("s3cret"); }, "s3cret", 6, "******    "},
      {"right-aligned", kEsRight, 0, "", [](Script& s) { s.Type("125"); }, "125", 3, "       125"},
      {"a text as long as the box is wide shows whole", 0, 0, "", [](Script& s) { s.Type("2024022612"); },
       "2024022612", 10, "2024022612"},
      {"selecting a full text keeps it whole", 0, 0, "2024022612", [](Script& s) { s.Key("Shift+End"); },
       "2024022612", 10, "2024022612"},
      {"a full right-aligned text shows whole", kEsRight, 0, "", [](Script& s) { s.Type("1234567890"); },
       "1234567890", 10, "1234567890"},
      {"one character more than fits scrolls", 0, 0, "", [](Script& s) { s.Type("abcdefghijk"); }, "abcdefghijk", 11,
       "cdefghijk "},
      {"scrolls to keep the caret visible", 0, 0, "", [](Script& s) { s.Type("abcdefghijkl"); }, "abcdefghijkl", 12,
       "defghijkl "},
      {"scrolls back at Home", 0, 0, "", [](Script& s) { s.Type("abcdefghijkl").Key("Home"); }, "abcdefghijkl", 0,
       "abcdefghij"},
      {"right-aligned text longer than the box scrolls like any", kEsRight, 0, "",
       [](Script& s) { s.Type("123456789012"); }, "123456789012", 12, "456789012 "},
  };
  // Each case gets a fresh id and a fresh edit at the same rectangle, destroyed at the end, so no
  // state carries over.
  int id = 2001;
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    Hwnd e = CreateEdit(ws, top, id++, {12, 24, 120, 24}, c.style, c.initial);
    // A limit of 0 leaves the default in place, so kEmLimitText is only sent for a non-zero limit.
    if (c.limit) ws.Send(e, kEmLimitText, c.limit);
    // Focus must be set before driving, or the keys would go elsewhere.
    ws.SetFocus(e);
    Script s;
    c.keys(s);
    Drive(s);
    EXPECT_EQ(ws.GetText(e), c.text);
    // The caret index is read from the window's record, not from a message.
    EXPECT_EQ(ws.Rec(e)->edit.caret, c.caret);
    EXPECT_EQ(Cells(e), c.cells);
    ws.Destroy(e);
  }
}

TEST_F(EditTest, SelectAllThenTypeReplacesEverything) {
  Hwnd e = CreateEdit(ws, top, 2001, {12, 24, 120, 24}, 0, "old text");
  ws.SetFocus(e);
  // Start 0 and end -1 select the whole text; kEmGetSel packs the start into the low 16 bits and
  // the end above them, so 8 characters give 0 | 8 << 16.
  ws.Send(e, kEmSetSel, 0, -1);
  EXPECT_EQ(ws.Send(e, kEmGetSel), int64_t{0} | (int64_t{8} << 16));
  CellGrid g = Compose(ws);
  // Column 2 of row 2 lies inside the edit's text, which begins at column 1.
  EXPECT_EQ(g.at(2, 2).attr, kAttrReverse);  // the selection is drawn reversed
  Drive(Script().Type("n"));
  EXPECT_EQ(ws.GetText(e), "n");
  // After typing, start and end are both 1: the caret follows "n" and nothing is selected.
  EXPECT_EQ(ws.Send(e, kEmGetSel), int64_t{1} | (int64_t{1} << 16));
}

TEST_F(EditTest, SettingTheTextSelectsItInTheFocusedEditAndIgnoresTheLimit) {
  Hwnd e = CreateEdit(ws, top, 2001, {12, 24, 120, 24});
  Hwnd other = CreateEdit(ws, top, 2002, {12, 48, 120, 24});
  ws.Send(e, kEmLimitText, 2);
  ws.SetFocus(e);
  Drive(Script().Type("ab"));
  ws.SetText(e, "longer");
  EXPECT_EQ(ws.GetText(e), "longer");
  // SetText stored six characters despite the limit of 2 and, with the focus here, selected all of
  // them.
  EXPECT_EQ(ws.Send(e, kEmGetSel), int64_t{0} | (int64_t{6} << 16));  // the whole text selected
  ws.SetText(other, "12-12-26");
  // 0 packs start 0 and end 0.
  EXPECT_EQ(ws.Send(other, kEmGetSel), 0);  // without the focus: the caret at the start, nothing selected
  Drive(Script().Key("End").Key("Backspace").Type("xy"));
  // End then Backspace leaves five characters, which is still over the limit, so "xy" is refused.
  EXPECT_EQ(ws.GetText(e), "longe");  // over the limit: nothing more fits
}

// A value the program proposes in the field being edited (today's date in a
// new document) is replaced by typing; the arrows, Home and End leave the
// selection and edit it as usual.
TEST_F(EditTest, AProposedValueIsReplacedByTypingOrEditedAfterAMove) {
  struct Case {
    std::vector<const char*> keys;  // after the value is set
    const char* typed;
    const char* text;
  };
  // SetText on the focused edit selects all of "12-12-26" with the caret at its end, 8. Typing
  // replaces the selection; Home and End collapse it to 0 or 8; Left moves from 8 to 7, so "x"
  // lands before the final "6"; Right stays at 8; Backspace deletes the selection, leaving "5".
  const Case cases[] = {
      {{}, "20240226", "20240226"},
      {{"Home"}, "1", "112-12-26"},
      {{"End"}, "7", "12-12-267"},
      {{"End", "Backspace", "Backspace"}, "24", "12-12-24"},
      {{"Left"}, "x", "12-12-2x6"},
      {{"Right"}, "x", "12-12-26x"},
      {{"Backspace"}, "5", "5"},
  };
  Hwnd e = CreateEdit(ws, top, 2001, {12, 24, 120, 24});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Focus is set again for each case because SetText selects only in the focused edit.
    ws.SetFocus(e);
    ws.SetText(e, "12-12-26");
    Script s;
    for (const char* k : c.keys) s.Key(k);
    Drive(s.Type(c.typed));
    EXPECT_EQ(ws.GetText(e), c.text);
  }
}

TEST_F(EditTest, TheCaretIsDrawnOnlyInTheFocusedEdit) {
  Hwnd e1 = CreateEdit(ws, top, 2001, {12, 24, 120, 24}, 0, "ab");
  Hwnd e2 = CreateEdit(ws, top, 2002, {12, 48, 120, 24}, 0, "cd");
  ws.SetFocus(e1);
  Drive(Script().Key("End"));
  CellGrid g = Compose(ws);
  EXPECT_TRUE(g.caret_shown);
  // The edit begins at column 1 of row 2, and the caret after "ab" is at index 2, so it is in
  // column 3.
  EXPECT_EQ(g.caret_col, 3);
  EXPECT_EQ(g.caret_row, 2);
  Point p;
  ASSERT_TRUE(EditCaretPoint(ws, p));
  // In pixels, assuming 12-pixel cells and 24-pixel rows: column 3 is x 36 and row 2 is y 48.
  EXPECT_EQ(p, (Point{36, 48}));
  ws.SetFocus(e2);
  g = Compose(ws);
  // The second edit is one row lower, and its caret has not moved from index 0, so it is in column
  // 1 of row 3.
  EXPECT_EQ(g.caret_col, 1);
  EXPECT_EQ(g.caret_row, 3);
  ws.SetFocus(top);
  EXPECT_FALSE(Compose(ws).caret_shown);
  // Without a focused edit, no caret is drawn and EditCaretPoint fails.
  EXPECT_FALSE(EditCaretPoint(ws, p));
}

TEST_F(EditTest, TheCaretPastAFullTextStandsOnTheLastCell) {
  Hwnd e = CreateEdit(ws, top, 2001, {12, 24, 96, 24});  // 8 cells from column 1
  ws.SetFocus(e);
  Drive(Script().Type("20240226"));
  CellGrid g = Compose(ws);
  EXPECT_EQ(Cells(e), "20240226");
  EXPECT_TRUE(g.caret_shown);
  // Index 8 would be column 9, past the box, so the caret stays on its last cell, column 8; after
  // the Backspace index 7 also maps to column 8.
  EXPECT_EQ(g.caret_col, 8);
  Point p;
  ASSERT_TRUE(EditCaretPoint(ws, p));
  EXPECT_EQ(p, (Point{96, 48}));
  Drive(Script().Key("Backspace"));
  EXPECT_EQ(Cells(e), "2024022 ");
  EXPECT_EQ(Compose(ws).caret_col, 8);
}

TEST_F(EditTest, AClickFocusesTheEditAndPlacesTheCaret) {
  Hwnd e1 = CreateEdit(ws, top, 2001, {12, 24, 120, 24}, 0, "abcdef");
  Hwnd e2 = CreateEdit(ws, top, 2002, {12, 48, 120, 24}, 0, "xyz");
  ws.SetFocus(e2);
  // Column 4 minus the edit's start column 1 gives caret index 3.
  Drive(Script().ClickCell(4, 2));  // e1 starts at column 1, row 2 (below the caption)
  EXPECT_EQ(ws.Focus(), e1);
  EXPECT_EQ(ws.Rec(e1)->edit.caret, 3u);
  // Column 9 would be index 8, so it is limited to the text length, 6.
  Drive(Script().ClickCell(9, 2));  // past the end
  EXPECT_EQ(ws.Rec(e1)->edit.caret, 6u);
}

TEST_F(EditTest, EditsSendNoCommands) {
  // Watch records the form's messages into the log, so any COMMAND the edit sends would show up
  // there.
  Watch(top, "form");
  Hwnd e = CreateEdit(ws, top, 2001, {12, 24, 120, 24});
  ws.SetFocus(e);
  log.clear();
  Drive(Script().Type("a").Key("Enter").Key("Space").Click(2001));
  for (const std::string& l : log) EXPECT_EQ(l.find("COMMAND"), std::string::npos) << l;
}

TEST_F(EditTest, MultiLineReadOnlyEditScrollsByLinesAndPages) {
  std::string text;
  // Twelve CRLF-ended lines, with every third one longer than the 10 visible cells, and a final
  // "end" without CRLF give 13 lines.
  for (int i = 1; i <= 12; ++i) text += "line " + std::to_string(i) + (i % 3 == 0 ? " is longer than ten" : "") + "\r\n";
  text += "end";
  Hwnd e = CreateEdit(ws, top, 2001, {0, 0, 120, 96}, kEsMultiline | kEsReadOnly, text);
  ws.SetFocus(e);
  EXPECT_EQ(ws.Send(e, kEmGetLineCount), 13);
  auto row = [&](int r) {
    CellGrid g = Compose(ws);
    // Row 0 of the edit is grid row 1, just below the caption; only the first 10 cells are
    // compared.
    return g.Row(1 + r).substr(0, 10);
  };
  EXPECT_EQ(row(0), "line 1");
  // In a read-only edit each Down scrolls one line, so the top line goes from index 0 to index 2.
  Drive(Script().Key("Down").Key("Down"));
  EXPECT_EQ(row(0), "line 3 is ");
  // PgDn moves the top line by the 4 lines shown: from index 2 to index 6.
  Drive(Script().Key("PgDn"));
  EXPECT_EQ(row(0), "line 7");
  // End shows the last page: 13 - 4 = 9 is the top line's index.
  Drive(Script().Key("End"));
  EXPECT_EQ(row(0), "line 10");  // 13 lines, 4 shown: the last page
  EXPECT_EQ(row(3), "end");
  Drive(Script().Key("Right").Key("Right"));
  EXPECT_EQ(row(2), "ne 12 is l");
  Drive(Script().Key("Home"));
  // Home returns to the first line and the first column.
  EXPECT_EQ(row(0), "line 1");
  Drive(Script().Type("x").Key("Delete"));
  // Typing and Delete leave the read-only text unchanged.
  EXPECT_EQ(ws.GetText(e), text);
  // The scroll is relative to the current top line, which is 0 after Home, so it lands on index 2.
  ws.Send(e, kEmLineScroll, 0, 2);
  EXPECT_EQ(row(0), "line 3 is ");
}

}  // namespace
}  // namespace plat::test
