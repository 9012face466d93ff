/*
 * Tests how a value is read from a key string such as "/APNAME:PL /TRACE:3", where a name is
 * followed by ":" or "=". The modes give the value raw, unquoted, normalised to upper case, or in
 * plain form, where items are split by NUL bytes. StrKeyFind copies the value into the scratch
 * arena. StrJoinKeyValue builds "K=v".
 */
#include "core/text/str_keys.h"

#include <string_view>

#include "tests/support/core_fixture.h"

namespace eng::test {
namespace {

using namespace std::literals;
using StrKeysTest = CoreTest;

TEST_F(StrKeysTest, GetNormalisedValues) {
  struct Case {
    std::string_view text, name, expect;
  } cases[] = {
      {"/APNAME:PL /TRACE:3", "APNAME", "PL"},
      {"/APNAME:PL /TRACE:3", "TRACE", "3"},
      {"/XNAME:1", "NAME", ""},                // not inside another name
      {"/APNAME:pl", "APNAME", "PL"},          // normalised
      {"/APNAME:'pl x'", "APNAME", "pl x"},    // quoted: blanks kept, case kept
      {"A$:=x y:B%:=2", "B%", "2"},            // one "=" after ":" skipped
      {"A$:=x y:B%:=2", "A$", "X"},
      {"A$:='x y':B%:=2", "A$", "x y"},
      {"NAME=abc&X=1", "X", "1"},
      {"NAME=abc&X=1", "NAME", "ABC"},
      {"NAME:a/b", "NAME", "A"},
      {"NAME:'/home/u/f':X=1", "NAME", "/home/u/f"},
      {"'X:1' Y:2", "X", ""},                  // inside quotes
      {"X::=1", "X", ""},
  };
  // Each case looks up the name in the text and compares the value as a string. A name that is
  // missing, in quotes or part of a longer name reads as empty, and so does "X::=1".
  for (const Case& c : cases) EXPECT_EQ(S(StrKeyGet(StrOf(c.text), StrOf(c.name))), c.expect) << c.text << " " << c.name;
}

TEST_F(StrKeysTest, LocateAndModes) {
  StrSpan s = StrKeyLocate(StrOf("/A:12 /B:3"), StrOf("A"), 0);
  // In "/A:12" the value "12" starts at offset 3, just after "/A:", and ends at the blank, so its
  // length is 2.
  EXPECT_EQ(s.pos, 3);
  EXPECT_EQ(s.len, 2);
  // ":" is looked for before "=".
  s = StrKeyLocate(StrOf("K=1 K:2"), StrOf("K"), 0);
  // The value "2" after "K:" is at offset 6, even though "K=" comes earlier in the text.
  EXPECT_EQ(s.pos, 6);
  EXPECT_FALSE(StrKeyLocate(StrOf("/A:1"), StrOf("B"), 0).found());

  EXPECT_EQ(S(StrKeyGetMode(StrOf("K:'ab'"), StrOf("K"), kKeyRaw)), "'ab'");
  EXPECT_EQ(S(StrKeyGetMode(StrOf("K:'ab'"), StrOf("K"), kKeyUnquoted)), "ab");
  EXPECT_EQ(S(StrKeyGetMode(StrOf("K:ab"), StrOf("K"), kKeyNormalised)), "AB");

  // Plain mode: items split by NUL bytes, quotes and blanks count for nothing.
  std::string_view plain = "A:x y\0B:'q\0C=/u v"sv;
  EXPECT_EQ(S(StrKeyGetMode(StrOf(plain), StrOf("A"), kKeyPlain)), "x y");
  EXPECT_EQ(S(StrKeyGetMode(StrOf(plain), StrOf("C"), kKeyPlain)), "/u v");
  EXPECT_EQ(S(StrKeyGetMode(StrOf(plain), StrOf("B"), kKeyPlain)), "'q");
  // Plain mode, like the other modes, does not take the "A" inside "XA" as the key.
  EXPECT_EQ(S(StrKeyGetMode(StrOf("XA:1"sv), StrOf("A"), kKeyPlain)), "");
}

TEST_F(StrKeysTest, FindCopiesAndUnquotes) {
  uint16_t mark = ScratchMark(-1);
  StrPair v = StrKeyFind(StrOf("/P:'a b' /Q%:'c'"), StrOf("P"));
  EXPECT_EQ(S(v), "a b");
  EXPECT_TRUE(Core().arena.Holds(v.ptr));
  // The copy adds exactly one entry to the scratch arena, so the mark read before the call rises
  // by one.
  EXPECT_EQ(ScratchMark(-1), mark + 1);
  // For the name "Q%" the quotes are kept, while for "P" they were taken off.
  EXPECT_EQ(S(StrKeyFind(StrOf("/P:'a b' /Q%:'c'"), StrOf("Q%"))), "'c'");
  StrPair none = StrKeyFind(StrOf("/P:1"), StrOf("R"));
  EXPECT_FALSE(none.ok());
  EXPECT_EQ(StrError(none), 0xFFFF);
}

TEST_F(StrKeysTest, JoinKeyValue) {
  EXPECT_EQ(S(StrJoinKeyValue(StrOf("K"), StrOf("v"))), "K=v");
  // An empty key and an empty value each give the same failure.
  EXPECT_EQ(S(StrJoinKeyValue(StrOf(""), StrOf("v"))), "<fail 163>");
  EXPECT_EQ(S(StrJoinKeyValue(StrOf("K"), StrOf(""))), "<fail 163>");
}

}  // namespace
}  // namespace eng::test
