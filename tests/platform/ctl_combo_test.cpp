// Combo boxes: selection by keys and clicks, the drop-down list and the
// commands the parent gets.
#include "platform/controls/ctl_combo.h"
#include "platform/winsys/compositor.h"
#include "tests/platform/win_fixture.h"

namespace plat::test {
namespace {

class ComboTest : public WinTest {
 protected:
  Hwnd form = kNoWindow;
  Hwnd simple = kNoWindow;
  Hwnd drop = kNoWindow;

  void SetUp() override {
    form = Top("Form", {0, 0, 480, 264});
    // The ids 3500 and 3501 are the prefixes that Commands() reports for the two controls.
    simple = CreateCombo(ws, form, 3500, {12, 24, 120, 96}, kCbsSimple);  // field and three rows
    drop = CreateCombo(ws, form, 3501, {240, 24, 120, 96}, kCbsDropDown);
    for (Hwnd c : {simple, drop})
      for (const char* s : {"CON", "LPT1", "PDF", "TXT"}) ComboAdd(ws, c, s);
    ws.Show(form, ShowCmd::kShow);
    // Focus starts in the simple combo, so the key tests drive it without calling SetFocus first.
    ws.Activate(form, simple);
    // Cleared after setup so that each test sees only the commands its own input causes.
    log.clear();
  }

  // Keeps only the log lines that start with "Form:COMMAND", drops that 12-character prefix and
  // the one character after it, and joins the rest with ", " (for example "3500/1, 3500/9").
  std::string Commands() {
    std::string s;
    for (const auto& l : log)
      if (l.rfind("Form:COMMAND", 0) == 0) s += (s.empty() ? "" : ", ") + l.substr(13);
    return s;
  }
};

TEST_F(ComboTest, KeysSelectAndEnterConfirms) {
  EXPECT_EQ(ComboGetSel(ws, simple), -1);
  // From no selection, the first Down selects item 0 and the second selects item 1, each sending a
  // code 1; Enter adds the code 9.
  Drive(Script().Key("Down").Key("Down").Key("Enter"));
  EXPECT_EQ(ComboGetSel(ws, simple), 1);
  EXPECT_EQ(ws.GetText(simple), "LPT1");
  EXPECT_EQ(Commands(), "3500/1, 3500/1, 3500/9");
  // Up at the first item changes nothing and tells nothing.
  log.clear();
  // The first Up moves from item 1 to item 0 and sends the only command; the second is the no-op
  // at the top.
  Drive(Script().Key("Up").Key("Up"));
  EXPECT_EQ(Commands(), "3500/1");
}

TEST_F(ComboTest, ClickOnARowChoosesAndDoubleClickNotifies) {
  CellRect c = WindowCells(ws, simple);
  // Row c.row is the field and the list starts on the next row, so c.row + 1 is CON and c.row + 3
  // is index 2.
  Drive(Script().ClickCell(c.col + 1, c.row + 3));  // third row of the list: PDF
  EXPECT_EQ(ComboGetSel(ws, simple), 2);
  EXPECT_EQ(ws.Focus(), simple);
  Drive(Script().DblClickCell(c.col + 1, c.row + 1));
  EXPECT_EQ(ComboGetSel(ws, simple), 0);
  // A click gives a code 1 and a code 9; the double click repeats them and adds a code 2.
  EXPECT_EQ(Commands(), "3500/1, 3500/9, 3500/1, 3500/9, 3500/2");
  const std::string snap = Compose(ws).Snapshot();
  EXPECT_NE(snap.find(" CON"), std::string::npos);
}

TEST_F(ComboTest, DropDownOpensChoosesAndCancels) {
  ws.SetFocus(drop);
  CellRect c = WindowCells(ws, drop);
  // Returns the composed row just below the drop-down field from the control's first column on, or
  // an empty string when that row ends before the column.
  auto list_row = [&] {
    std::string r = Compose(ws).Row(c.row + 1);
    return r.size() > static_cast<size_t>(c.col) ? r.substr(static_cast<size_t>(c.col)) : std::string();
  };
  EXPECT_EQ(list_row(), "");  // closed: no list
  Drive(Script().Key("F4"));
  EXPECT_TRUE(ComboDropped(ws, drop));
  EXPECT_EQ(list_row(), "CON");
  Drive(Script().Key("Down").Key("Esc"));
  EXPECT_FALSE(ComboDropped(ws, drop));
  Drive(Script().Key("Alt+Down"));
  EXPECT_TRUE(ComboDropped(ws, drop));
  Drive(Script().ClickCell(c.col + 1, c.row + 3));  // PDF
  EXPECT_FALSE(ComboDropped(ws, drop));
  EXPECT_EQ(ws.GetText(drop), "PDF");
  // F4 sends 7, Down in the open list sends 1 and Esc sends 10; then Alt+Down sends 7 and the
  // click on PDF sends 1 and 9.
  EXPECT_EQ(Commands(), "3501/7, 3501/1, 3501/10, 3501/7, 3501/1, 3501/9");
  // Leaving the control closes an open list without a choice.
  log.clear();
  // A click on the field reopens the list; clicking the other combo then takes focus away.
  Drive(Script().ClickCell(c.col + 1, c.row));
  Drive(Script().Click(3500));
  EXPECT_FALSE(ComboDropped(ws, drop));
  // Only the first two entries are compared, because commands from the simple combo can follow
  // them.
  EXPECT_EQ(Commands().substr(0, 15), "3501/7, 3501/10");
}

TEST_F(ComboTest, EditableFieldTakesTypingAndProgramSelectionIsSilent) {
  ws.SetFocus(drop);
  // Typed text does not match an item, so the selection stays at -1.
  Drive(Script().Type("DEV").Key("Backspace"));
  EXPECT_EQ(ws.GetText(drop), "DE");
  EXPECT_EQ(ComboGetSel(ws, drop), -1);
  ws.SetFocus(simple);
  Drive(Script().Type("X"));
  EXPECT_EQ(ws.GetText(simple), "");  // the simple list is not editable
  // Indices 0 to 3 and -1 are accepted, and -1 empties the field; index 4 equals the count and is
  // refused; none of these sends a command.
  EXPECT_TRUE(ComboSetSel(ws, drop, 3));
  EXPECT_EQ(ws.GetText(drop), "TXT");
  EXPECT_FALSE(ComboSetSel(ws, drop, 4));
  EXPECT_TRUE(ComboSetSel(ws, drop, -1));
  EXPECT_EQ(ws.GetText(drop), "");
  EXPECT_EQ(Commands(), "");
  // Adding to a window that is not a combo returns -1.
  EXPECT_EQ(ComboAdd(ws, form, "x"), -1);
  EXPECT_EQ(ComboItem(ws, drop, 2), "PDF");
  EXPECT_EQ(ComboCount(ws, drop), 4);
}

}  // namespace
}  // namespace plat::test
