// One engine, two ways in: a large generated table of expressions runs as a
// procedure's statements do (compiled once, ExpCompile + ExpCodeEvalText)
// and as texts made at run time do (ExpEvalText of the same text), each in
// its own fresh runtime with the same fixture: numbers, texts, every
// operator and its precedence, signs, built-in calls, CHK# and CHK$,
// assignments, scan and type errors, fields of a small fixture file, array
// elements and "_" names answered by a field provider. The transcripts
// (statuses, values, recorded errors and incident texts, variables, arrays
// and fields afterwards) must be equal line for line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/builtins/fn_builtins.h"
#include "core/expr/exp_code.h"
#include "core/expr/exp_eval.h"
#include "core/expr/field_access.h"
#include "core/messages/err_register.h"
#include "core/start/hooks.h"
#include "core/store/arrays.h"
#include "core/store/dyn_strings.h"
#include "core/store/obj_table.h"
#include "core/store/runtime.h"
#include "core/store/string_lists.h"
#include "core/store/var_store.h"
#include "core/text/scratch_arena.h"
#include "tests/support/exp_fields.h"
#include "tests/support/exp_fixture.h"

namespace eng::test {
namespace {

// The fixture file is ExpTestFields (tests/support/exp_fields.h).

// The field provider answers "_F$" and "_K#"; every other "_" name is the store's.
StrPair Provider(StrPair name, uint16_t mode, StrPair) {
  if (mode != 1) return StrFail(kStDataError);
  if (name.view() == "_F$") return ScratchText("prov");
  if (name.view() == "_K#") return ScratchText("7");
  return StrFail(kStDataError);
}

class ExpEngineDiffTest : public ExpTest {
 protected:
  void Fresh() {
    ExpTest::SetUp();
    ASSERT_EQ(FnInstallValueBuiltins(), kOk);
    FieldAccessInstall(&ExpTestFields::kAccess);
    HookSetFn(&Provider, kHookFieldProvider);
    ExpTestFields::number = "     12.50";
    ExpTestFields::text = "570 ";
    ASSERT_LT(ExpEvalText(StrOf("A#=1234.56;B#=-78.9;C#=3;D=12;X=0;T$='Invoice ';U$='  00042  ';Z$=''")),
              kStFirstError);
    const uint16_t sizes[] = {4};
    ASSERT_EQ(DimDeclare(StrOf("M("), 1, sizes, StrPair{}), kOk);
    ASSERT_EQ(DimDeclare(StrOf("Q$("), 1, sizes, StrOf("      ")), kOk);
    ASSERT_LT(ExpEvalText(StrOf("M(1)=5;M(2)=-2.5;Q$(1)='q1';Q$(3)='q3'")), kStFirstError);
  }

  static std::string Outcome(Status s) {
    std::string line = std::to_string(s);
    if (s == 1) line += " [" + ScratchTop().str() + "]";
    else if (s < kStFirstWarning) line += " " + DecToText(NumAccValue()).str();
    line += " last " + std::to_string(ErrGetLast()) + " [" + ErrIncidentText().str() + "]";
    return line;
  }

  static std::string State() {
    std::string out;
    for (const char* n : {"X", "Y#", "Z$", "D", "A#", "T$", "_G$", "_PRECIS", "M(1)", "M(2)", "Q$(1)", "Q$(2)"})
      out += std::string(n) + "=" + Var(n) + ";";
    return out + "N{}=" + ExpTestFields::number + ";T{}=" + ExpTestFields::text;
  }

  // Every text run twice (the second run uses what the first bound and
  // read), compiled as a statement or as a text made at run time.
  std::string Transcript(const std::vector<std::string>& texts, bool compiled, bool cond) {
    Fresh();
    std::string out;
    for (const std::string& t : texts) {
      std::shared_ptr<const ExpCode> code = compiled ? ExpCompile(StrOf(t)) : nullptr;
      for (int round = 0; round < 2; ++round) {
        ErrSetLast(2, 0, 0, 0);
        ErrIncident(kOk, StrPair{}, false);
        ScratchScope scope;
        Status s;
        if (cond) s = code ? ExpCodeEvalCond(*code) : ExpEvalCond(StrOf(t));
        else s = code ? ExpCodeEvalText(*code) : ExpEvalText(StrOf(t));
        out += t + " -> " + Outcome(s) + "\n";
      }
    }
    out += State();
    FieldAccessInstall(nullptr);
    HookSet(HookEntry{}, kHookFieldProvider);
    return out;
  }

  void ExpectSame(const std::vector<std::string>& texts, bool cond = false) {
    const std::string statement = Transcript(texts, true, cond);
    const std::string text = Transcript(texts, false, cond);
    // Compared line by line so that a difference names its expression.
    size_t a = 0, b = 0;
    while (a < statement.size() || b < text.size()) {
      const size_t ea = std::min(statement.find('\n', a), statement.size());
      const size_t eb = std::min(text.find('\n', b), text.size());
      ASSERT_EQ(statement.substr(a, ea - a), text.substr(b, eb - b));
      a = ea + 1;
      b = eb + 1;
    }
  }
};

const char* const kOperands[] = {
    "1", "2.5", "0", "D", "A#", "B#", "X", "NEW#", "T$", "U$", "'ab'", "''", "N{}", "T{}", "BAD{}",
    "M(2)", "M(9)", "Q$(1)", "_F$", "_K#", "_G$", "FN$TRIM(U$)", "FN#SLEN(T$)", "FN$MIDS(T$;2;3)",
    "CHK#(D>1;D;0)", "CHK$(X;'y';'n')", "(1;2)", "()", ".lf$", "NOSUCH(1)", "'open", "(2*-3)",
};
const char* const kOperators[] = {"+", "-", "*", "/", "%", "!", "==", "<>", "<", ">=", "&&", "||", "&", "|", "@@", "=",
                                  "\xF7", ":"};

std::vector<std::string> Pairs(size_t from, size_t to) {
  std::vector<std::string> out;
  const size_t n = std::size(kOperands);
  for (size_t i = from; i < to && i < n; ++i)
    for (const char* op : kOperators)
      for (const char* b : kOperands) out.push_back(std::string(kOperands[i]) + op + b);
  return out;
}

// Every operand with every operator and every operand.
TEST_F(ExpEngineDiffTest, OperandPairs) {
  const size_t n = std::size(kOperands);
  for (size_t i = 0; i < n; i += 4) {
    SCOPED_TRACE(kOperands[i]);
    ExpectSame(Pairs(i, i + 4));
  }
}

// Three operands under two operators: precedence and grouping, as values,
// as assignments and as conditions.
TEST_F(ExpEngineDiffTest, PrecedenceAssignmentsAndConditions) {
  const char* const values[] = {"2", "D", "-1.5", "T$", "N{}", "M(1)", "FN#SLEN(U$)", "(1+2)"};
  const char* const ops[] = {"+", "-", "*", "/", "!", "==", "<", "&&", "|", "@"};
  std::vector<std::string> exprs;
  for (const char* a : values)
    for (const char* op1 : ops)
      for (const char* op2 : ops) exprs.push_back(std::string(a) + op1 + "3" + op2 + "D");
  ExpectSame(exprs);
  ExpectSame(exprs, true);
  std::vector<std::string> assigns;
  for (const char* target : {"X", "Y#", "Z$", "M(3)", "Q$(2)", "N{}", "T{}", "_G$", "_F$", "NEW$", "(X)", "FN$TRIM(1)"})
    for (const char* v : values) assigns.push_back(std::string(target) + "=" + v + "+1;" + target);
  ExpectSame(assigns);
}

// Lists, signs, nesting, calls over their own text and errors of scanning.
TEST_F(ExpEngineDiffTest, ListsCallsAndErrors) {
  const std::vector<std::string> cases = {
      "1;2;3", ";;", "", "(;;)+1", "-D", "--3", "2*-D", "-'a'", "T$+-1", "X=Y#=2.5;X+Y#",
      "FN$MIDS(1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17)", "FN$CHRS(;3)", "FN$MIDS('abcdef';;2)",
      "EXP$('[$1_|$2_]';A#*2;T$+'x')", "EXP$(1+'a';2)", "CHK$(1;CHK$(0;'a';CHK$(1;'deep';'no'));'c')",
      "CHK$(1+'a';'x';'y')", "CHK$(;'x';'y')", "CHK#()", "_#(3)", "M(1;2)", "M('a')", "M(1+'a')",
      "Q$(FN#SLEN(T$)-6)", "(1+2", "1+2)", "A B", "1 + 2", "2=>3", "(1)2", "FN$TRIM('a')x", "X=(", "'a'+",
      "+", "=5", "X=", "5=X", "1+(2+(3+'a'))", "FN$TRIM(FN$MIDS('abc';'x'))", "X=1;Y#=(2;'b'*2);Z$='never'",
      "(FN$MIDS('ab';5);T$)+T$", "_PRECIS=0;7/2;_PRECIS=2", "_PRECIS=9;1/3", "92233720368547758.08",
      "T$+(T$='new')+T$", "Z$=T$;T$=T$+T$;Z$+T$", "_K#*2+_F$", "_G$='g';_G$+_F$", "@X", ".abc", ".top",
  };
  ExpectSame(cases);
  ExpectSame(cases, true);
  // Nesting around the evaluator's limit.
  for (int n : {60, 66, 150, 199, 200, 201, 260}) {
    std::string deep(static_cast<size_t>(n), '(');
    deep += "1" + std::string(static_cast<size_t>(n), ')');
    std::string signs = std::string(static_cast<size_t>(n), '-') + "1";
    ExpectSame({deep, signs, "1+" + deep});
  }
}

}  // namespace
}  // namespace eng::test

namespace eng::test {
namespace {

std::string Value(const std::string& text) {
  ScratchScope scope;
  const Status s = ExpEvalText(StrOf(text));
  if (s == 1) return ScratchTop().str();
  if (s < kStFirstWarning) return DecToText(NumAccValue()).str() + (s ? "/" + std::to_string(s) : "");
  return "<" + std::to_string(s) + ">";
}

// A text made at run time is compiled once and found again by its text; what
// changes in the runtime between two evaluations is still seen: a function
// registered since, a variable declared since, a field provider set since,
// and a fresh start.
TEST_F(ExpTest, CachedTextsFollowTheRuntime) {
  ASSERT_EQ(FnInstallValueBuiltins(), kOk);
  EXPECT_EQ(Value("LATER(2)+1"), "1");  // an array element until a function takes the name
  auto twice = [](FnArgs& a) -> Status {
    FnIntArg v = FnArgInt(a, 1, 0);
    if (v.status) return v.status;
    return ExpPushInt(static_cast<int16_t>(v.value * 2));
  };
  ASSERT_EQ(FnRegister(StrOf("LATER"), twice), kOk);
  EXPECT_EQ(Value("LATER(2)+1"), "5");
  EXPECT_EQ(Value("FN$MIDS('abc';LATER(1))"), "bc");  // an argument item, compiled on its own

  EXPECT_EQ(Value("NEWV#+1"), "1");
  EXPECT_EQ(Value("NEWV#=5"), "5");
  EXPECT_EQ(Value("NEWV#+1"), "6");

  EXPECT_EQ(Value("_F$+'!'"), "!");
  HookSetFn(&Provider, kHookFieldProvider);
  EXPECT_EQ(Value("_F$+'!'"), "prov!");
  HookSet(HookEntry{}, kHookFieldProvider);

  CoreRuntimeReset();
  MemSetLimits(kArenaProgramKb, 0xFFFF);
  ASSERT_EQ(DynStrInit(), kOk);
  ASSERT_EQ(ObjTableInit(), kOk);
  ASSERT_EQ(VarInitSystem(), kOk);
  EXPECT_TRUE(Core().exp.texts.empty());
  EXPECT_EQ(Value("NEWV#+1"), "1");
}

}  // namespace
}  // namespace eng::test
