/*
 * Checks message boxes shown through a scripted headless service. Each MsgBox call takes the next
 * queued answer and logs the kind, buttons, icon, caption, text and owner it was given. The kind
 * picks buttons, icon and default caption; the answer is turned into a letter from the language
 * catalog (Spanish by default) or into 3 or 0. Error and stop boxes build their text from the
 * status and the incident text, then empty the incident; window hooks and the case with no service
 * are covered too.
 */
#include "core/messages/msg_box.h"

#include <string>

#include "core/messages/err_assert.h"
#include "core/messages/err_register.h"
#include "core/messages/log.h"
#include "core/messages/msg_catalog.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/text/cp1252.h"
#include "platform/controls/msgbox_headless.h"
#include "tests/support/temp_folder.h"

namespace eng::test {
namespace {

using plat::MsgAnswer;
using plat::MsgButtons;
using plat::MsgIcon;

class MsgBoxTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // Spanish is the default catalog, so captions and answer letters come out in Spanish unless a
    // test changes the language.
    DynStrSet(sl::kSettings, sl::kLanguage, StrFromC("ES"));
    MsgBoxSetService(&box_);
  }
  // The latest log entry; a box must have been shown first, or the log has no entries.
  const plat::MsgBoxLogEntry& Last() { return box_.log().back(); }
  plat::HeadlessMsgBox box_{plat::HeadlessMsgBox::Mode::kScripted, nullptr};
};

// The caption has an accented character, so it is compared in the CP1252 bytes the box receives.
const std::string kInfoCaption(Cp1252("Solicitud de Información").view());

TEST_F(MsgBoxTest, KindsGiveButtonsIconsAndDefaultCaptions) {
  struct Case { int kind; MsgButtons buttons; MsgIcon icon; std::string caption; };
  const Case cases[] = {
      {0, MsgButtons::kOk, MsgIcon::kInformation, kInfoCaption},
      {1, MsgButtons::kOk, MsgIcon::kExclamation, "Mensaje Informativo"},
      {2, MsgButtons::kOkCancel, MsgIcon::kInformation, kInfoCaption},
      {3, MsgButtons::kOk, MsgIcon::kStop, "Alerta de Mensaje Fatal"},
      {4, MsgButtons::kRetryCancel, MsgIcon::kStop, "Mensaje Informativo"},
      {5, MsgButtons::kYesNo, MsgIcon::kInformation, kInfoCaption},
      {6, MsgButtons::kYesNoCancel, MsgIcon::kInformation, kInfoCaption},
      {9, MsgButtons::kOk, MsgIcon::kNone, kInfoCaption},
  };
  for (const Case& c : cases) {
    // Every box takes one queued answer, so each call needs one queued before it.
    box_.Queue(MsgAnswer::kOk);
    MsgBox(StrFromC("texto"), StrPair{}, c.kind);
    EXPECT_EQ(Last().kind, c.kind);
    EXPECT_EQ(Last().style.buttons, c.buttons) << c.kind;
    EXPECT_EQ(Last().style.icon, c.icon) << c.kind;
    EXPECT_EQ(Last().caption, c.caption) << c.kind;
    EXPECT_EQ(Last().text, "texto");
  }
  box_.Queue(MsgAnswer::kOk);
  // A caption that is passed overrides the default for the kind.
  MsgBox(StrFromC("t"), StrFromC("Propio"), 3);
  EXPECT_EQ(Last().caption, "Propio");
}

TEST_F(MsgBoxTest, AnswersAreLettersOfMessage0011) {
  struct Case { MsgAnswer answer; uint16_t want; };
  // Accepting answers give the first letter of message 0011 ('S'), No gives 'N', cancel, abort and
  // ignore give 3, and a failed box gives 0.
  const Case cases[] = {
      {MsgAnswer::kOk, 'S'},     {MsgAnswer::kYes, 'S'},    {MsgAnswer::kRetry, 'S'},
      {MsgAnswer::kNo, 'N'},     {MsgAnswer::kCancel, 3},   {MsgAnswer::kAbort, 3},
      {MsgAnswer::kIgnore, 3},   {MsgAnswer::kFailed, 0},
  };
  for (const Case& c : cases) {
    box_.Queue(c.answer);
    EXPECT_EQ(MsgBox(StrFromC("?"), StrPair{}, 6), c.want) << plat::MsgAnswerName(c.answer);
  }
}

TEST_F(MsgBoxTest, AnswerLettersFollowTheLanguageFile) {
  DynStrSet(sl::kSettings, sl::kLanguage, StrFromC("EN"));
  // In message 0011 the first letter before the comma is the yes letter, so Yes returns 'Y';
  // message 0014 gives the caption of a kind 5 box.
  Put("KV_LANG_EN.MSJ", "0011 Yy,Nn\n0014 Question\n");
  box_.Queue(MsgAnswer::kYes);
  EXPECT_EQ(MsgBox(StrFromC("?"), StrPair{}, 5), 'Y');
  EXPECT_EQ(Last().caption, "Question");
  box_.Queue(MsgAnswer::kYes);
  // MsgAskYesNo shows a kind 5 box and turns the yes letter into 1 and any other answer into 0.
  EXPECT_EQ(MsgAskYesNo(StrFromC("Continue?")), 1);
  box_.Queue(MsgAnswer::kNo);
  EXPECT_EQ(MsgAskYesNo(StrFromC("Continue?")), 0);
}

TEST_F(MsgBoxTest, AskYesNo) {
  box_.Queue(MsgAnswer::kYes);
  EXPECT_EQ(MsgAskYesNo(StrFromC("Sobreescribir?")), 1);
  EXPECT_EQ(Last().kind, 5);
  EXPECT_EQ(Last().caption, kInfoCaption);
  box_.Queue(MsgAnswer::kNo);
  EXPECT_EQ(MsgAskYesNo(StrFromC("Sobreescribir?")), 0);
  box_.Queue(MsgAnswer::kFailed);
  EXPECT_EQ(MsgAskYesNo(StrFromC("Sobreescribir?")), 0);
}

TEST_F(MsgBoxTest, ErrorBoxShowsTheErrorTextAndEmptiesTheIncident) {
  LogSetPath(StrFromC("app.log"));  // element (9, 10), after the incident text
  box_.Queue(MsgAnswer::kOk);
  // A cancelled status is a warning: kind 1, shown with just its catalog text.
  MsgErrorBox(kStCancelled);
  EXPECT_EQ(Last().kind, 1);
  EXPECT_EQ(Last().caption, "Mensaje Informativo");
  EXPECT_EQ(Last().text, "Cancelado por el usuario");

  ErrRecord(kModStreams, kStFileNotFound);
  ErrIncident(0, StrFromC("X.FD"), false);
  box_.Queue(MsgAnswer::kOk);
  EXPECT_EQ(MsgErrorBox(kStFileNotFound), 'S');
  EXPECT_EQ(Last().kind, 3);
  EXPECT_EQ(Last().style.icon, MsgIcon::kStop);
  EXPECT_EQ(Last().caption, "Alerta de Mensaje Fatal");
  // An error gets kind 3 and the text "Error <text>(<module>): <incident>".
  EXPECT_EQ(Last().text, "Error Fichero no encontrado(Streams): X.FD");
  // The incident text is emptied, but the error register keeps its code.
  EXPECT_EQ(S(ErrIncidentText()), "");
  EXPECT_EQ(S(LogPath()), "app.log");  // the texts after the incident stay in place
  EXPECT_EQ(ErrLastCode(), kStFileNotFound);  // the register is kept
}

// Hooks: Owner supplies the owner id 77, NoWindow and SomeWindow report whether a window exists,
// and Drop counts how often pending messages are dropped.
uint64_t Owner() { return 77; }
bool NoWindow() { return false; }
bool SomeWindow() { return true; }
int drops = 0;
void Drop() { ++drops; }

TEST_F(MsgBoxTest, OwnerAndPendingMessagesThroughTheWindowHooks) {
  drops = 0;
  MsgBoxSetHooks(MsgBoxHooks{&Owner, &NoWindow, &Drop});
  box_.Queue(MsgAnswer::kOk);
  MsgBox(StrFromC("a"), StrPair{}, 0);
  EXPECT_EQ(Last().owner, 77u);
  // With no window, pending messages are dropped once for the box.
  EXPECT_EQ(drops, 1);
  MsgBoxSetHooks(MsgBoxHooks{&Owner, &SomeWindow, &Drop});
  box_.Queue(MsgAnswer::kOk);
  MsgBox(StrFromC("a"), StrPair{}, 0);
  // When a window exists, Drop is not called, so the count stays at 1.
  EXPECT_EQ(drops, 1);
}

TEST_F(MsgBoxTest, WithoutAServiceABoxTakesItsSafeAnswer) {
  MsgBoxSetService(nullptr);
  // With no service, each box writes its text to standard error, and question kinds add " ->
  // answer".
  testing::internal::CaptureStderr();
  // Kind 5 answers No ('N'), kind 0 answers 'S', and kind 6 answers Cancel (3).
  EXPECT_EQ(MsgBox(StrFromC("Recuperar?"), StrPair{}, 5), 'N');
  EXPECT_EQ(MsgBox(StrFromC("Aviso"), StrPair{}, 0), 'S');
  EXPECT_EQ(MsgBox(StrFromC("Seguir"), StrPair{}, 6), 3);
  // A question whose yes loses nothing is answered yes without a person.
  EXPECT_EQ(MsgAskYesNo(StrFromC("Reconstruir?"), true), 1);
  EXPECT_EQ(MsgAskYesNo(StrFromC("Borrar?")), 0);
  std::string err = testing::internal::GetCapturedStderr();
  // Standard error gets UTF-8 text, so "Sí" appears as two bytes here, unlike the CP1252 text
  // boxes receive.
  EXPECT_EQ(err,
            "Recuperar? -> No\nAviso\nSeguir -> Cancelar\nReconstruir? -> S\xC3\xAD\nBorrar? -> No\n");
}

// A command that stopped on a status below 128 names the status and where
// it stopped; an error keeps its error text.
TEST_F(MsgBoxTest, StopBoxNamesTheStatusAndTheStatement) {
  struct Case {
    const char* what;
    Status code;
    const char* incident;
    int kind;
    std::string text;
  };
  // Statuses 1 and 6 add their record meaning after "Precaución"; status 3 has none and shows only
  // the number. A warning with no catalog text is named by its incident, and an error uses kind 3
  // with its name.
  const Case cases[] = {
      {"record status with the statement", 6, "Line: 12 (+ remmarks):\r\nRC_INSERT 'cuentas'", 1,
       std::string(Cp1252("Precaución: Clave Repetida (6): Line: 12 (+ remmarks):\r\nRC_INSERT 'cuentas'").view())},
      {"record status alone", 1, "", 1, std::string(Cp1252("Precaución: Clave no encontrada (1)").view())},
      {"informational status without a record meaning", 3, "Line: 4 (+ remmarks):\r\nWAIT KEY", 1,
       std::string(Cp1252("Precaución (3): Line: 4 (+ remmarks):\r\nWAIT KEY").view())},
      {"named warning", kStCancelled, "Line: 3 (+ remmarks):\r\nCHOICE x", 1,
       "Cancelado por el usuario (122): Line: 3 (+ remmarks):\r\nCHOICE x"},
      {"warning named by its incident", kStBadData, "Importe negativo", 1, "Importe negativo (126)"},
      {"error", kStSyntax, "Line: 2 (+ remmarks):\r\nFILESCAN( x", 3,
       "Error SINTAXERROR: Line: 2 (+ remmarks):\r\nFILESCAN( x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ErrSetLast(2, 0, 0, 0);
    // Each case sets its own incident text, which the stop box must then empty.
    ErrIncident(0, StrFromC(c.incident), false);
    box_.Queue(MsgAnswer::kOk);
    MsgStopBox(c.code);
    EXPECT_EQ(Last().kind, c.kind);
    EXPECT_EQ(Last().text, c.text);
    EXPECT_EQ(S(ErrIncidentText()), "");
  }
}

using MsgBoxDeathTest = MsgBoxTest;

TEST_F(MsgBoxDeathTest, FailedAssertionShowsTheStopBoxAndDies) {
  // The box of the dying child is written to standard error.
  MsgBoxSetService(nullptr);
  // With no service, the dying child's box goes to standard error as "Assertion Fail: WinRec",
  // which is the pattern EXPECT_DEATH matches.
  EXPECT_DEATH(ErrAssert(false, "WinRec"), "Assertion Fail: WinRec\n");
  std::string log = Get("assertions.log");
  EXPECT_NE(log.find("\r\nWinRec\r\n"), std::string::npos);
  // The assertion record uses the same frame as the log: it opens with 29 asterisks.
  EXPECT_EQ(log.substr(0, 29), std::string(29, '*'));
}

}  // namespace
}  // namespace eng::test
