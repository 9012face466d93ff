// Scripted keys in a form on the headless window system: typing, Tab and
// Shift+Tab, Enter, a field check that refuses with one box, check boxes
// toggled by Space and by click, the wedge scan; dates, amounts and texts
// refused or taken as people write them.
#include "core/messages/msg_catalog.h"
#include "core/numbers/fmt_locale.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/store/var_store.h"
#include "core/text/scratch_arena.h"
#include "tests/ui/screen_fixture.h"
#include "ui/fields/field_controls.h"
#include "ui/fields/field_values.h"
#include "ui/screens/screen_actions.h"
#include "ui/screens/screen_dispatch.h"
#include "ui/screens/window_procs.h"
#include "ui/windows/action_codes.h"

namespace eng::test {
namespace {

// This is a global shared by the tests, so SetUp resets it before each one.
int g_exit = 0;

// The handler an accept window installs: the window defaults, then the
// screen defaults; the field moved to is focused.
Status FormHandler(uint16_t code) {
  // The field is read before dispatch so that focus moves only when a default action changed the
  // current field.
  const int before = ScreenWinCurrent().current_field;
  Status s = ScreenActionWinDefault(code);
  // A kStDataError from the window's default passes the code on to the screen's default.
  if (s == kStDataError) s = ScreenActionDefault(code);
  const int current = ScreenWinCurrent().current_field;
  // A current field of 0 means there is none, so nothing gets focus.
  if (current && current != before) ScreenFieldFocus(current);
  return s;
}

// The fixture builds form F with four fields: CODIGO (A, 6), NOMBRE (A, 20), ACTIVO (L, 1) and
// IMPORTE (N, 8), with ids 2000 to 2003. Its ALARM$ check shows "Falta el nombre" unless OK > 0.
class FormKeysTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    g_exit = 0;
    // Destroying the top window is what ends WinModalLoop. Without it, the loop would wait for
    // more input and the run would stall.
    Ui().accept_exit = [this](uint16_t code) {
      g_exit = code;
      d.ws().Destroy(WinTop());
      return kOk;
    };
    Def("F.PAN", 1, {LabelLine(2, 2, "Codigo"), FieldLine(2, 12, 0, 0, 6, 'A'), LabelLine(3, 2, "Nombre"),
                     FieldLine(3, 12, 0, 0, 20, 'A'), LabelLine(4, 2, "Activo"), FieldLine(4, 12, 0, 0, 1, 'L'),
                     LabelLine(5, 2, "Importe"), FieldLine(5, 12, 0, 0, 8, 'N')});
    Def("F.PPN", 1, {"FD$:=\"CODIGO,NOMBRE,ACTIVO,IMPORTE\"", "ALARM$:=\",'Falta el nombre';OK>0\""});
    // OK starts at 0, so the ALARM$ check refuses until a test sets OK to 1.
    ASSERT_EQ(VarAssignInt(StrOf("OK"), 0), kOk);
    // With this status the L field is set up as a check box; CheckBoxesToggleBySpaceAndClick reads
    // it back with kBmGetCheck.
    SysVarSet(kVarAuxStat, kAuxStatCheckBoxes);
    WinDefRecord r = WinDefParse(StrOf("F,1,40,8"));
    form = WinCreateKind(5, 0, StrOf(""), 0, r.columns, r.rows, &ScreenDialogProc);
    ASSERT_EQ(ScreenOpen(StrOf(r.file), StrOf(r.key), r.number, r.columns, r.rows, 0, StrOf("")), kOk);
    // The handler has to be installed before ScreenSetWin(0) makes the window current for the
    // scripted keys.
    ScreenActionSet(&FormHandler, nullptr, nullptr);
    ASSERT_EQ(ScreenSetWin(0), kOk);
  }
  // This counts every message box shown since the test began.
  int Boxes() { return static_cast<int>(d.msgbox().log().size()); }
  plat::Hwnd form = plat::kNoWindow;
};

TEST_F(FormKeysTest, TypingMovingAndARefusedCheck) {
  // Shift+Tab goes back to CODIGO and Ctrl+Shift+Tab goes forward again. Enter on NOMBRE with OK
  // at 0 runs the check, which shows one box and keeps the focus on 2001.
  d.Run(
      "expect focus id=2000\n"
      "type \"A1\"\n"
      "key Tab\n"
      "expect focus id=2001\n"
      "type \"Pe\\xF1" "a\"\n"
      "key Shift+Tab\n"
      "expect focus id=2000\n"
      "key Ctrl+Shift+Tab\n"
      "expect focus id=2001\n"
      "key Enter\n"
      "answer OK\n"
      "expect focus id=2001\n"
      "close\n");
  WinModalLoop(form);
  EXPECT_EQ(stall, "");
  EXPECT_TRUE(d.input().failures().empty()) << ::testing::PrintToString(d.input().failures());
  ASSERT_EQ(Boxes(), 1) << "the refused check shows one box";
  EXPECT_NE(d.msgbox().log()[0].text.find("Falta el nombre"), std::string::npos) << d.msgbox().log()[0].text;
  // The script's final close reaches accept_exit as a close request with argument 0.
  EXPECT_EQ(g_exit, ActionWord(kAcCloseRequest, 0));
}

TEST_F(FormKeysTest, EnterThroughTheFormEndsItWithOk) {
  ASSERT_EQ(VarAssignInt(StrOf("OK"), 1), kOk);
  // Enter moves on like Tab, and Space on ACTIVO toggles it. Enter on IMPORTE, the last field,
  // ends the form with kActionOk because OK is now 1.
  d.Run(
      "type \"A1\"\n"
      "key Enter\n"
      "type \"ACME\"\n"
      "key Enter\n"
      "expect focus id=2002\n"
      "key Space\n"
      "key Tab\n"
      "expect focus id=2003\n"
      "type \"12\"\n"
      "key Enter\n");
  WinModalLoop(form);
  EXPECT_EQ(stall, "");
  EXPECT_TRUE(d.input().failures().empty()) << ::testing::PrintToString(d.input().failures());
  EXPECT_EQ(Boxes(), 0);
  EXPECT_EQ(g_exit, kActionOk) << "past the last field with its check true";
  // Alphabetic values are stored padded with spaces to the field's width, while the N field is
  // right-aligned: "12" in width 8 becomes six spaces then 12.
  EXPECT_EQ(ScreenFieldRaw(1).str(), "A1    ");
  EXPECT_EQ(ScreenFieldRaw(2).str().substr(0, 4), "ACME");
  EXPECT_EQ(ScreenFieldRaw(4).str(), "      12");
}

TEST_F(FormKeysTest, ACharacterOutsideTheCodePageIsRefusedWithOneBox) {
  // A key with no code-page character is refused with one box, and the field's earlier text stays.
  d.Run(
      "type \"A1\"\n"
      "key Unmapped\n"
      "answer OK\n"
      "expect text id=2000 \"A1\"\n"
      "expect focus id=2000\n"
      "key Tab\n"
      "close\n");
  WinModalLoop(form);
  EXPECT_EQ(stall, "");
  EXPECT_TRUE(d.input().failures().empty()) << ::testing::PrintToString(d.input().failures());
  ASSERT_EQ(Boxes(), 1);
  EXPECT_NE(d.msgbox().log()[0].text.find("Car\xE1" "cter no admitido"), std::string::npos) << d.msgbox().log()[0].text;
  EXPECT_EQ(ScreenFieldRaw(1).str(), "A1    ") << "the field kept what was typed before";
}

TEST_F(FormKeysTest, CheckBoxesToggleBySpaceAndClick) {
  // The script has three steps, each followed by close: a click on the box, then Space, then Space
  // again. Every close calls accept_exit once.
  d.Run(
      "click id=2002\n"
      "expect focus id=2002\n"
      "close\n"
      "key Space\n"
      "close\n"
      "key Space\n"
      "close\n");
  // Each close request reports the box's state; the last one ends the form.
  std::vector<std::string> states;
  // This replacement destroys the form only on the third call, so the loop keeps running for the
  // keys that follow the first two closes.
  Ui().accept_exit = [&](uint16_t) {
    plat::Hwnd box = d.ws().FindChild(form, 2002);
    states.push_back(std::to_string(d.ws().Send(box, plat::kBmGetCheck)) + ":" + d.ws().GetText(box));
    if (states.size() == 3) d.ws().Destroy(form);
    return kOk;
  };
  WinModalLoop(form);
  EXPECT_EQ(stall, "");
  EXPECT_TRUE(d.input().failures().empty()) << ::testing::PrintToString(d.input().failures());
  ASSERT_EQ(states.size(), 3u) << ::testing::PrintToString(states);
  SCOPED_TRACE(::testing::PrintToString(states) + ::testing::PrintToString(d.input().log()));
  // The click checks the box, and its text becomes a non-empty yes word. The first Space clears it
  // to "0:" with empty text, and the second Space brings back the first state.
  EXPECT_EQ(states[0].substr(0, 2), "1:") << "the click checks it";
  EXPECT_NE(states[0], "1:") << "and shows the yes word";
  EXPECT_EQ(states[1], "0:") << "Space clears it";
  EXPECT_EQ(states[2], states[0]);
}

TEST_F(FormKeysTest, WedgeScanGoesToTheInputBuffer) {
  // Typed text that starts with the byte \x1D is taken as a scan rather than field text. The
  // 13-character scan lands in the return buffer and the 25-character one does not.
  d.Run(
      "type \"\\x1D8412345678901\"\n"
      "key Enter\n"
      "type \"\\x1D1234567890123456789012345\"\n"
      "key Enter\n"
      "close\n");
  WinModalLoop(form);
  EXPECT_EQ(stall, "");
  ASSERT_EQ(DynStrCount(sl::kReturnBuffer), 1) << "the 25-character scan is dropped";
  EXPECT_EQ(DynStrGet(sl::kReturnBuffer, 0).str(), "8412345678901");
}

// These record every action code the form sends, and the raw text of CODIGO at the moment code
// 0x0719 arrives.
std::vector<uint16_t> g_codes;
std::string g_raw_at_find;
Status RecordingHandler(uint16_t code) {
  g_codes.push_back(code);
  if (code == 0x0719) g_raw_at_find = ScreenFieldRaw(1).str();
  return FormHandler(code);
}

TEST_F(FormKeysTest, FunctionKeysDispatchTheirCommands) {
  g_codes.clear();
  ScreenActionSet(&RecordingHandler, nullptr, nullptr);
  d.Run(
      "type \"A1\"\n"
      "key F6\n"
      "key F9\n"
      "key Esc\n");
  WinModalLoop(form);
  EXPECT_EQ(stall, "");
  // The expected sequence is: first focus, an entered code from the typing, 0x0719 from F6, 0x0919
  // from F9, and finally cancel from Esc.
  const std::vector<uint16_t> want = {kAcFirstFocus, kAcEntered, 0x0719, 0x0919, kAcCancel};
  std::vector<uint16_t> got;
  // Several kAcEntered codes in a row count as one, so the test does not depend on how many the
  // typing sends.
  for (uint16_t c : g_codes)
    if (c != kAcEntered || got.empty() || got.back() != kAcEntered) got.push_back(c);
  EXPECT_EQ(got, want) << ::testing::PrintToString(g_codes);
  EXPECT_EQ(g_exit, kAcCancel);
  EXPECT_EQ(SysVarGet(kVarLastKey), kKeyEsc);
  EXPECT_EQ(g_raw_at_find, "      ") << "F6 is no navigation key: FND runs on the uncommitted text";
  EXPECT_EQ(ScreenFieldRaw(1).str(), "A1    ") << "F9 (a navigation key) committed the text before INS";
}

// The same form keys with what a person types into dates, amounts and
// texts, under the Spanish locale the programs start with: a value the
// field cannot take is refused with one box that names the field and the
// reason, the focus and the typed text stay; what is taken is shown as
// people write it; a stored date outside the two-digit-year window keeps
// its century.
class FieldEntryFormTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    {
      ScratchScope scope;
      // The two catalog texts are joined by a NUL byte into the locale setting. This setting must
      // be in place before FmtSetLocale reads it.
      const std::string locale = MsgText("0019").str() + '\0' + MsgText("0117").str();
      ASSERT_EQ(DynStrSet(sl::kSettings, sl::kLocaleText, StrOf(locale)), kOk);
    }
    FmtSetLocale();
    ASSERT_EQ(DynStrSet(sl::kSettings, sl::kLanguage, StrOf("ES")), kOk);
    // Here accept_exit only ends the modal loop, and no exit code is recorded.
    Ui().accept_exit = [this](uint16_t) {
      d.ws().Destroy(WinTop());
      return kOk;
    };
    // The form has three fields: FECHA (date, 8), IMPORTE (type '2', 10) and NOMBRE (A, 10), with
    // ids 2000 to 2002.
    Def("E.PAN", 1, {LabelLine(2, 2, "Fecha"), FieldLine(2, 12, 0, 0, 8, 'D'), LabelLine(3, 2, "Importe"),
                     FieldLine(3, 12, 0, 0, 10, '2'), LabelLine(4, 2, "Nombre"), FieldLine(4, 12, 0, 0, 10, 'A')});
    Def("E.PPN", 1, {"FD$:=\"FECHA,IMPORTE,NOMBRE\""});
    WinDefRecord r = WinDefParse(StrOf("E,1,40,8"));
    form = WinCreateKind(5, 0, StrOf(""), 0, r.columns, r.rows, &ScreenDialogProc);
    ASSERT_EQ(ScreenOpen(StrOf(r.file), StrOf(r.key), r.number, r.columns, r.rows, 0, StrOf("")), kOk);
    ScreenActionSet(&FormHandler, nullptr, nullptr);
    ASSERT_EQ(ScreenSetWin(0), kOk);
  }
  // The scope wraps the call so the text is copied into a std::string before the scratch memory is
  // released.
  std::string Raw(int n) {
    ScratchScope scope;
    return ScreenFieldRaw(n).str();
  }
  plat::Hwnd form = plat::kNoWindow;
};

TEST_F(FieldEntryFormTest, RefusedEntriesStayAsTypedAndSayWhy) {
  // Each refused value keeps the focus and the typed text. Home, Shift+End then typing replaces
  // the whole entry. "010224" is shown as 01-02-24, and "1.234,5" is shown right-aligned in width
  // 10 as "   1234,50". Two Backspaces take "Nombre largo" (12 characters) down to 10.
  d.Run(
      "expect focus id=2000\n"
      "type \"32/13/24\"\nkey Tab\nanswer OK\n"
      "expect focus id=2000\nexpect text id=2000 \"32/13/24\"\n"
      "key Home\nkey Shift+End\ntype \"010224\"\nkey Tab\n"
      "expect focus id=2001\nexpect text id=2000 \"01-02-24\"\n"
      "type \"12x5\"\nkey Tab\nanswer OK\n"
      "expect focus id=2001\nexpect text id=2001 \"12x5\"\n"
      "key Home\nkey Shift+End\ntype \"1.234,5\"\nkey Tab\n"
      "expect focus id=2002\nexpect text id=2001 \"   1234,50\"\n"
      "type \"Nombre largo\"\nkey Tab\nanswer OK\n"
      "expect focus id=2002\nexpect text id=2002 \"Nombre largo\"\n"
      "key End\nkey Backspace\nkey Backspace\nkey Tab\n"
      "expect focus id=2000\n"
      "close\n");
  WinModalLoop(form);
  EXPECT_EQ(stall, "");
  EXPECT_TRUE(d.input().failures().empty()) << ::testing::PrintToString(d.input().failures());
  const auto& boxes = d.msgbox().log();
  ASSERT_EQ(boxes.size(), 3u) << "one box for each refusal";
  const char* said[] = {"FECHA: \xAB" "32/13/24\xBB no es una fecha v\xE1lida; escriba d\xED" "a, mes y a\xF1o (dd-mm-aa)",
                        "IMPORTE: \xAB" "12x5\xBB no es un n\xFA" "mero",
                        "NOMBRE: el texto tiene 12 caracteres y el campo admite 10"};
  for (size_t i = 0; i < 3; ++i) EXPECT_NE(boxes[i].text.find(said[i]), std::string::npos) << boxes[i].text;
  // The stored forms differ from what is shown: the date becomes yyyymmdd ("20240201") and the
  // amount keeps a decimal point ("   1234.50").
  EXPECT_EQ(Raw(1), "20240201");
  EXPECT_EQ(Raw(2), "   1234.50");
  EXPECT_EQ(Raw(3), "Nombre lar");
}

TEST_F(FieldEntryFormTest, AStoredDateOutsideTheYearWindowKeepsItsCentury) {
  // The 1975 date is shown with a two-digit year, "01-01-75". Committing that text unchanged
  // stores 19750101 again, and the four-digit "02-01-1975" stores 19750102.
  ASSERT_EQ(ScreenFieldStore(116, 1, StrOf("19750101")), kOk);
  EXPECT_EQ(Raw(1), "19750101");
  EXPECT_EQ(d.ws().GetText(d.ws().FindChild(form, 2000)), "01-01-75");
  // Left as shown, it stays the same date; typed with its four digits, too.
  EXPECT_EQ(ScreenFieldCommit(2000), kOk);
  EXPECT_EQ(Raw(1), "19750101");
  d.ws().SetText(d.ws().FindChild(form, 2000), "02-01-1975");
  EXPECT_EQ(ScreenFieldCommit(2000), kOk);
  EXPECT_EQ(Raw(1), "19750102");
}

}  // namespace
}  // namespace eng::test
