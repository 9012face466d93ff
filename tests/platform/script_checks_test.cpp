// Checks inside scripts: expect steps on a control's text and the focus, and
// snapshot steps on the cell grid.
#include "platform/winsys/compositor.h"
#include "tests/platform/win_fixture.h"

namespace plat::test {
namespace {

// The quoted UTF-8 text is stored in its single-byte form, and the \x09 escape becomes a tab.
TEST(ScriptChecks, TheTextFormReadsChecksAndPointerSteps) {
  Script s;
  std::string error;
  ASSERT_TRUE(Script::Parse("expect text id=2001 \"Espa\xC3\xB1" "a\\x09\"\n"
                            "expect focus id=3100\n"
                            "snapshot\n"
                            "| Cliente  x\n"
                            "  |  \xE2\x82\xAC  #\n"
                            "|\n"
                            "end\n"
                            "snapshot row=4\n"
                            "end\n"
                            "press cell=3,10\n"
                            "move px=40,250\n"
                            "release cell=3,14\n"
                            "drag cell=79,3 to=79,12\n",
                            s, error))
      << error;
  // Ten steps, because the drag expands into three while each snapshot block, through its end,
  // counts as one.
  ASSERT_EQ(s.steps.size(), 10u);
  EXPECT_EQ(s.steps[0].check, ScriptStep::Check::kText);
  EXPECT_EQ(s.steps[0].id, 2001);
  EXPECT_EQ(s.steps[0].expected, "Espa\xF1" "a\t");
  EXPECT_EQ(s.steps[1].check, ScriptStep::Check::kFocus);
  EXPECT_EQ(s.steps[1].id, 3100);
  EXPECT_EQ(s.steps[1].text, "expect focus id=3100");
  EXPECT_EQ(s.steps[2].check, ScriptStep::Check::kSnapshot);
  // Without row=, the row is -1, meaning the block is compared with the whole grid.
  EXPECT_EQ(s.steps[2].row, -1);
  // Blanks before a bar are skipped, a bare bar is an empty row, and the multibyte character is
  // kept as one byte.
  EXPECT_EQ(s.steps[2].expected, " Cliente  x\n  \x80  #\n\n");  // after the bar, byte for byte
  EXPECT_EQ(s.steps[3].row, 4);
  EXPECT_EQ(s.steps[3].text, "snapshot row=4");
  EXPECT_EQ(s.steps[4].ev.type, InputEvent::Type::kPress);
  // A cell maps to its centre in 12-by-24-pixel cells: 3*12+6 = 42 and 10*24+12 = 252.
  EXPECT_EQ(s.steps[4].ev.point, (Point{42, 252}));
  EXPECT_EQ(s.steps[5].ev.type, InputEvent::Type::kMove);
  // A px= point is taken as pixels, unchanged.
  EXPECT_EQ(s.steps[5].ev.point, (Point{40, 250}));
  EXPECT_EQ(s.steps[6].ev.type, InputEvent::Type::kRelease);
  // The drag becomes a press at its start, then a move and a release at its end, each with its own
  // text.
  EXPECT_EQ(s.steps[7].text, "press cell=79,3");
  EXPECT_EQ(s.steps[8].text, "move cell=79,12");
  EXPECT_EQ(s.steps[9].text, "release cell=79,12");
}

// Any unreadable line fails the whole parse with its line number and quoted text. A snapshot
// without end is blamed on the line after its last one read, and a row whose character has no
// single-byte form is refused.
TEST(ScriptChecks, BadChecksNameTheirLine) {
  struct Case { const char* text; const char* error; };
  const Case cases[] = {
      {"expect text id=1 abc", "script line 1: cannot read \"expect text id=1 abc\""},
      {"expect text id=1", "script line 1: cannot read \"expect text id=1\""},
      {"expect focus 3100", "script line 1: cannot read \"expect focus 3100\""},
      {"expect colour id=1", "script line 1: cannot read \"expect colour id=1\""},
      {"snapshot row=x\nend", "script line 1: cannot read \"snapshot row=x\""},
      {"key Tab\nsnapshot\n| a\n", "script line 2: the snapshot has no \"end\""},
      {"snapshot\n| a\nb\nend", "script line 3: cannot read \"b\""},
      {"snapshot\n| \xE4\xB8\xAD\nend", "script line 2: cannot read \"| \xE4\xB8\xAD\""},
      {"press id=3", "script line 1: cannot read \"press id=3\""},
      {"drag cell=1,2", "script line 1: cannot read \"drag cell=1,2\""},
  };
  for (const Case& c : cases) {
    Script s;
    std::string error;
    EXPECT_FALSE(Script::Parse(c.text, s, error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
}

// A form with a label, an edit with id 2001 and button 3100, with the edit focused. The stall
// handler keeps the last report so that failures can print it.
class ScriptCheckRun : public WinTest {
 protected:
  Hwnd top = kNoWindow, name = kNoWindow, ok = kNoWindow;
  std::string report;
  void SetUp() override {
    ws.SetStallHandler([this](WinSystem&, const std::string& r) { report = r; });
    top = Top("form", {0, 0, 240, 96});
    CreateStatic(ws, top, 0, {0, 0, 60, 24}, "Name");
    name = Edit(top, 2001, "name", {72, 0, 96, 24});
    ok = Button(top, 3100, "ok", {72, 24, 48, 24}, "Ok");
    ws.Show(top, ShowCmd::kShow);
    ws.SetFocus(name);
    // The button's command posts a message whose handler fills the field:
    // a check after the click sees what it caused.
    auto prev = std::make_shared<WndProc>();
    *prev = ws.SetProc(top, [this, prev](WinSystem& s, Hwnd h, uint32_t msg, uint64_t w, int64_t l) {
      // Posting means the field changes only once the posted message is dispatched, after the
      // click step.
      if (msg == kWmCommand && CommandId(w) == 3100) s.Post(h, kWmUser);
      if (msg == kWmUser) s.SetText(name, "done");
      // Every message still reaches the previous procedure, which the shared pointer keeps alive
      // inside the lambda.
      return (*prev)(s, h, msg, w, l);
    });
  }
};

// Every check passes, so the script runs to its end and the last logged step is the final
// snapshot.
TEST_F(ScriptCheckRun, PassingChecksLetTheScriptRunOn) {
  d.Run("type \"ACME\"\n"
        "expect text id=2001 \"ACME\"\n"
        "expect focus id=2001\n"
        "snapshot\n"
        "| form              x\n"
        "|Name  ACME\n"
        "|      [Ok]\n"
        "end\n"
        "click id=3100\n"
        "expect focus id=3100\n"
        "expect text id=2001 \"done\"\n"
        "snapshot row=1\n"
        "|Name  done\n"
        "end\n");
  ws.Pump();
  EXPECT_TRUE(d.input().failures().empty()) << report;
  EXPECT_FALSE(ws.stalled());
  EXPECT_EQ(d.input().remaining(), 0u);
  const auto& log = d.input().log();
  EXPECT_EQ(log.back(), "snapshot row=1");
  EXPECT_NE(std::find(log.begin(), log.end(), "expect focus id=3100"), log.end());
}

// A failed check stops input: the Tab behind it stays unread, the system stalls, and the report
// holds the reason and then a window dump.
TEST_F(ScriptCheckRun, AFailedCheckStopsTheRunWithItsReasonAndTheDump) {
  struct Case {
    Script script;
    std::string failure;
  };
  // A snapshot failure lists only the differing rows, each as expected and found after a bar. With
  // row=0 the block is compared from grid row 0.
  const Case cases[] = {
      {Script().Type("AB").ExpectText(2001, "ABC").Key("Tab"), "expect text id=2001 \"ABC\": the text is \"AB\""},
      {Script().ExpectText(4444, "x").Key("Tab"), "expect text id=4444 \"x\": no window has id 4444"},
      {Script().ExpectFocus(3100).Key("Tab"), "expect focus id=3100: the focus is on id=2001 (edit)"},
      {Script().Type("X").Snapshot("|form\nName  Y\n", 0).Key("Tab"),
       "snapshot row=0: the grid differs:\n"
       "  row 0 expected ||form\n"
       "  row 0 found    | form              x\n"
       "  row 1 expected |Name  Y\n"
       "  row 1 found    |Name  X"},
      // The whole grid: rows below the block must be blank.
      {Script().Snapshot(" form              x\nName\n").Key("Tab"),
       "snapshot: the grid differs:\n"
       "  row 2 expected |\n"
       "  row 2 found    |      [Ok]"},
  };
  for (const Case& c : cases) {
    // Each case has its own driver and form, so one case's stall does not reach the next.
    HeadlessDriver run;
    WinSystem& w = run.ws();
    std::string why;
    w.SetStallHandler([&](WinSystem&, const std::string& r) { why = r; });
    CreateParams p;
    p.text = "form";
    p.style = kWsCaption | kWsSysMenu;
    p.w = 240;
    p.h = 96;
    Hwnd f = w.Create(p);
    CreateStatic(w, f, 0, {0, 0, 60, 24}, "Name");
    Hwnd e = CreateEdit(w, f, 2001, {72, 0, 96, 24});
    CreateButton(w, f, 3100, {72, 24, 48, 24}, "Ok");
    w.Show(f, ShowCmd::kShow);
    w.SetFocus(e);
    run.Run(c.script);
    w.Pump();
    ASSERT_EQ(run.input().failures().size(), 1u) << c.failure;
    EXPECT_EQ(run.input().failures()[0], c.failure);
    EXPECT_TRUE(w.stalled());
    EXPECT_EQ(run.input().remaining(), 1u) << c.failure;  // the Tab was not taken
    EXPECT_NE(why.find("the script's check failed: " + c.failure), std::string::npos) << why;
    EXPECT_NE(why.find("edit \"edit\" id=2001"), std::string::npos) << why;  // the dump follows
  }
}

// Checks run while the box is open. After answer No, Show returns kNo and the focus check after it
// passes.
TEST_F(ScriptCheckRun, ChecksRunInsideABoxOpenedByTheScript) {
  auto prev = std::make_shared<WndProc>();
  MsgAnswer answer = MsgAnswer::kFailed;
  *prev = ws.SetProc(top, [&, prev](WinSystem& s, Hwnd h, uint32_t msg, uint64_t w, int64_t l) {
    if (msg == kWmCommand && CommandId(w) == 3100) {
      MsgBoxRequest r;
      r.caption = "Aviso";
      r.text = "Seguro?";
      r.style = {MsgButtons::kYesNo, MsgIcon::kExclamation};
      r.owner = top;
      answer = d.msgbox().Show(r);
      // Returning here keeps the fixture's procedure from seeing this command, so no fill is
      // posted and the edit stays empty.
      return int64_t{0};
    }
    return (*prev)(s, h, msg, w, l);
  });
  d.Run("click id=3100\n"
        "expect text id=2001 \"\"\n"
        "answer No\n"
        "expect focus id=3100\n");
  ws.Pump();
  EXPECT_TRUE(d.input().failures().empty()) << report;
  EXPECT_EQ(answer, MsgAnswer::kNo);
  // The box was checked while it was open: its focus is not the form's.
  Script late;
  // ExpectFocus before Answer runs while the box holds the focus, so exactly one failure is
  // recorded.
  late.Click(3100).ExpectFocus(3100).Answer(MsgAnswer::kYes);
  d.Run(late);
  ws.Pump();
  ASSERT_EQ(d.input().failures().size(), 1u);
  EXPECT_EQ(d.input().failures()[0].rfind("expect focus id=3100: the focus is on id=", 0), 0u)
      << d.input().failures()[0];
}

// With no window system attached, a check cannot be evaluated and fails, and Poll delivers
// nothing, not even the Tab behind it.
TEST(ScriptChecksAlone, AFrontEndWithoutAWindowSystemFailsItsChecks) {
  HeadlessFrontEnd fe;
  fe.Append(Script().ExpectFocus(1).Key("Tab"));
  InputEvent ev;
  EXPECT_FALSE(fe.Poll(ev));
  ASSERT_EQ(fe.failures().size(), 1u);
  EXPECT_EQ(fe.failures()[0], "expect focus id=1: no window system to check");
}

}  // namespace
}  // namespace plat::test
