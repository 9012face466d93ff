/*
 * Runs the value builtins through a fixture that installs them, pins the local clock to 2024-03-05
 * 09:07:30, sets the language to ES, and evaluates expression text. Each Check case compares the
 * status, and also the rendered text when the status is a success. Each case also requires the
 * process-argument list to be empty afterwards. Two tests run the same expressions twice and
 * compare the results: once as normally installed, and once with fast paths nulled or CHK handlers
 * wrapped. Other tests build state with assignments first, such as sorted sets, accumulator slots,
 * command-line switches and a registered application function.
 */
#include "core/builtins/fn_builtins.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "core/builtins/fn_call.h"
#include "core/expr/exp_code.h"
#include "core/messages/err_register.h"
#include "core/numbers/clock.h"
#include "core/start/cmd_line.h"
#include "core/store/dyn_strings.h"
#include "core/store/runtime.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "tests/support/exp_fixture.h"

namespace eng::test {
namespace {

// Numbers are rendered with _PRECIS (2) decimals and trailing zeros dropped:
// zero reads as the empty text.
struct Case {
  // Expression text handed to Eval.
  const char* expr;
  // Expected status. In these cases 0 goes with a numeric result and 1 with a text result;
  // anything at or above kStFirstWarning is a failure, whose text is not compared.
  Status status;
  // Expected rendered text, checked only when the expected status is a success.
  const char* text;
};

class FnBuiltinTest : public ExpTest {
 protected:
  // The pinned clock fixes the "today" and "now" cases (20240305, 0907), and ES makes dates parse
  // day first and spell months in Spanish.
  void SetUp() override {
    ExpTest::SetUp();
    // Builtins must be installed before any expression can resolve FN$ or FN# names.
    ASSERT_EQ(FnInstallValueBuiltins(), kOk);
    ClockSetFixedLocal(LocalTime{2024, 3, 5, 9, 7, 30, 0});
    DynStrSet(sl::kSettings, sl::kLanguage, StrOf("ES"));
  }
  void TearDown() override {
    // Resets the clock before the base teardown so the fixed time does not carry into other
    // fixtures.
    ClockReset();
    ExpTest::TearDown();
  }
  // For statements that only set up state, such as assignments, where any warning or error ends
  // the test.
  static void Run(const std::string& statement) { ASSERT_LT(Eval(statement).status, kStFirstWarning) << statement; }
  static void Check(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
      EvalResult r = Eval(c.expr);
      EXPECT_EQ(r.status, c.status) << c.expr;
      // Comparing text only after a matching success status keeps a failing case down to one
      // status message.
      if (r.status == c.status && c.status < kStFirstWarning) {
        EXPECT_EQ(r.text, c.text) << c.expr;
      }
      // Every evaluation, including failing ones, must release the argument entries it pushed onto
      // kProcArgs.
      EXPECT_EQ(DynStrCount(sl::kProcArgs), 0) << c.expr;
    }
  }
};

// FN$CHRS repeats a character code (65 gives "A", 45 three times gives "---") or a text. Counts of
// zero or below give the empty text, and 'abc' repeated 30000 times overflows to kStStringTooLong.
TEST_F(FnBuiltinTest, TextLengthsAndRepeats) {
  Check({
      {"FN#SLEN('abc')", 0, "3"},
      {"FN#SLEN('')", 0, ""},
      {"FN#SLEN(12)", kStIncompatibleTypes, ""},
      {"FN#SLEN()", kStSyntax, ""},
      {"FN#SLEN('a';'b')", kStSyntax, ""},
      {"FN$CHRS(65)", 1, "A"},
      {"FN$CHRS(65;1)", 1, "A"},  // an omitted trailing argument takes its default
      {"FN$CHRS(45;3)", 1, "---"},
      {"FN$CHRS('ab';3)", 1, "ababab"},
      {"FN$CHRS('x';0)", 1, ""},
      {"FN$CHRS('x';-2)", 1, ""},
      {"FN$CHRS(;2)", 1, ""},
      {"FN$CHRS('a';'b')", kStIncompatibleTypes, ""},
      {"FN$CHRS()", kStSyntax, ""},
      {"FN#SLEN(FN$CHRS('abc';30000))", kStStringTooLong, ""},
  });
}

// A negative start counts from the end: on 'abcdef', -2 gives "ef" and -3 with length 2 gives
// "de". A start of 0 behaves like 1, and lengths running past the end are clipped.
TEST_F(FnBuiltinTest, Substrings) {
  Check({
      {"FN$MIDS('abcdef';-2)", 1, "ef"},
      {"FN$MIDS('abcdef';2;3)", 1, "bcd"},
      {"FN$MIDS('abcdef';2)", 1, "bcdef"},
      {"FN$MIDS('abcdef';-1)", 1, "f"},
      {"FN$MIDS('abcdef';-3;2)", 1, "de"},
      {"FN$MIDS('abcdef';-10;2)", 1, "ab"},  // clipped to the text
      {"FN$MIDS('abcdef';0;2)", 1, "ab"},
      {"FN$MIDS('abc';5)", 1, ""},
      {"FN$MIDS('abc';3;100)", 1, "c"},
      {"FN$MIDS('abc';1;0)", 1, ""},
      {"FN$MIDS('';1)", 1, ""},
      {"FN$MIDS('x')", kStSyntax, ""},
      {"FN$MIDS('abc';1;2;3)", kStSyntax, ""},
      {"FN$MIDS(5;1)", kStIncompatibleTypes, ""},
      {"FN$MIDS('abc';'1')", kStIncompatibleTypes, ""},
  });
}

// FN$MIDS and FN$TRIM take the machine's numbers and texts directly when the
// call has their common shape; every call gives what the general path gives.
TEST_F(FnBuiltinTest, MachineValuePathsGiveWhatTheGeneralPathGives) {
  // The inputs cover fractional positions, values beyond 16 bits, empty arguments, wrong counts
  // and wrong types, so that both paths are compared on failures as well as results.
  const char* const exprs[] = {
      "FN$MIDS('abcdef';2;3)", "FN$MIDS('abcdef';-2)", "FN$MIDS('abcdef';0;2)", "FN$MIDS('abcdef';-10;2)",
      "FN$MIDS('abc';5)", "FN$MIDS('abc';3;100)", "FN$MIDS('abc';1;0)", "FN$MIDS('abc';1;-5)", "FN$MIDS('';1)",
      "FN$MIDS('abcdef';1.5;2.49)", "FN$MIDS('abcdef';2.5;1.5)", "FN$MIDS('abcdef';-1.5)",
      "FN$MIDS('abcdef';65537;2)",  // kept to 16 bits as the general path keeps it
      "FN$MIDS('abcdef';1;65538)", "FN$MIDS('abcdef';32769)", "FN$MIDS(FN$CHRS(27);1)", "FN$MIDS('abc';;2)",
      "FN$MIDS('abc';1;)", "FN$MIDS('x')", "FN$MIDS('abc';1;2;3)", "FN$MIDS(5;1)", "FN$MIDS('abc';'1')",
      "FN$TRIM(' \ta ')", "FN$TRIM(' a ';'LEFTTRIM')", "FN$TRIM(' a ';'rightrim')", "FN$TRIM(' a ';'BothTrim')",
      "FN$TRIM('  ab ';'FIT')", "FN$TRIM(' a ';'NOPE')", "FN$TRIM(' a ';'LEFTTRIMX')", "FN$TRIM(12.5)",
      "FN$TRIM()", "FN$TRIM(' a ';2)", "FN$TRIM(FN$CHRS(27))", "FN$TRIM(' a ';'LEFTTRIM';3)", "FN$TRIM('   ')",
      "FN$MIDS(FN$TRIM(' abc ');2;1)+FN$TRIM(FN$MIDS(' xyz ';1;3))+FN$MIDS('q';1)",
  };
  // Results taken with the fast paths in place, compared later one by one against the general
  // path.
  std::vector<EvalResult> fast;
  for (const char* e : exprs) {
    fast.push_back(Eval(e));
    EXPECT_EQ(DynStrCount(sl::kProcArgs), 0) << e;
  }
  // Scratch-arena depth before the general runs; each run must leave the arena at exactly this
  // mark.
  const uint16_t mark = ScratchMark(-1);
  // With a null fast path installed, the same expressions go through the general handler.
  ASSERT_EQ(FnInstallFastPath(kFnMids, nullptr), kOk);
  ASSERT_EQ(FnInstallFastPath(kFnTrim, nullptr), kOk);
  for (size_t i = 0; i < std::size(exprs); ++i) {
    EvalResult general = Eval(exprs[i]);
    EXPECT_EQ(fast[i].status, general.status) << exprs[i];
    EXPECT_EQ(fast[i].text, general.text) << exprs[i];
    EXPECT_EQ(ScratchMark(-1), mark) << exprs[i];
  }
  // A path goes only beside a direct handler.
  EXPECT_EQ(FnInstallFastPath(kFnFileFind, nullptr), kStDataOutBound);
}

// The handlers of CHK# and CHK$ as installed, called through a handler of
// another kind (so that the machine calls them over their text).
FnHandler stock_chk_num = nullptr, stock_chk_str = nullptr;
// Each wrapper only forwards to the saved handler, so stock_chk_num and stock_chk_str must be set
// before the wrappers are installed.
Status ChkNumAside(FnArgs& a) { return stock_chk_num(a); }
Status ChkStrAside(FnArgs& a) { return stock_chk_str(a); }

// CHK# and CHK$ run by the machine give what their handlers give when called
// over their text, on an arena with room and on one too full for the
// entries of that call (few entries left, or few bytes). The machine makes
// those entries only when they would not fit: with a little more room than
// they take, the branch has that room, and where the call over the text
// runs out (145) the machine may give the value it gives with room.
TEST_F(FnBuiltinTest, ConditionalsOnANearlyFullArenaGiveWhatTheirHandlersGive) {
  // Covers a true and a false condition, a text condition, empty arguments and a text branch for
  // CHK#.
  const char* const exprs[] = {"CHK#(1;5;7)", "CHK#(0;5;7)", "CHK$(2>1;'yes';'no')", "CHK$(0;'yes';'no')",
                               "CHK$('a';'y';'n')", "CHK#(;1;2)", "CHK$(1;;'n')", "CHK#(1;'t';2)"};
  ScratchArena& arena = Core().arena;
  // The outcome on an arena left with `entries` entries and `bytes` bytes
  // of room: the status, the result's bytes and the entries it took.
  auto outcome = [&](const ExpCode& code, int entries, uint32_t bytes) {
    const uint16_t mark = ScratchMark(-1);
    // Reserves filler blocks of at most 16384 bytes until free data is down to bytes+4. A nonzero
    // return from ScratchReserve stops the fill early.
    while (arena.data_size() - arena.top_offset() > bytes + 4) {
      const uint32_t room = arena.data_size() - arena.top_offset() - bytes - 4;
      if (ScratchReserve(std::min<uint32_t>(room, 16384), kFillLeave)) break;
    }
    // Adds empty entries until current()+1+entries reaches capacity(). For example, with capacity
    // 50 and 2 entries wanted, it stops when current() is 47.
    while (arena.current() + 1 + entries < arena.capacity())
      if (ScratchReserve(0, kFillLeave)) break;
    // The mark after filling, so the count in the outcome is only what the evaluation itself
    // pushed.
    const uint16_t filled = ScratchMark(-1);
    const Status s = ExpCodeEvalText(code);
    // The outcome reads "status entries [text]", with the text present only on success.
    std::string out = std::to_string(s) + " " + std::to_string(ScratchMark(-1) - filled);
    if (s < kStFirstWarning) out += " [" + ScratchTop().str() + "]";
    ScratchMark(mark);
    return out;
  };
  struct Room {
    int entries;
    uint32_t bytes;
  };
  // The first room is ample and serves as the reference. The rest starve entries (0 to 3) or bytes
  // (4 to 24).
  const Room rooms[] = {{100, 60000}, {0, 60000}, {1, 60000}, {2, 60000}, {3, 60000},
                        {100, 4},     {100, 8},   {100, 12},  {100, 16},  {100, 24}};
  for (const char* e : exprs) {
    const std::shared_ptr<const ExpCode> code = ExpCompile(StrOf(e));
    ASSERT_NE(code, nullptr) << e;
    std::vector<std::string> machine;
    // Outcomes with the stock handlers still installed, that is, run by the machine.
    for (const Room& r : rooms) machine.push_back(outcome(*code, r.entries, r.bytes));
    stock_chk_num = Core().fn.builtins[kFnChkNum];
    stock_chk_str = Core().fn.builtins[kFnChkStr];
    ASSERT_EQ(FnInstallBuiltin(kFnChkNum, ChkNumAside), kOk);
    ASSERT_EQ(FnInstallBuiltin(kFnChkStr, ChkStrAside), kOk);
    for (size_t i = 0; i < std::size(rooms); ++i) {
      const std::string handler = outcome(*code, rooms[i].entries, rooms[i].bytes);
      // When the wrapped handler runs out of room ("145 0"), the machine's result is accepted only
      // if it equals its own ample-room result.
      if (machine[i] != handler && handler == "145 0") {
        EXPECT_EQ(machine[i], machine[0]) << e << " with " << rooms[i].entries << " entries and " << rooms[i].bytes
                                          << " bytes left";
        continue;
      }
      EXPECT_EQ(machine[i], handler) << e << " with " << rooms[i].entries << " entries and " << rooms[i].bytes
                                     << " bytes left";
    }
    // The stock handlers are restored after each expression, so the next expression's machine runs
    // use them again.
    ASSERT_EQ(FnInstallBuiltin(kFnChkNum, stock_chk_num), kOk);
    ASSERT_EQ(FnInstallBuiltin(kFnChkStr, stock_chk_str), kOk);
  }
}

// FIT upper-cases a text with no padding ('ab' gives "AB") but only trims a padded one. ENVELOP$
// takes the character code of the opening mark (40, 91) and closes with its pair, defaulting to a
// single quote.
TEST_F(FnBuiltinTest, TrimEncloseAndMask) {
  Check({
      {"FN$TRIM(' a ';'LEFTTRIM')", 1, "a "},
      {"FN$TRIM(' a ';'RIGHTRIM')", 1, " a"},
      {"FN$TRIM(' \ta ')", 1, "a"},
      {"FN$TRIM(' a ';'bothtrim')", 1, "a"},
      {"FN$TRIM(\"  'x y' \";'FIT')", 1, "x y"},
      {"FN$TRIM('ab';'FIT')", 1, "AB"},
      {"FN$TRIM('  ab ';'FIT')", 1, "ab"},
      {"FN$TRIM(' a ';'NOPE')", kStSyntax, ""},
      {"FN$TRIM(12.5)", 1, "12.5"},  // a number is written first, zeros dropped
      {"FN$TRIM()", 1, ""},           // the count is not checked
      {"ENVELOP$('a')", 1, "'a'"},
      {"ENVELOP$('a';40)", 1, "(a)"},
      {"ENVELOP$('a';91)", 1, "[a]"},
      {"ENVELOP$(5)", kStIncompatibleTypes, ""},
      {"ENVELOP$()", kStSyntax, ""},
      {"FN$MASK('#,###.##';1234.5;1)", 1, "1,234.50"},
      {"FN$MASK('\\\\-\\\\';'1234')", 1, "12-34"},
      {"FN$MASK('\\\\-\\\\';1234)", 1, "12-34"},
      {"FN$MASK('##')", kStSyntax, ""},
      {"FN$MASK(1;'2')", kStIncompatibleTypes, ""},
  });
}

// CLEAN collapses runs of spaces. FILTER keeps only the listed characters, or with a fourth
// argument maps each two-character token to one letter: '<=' to L, '>=' to G, '<>' to N.
TEST_F(FnBuiltinTest, Changes) {
  Check({
      {"FN$CHNG('a  b   c';'CLEAN')", 1, "a b c"},
      {"FN$CHNG('abc';'b';'xx')", 1, "axxc"},
      {"FN$CHNG('abcb';'b')", 1, "ac"},
      {"FN$CHNG('aXa';'UCASE')", 1, "AXA"},
      {"FN$CHNG('aXa';'LCASE')", 1, "axa"},
      {"FN$CHNG('a1b2';'FILTER';'0123456789')", 1, "12"},
      {"FN$CHNG('<=a>=b<>';'FILTER';'<=>=<>';'LGN')", 1, "LaGbN"},
      {"FN$CHNG('abc';'FILTER';'ab';'')", kStSyntax, ""},
      {"FN$CHNG(\"x'b'b\";'b';'c')", 1, "x'b'c"},    // quoted parts are skipped
      {"FN$CHNG(\"x'b'b\";'b';'c';1)", 1, "x'c'c"},  // a non-zero flag searches plainly
      {"FN$CHNG(\"x'b'b\";'b';'c';0)", 1, "x'b'c"},
      {"FN$CHNG('abc';'';'x')", 1, "abc"},
      {"FN$CHNG('abc')", kStSyntax, ""},
      {"FN$CHNG('abc';2)", kStIncompatibleTypes, ""},
  });
}

// Adding one month to 20240131 lands on 20240229, the end of the leap February. A date as the
// third argument gives the difference instead: 20230105 to 20240305 is 14 months. 'V' rolls an
// impossible 20240230 forward to 20240301.
TEST_F(FnBuiltinTest, NumbersAndDateArithmetic) {
  Check({
      {"FN#VALN('12.5')", 0, "12.5"},
      {"FN#VALN('-3')", 0, "-3"},
      {"FN#VALN('abc')", 0, ""},
      {"FN#VALN('20240131';'M';1)", 0, "20240229"},
      {"FN#VALN('20240305';'D';30)", 0, "20240404"},
      {"FN#VALN('20240305';'d';-5)", 0, "20240229"},
      {"FN#VALN('20240305';'Y';-1)", 0, "20230305"},
      {"FN#VALN('20240305';'D';'20240301')", 0, "4"},  // a date: the difference
      {"FN#VALN('20240305';'M';'20230105')", 0, "14"},
      {"FN#VALN('20240230';'V')", 0, "20240301"},
      {"FN#VALN('20240305';'V';'20240101')", 0, ""},
      {"FN#VALN('20240305';'Q')", kStSyntax, ""},
      {"FN#VALN(5)", kStIncompatibleTypes, ""},
      {"FN#VALN()", kStSyntax, ""},
  });
}

// Format 1 gives a two-digit year, 2 a four-digit year and 4 the Spanish long form. An invalid or
// negative date renders as ten spaces.
TEST_F(FnBuiltinTest, DatesAndTimes) {
  Check({
      {"FN$DATE('20240305';2)", 1, "05-03-2024"},
      {"FN$DATE(20240305;1)", 1, "05-03-24"},
      {"FN$DATE('5/3/24')", 1, "20240305"},  // parsed first (day first in Spanish)
      {"FN$DATE('1.12.2023';4)", 1, "01 de Diciembre de 2023"},
      {"FN$DATE()", 1, "20240305"},          // today
      {"FN$DATE('20240230';2)", 1, "          "},
      {"FN$DATE(-5;2)", 1, "          "},
      {"FN$DATE('x';'y')", kStIncompatibleTypes, ""},
      {"FN$DATE(1;2;3)", kStSyntax, ""},
      {"TIME$('12:30:15';3)", 1, "12:30:15"},
      {"TIME$()", 1, "0907"},               // now
      {"TIME$(;1)", 1, "09:07"},
      {"TIME$(5)", kStIncompatibleTypes, ""},
  });
}

// Codes 130 and 129 take the first argument as a file name and render that file's stamp.
TEST_F(FnBuiltinTest, DatesAndTimesOfFiles) {
  std::string name = ::testing::TempDir() + "fn_builtins_stamp.txt";
  FILE* f = std::fopen(name.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  // June 15 2021 12:34 local time: tm_mon counts from 0 and tm_year from 1900.
  std::tm tm{};
  tm.tm_year = 2021 - 1900;
  tm.tm_mon = 5;
  tm.tm_mday = 15;
  tm.tm_hour = 12;
  tm.tm_min = 34;
  // A value of -1 lets mktime choose daylight saving, so the stored stamp reads back as 12:34
  // local.
  tm.tm_isdst = -1;
  // Sets the access and modification times to the same instant.
  utimbuf times{std::mktime(&tm), std::mktime(&tm)};
  ASSERT_EQ(utime(name.c_str(), &times), 0);
  EXPECT_EQ(Eval("FN$DATE('" + name + "';130)").text, "15-06-2021");
  EXPECT_EQ(Eval("TIME$('" + name + "';129)").text, "12:34");
  // Removes the temporary file so repeated runs start without it.
  std::remove(name.c_str());
}

// FN$PARM counts items from 1 and takes the separator as a character code (59 for ';'). FN#PARM
// counts items or finds a position. With a third argument of 0 it matches numeric ranges (42 falls
// in item 2), and with a list it returns the matching value.
TEST_F(FnBuiltinTest, ListItems) {
  Check({
      {"FN$PARM('a,b,c';2)", 1, "b"},
      {"FN$PARM('a,b,c')", 1, ""},  // item -1
      {"FN$PARM('a,b,c';0)", 1, ""},
      {"FN$PARM('a,b,c';9)", 1, ""},
      {"FN$PARM('a;b';2;59)", 1, "b"},
      {"FN$PARM()", 1, ""},
      {"FN$PARM(5;1)", kStIncompatibleTypes, ""},
      {"FN#PARM('a,b,c')", 0, "3"},
      {"FN#PARM('')", 0, ""},
      {"FN#PARM('a,b,c';'b')", 0, "2"},
      {"FN#PARM('a,b,c';'z')", 0, ""},
      {"FN#PARM('1,2,3';2)", 0, "2"},  // a number compared as its text
      {"FN#PARM('1-9,10-99';42;0)", 0, "2"},
      {"FN#PARM('1-9,10-99';100;0)", 0, ""},
      {"FN#PARM('a,b,c';'b';'10,20.5,30')", 0, "20.5"},
      {"FN#PARM('a,b,c';'z';'10,20,30')", 0, ""},
      {"FN#PARM()", kStSyntax, ""},
      {"FN#PARM(1)", kStIncompatibleTypes, ""},
  });
}

TEST_F(FnBuiltinTest, SortedSets) {
  Check({{"SORT$('c,a,b')", 1, "a,b,c"}, {"SORT$('c,a,b';2)", 1, "c,b,a"}, {"SORT$()", kStSyntax, ""}});
  // In this set GET returns entries padded to three characters, so "a" reads back as "a  ".
  Run("H$=SORT$('NEW';3;3)");
  for (const char* v : {"c", "a", "b"}) Run(std::string("H$=SORT$('ADD';H$;'") + v + "')");
  Run("H$=SORT$('MOVE';H$;'TOP')");
  EXPECT_EQ(SysVarGet(kVarIer), 0);
  EXPECT_EQ(Eval("SORT$('GET';H$)").text, "a  ");
  Run("H$=SORT$('MOVE';H$;'NXT')");
  EXPECT_EQ(Eval("SORT$('GET';H$)").text, "b  ");
  Run("H$=SORT$('MOVE';H$;'BOT')");
  EXPECT_EQ(Eval("SORT$('GET';H$)").text, "c  ");
  // Moving on from the bottom entry does not fail; it reports through IER, which becomes 2.
  Run("H$=SORT$('MOVE';H$;'next')");
  EXPECT_EQ(SysVarGet(kVarIer), 2);
  Check({
      {"SORT$('ADD';H$;'toolong')", kStDataError, ""},
      {"SORT$('MOVE';H$;'XYZ')", kStSyntax, ""},
      {"SORT$('ADD';H$)", kStSyntax, ""},
      {"SORT$('GET';H$;1)", kStSyntax, ""},
      {"SORT$('NEW')", kStSyntax, ""},
      {"SORT$('KILL';H$)", 1, ""},
      {"SORT$('GET';H$)", kStDataError, ""},  // a freed set
      {"SORT$('KILL';H$)", kStDataError, ""},
      {"SORT$('GET';'junk')", kStDataError, ""},
  });
  // A unique set: re-adding "x" returns kStDuplicate instead of a failure.
  Run("U$=SORT$('NEW';2;2;1)");  // unique
  Run("U$=SORT$('ADD';U$;'x')");
  EvalResult dup = Eval("SORT$('ADD';U$;'x')");
  EXPECT_EQ(dup.status, kStDuplicate);  // informational: the set record still comes back
}

// List 31 behaves as a stack: 0 with a value pushes it, a bare call reads the last entry, and -1
// or -5 pop, with -5 taking only what is there. List 20 reads and writes by index.
TEST_F(FnBuiltinTest, StringListStore) {
  Check({
      {"_$(31;-1)", 1, ""},  // empty: the 127 is not returned
      {"_$(31;0;'x')", 1, "x"},
      {"_$(31;0;'y')", 1, "y"},
      {"_$(31)", 1, "y"},
      {"_$(31;-1)", 1, "y"},
      {"_$(31)", 1, "x"},
      {"_$(31;-5)", 1, "x"},  // pops what there is
      {"_$(31)", 1, ""},
      {"_$(20;3;'v')", 1, "v"},
      {"_$(20;3)", 1, "v"},
      {"_$(20;-1)", kStSyntax, ""},
      {"_$(39)", kStStrOutBound, ""},
      {"_$()", 1, ""},
      {"_$(31;0;5)", kStIncompatibleTypes, ""},
      {"_$(1;2;3;4)", kStSyntax, ""},
  });
  // The pops above must have emptied list 31 completely.
  EXPECT_EQ(DynStrCount(31), 0);
}

TEST_F(FnBuiltinTest, AccumulatorArray) {
  Run("_#(5)=1");
  Run("_#(10)=1");
  Run("_#(2)=3");
  Check({{"_#(5)", 0, "1"}, {"_#(1;1)", 0, "3"}, {"_#('DIM';2)", 0, "3"}, {"_#(9999)", 0, ""}});
  // 'CLS';10;5 clears slots 5 and 10 but leaves slot 2.
  Check({{"_#('CLS';10;5)", 0, ""}, {"_#(5)", 0, ""}, {"_#(10)", 0, "1"}, {"_#(2)", 0, "3"}});
  Run("_#(1)=7");
  Run("_ACUMX$='A,X'");
  ASSERT_EQ(Var("_ACUMX$"), "A,X");
  // Names listed in _ACUMX$ select slots; an unlisted name gives zero, rendered empty.
  Check({{"_#('X')", 0, "7"}, {"_#('A';2)", 0, "3"}, {"_#('Q')", 0, ""}});
  Check({{"_#('CLS')", 0, ""}, {"_#(10)", 0, ""}, {"_#(1)", 0, ""}});
  Check({{"_#()", kStSyntax, ""}, {"_#(1;'a')", kStIncompatibleTypes, ""}});
}

TEST_F(FnBuiltinTest, AccumulatedSums) {
  Check({
      {"FN#ACUM(I;I;1;4)", 0, "10"},
      {"FN#ACUM((I*2);(I);(1);(3))", 0, "12"},
      {"FN#ACUM('2.5';I;1;2)", 0, "5"},  // texts read as numbers
      {"FN#ACUM(I;I;5;4)", 0, ""},
      {"FN#ACUM(1)", kStSyntax, ""},
  });
  // A text loop variable is a syntax error, and the incident text begins with that variable's
  // name.
  EXPECT_EQ(Eval("FN#ACUM(1;I$;1;4)").status, kStSyntax);
  EXPECT_EQ(S(ErrIncidentText()).substr(0, 4), "I$\r\n");
  // The condition forms: add while the condition holds; the third item (or
  // the second again) decides whether to go on.
  Run("N=0");
  // N is incremented in the condition, so the values added are 1, 2 and 3, giving 6.
  EXPECT_EQ(Eval("FN#ACUM(N;(N=N+1)<=3)").text, "6");
  Run("N=0");
  EXPECT_EQ(Eval("FN#ACUM(10;N<2;(N=N+1)<2)").text, "20");
  EXPECT_EQ(Eval("FN#ACUM(10;0)").text, "");
  // An expression that sets its loop variable back does not make the loop endless.
  EXPECT_EQ(Eval("FN#ACUM(CHK#(1;I=1;0);I;1;3)").text, "3");
}

TEST_F(FnBuiltinTest, LazyConditionals) {
  Check({
      {"CHK#(0;X=5;2)", 0, "2"},
      {"CHK$(1;'yes';'no')", 1, "yes"},
      {"CHK$(0;'yes';'no')", 1, "no"},
      {"CHK$(1;5;'no')", 0, ""},  // 125: a number for CHK$, read as the empty text
      {"CHK$(0;'yes')", 1, ""},
      {"CHK#(0;1)", 0, ""},
      {"CHK#(1;'t';2)", kStAtypical, ""},
      {"CHK#('a';1;2)", kStIncompatibleTypes, ""},
      {"CHK#(1;1/0;2)", 0, ""},
      {"CHK#(1;'a'*2)", kStIncompatibleTypes, ""},
      {"CHK#(2>1;(3;4);5)", 0, "4"},
  });
  // X stayed undeclared, so the assignment in the untaken branch never ran; likewise 1/0 raises
  // nothing when not chosen.
  EXPECT_FALSE(VarLookup(StrOf("X")).declared());  // the other branch never ran
  EXPECT_EQ(Eval("CHK#(1;X=5;2)").text, "5");
  EXPECT_EQ(Var("X"), "5");
  // The number 5 chosen by CHK$ reads as the empty text, so the concatenation gives only "!".
  EXPECT_EQ(Eval("CHK$(1;5;'no')+'!'").text, "!");
}

TEST_F(FnBuiltinTest, MacrosTemplatesAndEnvironment) {
  // The /TRACE, /NAME and /LOW switches are read back by MACRO$ flag 4 and by ENVRON$.
  ASSERT_EQ(CmdLineStore(StrOf("\"/p/prog\" /TRACE:3 /NAME:'Mixed Case' /LOW:abc")), kOk);
  // ENVRON$ with code 3 returns this title.
  DynStrSet(sl::kSettings, sl::kTitle, StrOf("The title"));
  Run("B$='[1+1]'");
  Check({
      {"MACRO$('x[2+3]y')", 1, "x5y"},
      {"MACRO$('<[B$]>')", 1, "<[1+1]>"},
      {"MACRO$('<[B$]>';128)", 1, "<2>"},
      {"MACRO$('<[B]>';4;'B=two')", 1, "<TWO>"},
      {"MACRO$('<[TRACE]>';4)", 1, "<3>"},
      {"MACRO$('[1+1]*3';8)", 0, "6"},
      {"MACRO$(' B$ ';8)", 1, "[1+1]"},
      {"MACRO$('a[5 5]b')", kStSyntax, ""},
      {"MACRO$(5)", kStIncompatibleTypes, ""},
      {"MACRO$()", kStSyntax, ""},
      {"EXP$('[$1_]';ABC)", 1, "[ABC]"},
      {"EXP$('$1_+$2_=$1_';A(1;2); B )", 1, "A(1;2)+B=A(1;2)"},
      {"EXP$('$3_')", 1, "$3_"},
      {"EXP$(5;A)", kStIncompatibleTypes, ""},
      {"ENVRON$('x';3)", 1, "The title"},
      {"ENVRON$('TRACE')", 1, "3"},
      {"ENVRON$('NAME')", 1, "Mixed Case"},
      {"ENVRON$('LOW')", 1, "abc"},  // as given, not upper-cased
      {"ENVRON$('NOPE')", 1, ""},
      {"ENVRON$()", kStSyntax, ""},
      {"SQLCHILD(1;'a')", 0, ""},
  });
  EXPECT_EQ(SysVarGet(kVarSqlStk), 0);
}

// An application function registered by name gets its arguments, and its
// result comes back through the arena into the expression.
Status AppJoin(FnArgs& a) {
  // The count is the second argument, defaulting to 1; a bad type returns its status at once.
  FnIntArg n = FnArgInt(a, 2, 1);
  if (n.status) return n.status;
  StrPair t = FnArgStr(a, 1, StrPair{});
  if (!t.ok()) return StrError(t);
  std::string out;
  for (int i = 0; i < n.value; ++i) out += t.str() + "|";
  // Marks the result as text before writing it, so the caller reads the arena top as a string. For
  // example, 'xy' with 3 gives "xy|xy|xy|", length 9.
  a.result_text = true;
  StrPair r = ScratchText(out);
  return r.ok() ? kOk : StrError(r);
}

TEST_F(FnBuiltinTest, ApplicationFunctionsMixWithBuiltins) {
  // Registering by name lets the registered function nest with builtins and take CHK# as an
  // argument.
  ASSERT_EQ(FnRegister(StrOf("APPJOIN$"), AppJoin), kOk);
  Check({
      {"APPJOIN$(FN$MIDS('abc';2);2)", 1, "bc|bc|"},
      {"FN#SLEN(APPJOIN$('xy';3))", 0, "9"},
      {"FN$MIDS(APPJOIN$('q');1;1)+APPJOIN$('r';CHK#(1;2;0))", 1, "qr|r|"},
      {"APPJOIN$(1)", kStIncompatibleTypes, ""},
  });
}

// These names resolve but report kStNotAvailable instead of a syntax error.
TEST_F(FnBuiltinTest, RecordAndFileFunctionsAreNotAvailableYet) {
  Check({{"FILEFIND('x')", kStNotAvailable, ""}, {"READ$('x')", kStNotAvailable, ""}, {"IER()", kStNotAvailable, ""}});
}

}  // namespace
}  // namespace eng::test
