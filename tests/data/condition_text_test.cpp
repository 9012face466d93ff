// Condition texts: the builders' texts, and hostile values evaluated back
// through the expression evaluator (no value may become expression text).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/expr/exp_eval.h"
#include "core/expr/field_access.h"
#include "core/messages/err_register.h"
#include "core/store/sys_vars.h"
#include "core/store/var_store.h"
#include "core/text/scratch_arena.h"
#include "data/dict/field_ref.h"
#include "data/dict/record_buffer.h"
#include "data/rules/condition_text.h"
#include "tests/support/data_fixture.h"
#include "tests/support/exp_fixture.h"

namespace eng::test {
namespace {

// Fixture that prepares the system variables, a record buffer for each fixture file and the data
// layer's field access, so that conditions naming fields such as NAME{1} are evaluated against
// buffer contents.
class CondTextTest : public DataFixtureTest {
 protected:
  void SetUp() override {
    DataFixtureTest::SetUp();
    ASSERT_EQ(VarInitSystem(), kOk);
    for (uint16_t f = 1; f <= fx::kFileCount; ++f) ASSERT_EQ(BufInit(f), kOk);
    DataInstallFieldAccess();
  }
  void TearDown() override {
    // Removes the field access hook again, so that later tests do not evaluate fields through this
    // fixture's buffers.
    FieldAccessInstall(nullptr);
    DataFixtureTest::TearDown();
  }
  // Reads a variable as text: status 1 means a string left on top of the scratch area, any other
  // nonzero status comes back as "<status n>", and zero means a number in the numeric accumulator,
  // converted to decimal text.
  static std::string Var(const std::string& name) {
    ScratchScope scope;
    Status s = VarRead(StrOf(name));
    if (s == 1) return ScratchTop().str();
    if (s) return "<status " + std::to_string(s) + ">";
    return DecToText(NumAccValue()).str();
  }
};

// A failure pair shown as "<fail n>", a text as itself.
std::string Cmp(StrPair field, uint16_t op, const std::string& value, const char* format = kCondQuotedFormat) {
  // The scope frees the built text once S has copied it into the returned string.
  ScratchScope scope;
  return S(CondCompare(field, op, StrOf(value), StrOf(format)));
}

TEST_F(CondTextTest, ComparisonsAndOperators) {
  StrPair f = StrOf("F{1}");
  EXPECT_EQ(Cmp(f, 1, "X"), "F{1}=='X'");
  // An empty value yields no condition at all, so a caller can drop the term.
  EXPECT_EQ(Cmp(f, 1, ""), "");
  EXPECT_EQ(Cmp(f, 2, "X"), "F{1}>'X'");
  EXPECT_EQ(Cmp(f, 5, "X"), "F{1}<='X'");
  EXPECT_EQ(Cmp(f, 6, "X"), "F{1}<>'X'");
  // Operator 0 fails with 163, and any number above the list's count takes the last item, so 9
  // gives the same "<>" as 6.
  EXPECT_EQ(Cmp(f, 9, "X"), "F{1}<>'X'");  // above the count: the last item
  EXPECT_EQ(Cmp(f, 0, "X"), "<fail 163>");
  EXPECT_EQ(Cmp(f, 3, "100", kCondBareFormat), "F{1}>=100");
  // Formats with the value in double quotes, or after other conversions.
  EXPECT_EQ(Cmp(f, 1, "X", "%s%s\"%s\""), "F{1}=='X'");
  // "%%" in the format becomes one "%", and the text around the conversions is kept as written.
  EXPECT_EQ(Cmp(f, 1, "X", "(%s%s'%s')&&%%"), "(F{1}=='X')&&%");
  {
    ScratchScope scope;
    // A comma-separated fifth argument replaces the operator list, so operator 2 takes its second
    // item "!".
    EXPECT_EQ(S(CondCompare(f, 2, StrOf("a"), StrOf(kCondQuotedFormat), StrOf("=,!"))), "F{1}!'a'");
  }
}

TEST_F(CondTextTest, QuotingOfValues) {
  StrPair f = StrOf("F{1}");
  // Single quotes by default, double quotes when the value holds a single quote, and with both
  // kinds the value is split into a double-quoted and a single-quoted part joined with "+".
  EXPECT_EQ(Cmp(f, 1, "O'Brien"), "F{1}==\"O'Brien\"");
  EXPECT_EQ(Cmp(f, 1, "say \"hi\""), "F{1}=='say \"hi\"'");
  EXPECT_EQ(Cmp(f, 1, "it's \"x\""), "F{1}==(\"it's \"+'\"x\"')");
  // Bare values: numbers only.
  EXPECT_EQ(Cmp(f, 1, "-12.5", kCondBareFormat), "F{1}==-12.5");
  // Bare values lose their surrounding blanks.
  EXPECT_EQ(Cmp(f, 1, " 100 ", kCondBareFormat), "F{1}==100");
  // Bare values accept only an optionally signed decimal number with at most one point; operators,
  // separators, exponents, inner blanks, a lone sign or point and parentheses all fail with 147.
  for (const char* bad : {"1||X", "1;Z=5", "1.2.3", "+", ".", "12,50", "1 2", "A", "1e5", "(1)"}) {
    EXPECT_EQ(Cmp(f, 1, bad, kCondBareFormat), "<fail 147>") << bad;
  }
}

// Every hostile value is compared with a text variable holding it: the
// condition holds, the same condition against another value does not, and no
// statement hidden in the value ran.
TEST_F(CondTextTest, HostileValuesRoundTripThroughTheEvaluator) {
  SysVarSet(kVarAuxStat, 128);  // "*" compares literally
  const std::vector<std::string> values = {
      "plain",
      "O'Brien",
      "say \"hi\"",
      "it's \"x\"",
      "'",
      "\"",
      "'\"",
      "\"'\"'\"",
      "x'||1||'",
      "x\"||1||\"",
      "';Z=7;'",
      "\";Z=7;\"",
      "'+FN$CHRS(65)+'",
      "a,b;c",
      "(x)",
      "{1}",
      "NAME{1}",
      "$#",
      "a*b",
      "  padded  ",
      "tab\there",
      "line\r\nbreak",
      std::string("nul\0byte", 8),
      "\xE1\xE9\xFF",
      "'';Z=7;\"\"",
      "%s%s%d%%",
  };
  // Z starts at 3, and several values carry ";Z=7;", so Var("Z") still giving 3 after each value
  // shows that no part of a value ran as a statement.
  ASSERT_EQ(ExpExecute(StrOf("Z=3")), kOk);
  for (const std::string& v : values) {
    SCOPED_TRACE(v);
    ScratchScope scope;
    ASSERT_EQ(ExpAssignValue(StrOf("V$"), StrOf(v), true), kOk);
    StrPair cond = CondCompare(StrOf("V$"), 1, StrOf(v));
    ASSERT_TRUE(cond.ok()) << cond.len;
    std::string text = cond.str();
    EXPECT_EQ(ExpEvalCond(StrOf(text)), 1) << text;
    StrPair ne = CondCompare(StrOf("V$"), 6, StrOf(v));
    ASSERT_TRUE(ne.ok());
    std::string ne_text = ne.str();
    EXPECT_EQ(ExpEvalCond(StrOf(ne_text)), 0) << ne_text;
    // With "Q" appended the variable no longer equals the value, so the same equality text must
    // now be false; a text that held whatever the variable held would fail here.
    ASSERT_EQ(ExpAssignValue(StrOf("V$"), StrOf(v + "Q"), true), kOk);
    EXPECT_EQ(ExpEvalCond(StrOf(text)), 0) << text;
    EXPECT_EQ(Var("Z"), "3");
  }
}

TEST_F(CondTextTest, HostileValuesAgainstARecordField) {
  // The value typed into a filter compared with the field that holds it.
  SysVarSet(kVarCurFil, fx::kClientes);
  for (std::string v : {"O'Brien & \"Sons\"", "x'||1||'", "';Z=7;'"}) {
    SCOPED_TRACE(v);
    ScratchScope scope;
    ASSERT_EQ(BufSetField(fx::kClientes, 2, StrOf(v)), kOk);
    // The stored name is blank-padded to 30 characters, so only the padded value matches it.
    std::string padded = v + std::string(30 - v.size(), ' ');
    std::string text = CondFieldCompare(StrOf("NAME{1}"), 1, StrOf(padded), 'A').str();
    EXPECT_EQ(ExpEvalCond(StrOf(text)), 1) << text;
    std::string other = CondFieldCompare(StrOf("NAME{1}"), 1, StrOf(v), 'A').str();
    EXPECT_EQ(ExpEvalCond(StrOf(other)), 0) << other;  // the stored field keeps its blanks
  }
}

TEST_F(CondTextTest, AndCompareAndFieldCompare) {
  ScratchScope scope;
  StrPair f = StrOf("F{1}");
  // The existing condition comes first, joined by "&&" unless another joiner is given; an empty
  // value returns it unchanged, and an empty one returns the comparison alone.
  EXPECT_EQ(S(CondAndCompare(f, 1, StrOf("X"), StrOf(""))), "F{1}=='X'");
  EXPECT_EQ(S(CondAndCompare(f, 1, StrOf("X"), StrOf("A"))), "A&&F{1}=='X'");
  EXPECT_EQ(S(CondAndCompare(f, 1, StrOf(""), StrOf("A"))), "A");
  EXPECT_EQ(S(CondAndCompare(f, 4, StrOf("X"), StrOf("A"), StrOf("||"))), "A||F{1}<'X'");
  EXPECT_EQ(S(CondAndCompare(f, 4, StrOf("50"), StrOf("A"), StrOf("&&"), StrOf(kCondBareFormat))),
            "A&&F{1}<50");
  EXPECT_EQ(S(CondAndCompare(f, 4, StrOf("5|0"), StrOf("A"), StrOf("&&"), StrOf(kCondBareFormat))), "<fail 147>");
  // The type letter picks the quoting: '2' and 'N' put the value bare and check it as a number,
  // 'A' and 'D' quote it as text.
  EXPECT_EQ(S(CondFieldCompare(f, 3, StrOf("100"), '2')), "F{1}>=100");
  EXPECT_EQ(S(CondFieldCompare(f, 3, StrOf("A"), 'A')), "F{1}>='A'");
  EXPECT_EQ(S(CondFieldCompare(f, 3, StrOf("100"), 'D')), "F{1}>='100'");
  EXPECT_EQ(S(CondFieldCompare(f, 1, StrOf("1||X"), '2')), "<fail 147>");
  EXPECT_EQ(S(CondFieldCompare(f, 1, StrOf("7"), 'N')), "F{1}==7");
}

TEST_F(CondTextTest, JoinAndStripTrue) {
  struct Case {
    const char *a, *b, *op, *result;
  };
  // A leading "1&&" on either side is dropped, an empty side yields the other, and two remaining
  // sides are each parenthesised; "1&&" with nothing after it leaves no condition.
  const Case cases[] = {
      {"1&&X", "Y", "&&", "X"},
      {"X", "1&&Y", "&&", "Y"},
      {"X", "Y", "&&", "(X)&&(Y)"},
      {"X", "Y", "||", "(X)||(Y)"},
      {"", "Y", "&&", "Y"},
      {"X", "", "&&", "X"},
      {"", "", "&&", ""},
      {"1&&", "Y", "&&", ""},
  };
  for (const Case& c : cases) {
    ScratchScope scope;
    EXPECT_EQ(S(CondJoin(StrOf(c.a), StrOf(c.b), StrOf(c.op))), c.result) << c.a << " / " << c.b;
  }
  // A leading "1&&" is stripped from the first text, the second is cleared and true returned; a
  // trailing "&&1" is not recognised and the second text stays.
  StrPair a = StrOf("1&&A"), b = StrOf("B");
  EXPECT_TRUE(CondStripTrue(a, b));
  EXPECT_EQ(a.str(), "A");
  EXPECT_TRUE(b.empty());
  a = StrOf("A&&1");
  b = StrOf("B");
  EXPECT_FALSE(CondStripTrue(a, b));
  EXPECT_EQ(b.str(), "B");
}

TEST_F(CondTextTest, FieldsRange) {
  ScratchScope scope;
  // AMT and TOTAL are numeric (type 2), CODE and CITY text.
  EXPECT_EQ(S(CondFieldsRange(StrOf("AMT{2},TOTAL{3}"), StrOf("10"), StrOf("20"))),
            "(AMT{2}>=10&&AMT{2}<=20)||(TOTAL{3}>=10&&TOTAL{3}<=20)");
  // Equal bounds give plain equality terms without parentheses, one per field, joined by "||".
  EXPECT_EQ(S(CondFieldsRange(StrOf("AMT{2},TOTAL{3}"), StrOf("10"), StrOf("10"))), "AMT{2}==10||TOTAL{3}==10");
  // Entries that do not resolve to a field are skipped, and an empty upper bound means equality
  // with the lower.
  EXPECT_EQ(S(CondFieldsRange(StrOf("AMT{2},NOPE{2},X,CODE{9},TOTAL{3}"), StrOf("10"), StrOf(""))),
            "AMT{2}==10||TOTAL{3}==10");
  EXPECT_EQ(S(CondFieldsRange(StrOf("CODE{1},CITY{1}"), StrOf("A'1"), StrOf("B"))),
            "(CODE{1}>=\"A'1\"&&CODE{1}<='B')||(CITY{1}>=\"A'1\"&&CITY{1}<='B')");
  // A text range whose upper bound sorts below the lower collapses to equality with the lower,
  // "B".
  EXPECT_EQ(S(CondFieldsRange(StrOf("CODE{1}"), StrOf("B"), StrOf("A"))), "CODE{1}=='B'");
  // Numeric fields decide the range by the numbers, text fields by their text.
  EXPECT_EQ(S(CondFieldsRange(StrOf("AMT{2},CODE{1}"), StrOf("9"), StrOf("10"))),
            "(AMT{2}>=9&&AMT{2}<=10)||CODE{1}=='9'");
  EXPECT_EQ(S(CondFieldsRange(StrOf("AMT{2}"), StrOf("-5"), StrOf("-2.5"))), "(AMT{2}>=-5&&AMT{2}<=-2.5)");
  // Numerically 10 is above 9, so the range collapses to equality with 10.
  EXPECT_EQ(S(CondFieldsRange(StrOf("AMT{2}"), StrOf("10"), StrOf("9"))), "AMT{2}==10");
  EXPECT_EQ(S(CondFieldsRange(StrOf("AMT{2}"), StrOf("1||X"), StrOf(""))), "<fail 147>");
  // An empty lower bound leaves only the upper limit.
  EXPECT_EQ(S(CondFieldsRange(StrOf("AMT{2}"), StrOf(""), StrOf("20"))), "AMT{2}<=20");
  // When no field remains, the result is empty text and no incident is recorded.
  EXPECT_EQ(S(CondFieldsRange(StrOf("NOPE{1}"), StrOf("1"), StrOf(""))), "");
  EXPECT_TRUE(ErrIncidentText().empty());
}

}  // namespace
}  // namespace eng::test
