// The dispatcher's close rule and error boxes, the field cursor in and out
// of a bounded range, field windows, waiting for a key and scrolling.
#include "core/messages/err_register.h"
#include "core/store/module_parms.h"
#include "core/store/sys_vars.h"
#include "platform/winsys/win_keys.h"
#include "tests/ui/screen_fixture.h"
#include "ui/fields/field_controls.h"
#include "ui/fields/field_values.h"
#include "ui/screens/screen_actions.h"
#include "ui/screens/screen_dispatch.h"
#include "ui/windows/action_codes.h"

namespace eng::test {
namespace {

// FixedHandler returns this status for every action code, and each dispatch below sets it first.
Status g_answer = 0;
Status FixedHandler(uint16_t) { return g_answer; }

class DispatchTest : public ScreenTest {
 protected:
  // Builds a screen of six 4-character text fields, F1 to F6, on rows 2 to 7, adds one extra
  // parameter line and opens it.
  void OpenSix(const char* extra) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 6; ++i) lines.push_back(FieldLine(i + 1, 5, 0, 0, 4, 'A'));
    Def("D.PAN", 1, lines);
    Def("D.PPN", 1, {"FD$:=\"F1,F2,F3,F4,F5,F6\"", extra});
    ASSERT_EQ(Open("D,1,80,20"), kOk);
  }
  // Counts the message boxes shown so far.
  int Boxes() { return static_cast<int>(d.msgbox().log().size()); }
};

TEST_F(DispatchTest, CloseRuleAndStatuses) {
  OpenSix("X$:=1");
  plat::Hwnd top = WinTop();
  ScreenActionSet(&FixedHandler, nullptr, nullptr);
  g_answer = 0x0C;
  // The close is only requested here: the window still exists until the pump at the end.
  EXPECT_EQ(ScreenActionDispatch(top, 5), 0) << "0x0C closes and answers 0";
  g_answer = 0x88;
  EXPECT_EQ(ScreenActionDispatch(top, 5), 0x88);
  EXPECT_EQ(Boxes(), 1) << "a status from 122 is shown";
  g_answer = kStBadData;
  EXPECT_EQ(ScreenActionDispatch(top, 5), kStBadData) << "a failed check keeps the window";
  EXPECT_EQ(Boxes(), 2);
  // Pumping runs the posted close, and the two later dispatches did not undo it.
  d.ws().Pump();
  EXPECT_FALSE(d.ws().IsWindow(top)) << "the close request of the first dispatch (handled by any loop)";
}

TEST_F(DispatchTest, FieldCursorWrapsOnlyInsideTheBoundedRange) {
  OpenSix("BOUNDS$:=\"F3,F5\"");
  // BOUNDS$ F3,F5 makes fields 3 to 5 a ring: going back from 3 wraps to 5 and sets the wrapped
  // bit. The test clears that bit by hand before the next step.
  EXPECT_EQ(ScreenFieldNext(3, -1), 5);
  EXPECT_TRUE(SysVarBits(kVarScrStat) & kScrStatWrapped);
  SysVarSet(kVarScrStat, 0);
  EXPECT_EQ(ScreenFieldNext(5, +1), 3);
  EXPECT_EQ(ScreenFieldNext(1, -1), -1) << "outside the range: nothing before the first";
  EXPECT_EQ(ScreenFieldNext(6, +1), -1);
  // Going forward from 0 gives field 1.
  EXPECT_EQ(ScreenFieldNext(0, +1), 1);
  // This is a copy of the current window record with field 1 made current, and it is handed to
  // ScreenKeyDefault.
  ScreenWin w = ScreenWinCurrent();
  w.current_field = 1;
  EXPECT_EQ(ScreenKeyDefault(kAcPrevField, w), kOk) << "Shift+Tab on the first field does nothing";
  EXPECT_EQ(ScreenKeyDefault(25, w), kStDataError) << "not a key action";
}

TEST_F(DispatchTest, NoEditableFieldKeepsTheCurrentField) {
  OpenSix("NOEDIT$:=\"F1,F2,F3,F4,F5,F6\"");
  // All six fields are in NOEDIT$, so moving on finds no field: field 4 stays current and the
  // current edit field variable reads 0.
  ScreenWinGet(-1)->current_field = 4;
  EXPECT_EQ(ScreenKeyDefault(kAcNextField, ScreenWinCurrent()), kOk);
  EXPECT_EQ(ScreenWinCurrent().current_field, 4);
  EXPECT_EQ(SysVarGet(kVarCurEdFld), 0);
}

TEST_F(DispatchTest, ChecksGiveTheirReason) {
  OpenSix("ALARM$:=\"'Faltan [1+1] datos';1>2,2>1,,nada+\"");
  // Each ALARM$ entry is checked by its place. Entry 1's condition 1>2 is false, so it fails, and
  // the incident text is its literal with [1+1] worked out. Entry 2's condition 2>1 holds, and
  // entry 4, nada+, cannot be evaluated.
  EXPECT_EQ(ScreenCheckParm(kParmAlarm, 1), kStBadData);
  EXPECT_EQ(ErrIncidentText().str(), "Faltan 2 datos") << "the leading literal, macro-expanded";
  EXPECT_EQ(ScreenCheckParm(kParmAlarm, 2), kOk);
  EXPECT_EQ(ScreenCheckParm(kParmAlarm, 3), kOk) << "an empty condition holds";
  EXPECT_GE(ScreenCheckParm(kParmAlarm, 4), kStFirstError) << "an evaluation error";
}

TEST_F(DispatchTest, FieldWindowDueOncePerField) {
  OpenSix("WINDOWS$:=\"CLI;3;NAME\"");
  // Field 1 gets a value and Enter is the last key, so the WINDOWS$ window is due for field 1. The
  // second call answers 0 because the window record now names that field, and setting
  // field_window_field to 0 lets the window be due again.
  ASSERT_EQ(ScreenFieldStore(118, 1, StrOf("17")), kOk);
  ScreenWinGet(-1)->current_field = 1;
  SysVarSet(kVarLastKey, kKeyEnter);
  EXPECT_EQ(ScreenFieldWindowDue(kAcNextField), 1);
  EXPECT_EQ(ScreenFieldWindowDue(kAcNextField), 0) << "not twice in a row";
  ScreenWinGet(-1)->field_window_field = 0;
  SysVarSet(kVarLastKey, kKeyTab);
  EXPECT_EQ(ScreenFieldWindowDue(kAcNextField), 0) << "Tab is not Enter";
}

TEST_F(DispatchTest, WaitingForAKeyAndScrolling) {
  OpenSix("X$:=1");
  plat::Hwnd top = WinTop();
  WinShowTop(-1);
  // F3 is queued before the wait, and CtlWaitKey returns the engine's code for it.
  d.Run("key F3\n");
  EXPECT_EQ(CtlWaitKey(), 13);
  d.ws().ShowScrollBar(top, plat::kSbVert, true);
  // Sets the vertical range to 0 to 40, at position 0.
  d.ws().SetScrollInfo(top, plat::kSbVert, 0, 40, 100, 0);
  ASSERT_EQ(ScreenSetWin(0), kOk);
  const int y0 = d.ws().GetRect(d.ws().FindChild(top, 2000)).y;
  ScreenScroll(top, plat::kWmVScroll, plat::kSbPageDown);
  // Traced: page down moves 0 to 24, line down moves 24 to 26, then bottom and another page down
  // leave 40. The field's control has moved up by the same 40.
  EXPECT_EQ(d.ws().GetRect(d.ws().FindChild(top, 2000)).y, y0 - 24) << "a page is a cell";
  ScreenScroll(top, plat::kWmVScroll, plat::kSbLineDown);
  EXPECT_EQ(d.ws().GetScrollInfo(top, plat::kSbVert).pos, 26) << "a line is 2 pixels";
  ScreenScroll(top, plat::kWmVScroll, plat::kSbBottom);
  ScreenScroll(top, plat::kWmVScroll, plat::kSbPageDown);
  EXPECT_EQ(d.ws().GetScrollInfo(top, plat::kSbVert).pos, 40) << "stops at the range's end";
  EXPECT_EQ(d.ws().GetRect(d.ws().FindChild(top, 2000)).y, y0 - 40);
}

}  // namespace
}  // namespace eng::test
