// Field values: storing once, recalculation with its cycle guard, the
// values from buffers and ASSIGN$, lists of fields and the entry value.
#include "core/messages/err_register.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/store/var_store.h"
#include "data/dict/record_buffer.h"
#include "tests/ui/screen_fixture.h"
#include "ui/fields/field_controls.h"
#include "ui/fields/field_values.h"

namespace eng::test {
namespace {

class FieldValuesTest : public ScreenTest {
 protected:
  // Reads a counter through the expression evaluator. An empty text counts as 0, a failed
  // evaluation reads "?", and any text that is not all digits fails the test and returns -1.
  int Counter(const char* name) {
    StrPair v = ExpEvalStr(StrOf(name));
    std::string t = v.ok() ? v.str() : std::string("?");
    if (t.empty()) return 0;  // zero renders as the empty text
    if (t.find_first_not_of("0123456789") != std::string::npos) {
      ADD_FAILURE() << name << " reads \"" << t << "\"";
      return -1;
    }
    return std::stoi(t);
  }
};

TEST_F(FieldValuesTest, StoresOnceAndShowsTheValue) {
  Def("S.PAN", 1, {FieldLine(2, 5, 0, 0, 6, 'A'), FieldLine(3, 5, 0, 0, 5, 'N')});
  // PERFORM$ runs P=P+1 for field A each time A is written, so P counts the writes.
  Def("S.PPN", 1, {"FD$:=\"A,B\"", "PERFORM$:=\"P=P+1\""});
  ASSERT_EQ(VarAssignInt(StrOf("P"), 0), kOk);
  ASSERT_EQ(Open("S,1,80,20"), kOk);
  ASSERT_EQ(ScreenSetWin(0), kOk);
  ASSERT_EQ(ScreenFieldStore(118, 1, StrOf("Hola")), kOk);
  EXPECT_EQ(ScreenFieldRaw(1).str(), "Hola  ");
  EXPECT_EQ(d.ws().GetText(ScreenFieldGet(1).control), "Hola");
  EXPECT_EQ(Counter("P"), 1);
  ASSERT_EQ(ScreenFieldStore(118, 1, StrOf("Hola")), kOk);
  EXPECT_EQ(Counter("P"), 1) << "an unchanged text is not written again";
  // Flag 0x80 forces the write of an unchanged text, so P goes to 2.
  ASSERT_EQ(ScreenFieldStore(118 | 0x80, 1, StrOf("Hola")), kOk);
  EXPECT_EQ(Counter("P"), 2);
  ASSERT_EQ(ScreenFieldStore(118, 2, StrOf("42")), kOk);
  // A numeric field of 5 is right-aligned, so "42" becomes three blanks followed by 42.
  EXPECT_EQ(ScreenFieldRaw(2).str(), "   42");
  // Field 3 does not exist: ScreenFieldPut answers kStDataError for it, and ScreenFieldStore
  // answers kStDataOutBound for field 9.
  EXPECT_EQ(ScreenFieldPut(3, StrOf("x")), kStDataError);
  EXPECT_EQ(ScreenFieldStore(118, 9, StrOf("x")), kStDataOutBound);
}

// A text field drawn narrower than the file field it is bound to (NAME is 30
// long, its cell 10): the value read from the record, stored back and
// written into the file's buffer keeps every character; the cell keeps its
// width (its control scrolls). A field bound to nothing keeps its own length.
TEST_F(FieldValuesTest, ANarrowCellKeepsItsFileFieldsWholeValue) {
  // Field 1 is drawn 10 wide but bound to file 1's field 2, NAME. Field 2 is bound to nothing.
  Def("N.PAN", 1, {FieldLine(2, 5, 1, 2, 10, 'A'), FieldLine(3, 5, 0, 0, 10, 'A')});
  Def("N.PPN", 1, {"FD$:=\"NAME,X\"", "FILEDEF$:=\"NAME{1},\""});
  ASSERT_EQ(Open("N,1,80,20,1"), kOk);
  ASSERT_EQ(ScreenSetWin(0), kOk);
  // storage_len comes from the file field, 30, while width stays the drawn 10.
  EXPECT_EQ(ScreenFieldGet(1).storage_len, 30);
  EXPECT_EQ(ScreenFieldGet(1).width, 10) << "the cell as the screen draws it";
  EXPECT_EQ(ScreenFieldGet(2).storage_len, 10);
  const std::string whole = "Pago Seguridad Social de enero";
  ASSERT_EQ(BufInit(1), kOk);
  ASSERT_EQ(BufSetField(1, 2, StrOf(whole)), kOk);
  // Reads the buffer into the screen fields, and the 30-character text arrives whole.
  ASSERT_EQ(ScreenFieldsRefreshRange(6, 1, 1), kOk);
  EXPECT_EQ(ScreenFieldRaw(1).str(), whole);
  EXPECT_EQ(d.ws().GetText(ScreenFieldGet(1).control), whole);
  // Storing the raw value back also writes it through to file 1's buffer.
  ASSERT_EQ(ScreenFieldStore(118, 1, ScreenFieldRaw(1)), kOk);
  EXPECT_EQ(BufFieldText(1, 2, kBufCurrent).str().substr(0, whole.size()), whole) << "the file's buffer too";
  ASSERT_EQ(ScreenFieldStore(118, 2, StrOf("0123456789AB")), kOk);
  EXPECT_EQ(ScreenFieldRaw(2).str(), "0123456789") << "an unbound field is as long as its cell";
}

TEST_F(FieldValuesTest, CyclesOfDependantsEnd) {
  Def("C.PAN", 1, {FieldLine(2, 5, 0, 0, 6, 'A'), FieldLine(3, 5, 0, 0, 6, 'A')});
  // Each field's PERFORM$ counts its writes. UPDFIELDS$ makes A and B dependants of each other, a
  // cycle that the guard must end.
  Def("C.PPN", 1, {"FD$:=\"A,B\"", "PERFORM$:=\"PA=PA+1,PB=PB+1\"", "UPDFIELDS$:=\"B,A\""});
  ASSERT_EQ(VarAssignInt(StrOf("PA"), 0), kOk);
  ASSERT_EQ(VarAssignInt(StrOf("PB"), 0), kOk);
  ASSERT_EQ(Open("C,1,80,20"), kOk);
  ASSERT_EQ(ScreenFieldStore(118, 1, StrOf("typed")), kOk);
  // Storing A runs A's PERFORM$ once and B's at most once, and A keeps the typed text padded to 6.
  EXPECT_EQ(Counter("PA"), 1);
  EXPECT_LE(Counter("PB"), 1);
  EXPECT_EQ(ScreenFieldRaw(1).str(), "typed ") << "the stored text survives its own closure";
}

TEST_F(FieldValuesTest, ValuesFromAssignAndFiles) {
  // Field 1 gets its value from ASSIGN$ 'AB'+'C', field 2 is bound to file 1's NAME, and field 3
  // has neither.
  Def("V.PAN", 1, {FieldLine(2, 5, 0, 0, 6, 'A'), FieldLine(3, 5, 1, 2, 10, 'A'), FieldLine(4, 5, 0, 0, 6, 'A')});
  Def("V.PPN", 1, {"FD$:=\"A,NAME,X\"", "ASSIGN$:=\"'AB'+'C'\"", "FILEDEF$:=\",NAME{1}\""});
  ASSERT_EQ(Open("V,1,80,20,2"), kOk);
  // With 0x14 an unbound field takes its evaluated ASSIGN$ value, ABC.
  EXPECT_EQ(ScreenFieldValue(0x14, 1).str(), "ABC");
  EXPECT_EQ(ScreenFieldValue(0x14, 3).str(), "") << "unbound without ASSIGN$";
  ASSERT_EQ(BufInit(1), kOk);
  ASSERT_EQ(BufSetField(1, 2, StrOf("ACME")), kOk);
  EXPECT_EQ(ScreenFieldValue(0x14, 2).str().substr(0, 4), "ACME") << "another file's buffer";
  EXPECT_EQ(ScreenFieldValue(0x15, 2).str(), "") << "0x0001 leaves other files out";
  ASSERT_EQ(ScreenFieldStore(118, 3, StrOf("ZZ")), kOk);
  // Flag 0 reads the current record and 0x200 the saved one, which is still 6 blanks.
  EXPECT_EQ(ScreenFieldValue(0, 3).str(), "ZZ    ");
  EXPECT_EQ(ScreenFieldValue(0x200, 3).str(), "      ") << "the saved record";
  ASSERT_EQ(ScreenClose(-1), kOk);
  Def("W.PAN", 1, {FieldLine(2, 5, 0, 0, 6, 'A')});
  // ASSIGN$ 1+ cannot be evaluated, so the read fails and the incident text names the screen
  // field.
  Def("W.PPN", 1, {"FD$:=\"A\"", "ASSIGN$:=\"1+\""});
  ASSERT_EQ(Open("W,1,80,20"), kOk);
  StrPair bad = ScreenFieldValue(0x14, 1);
  EXPECT_FALSE(bad.ok());
  EXPECT_NE(ErrIncidentText().str().find("campo de pantalla1"), std::string::npos) << ErrIncidentText().str();
}

TEST_F(FieldValuesTest, ListsAndEntryValue) {
  Def("L.PAN", 1, {FieldLine(2, 5, 0, 0, 6, 'A'), FieldLine(3, 5, 0, 0, 6, 'A'), FieldLine(4, 5, 0, 0, 6, 'A')});
  Def("L.PPN", 1, {"FD$:=\"A,B,C\"", "EDIT$:=\"C,A\"", "ASSIGN$:=\",'b','c'\""});
  ASSERT_EQ(Open("L,1,80,20,0,0,0,5*2:B;C"), kOk);
  // EDIT$ "C,A" puts C first and A second, and B, which EDIT$ does not name, follows.
  EXPECT_EQ(ScreenFieldList(kFldEditable, 1, 80), (FieldList{3, 1, 2})) << "by order, ties by number";
  EXPECT_EQ(ScreenFieldList(0, 1, -1), (FieldList{1, 2, 3}));
  // Unknown names such as X are skipped, and blanks around names are trimmed.
  EXPECT_EQ(ScreenFieldNums(StrOf("C, X ,A")), (FieldList{3, 1}));
  // Field 1 receives 10, the 5*2 given in the open text. Fields 2 and 3 take their ASSIGN$ texts,
  // b and c, and the screens list is left empty.
  ASSERT_EQ(ScreenApplyEntryValue(1), kOk);
  EXPECT_EQ(ScreenFieldRaw(1).str(), "10    ");
  EXPECT_EQ(ScreenFieldRaw(2).str(), "b     ");
  EXPECT_EQ(ScreenFieldRaw(3).str(), "c     ");
  EXPECT_EQ(DynStrCount(sl::kScreens), 0);
}

}  // namespace
}  // namespace eng::test

#include "core/expr/exp_eval.h"
#include "core/numbers/dec_value.h"
#include "core/start/hooks.h"

namespace eng::test {
namespace {

TEST_F(FieldValuesTest, ExpressionsReachScreenFieldsThroughHookZero) {
  Def("H.PAN", 1, {FieldLine(2, 5, 0, 0, 6, 'A'), FieldLine(3, 5, 0, 0, 8, 'N'), FieldLine(4, 5, 0, 0, 1, 'L')});
  Def("H.PPN", 1, {"FD$:=\"_NOM$,_IMP,_ACT\""});
  ASSERT_EQ(Open("H,1,80,20"), kOk);
  // Installing ScreenFieldProvider as the field-provider hook lets expressions read and assign
  // fields by their FD$ names.
  HookSetFn(&ScreenFieldProvider, kHookFieldProvider);
  ASSERT_EQ(ScreenFieldStore(118, 1, StrOf("Ana")), kOk);
  EXPECT_EQ(ExpEvalStr(StrOf("_NOM$")).str(), "Ana   ");
  // The provider's second argument picks the action: 1 reads the current record, 2 the saved one,
  // and 5 writes the bytes of a DecValue into the field.
  EXPECT_EQ(ScreenFieldProvider(StrOf("_ACT"), 1, StrOf("")).str(), "0") << "a blank check box reads 0";
  EXPECT_EQ(ScreenFieldProvider(StrOf("_NOM$"), 2, StrOf("")).str(), "      ") << "the saved record";
  const DecValue v = 1250;  // 12.5 with two decimals
  StrPair bytes = StrMake(reinterpret_cast<const char*>(&v), sizeof v);
  EXPECT_EQ(ScreenFieldProvider(StrOf("_IMP"), 5, bytes).str(), "12.5");
  EXPECT_EQ(ScreenFieldRaw(2).str().find("12.5") != std::string::npos, true) << ScreenFieldRaw(2).str();
  // A name that is not in FD$ fails with kStDataError.
  EXPECT_EQ(StrError(ScreenFieldProvider(StrOf("_OTRO"), 1, StrOf(""))), kStDataError);
  ASSERT_EQ(ExpExecute(StrOf("_NOM$='Luis'")), kOk);
  EXPECT_EQ(ScreenFieldRaw(1).str(), "Luis  ") << "an assignment writes the field";
}

}  // namespace
}  // namespace eng::test
