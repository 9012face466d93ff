// Texts made from fields and the window's buffer stack.
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/store/var_store.h"
#include "tests/ui/screen_fixture.h"
#include "ui/fields/field_texts.h"

namespace eng::test {
namespace {

class FieldTextsTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Declares three 4-character fields: A and C are filled below and B stays blank.
    Def("T.PAN", 1, {FieldLine(2, 5, 0, 0, 4, 'A'), FieldLine(3, 5, 0, 0, 4, 'A'), FieldLine(4, 5, 0, 0, 4, 'A')});
    // IK$(1) builds key 1 from 'K'+'1' and the variable A1$. UPDFIELDS$ gives only the third field
    // a dependant, B.
    Def("T.PPN", 1, {"FD$:=\"A,B,C\"", "IK$(1):=\"'K'+'1',A1$\"", "UPDFIELDS$:=\",,B\""});
    ASSERT_EQ(Open("T,1,80,20"), kOk);
    ASSERT_EQ(ScreenFieldStore(118, 1, StrOf("AA")), kOk);
    ASSERT_EQ(ScreenFieldStore(118, 3, StrOf("CC")), kOk);
  }
};

TEST_F(FieldTextsTest, NamesPacksKeysAndJoins) {
  EXPECT_EQ(ScreenFieldNames({3, 1}).str(), "C,A");
  // Fields are packed at full width: "AA  ", four blanks and "CC  " make 12 characters.
  EXPECT_EQ(ScreenFieldsPack({1, 2, 3}).str(), "AA      CC  ");
  ASSERT_EQ(VarAssign(StrOf("A1$"), StrOf("x")), kOk);
  EXPECT_EQ(ScreenIndexKeyText(1).str(), "K1x");
  EXPECT_EQ(ScreenJoinFilledTerms(StrOf("A,B,C"), 15).str(), "A&C") << "field 2 is blank";
  // The second argument picks the joiner: 15 gives "&" and 5 a different byte. D is not a screen
  // field, yet it is kept as given.
  EXPECT_EQ(ScreenJoinFilledTerms(StrOf("A,B,C,D"), 5).str(), "A\xF7" "C\xF7" "D");
}

TEST_F(FieldTextsTest, PageRecalcOnlyAfterPaging) {
  SysVarSet(kVarLastKey, 9);
  // Last key 9 is answered with a warning and 29 with a recalculation.
  EXPECT_EQ(ScreenPageRecalc(3), kStUndefinedWarning);
  SysVarSet(kVarLastKey, 29);
  EXPECT_EQ(ScreenPageRecalc(3), kOk);
  EXPECT_EQ(SysVarBits(kVarScrStat) & 64, 0) << "cleared afterwards";
  EXPECT_EQ(ScreenPageRecalc(2), kStUndefinedWarning) << "no dependants";
}

TEST_F(FieldTextsTest, BufferStack) {
  // Traced: a push with 0, then two more pushes, then ZZ is stored. The two pops return the counts
  // left, 2 and 1, and the later one restores the record as it was before ZZ.
  EXPECT_EQ(ScreenBufStack(0), kOk);
  EXPECT_EQ(ScreenBufStack(2 | 8), kOk);
  EXPECT_EQ(ScreenBufStack(2 | 16), kOk);
  ASSERT_EQ(ScreenFieldStore(118, 1, StrOf("ZZ")), kOk);
  EXPECT_EQ(ScreenBufStack(3 | 16), 2) << "the count left";
  EXPECT_EQ(ScreenBufStack(3 | 8), 1);
  EXPECT_EQ(ScreenFieldRaw(1).str(), "AA  ") << "the current record came back";
  EXPECT_EQ(ScreenBufStack(2 | 8), kOk);
  EXPECT_EQ(ScreenBufStack(1), kOk);
  EXPECT_EQ(DynStrCount(sl::kPendingAccept), 0) << "popped down to and including the marker";
  EXPECT_EQ(ScreenBufStack(2 | 24), kOk) << "a window without a data file has an empty file area";
  // The one pushed entry pops to a count of 0, and a further pop has nothing left to take.
  EXPECT_EQ(ScreenBufStack(3 | 8), 0);
  EXPECT_EQ(ScreenBufStack(3 | 8), kStDataOutBound) << "nothing to pop";
}

}  // namespace
}  // namespace eng::test

namespace eng::test {
namespace {

TEST_F(FieldTextsTest, CopiesSavesAndRememberedValues) {
  // Copies field 1 from the current record to the saved one, which flag 0x200 then reads back.
  ASSERT_EQ(ScreenCopyFields(0, 1, -1, -1, kWinCurrent, kWinSaved), kOk);
  EXPECT_EQ(ScreenFieldValue(0x200, 1).str(), "AA  ");
  ASSERT_EQ(ScreenFieldStore(118, 1, StrOf("QQ")), kOk);
  ASSERT_EQ(ScreenCopyFields(0x10, 1, 1, -1, kWinCurrent, kWinSaved), kOk) << "back from the saved record";
  EXPECT_EQ(ScreenFieldRaw(1).str(), "AA  ");
  // The range ends at field 7 on a three-field screen, so it is refused as out of bounds.
  EXPECT_EQ(ScreenCopyFields(0, 1, 1, 7, kWinCurrent, kWinSaved), kStDataOutBound);

  // With true the packed record goes into KEEP$. With false KEEP$ is read back, so "XY" lands in
  // field 1 of the saved record.
  ASSERT_EQ(ScreenSaveRecord(StrOf("SCRBACK=KEEP$"), true), kOk);
  EXPECT_EQ(ExpEvalStr(StrOf("KEEP$")).str(), "AA      CC  ");
  ASSERT_EQ(VarAssign(StrOf("KEEP$"), StrOf("XY")), kOk);
  ASSERT_EQ(ScreenSaveRecord(StrOf("SCRBACK=KEEP$"), false), kOk);
  EXPECT_EQ(ScreenFieldValue(0x200, 1).str(), "XY  ");
  // A name other than SCRBACK still answers kOk.
  EXPECT_EQ(ScreenSaveRecord(StrOf("OTHER=KEEP$"), true), kOk);

  // Work entry 7 holds the remembered values and entry 6 the key of the form they belong to. When
  // key K1 matches, value 2 is b without its quotes.
  ASSERT_EQ(DynStrSet(sl::kWork, 7, StrOf("a,'b'")), kOk);
  ASSERT_EQ(DynStrSet(sl::kWork, 6, StrOf("K1")), kOk);
  AcceptLastKeySet(StrOf("K1"));
  EXPECT_EQ(AcceptLastValue(2).str(), "b");
  AcceptLastKeySet(StrOf("K2"));
  EXPECT_EQ(AcceptLastValue(1).str(), "") << "another form forgets the values";
}

}  // namespace
}  // namespace eng::test
