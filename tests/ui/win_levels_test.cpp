// Procedures' text windows: WINOPEN, PRINT, LOCATE, WAIT KEY, ACCEPT and
// READ, WINSELECT and WINCLOSE, and the window levels behind them.
#include "ui/windows/win_levels.h"

#include <string>

#include "core/expr/exp_eval.h"
#include "core/files/streams.h"
#include "core/messages/err_register.h"
#include "core/proc/exec_handlers.h"
#include "core/proc/exec_keywords.h"
#include "core/proc/exec_run.h"
#include "core/store/sys_vars.h"
#include "platform/winsys/win_keys.h"
#include "tests/ui/screen_fixture.h"
#include "ui/accept/accept_win.h"
#include "ui/menus/progress_win.h"
#include "ui/windows/action_codes.h"

namespace eng::test {
namespace {

class WinLevelsTest : public ScreenTest {
 protected:
  // Registers the executor's handlers, the ACCEPT service and the window statements on top of the
  // screen fixture, in that order, before each test.
  void SetUp() override {
    ScreenTest::SetUp();
    ExecRegisterHandlers();
    AcceptInstall();
    WinStatementsInstall();
  }
  // A text that starts with a digit or '-' becomes a number: kind 0, with its value from
  // std::stoi. Anything else, including the empty text, becomes text: kind 1, value 0. Every text
  // is also kept in texts, so {"30","5","T"} gives two numbers and one text.
  static ExecArgs Args(std::initializer_list<std::string> texts) {
    ExecArgs a;
    for (const std::string& t : texts) {
      const bool number = !t.empty() && (std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '-');
      a.kinds[a.count] = number ? 0 : 1;
      a.ints[a.count] = number ? std::stoi(t) : 0;
      a.texts[a.count] = t;
      ++a.count;
    }
    return a;
  }
  // Evaluates the expression as a string inside a scratch scope. It returns "<error>" on failure,
  // so a failed comparison prints a readable value.
  static std::string Text(const std::string& expression) {
    ScratchScope scope;
    StrPair v = ExpEvalStr(StrOf(expression));
    return v.ok() ? v.str() : "<error>";
  }
  // Writes the source to p.prx in the temporary folder and runs it as a menu procedure. Each call
  // overwrites the same file.
  Status RunProc(const std::string& source) {
    Put("p.prx", source);
    return ExecRunMenuProc(StrOf("p.prx"), nullptr);
  }
};

// WINMENU: a choice in its own popup, which is closed after it; the choice
// in _STAT lets the procedure go on whatever its number; Esc is none; a
// prompt or list missing is named.
TEST_F(WinLevelsTest, WinMenuAsksInAPopupOfItsOwnAndClosesIt) {
  // The click is queued before the statement runs, so the popup's own loop consumes it.
  d.Run(plat::Script().Click(1501));
  EXPECT_EQ(WinStatements(kExecWinMenu, Args({"Elija", "Uno,Dos,Tres"})), kOk);
  EXPECT_EQ(SysVarGet(kVarStat), 2);
  EXPECT_EQ(WinTop(), plat::kNoWindow) << "the popup closed after the choice";
  d.Run(plat::Script().Key("Esc"));
  EXPECT_EQ(WinStatements(kExecWinMenu, Args({"Elija", "Uno,Dos,Tres"})), kOk);
  EXPECT_EQ(SysVarGet(kVarStat), 0);
  EXPECT_TRUE(d.ws().TopLevels().empty());
  // A missing prompt or a missing list fails with kStDataError and names WINMENU in the incident.
  // It also resets _STAT from 9 to 0.
  for (const auto& args : {Args({"", "Uno"}), Args({"Elija", ""})}) {
    SysVarSet(kVarStat, 9);
    EXPECT_EQ(WinStatements(kExecWinMenu, args), kStDataError);
    EXPECT_NE(ErrIncidentText().str().find("WINMENU"), std::string::npos);
    EXPECT_EQ(SysVarGet(kVarStat), 0);
  }
  // The 125th of 130 items is a choice like any other, not a status.
  std::string items;
  // Builds Item1 to Item130. The INPUT stream's line Item125 picks the 125th item, and the
  // procedure copies that number from _STAT into R.
  for (int i = 1; i <= 130; ++i) items += (i > 1 ? "," : "") + std::string("Item") + std::to_string(i);
  Put("in.txt", "Item125\r\n");
  // The stream opened quiet and without update goes into kVarInHnd, so the procedure's WINMENU
  // reads its answer from it. The handle is cleared after the run.
  const uint16_t stream = StrmOpen(StrOf("in.txt"), kStrmNoUpdate | kStrmQuiet);
  SysVarSet(kVarInHnd, static_cast<int16_t>(stream));
  {
    ScratchScope scope;
    // R is created as a global before the run, so the value the procedure assigns can be read
    // afterwards.
    ASSERT_LT(ExpEvalText(StrOf("R=0")), kStFirstWarning);
  }
  EXPECT_EQ(RunProc("WINMENU 'Elija','" + items + "'\nR=_STAT\n"), kOk);
  {
    ScratchScope scope;
    EXPECT_EQ(ExpEvalInt(StrOf("R")), 125);
  }
  StrmClose(stream);
  SysVarSet(kVarInHnd, 0);
  EXPECT_EQ(stall, "");
}

// WINOPEN ...,'PROGRESS' starts the progress state (its total from the
// second argument), WINPROG steps the bar by its number or shows its text,
// WINCLOSE 'PROGRESS' closes the window; after a cancel WINPROG answers 122
// and ends the procedure.
TEST_F(WinLevelsTest, TheProgressFormsOfWinOpenWinProgAndWinClose) {
  // With a first argument of 300, the width is taken as 300 pixels.
  EXPECT_EQ(WinStatements(kExecWinOpen, Args({"300", "4", "PROGRESS"})), kOk);
  EXPECT_EQ(ProgGetState().width, 300);
  EXPECT_EQ(WinStatements(kExecWinOpen, Args({"1", "4", "PROGRESS"})), kOk);
  EXPECT_EQ(ProgGetState().width, 0) << "a kind, not pixels: the usual width";
  EXPECT_EQ(ProgGetState().total, 4u);
  EXPECT_EQ(ProgGetState().window, plat::kNoWindow) << "the first step opens it";
  // The first step opens the window, with its range set to the total of 4 and its width
  // kProgDefaultWidth plus 40.
  EXPECT_EQ(WinStatements(kExecWinProg, Args({"1"})), kOk);
  ASSERT_NE(ProgGetState().window, plat::kNoWindow);
  EXPECT_EQ(ProgGetState().range, 4u);
  EXPECT_EQ(d.ws().GetRect(ProgGetState().window).w, kProgDefaultWidth + 40);
  // Steps add up: 1 and then 2 put the position at 3.
  EXPECT_EQ(WinStatements(kExecWinProg, Args({"2"})), kOk);
  EXPECT_EQ(ProgGetState().position, 3u);
  // A non-numeric argument switches to text mode and sets the control's text instead of stepping.
  EXPECT_EQ(WinStatements(kExecWinProg, Args({"Copiando"})), kOk);
  EXPECT_EQ(ProgGetState().text_mode, 1);
  EXPECT_EQ(d.ws().GetText(d.ws().FindChild(ProgGetState().window, kIdProgControl)), "Copiando");
  // WINCLOSE matches PROGRESS in any case of letters and leaves the window stack empty.
  EXPECT_EQ(WinStatements(kExecWinClose, Args({"progress"})), kOk);
  EXPECT_EQ(ProgGetState().window, plat::kNoWindow);
  EXPECT_EQ(WinStackCount(), 0);

  // The cancel click is queued before the run, and the 1000-step loop stops once WINPROG meets it.
  // kStCancelled is both returned and left in _STAT.
  d.Run(plat::Script().Click(kIdProgCancel));
  {
    ScratchScope scope;
    ASSERT_LT(ExpEvalText(StrOf("N=0")), kStFirstWarning);
  }
  const Status s = RunProc(
      "WINOPEN 0,1000,'PROGRESS'\n"
      "DO_WHILE N<1000\n"
      "N=N+1\n"
      "WINPROG 1\n"
      "LOOP\n");
  EXPECT_EQ(s, kStCancelled);
  EXPECT_EQ(SysVarGet(kVarStat), kStCancelled);
  {
    ScratchScope scope;
    EXPECT_LT(ExpEvalInt(StrOf("N")), 1000) << "stopped at the cancel";
  }
  // The procedure has no WINCLOSE, so the progress state is closed here.
  WinStatements(kExecWinClose, Args({"PROGRESS"}));
  EXPECT_EQ(stall, "");
}

// PRINT and READ with no window to work in name their statement instead of
// failing with no name; COLOR, LOCATE and ACCEPT only set the level's state.
TEST_F(WinLevelsTest, WithNoWindowPrintAndReadNameTheirCause) {
  // COLOR, LOCATE and ACCEPT succeed with no window open and only record state. LOCATE's column 4
  // is still the cursor column after the failed PRINT.
  EXPECT_EQ(WinStatements(kExecColor, Args({"1", "2"})), kOk);
  EXPECT_EQ(WinStatements(kExecLocate, Args({"3", "4"})), kOk);
  EXPECT_EQ(WinStatements(kExecAccept, Args({"'N:':'A10'"})), kOk);
  EXPECT_EQ(WinStatements(kExecPrint, Args({"abc"})), kStWindowsControl);
  EXPECT_NE(ErrIncidentText().str().find("PRINT"), std::string::npos);
  EXPECT_EQ(WinLevelCurrent().cursor_column, 4) << "the cursor stays";
  EXPECT_EQ(WinStatements(kExecRead, Args({""})), kStDataOutBound);
  EXPECT_NE(ErrIncidentText().str().find("READ"), std::string::npos);
}

// READ takes its values from the INPUT script as if typed and ended with
// Enter; the script's end ends it as a confirmed Esc.
TEST_F(WinLevelsTest, ReadTakesItsValuesFromTheScript) {
  // The stream holds one quoted line, which READ takes as typed. The second run finds the stream
  // already at its end.
  Put("in.txt", "'ANA'\r\n");
  const uint16_t stream = StrmOpen(StrOf("in.txt"), kStrmNoUpdate | kStrmQuiet);
  SysVarSet(kVarInHnd, static_cast<int16_t>(stream));
  {
    ScratchScope scope;
    ASSERT_LT(ExpEvalText(StrOf("NOM$='';K=9")), kStFirstWarning);
  }
  const std::string proc =
      "WINOPEN 40,10,'Datos'\n"
      "LOCATE 4,2\n"
      "ACCEPT \"'Nombre:':'A10':NOM$\"\n"
      "READ ''\n"
      "K=_LASTKEY\n"
      "WINCLOSE ''\n";
  EXPECT_EQ(RunProc(proc), kOk);
  // An A10 field pads the value with blanks to ten characters.
  EXPECT_EQ(Text("NOM$"), "ANA       ");
  {
    ScratchScope scope;
    // _LASTKEY is 0 after a READ ended by Enter.
    EXPECT_EQ(ExpEvalInt(StrOf("K")), 0);
  }
  // The stream ran out in the first run, so this READ ends as a confirmed Esc. That gives 15, the
  // same value EscOnTheWindowAsksBeforeCancelling sees after answering Yes.
  EXPECT_EQ(RunProc(proc), kOk);
  {
    ScratchScope scope;
    EXPECT_EQ(ExpEvalInt(StrOf("K")), 15) << "nobody left to answer";
  }
  StrmClose(stream);
  SysVarSet(kVarInHnd, 0);
  EXPECT_EQ(WinStackCount(), 0);
  EXPECT_EQ(stall, "");
}

TEST_F(WinLevelsTest, OpenedWindowShowsItsCaptionAndLines) {
  // The third argument splits on commas: the first piece becomes the caption, and each later piece
  // a line.
  ASSERT_EQ(WinStatements(kExecWinOpen, Args({"40", "10", "Title,First,Second"})), kOk);
  const plat::Hwnd h = WinTop();
  ASSERT_TRUE(h);
  EXPECT_EQ(d.ws().GetText(h), "Title");
  // The line ids follow the test's formula, 4000 + row x 40 + column. First on row 2, column 1 is
  // 4081, and Second on row 3 is 4121.
  EXPECT_EQ(d.ws().GetText(d.ws().FindChild(h, 4000 + 2 * 40 + 1)), "First");
  EXPECT_EQ(d.ws().GetText(d.ws().FindChild(h, 4000 + 3 * 40 + 1)), "Second");
  const plat::Rect r = d.ws().GetRect(h);
  EXPECT_EQ(r.w, GeomColsToWidth(40));
  EXPECT_EQ(r.h, GeomRowsToHeight(11)) << "one row more for the caption";
  // Opening makes level 1 current with the cursor on row 1. Closing returns to level 0.
  EXPECT_EQ(WinLevelCurrent().level, 1);
  EXPECT_EQ(WinLevelCurrent().cursor_row, 1);
  EXPECT_EQ(WinStatements(kExecWinClose, Args({""})), kOk);
  EXPECT_EQ(WinLevelCurrent().level, 0);
  EXPECT_EQ(WinStackCount(), 0);
}

TEST_F(WinLevelsTest, ProcedureOpensWritesReadsAndCloses) {
  // The same id formula puts Hola, after LOCATE 4,2, at 4000 + 4 x 40 + 2 = 4162. F1 answers WAIT
  // KEY. Then the focused field 2000 gets ANA and Enter for READ.
  d.Run(
      "expect text id=4162 \"Hola\"\n"
      "key F1\n"
      "expect focus id=2000\n"
      "type \"ANA\"\n"
      "key Enter\n");
  {
    ScratchScope scope;
    ASSERT_LT(ExpEvalText(StrOf("K=0;A=9;NOM$=''")), kStFirstWarning);  // globals the run writes
  }
  const Status s = RunProc(
      "WINOPEN 40,10,'Datos,Escriba su nombre'\n"
      "LOCATE 4,2\n"
      "PRINT 'Hola'\n"
      "WAIT 'KEY'\n"
      "K=_LASTKEY\n"
      "LOCATE 6,2\n"
      "ACCEPT \"'Nombre:':'A10':NOM$\"\n"
      "READ ''\n"
      "A=_LASTKEY\n"
      "WINCLOSE ''\n");
  EXPECT_EQ(s, kOk);
  EXPECT_EQ(stall, "");
  EXPECT_TRUE(d.input().failures().empty()) << ::testing::PrintToString(d.input().failures());
  EXPECT_EQ(ExpEvalInt(StrOf("K")), 11) << "F1";
  EXPECT_EQ(Text("NOM$"), "ANA       ");
  EXPECT_EQ(ExpEvalInt(StrOf("A")), 0) << "ended by Enter";
  // The WINOPEN stack, the window stack and the level are all back to empty after the run.
  EXPECT_EQ(WinCmdCount(), 0);
  EXPECT_EQ(WinLevelCurrent().level, 0);
  EXPECT_EQ(WinStackCount(), 0);
  EXPECT_EQ(ScreenCounterGet(kWinCount), 0) << "the read form's record is closed";
}

TEST_F(WinLevelsTest, EscInAReadFieldDestroysTheWindow) {
  // Esc in the field destroys the window without asking. READ still returns kOk with _LASTKEY set
  // to Esc, and a later WINCLOSE finds nothing to close.
  d.Run("expect focus id=2000\nkey Esc\n");
  ASSERT_EQ(WinStatements(kExecWinOpen, Args({"30", "5", "T"})), kOk);
  ASSERT_EQ(WinStatements(kExecAccept, Args({"'N:':'A5':N$"})), kOk);
  EXPECT_EQ(WinStatements(kExecRead, Args({""})), kOk);
  EXPECT_EQ(stall, "");
  EXPECT_EQ(SysVarGet(kVarLastKey), kKeyEsc);
  EXPECT_EQ(WinCmdCount(), 0) << "the destroyed window left the WINOPEN stack";
  EXPECT_EQ(WinStackCount(), 0);
  EXPECT_EQ(WinStatements(kExecWinClose, Args({""})), kStDataOutBound);
}

TEST_F(WinLevelsTest, WrongWindowNumbersChangeNothing) {
  // WINCLOSE with no window open fails with kStDataOutBound and leaves level 0.
  EXPECT_EQ(WinStatements(kExecWinClose, Args({""})), kStDataOutBound);
  EXPECT_EQ(WinLevelCurrent().level, 0);
  ASSERT_EQ(WinStatements(kExecWinOpen, Args({"30", "5", "A"})), kOk);
  ASSERT_EQ(WinStatements(kExecWinOpen, Args({"30", "5", "B"})), kOk);
  // With two levels open, 0, 3 and 9 are refused and level 2 stays current. 1 then selects the
  // first window, whose caption A is on top.
  for (const char* n : {"0", "3", "9"}) {
    EXPECT_EQ(WinStatements(kExecWinSelect, Args({n})), kStDataError) << n;
    EXPECT_EQ(WinLevelCurrent().level, 2) << n;
  }
  EXPECT_EQ(WinStatements(kExecWinSelect, Args({"1"})), kOk);
  EXPECT_EQ(WinLevelCurrent().level, 1);
  EXPECT_EQ(d.ws().GetText(WinTop()), "A");
  // Fewer than three arguments.
  EXPECT_EQ(WinStatements(kExecWinOpen, Args({"30", "5"})), kStSyntax);
  EXPECT_EQ(WinStatements(kExecAccept, Args({""})), kStSyntax);
}

TEST_F(WinLevelsTest, AnEighthLevelIsRefusedAndItsWindowStays) {
  // Seven levels are accepted. The eighth fails with kStDataOutBound, yet its window still counts:
  // WinCmdCount becomes 8 while the level stays 7.
  for (int i = 1; i <= 7; ++i) ASSERT_EQ(WinStatements(kExecWinOpen, Args({"20", "3", "L"})), kOk) << i;
  EXPECT_EQ(WinStatements(kExecWinOpen, Args({"20", "3", "L8"})), kStDataOutBound);
  EXPECT_NE(ErrIncidentText().str().find("WINOPEN"), std::string::npos) << "the cause is named";
  EXPECT_EQ(WinCmdCount(), 8);
  EXPECT_EQ(WinLevelCurrent().level, 7);
  // The stack of windows holds 24: the 25th is refused before any window is made.
  WinStackPop(plat::kNoWindow);
  // WinCmdOpen returns 0 for each of windows 9 to 24, and -1 for the 25th, which leaves the count
  // at 24.
  for (int i = 9; i <= 24; ++i) ASSERT_EQ(WinCmdOpen(10, 2, StrOf("W")), 0) << i;
  EXPECT_EQ(WinCmdOpen(10, 2, StrOf("W")), -1);
  EXPECT_EQ(WinCmdCount(), 24);
}

TEST_F(WinLevelsTest, EscOnTheWindowAsksBeforeCancelling) {
  ASSERT_EQ(WinStatements(kExecWinOpen, Args({"30", "5", "T"})), kOk);
  // _LASTKEY starts at kKeyOther, so its unchanged value shows that answering No left it alone.
  // Answering Yes sets 15 and still keeps the window open.
  SysVarSet(kVarLastKey, kKeyOther);
  d.Run("answer No\n");
  d.ws().Send(WinTop(), plat::kWmKeyDown, plat::kVkEscape);
  EXPECT_EQ(SysVarGet(kVarLastKey), kKeyOther);
  d.Run("answer Yes\n");
  d.ws().Send(WinTop(), plat::kWmKeyDown, plat::kVkEscape);
  EXPECT_EQ(SysVarGet(kVarLastKey), 15);
  EXPECT_EQ(WinCmdCount(), 1) << "the window stays";
}

}  // namespace
}  // namespace eng::test
