// The controls of a screen's fields: kinds, styles, sizes and ids, and the
// cells an edit covers.
#include <iterator>
#include <vector>

#include "core/store/sys_vars.h"
#include "platform/winsys/win_dump.h"
#include "platform/winsys/win_layout.h"
#include "tests/ui/screen_fixture.h"
#include "ui/fields/field_controls.h"

namespace eng::test {
namespace {

using FieldControlsTest = ScreenTest;

TEST_F(FieldControlsTest, ControlsByTypeAndOrder) {
  // Declares seven fields: text, number, password, logical, a zero-length text, then two more
  // texts that HIDDEN$ and NOEDIT$ take.
  Def("C.PAN", 1, {FieldLine(2, 5, 0, 0, 25, 'A'), FieldLine(3, 5, 0, 0, 6, 'N'), FieldLine(4, 5, 0, 0, 8, 'P'),
                   FieldLine(5, 5, 0, 0, 1, 'L'), FieldLine(6, 5, 0, 0, 0, 'A'), FieldLine(7, 5, 0, 0, 4, 'A'),
                   FieldLine(8, 5, 0, 0, 4, 'A')});
  Def("C.PPN", 1, {"FD$:=\"A,N,P,L,Z,H,R\"", "HIDDEN$:=\"H\"", "NOEDIT$:=\"R\"", "BEGINFLD%:=3"});
  // Setting this bit makes the logical field a check box.
  SysVarSet(kVarAuxStat, kAuxStatCheckBoxes);
  ASSERT_EQ(Open("C,1,80,20"), kOk);
  ASSERT_EQ(ScreenSetWin(0), kOk);
  plat::WinSystem& ws = d.ws();
  plat::Hwnd top = WinTop();
  // Control ids start at 2000 for field 1 and go up by one per field, so 2005 is the sixth field,
  // H.
  auto rec = [&](int id) { return ws.Rec(ws.FindChild(top, id)); };
  ASSERT_NE(rec(2000), nullptr);
  // The width is 25 characters of 12 pixels, which is 300.
  EXPECT_EQ(ws.GetRect(ws.FindChild(top, 2000)), (plat::Rect{46, 25, 300, 24}))
      << "a quarter cell left of column 5, a cell per character";
  EXPECT_EQ(rec(2000)->edit.limit, plat::kEditDefaultLimit)
      << "typing is not stopped at the field's length: a longer text is refused when stored";
  EXPECT_TRUE(rec(2001)->style & plat::kEsReadOnly) << "the begin field";
  EXPECT_TRUE(rec(2001)->style & plat::kEsRight);
  EXPECT_TRUE(rec(2002)->style & plat::kEsPassword);
  EXPECT_EQ(ScreenFieldGet(3).type, 'A') << "a password field stores as text";
  EXPECT_EQ(rec(2003)->kind, plat::WinKind::kCheckBox);
  // The check box takes 4 cells, 48 pixels, while the zero-length field still gets the 15-pixel
  // minimum.
  EXPECT_EQ(rec(2003)->rect.w, 48);
  EXPECT_EQ(rec(2004)->rect.w, 15) << "at least 15 pixels";
  EXPECT_EQ(rec(2005), nullptr) << "hidden";
  EXPECT_TRUE(rec(2006)->style & plat::kEsReadOnly) << "NOEDIT$";
  // The field record holds the same control handle that a lookup by id finds.
  EXPECT_EQ(ScreenFieldGet(1).control, ws.FindChild(top, 2000));
}

TEST_F(FieldControlsTest, FlatLayoutAndBoundedRange) {
  // Declares four 4-character fields, of which BOUNDS$ names B and C.
  Def("B.PAN", 1, {FieldLine(2, 5, 0, 0, 4, 'A'), FieldLine(3, 5, 0, 0, 4, 'A'), FieldLine(4, 5, 0, 0, 4, 'A'),
                   FieldLine(5, 5, 0, 0, 4, 'A')});
  Def("B.PPN", 1, {"FD$:=\"A,B,C,D\"", "BOUNDS$:=\"B,C\""});
  ASSERT_EQ(Open("B,1,80,20"), kOk);
  // Layout 2 puts 2 into control_flags and builds the flat layout; layout 1 puts back 1.
  ASSERT_EQ(ScreenSetWin(2), kOk);
  plat::Hwnd top = WinTop();
  EXPECT_EQ(ScreenCurrent().control_flags, 2);
  EXPECT_NE(d.ws().FindChild(top, 2000), plat::kNoWindow);
  EXPECT_EQ(d.ws().FindChild(top, 2001), plat::kNoWindow) << "bounded fields belong to the line grid";
  EXPECT_EQ(d.ws().FindChild(top, 2002), plat::kNoWindow);
  // For field D, 4 characters of 12 pixels give a width of 48, and a height of 21 is 7/8 of the
  // 24-pixel row.
  EXPECT_EQ(d.ws().GetRect(d.ws().FindChild(top, 2003)), (plat::Rect{49, 97, 48, 21})) << "flat: x kept, 7/8 high";
  EXPECT_EQ(ScreenSetWin(1), kOk);
  EXPECT_EQ(ScreenCurrent().control_flags, 1);
}

TEST_F(FieldControlsTest, AnEditCoversOneCellPerCharacterOfItsField) {
  // Short numbers and long texts alike, in either layout; a field running
  // past the screen's right edge is cut there when the screen is built.
  struct Case { int column, length; char type; int cells; };
  // The last case starts at column 60 with 30 characters and keeps only 20 cells, the ones left up
  // to the screen's edge.
  const Case cases[] = {{5, 1, 'N', 1},   {5, 3, 'N', 3},   {5, 5, 'N', 5},   {5, 6, 'A', 6},
                        {5, 12, 'N', 12}, {5, 16, 'A', 16}, {5, 40, 'A', 40}, {60, 30, 'A', 20}};
  std::vector<std::string> lines;
  std::string names;
  for (size_t i = 0; i < std::size(cases); ++i) {
    lines.push_back(FieldLine(static_cast<int>(i) + 2, cases[i].column, 0, 0, cases[i].length, cases[i].type));
    // Names the fields F0, F1 and so on in the order of the field lines, joined by commas for FD$.
    names += (i ? ",F" : "F") + std::to_string(i);
  }
  Def("W.PAN", 1, lines);
  Def("W.PPN", 1, {"FD$:=\"" + names + "\""});
  // Both the normal layout 0 and the flat layout 2 are checked. The window is closed after each
  // pass so the next Open starts fresh.
  for (int layout : {0, 2}) {
    ASSERT_EQ(Open("W,1,80,20"), kOk);
    ASSERT_EQ(ScreenSetWin(static_cast<uint16_t>(layout)), kOk);
    const plat::Hwnd top = WinTop();
    const plat::CellRect client = plat::ClientCells(d.ws(), top);
    for (size_t i = 0; i < std::size(cases); ++i) {
      const plat::Hwnd edit = d.ws().FindChild(top, kIdFieldBase + 1 + static_cast<int>(i));
      ASSERT_NE(edit, plat::kNoWindow);
      const plat::CellRect at = plat::WindowCells(d.ws(), edit);
      // The edit's first cell is the field's column counted from the client area's first cell.
      EXPECT_EQ(at.col, client.col + cases[i].column - 1) << "layout " << layout << ", field " << i;
      EXPECT_EQ(at.cols, cases[i].cells) << "layout " << layout << ", field " << i;
    }
    ASSERT_EQ(ScreenWinClose(-1), kOk);
  }
}

}  // namespace
}  // namespace eng::test
