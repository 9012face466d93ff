// What a person types into a form's fields on the headless window system,
// with the Spanish locale the programs start with: a date, a number or a
// text the field cannot take is refused with one box that names the field
// and the reason, the focus stays and the typed text stays in the field;
// what is taken is shown as people write it; a stored date outside the
// two-digit-year window keeps its century.
#include "core/dyn_strings.h"
#include "core/fmt_locale.h"
#include "core/msg_catalog.h"
#include "core/scratch_arena.h"
#include "core/string_lists.h"
#include "tests/ui/screen_fixture.h"
#include "ui/action_codes.h"
#include "ui/field_controls.h"
#include "ui/field_values.h"
#include "ui/screen_actions.h"
#include "ui/screen_dispatch.h"
#include "ui/window_procs.h"

namespace eng::test {
namespace {

// The handler an accept window installs: the window defaults, then the
// screen defaults; the field moved to is focused.
Status FormHandler(uint16_t code) {
  const int before = ScreenWinCurrent().current_field;
  Status s = ScreenActionWinDefault(code);
  if (s == kStDataError) s = ScreenActionDefault(code);
  const int current = ScreenWinCurrent().current_field;
  if (current && current != before) ScreenFieldFocus(current);
  return s;
}

class FieldEntryFormTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    {
      ScratchScope scope;
      const std::string locale = MsgText("0019").str() + '\0' + MsgText("0117").str();
      ASSERT_EQ(DynStrSet(sl::kSettings, sl::kLocaleText, StrOf(locale)), kOk);
    }
    FmtSetLocale();
    ASSERT_EQ(DynStrSet(sl::kSettings, sl::kLanguage, StrOf("ES")), kOk);
    Ui().accept_exit = [this](uint16_t) {
      d.ws().Destroy(WinTop());
      return kOk;
    };
    Def("E.PAN", 1, {LabelLine(2, 2, "Fecha"), FieldLine(2, 12, 0, 0, 8, 'D'), LabelLine(3, 2, "Importe"),
                     FieldLine(3, 12, 0, 0, 10, '2'), LabelLine(4, 2, "Nombre"), FieldLine(4, 12, 0, 0, 10, 'A')});
    Def("E.PPN", 1, {"FD$:=\"FECHA,IMPORTE,NOMBRE\""});
    WinDefRecord r = WinDefParse(StrOf("E,1,40,8"));
    form = WinCreateKind(5, 0, StrOf(""), 0, r.columns, r.rows, &ScreenDialogProc);
    ASSERT_EQ(ScreenOpen(StrOf(r.file), StrOf(r.key), r.number, r.columns, r.rows, 0, StrOf("")), kOk);
    ScreenActionSet(&FormHandler, nullptr, nullptr);
    ASSERT_EQ(ScreenSetWin(0), kOk);
  }
  std::string Raw(int n) {
    ScratchScope scope;
    return ScreenFieldRaw(n).str();
  }
  plat::Hwnd form = plat::kNoWindow;
};

TEST_F(FieldEntryFormTest, RefusedEntriesStayAsTypedAndSayWhy) {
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
  EXPECT_EQ(Raw(1), "20240201");
  EXPECT_EQ(Raw(2), "   1234.50");
  EXPECT_EQ(Raw(3), "Nombre lar");
}

TEST_F(FieldEntryFormTest, AStoredDateOutsideTheYearWindowKeepsItsCentury) {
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
