/*
 * Tests the text builders that work on StrPair values. Results that need new bytes become the
 * newest scratch entry, which ScratchMark(-1) counts without changing anything and
 * ScratchMark(mark) winds back. StrSub and StrOr instead return views into their input. A failed
 * input travels as a StrFail value that S prints as a fail marker with its code. Results past the
 * length limit, or that do not fit a full arena, fail without leaving partial work, so the arena's
 * mark and top offset are the same after the failure.
 */
#include "core/text/str_build.h"

#include <cstring>
#include <string>
#include <string_view>

#include "core/messages/err_register.h"
#include "core/text/str_case.h"
#include "tests/support/core_fixture.h"

namespace eng::test {
namespace {

using namespace std::literals;
using StrBuildTest = CoreTest;

TEST_F(StrBuildTest, CopyConcatJoin) {
  uint16_t mark = ScratchMark(-1);
  StrPair c = StrConcat(StrOf("ab"), StrOf("cd"));
  EXPECT_EQ(S(c), "abcd");
  // One concatenation adds exactly one scratch entry, the result itself.
  EXPECT_EQ(ScratchMark(-1), mark + 1);
  // The string_view literal keeps the embedded NUL, so StrCopy copies by length and not up to the
  // first NUL.
  EXPECT_EQ(S(StrCopy(StrOf("x\0y"sv))), "x\0y"sv);
  EXPECT_EQ(S(StrJoin(StrOf("a"), StrOf(", "), StrOf("b"))), "a, b");
  // An empty side drops the separator as well: joining "" and "b" gives "b", not ", b".
  EXPECT_EQ(S(StrJoin(StrOf(""), StrOf(", "), StrOf("b"))), "b");
  EXPECT_EQ(S(StrJoin(StrOf("a"), StrOf(", "), StrOf(""))), "a");
  // A failed operand makes the whole result fail, and the operand's code is kept.
  EXPECT_EQ(S(StrConcat(StrFail(kStDataError), StrOf("b"))), "<fail 163>");
  StrPair b = StrOf("b");
  // StrOr returns its second argument when the first is empty, and hands back b's own pointer.
  EXPECT_EQ(StrOr(StrOf(""), b).ptr, b.ptr);  // no copy
  EXPECT_EQ(S(StrOr(StrOf("a"), b)), "a");
}

TEST_F(StrBuildTest, TextsLongerThanTheLimitFail) {
  std::string big(40000, 'x');
  // 40000 + 40000 = 80000 is past the 65535 a uint16_t length can hold, so the result fails.
  EXPECT_EQ(S(StrConcat(StrOf(big), StrOf(big))), "<fail 146>");
  EXPECT_EQ(S(StrJoin(StrOf(big), StrOf(","), StrOf(big))), "<fail 146>");
  EXPECT_EQ(S(StrRepeat(StrOf("ab"), 40000)), "<fail 146>");
  // Enclosing adds two characters, and 65535 + 2 = 65537 is too long. By contrast 2 × 30000 =
  // 60000 still fits.
  EXPECT_EQ(S(StrEnclose(StrOf(std::string(65535, 'x')), '(')), "<fail 146>");
  EXPECT_EQ(StrRepeat(StrOf("ab"), 30000).len, 60000);
}

TEST_F(StrBuildTest, Substrings) {
  struct Case {
    int32_t start;
    uint16_t len;
    std::string_view expect;
  } cases[] = {
      {-2, 0xFFFF, "ef"}, {-3, 2, "de"}, {9, 2, ""},     {0, 0xFFFF, "abcdef"}, {2, 2, "cd"},
      {4, 9, "ef"},       {-9, 2, "ab"}, {6, 1, ""},     {0, 0, ""},
  };
  StrPair t = StrOf("abcdef");
  for (const Case& c : cases) {
    // A negative start counts from the end, so -3 on "abcdef" starts at 'd'. A start before the
    // beginning is clamped, so -9 with length 2 gives "ab". A start at or past the end gives "",
    // and 0xFFFF takes the rest of the text.
    StrPair s = StrSub(t, c.start, c.len);
    EXPECT_EQ(S(s), c.expect) << c.start << "," << c.len;
    EXPECT_FALSE(Core().arena.Holds(s.ptr) && s.len) << "no copy";
  }
}

TEST_F(StrBuildTest, RepeatCharAndCStrings) {
  EXPECT_EQ(S(StrRepeat(StrOf("ab"), 3)), "ababab");
  EXPECT_EQ(S(StrRepeat(StrOf("ab"), 0)), "");
  EXPECT_EQ(S(StrChar('z')), "z");
  EXPECT_EQ(S(StrFromCCopy("hola")), "hola");
  EXPECT_EQ(S(StrFromCCopy(nullptr)), "<fail 163>");
  // StrToC copies the two bytes into the arena and ends them with a NUL.
  const char* c = StrToC(StrOf("ab\0"sv.substr(0, 2)));
  EXPECT_STREQ(c, "ab");
  EXPECT_TRUE(Core().arena.Holds(c));
  EXPECT_STREQ(StrToC(StrFail(kStDataError)), "");
  EXPECT_STREQ(StrAsCString(StrOf("x")), "x");
  // The C string's length, 3, plus 2 gives 5.
  EXPECT_EQ(StrCLenPlus("abc", 2), 5u);
}

TEST_F(StrBuildTest, QuotesAndBrackets) {
  EXPECT_EQ(S(StrQuote(StrOf("abc"))), "'abc'");
  // StrQuote uses single quotes unless the text contains one, in which case it uses double quotes.
  // Text holding both kinds fails.
  EXPECT_EQ(S(StrQuote(StrOf("it's"))), "\"it's\"");
  EXPECT_EQ(S(StrQuote(StrOf("it's \"x\""))), "<fail 163>");
  EXPECT_EQ(StrBracketPartner('('), ')');
  EXPECT_EQ(StrBracketPartner('<'), '>');
  EXPECT_EQ(StrBracketPartner('|'), '|');
  EXPECT_EQ(S(StrEnclose(StrOf("a"), '[')), "[a]");
  EXPECT_EQ(S(StrEnclose(StrOf("a"), '|')), "|a|");
  struct Case {
    std::string_view text;
    char opener;
    bool plain;
    std::string_view inner;
  } cases[] = {
      {"f(a(b)c)d", '(', false, "a(b)c"}, {"f(a(b c", '(', false, ""}, {"x{y}", '{', false, "y"},
      {"(a')'b)", '(', false, "a')'b"},   {"(a')'b)", '(', true, "a'"},  {"|ab|c", '|', false, "ab"},
      {"'(x)'(y)", '(', false, "y"},      {"a'b'c", '\'', false, "b"},
  };
  // StrBracketInner returns the text between the first opener and its matching partner, counting
  // nested openers. Quotes hide brackets unless plain is true, so "(a')'b)" gives "a')'b" normally
  // but "a'" with plain. An unclosed bracket gives "".
  for (const Case& c : cases) EXPECT_EQ(S(StrBracketInner(StrOf(c.text), c.opener, c.plain)), c.inner) << c.text;
  EXPECT_TRUE(StrIsBracketed(StrOf("(x)"), '('));
  EXPECT_TRUE(StrIsBracketed(StrOf("()"), '('));
  EXPECT_FALSE(StrIsBracketed(StrOf("("), '('));
  EXPECT_FALSE(StrIsBracketed(StrOf("(x]"), '('));
}

TEST_F(StrBuildTest, ReplaceAndCount) {
  struct Case {
    std::string_view text, find, repl;
    bool plain;
    std::string_view expect;
  } cases[] = {
      {"aa", "a", "aa", false, "aaaa"},       // the inserted text is not rescanned
      {"a'b'c", "'", "", false, "abc"},       // a one-character quote is searched plainly
      {"a,'b,c',d", ",", ";", false, "a;'b,c';d"},
      {"a,'b,c',d", ",", ";", true, "a;'b;c';d"},
      {"abab", "ab", "", false, ""},
      {"abc", "", "x", false, "abc"},
      {"xyz", "q", "r", false, "xyz"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(S(StrReplaceAll(StrOf(c.text), StrOf(c.find), StrOf(c.repl), c.plain)), c.expect) << c.text;
    // StrReplaceAllStatus leaves its result as the newest scratch entry. The mark is wound back
    // after each case so every case starts with the same arena.
    uint16_t mark = ScratchMark(-1);
    EXPECT_EQ(StrReplaceAllStatus(StrOf(c.text), StrOf(c.find), StrOf(c.repl), c.plain), kOk);
    EXPECT_EQ(S(ScratchTop()), c.expect);
    ScratchMark(mark);
  }
  EXPECT_EQ(StrCountOf(StrOf("aaaa"), StrOf("aa"), false), 2);
  EXPECT_EQ(StrCountOf(StrOf("a,'b,c',d"), StrOf(","), false), 2);
  // An empty search text counts as zero occurrences, not as a match at every position.
  EXPECT_EQ(StrCountOf(StrOf("abc"), StrOf(""), false), 0);
}

TEST_F(StrBuildTest, ReplaceFailureIsRecordedUnderConcatenation) {
  std::string big(40000, 'a');
  // The Status form returns the code without recording it. The StrPair form below records both the
  // code and the module kModStrConcat.
  EXPECT_EQ(StrReplaceAllStatus(StrOf(big), StrOf("a"), StrOf("aa"), false), kStStringTooLong);
  EXPECT_EQ(ErrLastCode(), 0);
  EXPECT_EQ(S(StrReplaceAll(StrOf(big), StrOf("a"), StrOf("aa"), false)), "<fail 160>");
  EXPECT_EQ(ErrLastCode(), 160);
  EXPECT_EQ(ErrLastModule(), kModStrConcat);
}

TEST_F(StrBuildTest, OverwritingInPlace) {
  // Overwriting keeps the original length. -1 writes at the last byte and cuts "XY" to "X", and a
  // start past the end leaves the text unchanged.
  EXPECT_EQ(S(StrOverwrite(StrOf("abcdef"), 2, StrOf("XY"))), "abXYef");
  EXPECT_EQ(S(StrOverwrite(StrOf("abcdef"), -1, StrOf("XY"))), "abcdeX");
  EXPECT_EQ(S(StrOverwrite(StrOf("abc"), 7, StrOf("XY"))), "abc");
  char buf[] = "abcdef";
  StrPair target{buf, 6};
  // -2 on six bytes writes at offset 4, and "XYZ" is cut to "XY" so the buffer stays six
  // characters long.
  EXPECT_EQ(StrPutAt(target, -2, StrOf("XYZ")), kOk);
  EXPECT_STREQ(buf, "abcdXY");
  EXPECT_EQ(StrWriteAt(target, 0, StrOf("Q")), kOk);
  EXPECT_STREQ(buf, "QbcdXY");
  EXPECT_EQ(StrPutAt(target, 0, StrFail(kStDataError)), kStDataError);
  // A failure in either the target or the text is returned as that input's code, and nothing is
  // written.
  EXPECT_EQ(StrPutAt(StrFail(kStBadData), 0, StrOf("x")), kStBadData);
}

TEST_F(StrBuildTest, AppendInPlaceKeepsWithinTheBuffer) {
  char buf[8] = {'a', 'b', 'c', 0, 0, 0, 0, '#'};
  // The appended text goes into buf after its first 3 bytes while the total must stay within 7.
  // The result is a view on buf itself.
  StrPair r = StrAppendInPlace(StrOf("xyz"), buf, 3, 7);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.ptr, buf);
  EXPECT_EQ(S(r), "abcxyz");
  // 6 + 2 = 8 is more than 7, so this append fails and the bytes after the used part are left
  // alone.
  r = StrAppendInPlace(StrOf("12"), buf, 6, 7);
  EXPECT_EQ(S(r), "<fail 168>");
  EXPECT_EQ(buf[6], 0);
  EXPECT_EQ(buf[7], '#');
}

}  // namespace
}  // namespace eng::test

namespace eng::test {
namespace {

TEST_F(StrBuildTest, AFullArenaFailsAndLeavesNothingBehind) {
  // Seven reservations of 65535 bytes each, made with kFillLeave, fill almost all of the arena
  // before the checks.
  for (int i = 0; i < 7; ++i) ASSERT_EQ(ScratchReserve(65535, kFillLeave), kOk);
  uint16_t mark = ScratchMark(-1);
  uint32_t top = Core().arena.top_offset();
  // 65,532 bytes are left: anything rounding up to 65,536 does not fit.
  EXPECT_EQ(StrError(StrRepeat(StrOf("ab"), 32767)), kStOutOfMemory);
  EXPECT_EQ(StrError(StrCase(StrOf(std::string(65534, 'a')), 1)), kStOutOfMemory);
  EXPECT_EQ(StrError(StrConcat(StrOf(std::string(40000, 'a')), StrOf(std::string(25534, 'b')))), kStOutOfMemory);
  EXPECT_STREQ(StrToC(StrOf(std::string(65534, 'a'))), "");
  EXPECT_EQ(ScratchMark(-1), mark);
  EXPECT_EQ(Core().arena.top_offset(), top);
}

}  // namespace
}  // namespace eng::test
