/*
 * Tests the headless message box: how a numeric kind maps to buttons and an icon, and how a box is
 * answered with nobody there. In scripted mode, queued answers are handed out in order, and a box
 * with none left ends the process. In batch mode, each box gets a default answer chosen from its
 * buttons and is written to a given stream. Each shown box is appended to a log that keeps the
 * request's fields and its answer.
 */
#include "platform/controls/msgbox_headless.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace plat {
namespace {

// The style always comes from MsgBoxKindStyle(kind), so a test varies only the kind and the text.
MsgBoxRequest Box(int kind, std::string_view text = "t") {
  MsgBoxRequest r;
  r.caption = "c";
  r.text = text;
  r.kind = kind;
  r.style = MsgBoxKindStyle(kind);
  return r;
}

// Kinds 0 to 6 each have a fixed button set and icon. An unknown kind, such as 9 or -1, falls back
// to Ok with no icon.
TEST(MsgBoxKinds, ButtonsAndIconsByKind) {
  struct Case { int kind; MsgButtons buttons; MsgIcon icon; };
  const Case cases[] = {
      {0, MsgButtons::kOk, MsgIcon::kInformation},          {1, MsgButtons::kOk, MsgIcon::kExclamation},
      {2, MsgButtons::kOkCancel, MsgIcon::kInformation},    {3, MsgButtons::kOk, MsgIcon::kStop},
      {4, MsgButtons::kRetryCancel, MsgIcon::kStop},        {5, MsgButtons::kYesNo, MsgIcon::kInformation},
      {6, MsgButtons::kYesNoCancel, MsgIcon::kInformation}, {9, MsgButtons::kOk, MsgIcon::kNone},
      {-1, MsgButtons::kOk, MsgIcon::kNone},
  };
  for (const Case& c : cases) {
    MsgBoxStyle s = MsgBoxKindStyle(c.kind);
    EXPECT_EQ(s.buttons, c.buttons) << c.kind;
    EXPECT_EQ(s.icon, c.icon) << c.kind;
  }
}

// Each Show takes the next queued answer whatever the box offers: the second box has only Ok yet
// receives kFailed.
TEST(HeadlessMsgBox, ScriptedAnswersInOrderAndLogged) {
  HeadlessMsgBox box(HeadlessMsgBox::Mode::kScripted, nullptr);
  box.Queue(MsgAnswer::kYes);
  box.Queue(MsgAnswer::kFailed);
  MsgBoxRequest r = Box(5, "\xBF" "Continuar?");
  r.owner = 42;
  EXPECT_EQ(box.Show(r), MsgAnswer::kYes);
  EXPECT_EQ(box.Show(Box(0)), MsgAnswer::kFailed);
  ASSERT_EQ(box.log().size(), 2u);
  EXPECT_EQ(box.log()[0].text, "\xBF" "Continuar?");
  EXPECT_EQ(box.log()[0].caption, "c");
  EXPECT_EQ(box.log()[0].kind, 5);
  EXPECT_EQ(box.log()[0].style.buttons, MsgButtons::kYesNo);
  EXPECT_EQ(box.log()[0].owner, 42u);
  EXPECT_EQ(box.log()[1].answer, MsgAnswer::kFailed);
  // Both queued answers were used, so nothing is left pending.
  EXPECT_EQ(box.pending(), 0u);
}

// A default-constructed box with nothing queued aborts on Show, and the abort message includes the
// box's text.
TEST(HeadlessMsgBoxDeathTest, ABoxWithoutAnAnswerStopsTheRun) {
  EXPECT_DEATH(
      {
        HeadlessMsgBox box;
        box.Show(Box(3, "Fallo"));
      },
      "Fallo.*no queda ninguna respuesta");
}

// Rewinds first, because the writes left the file position at the end.
std::string ReadAll(std::FILE* f) {
  std::rewind(f);
  std::string written;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) written.append(buf, n);
  return written;
}

TEST(HeadlessMsgBox, BatchModeAnswersTheSafeDefaultOnStandardError) {
  std::FILE* err = std::tmpfile();
  ASSERT_NE(err, nullptr);
  HeadlessMsgBox box(HeadlessMsgBox::Mode::kBatch, err);
  const std::pair<int, MsgAnswer> cases[] = {
      {0, MsgAnswer::kOk},     {1, MsgAnswer::kOk}, {2, MsgAnswer::kCancel}, {3, MsgAnswer::kOk},
      {4, MsgAnswer::kCancel}, {5, MsgAnswer::kNo}, {6, MsgAnswer::kCancel}, {9, MsgAnswer::kOk},
  };
  // The batch answer is Cancel where the box has it, otherwise No for a Yes/No box, otherwise Ok.
  for (auto [kind, want] : cases) EXPECT_EQ(box.Show(Box(kind)), want) << kind;
  EXPECT_EQ(box.log().size(), 8u);
  // The request's unattended answer counts only where the box offers it.
  MsgBoxRequest yes = Box(5, "Recuperaci\xF3n");
  yes.unattended = MsgAnswer::kYes;
  EXPECT_EQ(box.Show(yes), MsgAnswer::kYes);
  MsgBoxRequest retry = Box(2);
  retry.unattended = MsgAnswer::kRetry;
  // Retry is not among the buttons of kind 2, so the default Cancel is kept.
  EXPECT_EQ(box.Show(retry), MsgAnswer::kCancel);
  std::string written = ReadAll(err);
  std::fclose(err);
  // A box answered Ok is written as its text alone; any other answer is added after an arrow.
  EXPECT_NE(written.find("t\nt\nt -> Cancelar\nt\nt -> Cancelar\nt -> No\nt -> Cancelar\nt\n"), std::string::npos)
      << written;
  EXPECT_NE(written.find("\nRecuperaci\xC3\xB3n -> S\xC3\xAD\n"), std::string::npos) << written;
}

// What a person reads: the program, the caption only when the caller chose
// it (or nothing else is there), the text's lines, the answer of a choice.
TEST(HeadlessMsgBox, BatchBoxesAreWrittenAsAPersonReadsThem) {
  struct Case {
    const char* what;
    int kind;
    std::string_view caption;
    bool own_caption;
    std::string_view text;
    std::string line;
  };
  // The caption is written only when own_caption is set or the text is empty, with its trailing
  // blank trimmed. Carriage returns, blank lines and trailing blanks are dropped, and each line
  // after the first is indented by two spaces.
  const Case cases[] = {
      {"error", 3, "Alerta de Mensaje Fatal", false, "Error Fichero no encontrado(DataFile): PLDICC.DAT",
       "pelmora: Error Fichero no encontrado(DataFile): PLDICC.DAT\n"},
      {"lines of an incident, trailing blanks dropped", 1, "Mensaje Informativo", false,
       "Precauci\xF3n  (5): Line: 12 (+ remmarks):\r\nRC_INSERT 'cuentas'\r\n\r\nLine: 19\nCALL X ",
       "pelmora: Precauci\xC3\xB3n  (5): Line: 12 (+ remmarks):\n  RC_INSERT 'cuentas'\n  Line: 19\n  CALL X\n"},
      {"caller's caption", 3, "Assertion Fail", true, "WinRec", "pelmora: Assertion Fail: WinRec\n"},
      {"empty text shows the caption", 1, "Mensaje Informativo ", false, "", "pelmora: Mensaje Informativo\n"},
      {"question", 5, "Solicitud", false, "\xBFSeguir?", "pelmora: \xC2\xBFSeguir? -> No\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::FILE* err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    // A fresh stream per case, so ReadAll sees exactly one box.
    HeadlessMsgBox box(HeadlessMsgBox::Mode::kBatch, err, "pelmora");
    MsgBoxRequest r = Box(c.kind, c.text);
    r.caption = c.caption;
    r.own_caption = c.own_caption;
    box.Show(r);
    EXPECT_EQ(ReadAll(err), c.line);
    std::fclose(err);
  }
}

// One input byte may become one, two or three output bytes, and a byte with no mapping still
// yields output.
TEST(HeadlessMsgBox, Cp1252ToUtf8) {
  EXPECT_EQ(Cp1252ToUtf8("a\xF1\x80\x81"), "a\xC3\xB1\xE2\x82\xAC\xEF\xBF\xBD");
}

}  // namespace
}  // namespace plat
