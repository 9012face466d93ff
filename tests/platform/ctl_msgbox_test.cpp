// The window system's message box: buttons per kind, answers from keys,
// clicks and the script, the owner disabled meanwhile, the focus given back.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/winsys/compositor.h"
#include "tests/platform/win_fixture.h"

namespace plat::test {
namespace {

// Opens the message box from a form whose edit control has the focus, and checks what the box
// shows and what it answers. Each test queues a script of keys, clicks or direct answers before
// calling Ask, and the box's modal wait consumes that script. WhileOpen arms a one-shot timer that
// fires inside the same wait, so a test can read or change windows while the box is up. Every box
// gets the form as owner unless a test builds its own request, and its texts and answers are also
// read back from the message box log.
class MsgBoxTest : public WinTest {
 protected:
  Hwnd top = kNoWindow, e1 = kNoWindow;
  void SetUp() override {
    top = Top("form", {0, 0, 480, 264});
    e1 = Edit(top, 2001, "e1", {12, 24, 120, 24});
    ws.Show(top, ShowCmd::kShow);
    ws.SetFocus(e1);
    // Clearing the log here leaves each test only the messages sent once the box is involved, such
    // as the KILLFOCUS and SETFOCUS pair checked later.
    log.clear();
  }
  MsgAnswer Ask(int kind, std::string_view text = "\xBF" "Continuar?", std::string_view caption = "Pregunta") {
    MsgBoxRequest r;
    r.caption = caption;
    r.text = text;
    r.kind = kind;
    // The style comes from the kind, so the kind alone picks the buttons, and the request also
    // records the kind for the log.
    r.style = MsgBoxKindStyle(kind);
    r.owner = top;
    return d.msgbox().Show(r);
  }
  // Runs f while the next box is open (from a timer that fires inside a wait).
  void WhileOpen(std::function<void()> f) {
    // Timer 99 fires after 10 ms, which is why the scripts start with a 20 ms wait: the callback
    // runs before any key closes the box. It is killed before f runs, so it fires only once.
    ws.SetTimer(kNoWindow, 99, 10, [f](WinSystem& s, Hwnd, int) {
      s.KillTimer(kNoWindow, 99);
      f();
    });
  }
};

TEST_F(MsgBoxTest, ButtonsPerKindAndTheAnswersOfKeys) {
  struct Case {
    int kind;
    const char* keys;  // script text
    const char* buttons;
    MsgAnswer answer;
    const char* legend = nullptr;  // checked where given
  };
  const Case cases[] = {
      {0, "key Enter", "Aceptar", MsgAnswer::kOk, "Enter Aceptar   Esc Aceptar"},
      {1, "key Esc", "Aceptar", MsgAnswer::kOk},
      {2, "key Esc", "Aceptar Cancelar", MsgAnswer::kCancel},
      // The safe answer's button has the focus: Tab from Cancel to OK.
      {2, "key Tab\nkey Enter", "Aceptar Cancelar", MsgAnswer::kOk},
      {3, "key A", "Aceptar", MsgAnswer::kOk},
      {4, "key Enter", "Reintentar Cancelar", MsgAnswer::kCancel},
      {4, "key R", "Reintentar Cancelar", MsgAnswer::kRetry, "R Reintentar   C Cancelar   Esc Cancelar"},
      {5, "key N", "S\xED No", MsgAnswer::kNo, "S S\xED   N No   Esc No"},
      {5, "key S", "S\xED No", MsgAnswer::kYes},
      // A question closed with Esc, or Enter at once, answers No; Yes is
      // only a deliberate choice.
      {5, "key Esc", "S\xED No", MsgAnswer::kNo},
      {5, "key Enter", "S\xED No", MsgAnswer::kNo},
      {5, "key Left\nkey Enter", "S\xED No", MsgAnswer::kYes},
      {6, "key Esc", "S\xED No Cancelar", MsgAnswer::kCancel},
      {6, "key Shift+Tab\nkey Space", "S\xED No Cancelar", MsgAnswer::kNo},
      {9, "answer OK", "Aceptar", MsgAnswer::kOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + ": " + c.keys);
    std::string buttons, legend;
    WhileOpen([&] {
      Hwnd box = ws.Active();
      legend = ws.LegendOf(box);
      for (Hwnd b : ws.Children(box))
        if (ws.Rec(b)->kind == WinKind::kButton) buttons += (buttons.empty() ? "" : " ") + ws.GetText(b);
    });
    // The wait is queued before the keys so the timer's capture sees the box before the keys
    // answer it.
    d.Run(Script().Wait(20));
    d.Run(c.keys);
    EXPECT_EQ(Ask(c.kind), c.answer);
    EXPECT_EQ(buttons, c.buttons);
    if (c.legend) { EXPECT_EQ(legend, c.legend); }
    // Each case must use all of its script, or the next case's box would read the leftover input.
    EXPECT_EQ(d.input().remaining(), 0u);
  }
  // One log entry per case; entry 7 is the kind 5 case answered with key N.
  ASSERT_EQ(d.msgbox().log().size(), std::size(cases));
  EXPECT_EQ(d.msgbox().log()[7].text, "\xBF" "Continuar?");
  EXPECT_EQ(d.msgbox().log()[7].answer, MsgAnswer::kNo);
  EXPECT_EQ(d.msgbox().log()[7].kind, 5);
}

TEST_F(MsgBoxTest, TheBoxIsCentredOverTheDisabledOwnerAndDrawn) {
  std::string snap, dump, attrs;
  WhileOpen([&] {
    snap = Compose(ws).Snapshot();
    attrs = Compose(ws).AttrSnapshot();
    dump = DumpWindows(ws);
  });
  d.Run("wait 20ms\nclick id=4\n");  // the No button's id is its answer
  EXPECT_EQ(Ask(5), MsgAnswer::kNo);
  std::vector<std::string> rows;
  size_t start = 0;
  // Cuts the snapshot at each newline; text after the last newline would not become a row, so the
  // count of 25 also checks that every row ends in one.
  for (size_t i = 0; i < snap.size(); ++i)
    if (snap[i] == '\n') rows.push_back(snap.substr(start, i - start)), start = i + 1;
  ASSERT_EQ(rows.size(), 25u);
  // Column 30 is the frame, so the caption starts at column 31.
  EXPECT_EQ(rows[9], std::string(30, ' ') + " Pregunta");
  EXPECT_EQ(rows[11], std::string(32, ' ') + "\xBF" "Continuar?");
  EXPECT_EQ(rows[13], std::string(33, ' ') + "[ S\xED ]  [ No ]");
  // Row 12 holds no characters, yet its attribute row marks the frame at columns 30 and 49 (30
  // plus 1 plus 18).
  EXPECT_EQ(rows[12], "");
  // Framed in the caption's colour: the side columns and the bottom row.
  std::vector<std::string> attr_rows;
  for (size_t at = 0, nl; (nl = attrs.find('\n', at)) != std::string::npos; at = nl + 1)
    attr_rows.push_back(attrs.substr(at, nl - at));
  ASSERT_EQ(attr_rows.size(), 25u);
  EXPECT_EQ(attr_rows[9], std::string(30, ' ') + std::string(20, 'r')) << "the caption";
  EXPECT_EQ(attr_rows[12], std::string(30, ' ') + "r" + std::string(18, ' ') + "r") << "the sides";
  EXPECT_EQ(attr_rows[14], std::string(30, ' ') + std::string(20, 'r')) << "the bottom";
  // The owner is disabled while the box is open; 480x264 pixels are 40x11 cells of 12 by 24
  // pixels.
  EXPECT_NE(dump.find("window \"form\" id=0 px=0,0 480x264 cells=0,0 40x11 \"form\" disabled"), std::string::npos)
      << dump;
  // 360 / 12 = 30 and 216 / 24 = 9 give the box's first cell, and 240x144 pixels give 20x6 cells.
  EXPECT_NE(dump.find("window \"MsgBox\" id=0 px=360,216 240x144 cells=30,9 20x6 \"Pregunta\" active owner=\"form\""),
            std::string::npos)
      << dump;
  EXPECT_NE(dump.find("focus: button \"button\" id=4"), std::string::npos) << dump;  // No, the safe answer
  // Once Show has returned, the owner is enabled again.
  EXPECT_TRUE(ws.IsEnabled(top));
}

TEST_F(MsgBoxTest, TheFocusGoesBackToTheControlThatHadIt) {
  d.Run("answer Yes");
  EXPECT_EQ(Ask(5), MsgAnswer::kYes);
  EXPECT_EQ(ws.Focus(), e1);
  EXPECT_EQ(ws.Active(), top);
  // e1 loses the focus when the box opens and gets it back when the box closes.
  EXPECT_EQ(Log(), "e1:KILLFOCUS, e1:SETFOCUS");
  EXPECT_EQ(ws.TopLevels().size(), 1u);
}

TEST_F(MsgBoxTest, TheFocusGoesToTheOwnerWhenThatControlIsGone) {
  // With e1 destroyed while the box is open, the focus falls back to the owner.
  WhileOpen([&] { ws.Destroy(e1); });
  d.Run("wait 20ms\nanswer OK");
  EXPECT_EQ(Ask(0), MsgAnswer::kOk);
  EXPECT_EQ(ws.Focus(), top);
  EXPECT_EQ(Log(), "e1:KILLFOCUS, e1:DESTROY, form:SETFOCUS");
}

TEST_F(MsgBoxTest, AnAnswerTheBoxDoesNotOfferStopsTheRun) {
  std::string report;
  // The handler stores the stall report so the test can read it.
  ws.SetStallHandler([&](WinSystem&, const std::string& r) { report = r; });
  d.Run("answer Yes");
  // Yes is not an answer of kind 2, so Show returns kFailed and the report names both the script's
  // answer and the buttons offered.
  EXPECT_EQ(Ask(2), MsgAnswer::kFailed);
  EXPECT_NE(report.find("the script answers Yes, but the box offers OK and Cancel"), std::string::npos) << report;
  EXPECT_NE(report.find("window \"MsgBox\""), std::string::npos);
}

TEST_F(MsgBoxTest, AQuitWhileTheBoxIsOpenEndsTheBoxAndReachesTheOuterLoop) {
  // The quit posted inside the box's wait ends the box with kFailed, and the outer RunLoop
  // afterwards still returns its code 5.
  WhileOpen([&] { ws.PostQuit(5); });
  d.Run("wait 20ms");
  EXPECT_EQ(Ask(0), MsgAnswer::kFailed);
  EXPECT_EQ(ws.RunLoop(), 5);
  EXPECT_TRUE(ws.IsEnabled(top));
}

TEST_F(MsgBoxTest, LongTextsAreWrappedAtBlanks) {
  // 30 a's, a blank, 60 b's, CR LF and fin: the break falls at the blank, so the a's end their row
  // alone and the b's take the next one.
  std::string text(30, 'a');
  text += " ";
  text += std::string(60, 'b');
  text += "\r\nfin";
  std::string snap;
  WhileOpen([&] { snap = Compose(ws).Snapshot(); });
  d.Run("wait 20ms\nkey Enter");
  Ask(0, text, "Aviso");
  EXPECT_NE(snap.find("   " + std::string(30, 'a') + "\n"), std::string::npos) << snap;
  EXPECT_NE(snap.find(std::string(60, 'b')), std::string::npos);
  EXPECT_NE(snap.find("  fin\n"), std::string::npos);
}

// A value may end its lines in CR LF, LF or a CR alone (a field typed on
// another system): the box shows every line, each on a row of its own.
TEST_F(MsgBoxTest, EveryLineOfTheTextShowsWhateverEndsIt) {
  const char* texts[] = {"Calle Mayor 1\r\nZaragoza\r\nEspa\xF1" "a", "Calle Mayor 1\nZaragoza\nEspa\xF1" "a",
                         "Calle Mayor 1\rZaragoza\rEspa\xF1" "a", "Calle Mayor 1\r\nZaragoza\rEspa\xF1" "a\n"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    std::vector<std::string> shown;
    WhileOpen([&] {
      for (Hwnd c : ws.Children(ws.Active()))
        if (ws.Rec(c)->kind == WinKind::kStatic) shown.push_back(ws.GetText(c));
    });
    d.Run("wait 20ms\nkey Enter");
    Ask(0, text, "Cliente");
    // Only the first three statics are compared, so a trailing LF adds nothing that counts; the
    // min keeps begin() + n inside the vector when fewer were shown.
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + std::min<size_t>(3, shown.size())),
              (std::vector<std::string>{"Calle Mayor 1", "Zaragoza", "Espa\xF1" "a"}));
  }
}

// No owner and no kind are set; the log records 0 as the owner and the focus still returns to e1.
TEST_F(MsgBoxTest, WithoutAnOwnerTheBoxIsOwnedByTheActiveWindow) {
  d.Run("answer OK");
  MsgBoxRequest r;
  r.text = "x";
  r.style = MsgBoxKindStyle(0);
  EXPECT_EQ(d.msgbox().Show(r), MsgAnswer::kOk);
  EXPECT_EQ(d.msgbox().log().back().owner, 0u);
  EXPECT_EQ(ws.Focus(), e1);
}

}  // namespace
}  // namespace plat::test
