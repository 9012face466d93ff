/*
 * Checks the dynamic string store through its public calls. Lists are numbered, and elements are
 * created by Set and Delete past the count. A call is refused when the element limit or the text
 * room would be exceeded, and the refusals checked here leave the store and its text_in_use count
 * as they were. List 33 acts as a stack, list 37 as a queue and list 31 as a stack, and list
 * number 39 is read as a count over several lists. Values read out of the store are passed
 * straight back into it.
 */
#include "core/store/dyn_strings.h"

#include <string>

#include "core/messages/err_register.h"
#include "core/store/runtime.h"
#include "tests/support/core_fixture.h"

namespace eng::test {
namespace {

using DynStringsTest = CoreTest;

// Setting element 5 of an empty list 14 makes the count 6, and elements 0 to 4 come into being as
// empty texts.
TEST_F(DynStringsTest, SetBeyondTheCountCreatesEmptyElements) {
  ASSERT_EQ(DynStrSet(14, 5, StrOf("x")), kOk);
  EXPECT_EQ(DynStrCount(14), 6);
  for (uint16_t e = 0; e < 5; ++e) EXPECT_EQ(S(DynStrGet(14, e)), "") << e;
  EXPECT_EQ(S(DynStrGet(14, 5)), "x");
  // A missing element is an empty text, never a failure.
  StrPair missing = DynStrGet(14, 40);
  EXPECT_TRUE(missing.ok());
  EXPECT_EQ(missing.len, 0);
}

TEST_F(DynStringsTest, ValueTakenFromTheStoreItselfIsCopiedFirst) {
  DynStrSet(3, 0, StrOf("short"));
  DynStrSet(3, 1, StrOf("a considerably longer text"));
  // The source is a view of element 1 while element 0 grows from 5 to 26 bytes, and the result
  // must still read as element 1's text.
  ASSERT_EQ(DynStrSet(3, 0, DynStrGet(3, 1)), kOk);
  EXPECT_EQ(S(DynStrGet(3, 0)), "a considerably longer text");
  // Setting an element to a view of its own bytes leaves it unchanged.
  ASSERT_EQ(DynStrSet(3, 1, DynStrGet(3, 1)), kOk);
  EXPECT_EQ(S(DynStrGet(3, 1)), "a considerably longer text");
  // A part of the element itself, from its middle; then a longer text again.
  StrPair whole = DynStrGet(3, 1);
  // Offset 2 of "a considerably longer text" with length 12 is "considerably", which is a view
  // into the very bytes being replaced.
  ASSERT_EQ(DynStrSet(3, 1, StrPair{whole.ptr + 2, 12}), kOk);
  EXPECT_EQ(S(DynStrGet(3, 1)), "considerably");
  const uint32_t before = Core().strings.text_in_use;
  ASSERT_EQ(DynStrSet(3, 1, StrOf(std::string(300, 'w'))), kOk);
  EXPECT_EQ(S(DynStrGet(3, 1)), std::string(300, 'w'));
  // The account follows the element's length: dropping 12 bytes and taking 300 moves text_in_use
  // by 288.
  EXPECT_EQ(Core().strings.text_in_use, before - 12u + 300u);
}

TEST_F(DynStringsTest, PushOfAnElementOfTheSameList) {
  // The list grows with room to spare and without: each push takes a view of
  // the list itself, a short text and a long one.
  const uint32_t before = Core().strings.text_in_use;
  const std::string long_text(40, 'L');
  ASSERT_EQ(DynStrPush(31, StrOf("s")), kOk);
  ASSERT_EQ(DynStrPush(31, StrOf(long_text)), kOk);
  // Each round pushes a view of element 0 ("s") or element 1 (40 bytes) of list 31 itself, so the
  // source lies inside the list being grown.
  for (uint16_t i = 0; i < 20; ++i) ASSERT_EQ(DynStrPush(31, DynStrGet(31, i % 2)), kOk) << i;
  ASSERT_EQ(DynStrCount(31), 22);
  // Odd indexes hold the 40-byte text and even ones hold "s", which gives 22 elements, 11 of each.
  for (uint16_t e = 0; e < 22; ++e) EXPECT_EQ(S(DynStrGet(31, e)), e % 2 ? long_text : "s") << e;
  // 11 × 1 + 11 × 40 = 451 bytes added.
  EXPECT_EQ(Core().strings.text_in_use, before + 11u * 1u + 11u * 40u);
  // A push the text room cannot take is refused, whether the list has room left or not.
  ASSERT_EQ(DynStrPop(31), kOk);
  // The 411 bytes plus this length make exactly kDynTextRoom, so with the bytes counted in before
  // the total reaches at least the whole room.
  const std::string too_long(kDynTextRoom - 11u * 1u - 10u * 40u, 't');
  EXPECT_EQ(DynStrPush(31, StrOf(too_long)), kStStrOutBound);
  EXPECT_EQ(DynStrCount(31), 21);
  // After the refusal the top is still element 20, "s".
  EXPECT_EQ(S(DynStrTop(31)), "s");
  EXPECT_EQ(Core().strings.text_in_use, before + 11u * 1u + 10u * 40u);
}

// Deleting index 9 of a 3-element list ends with a count of 9, as if the list were grown to 10
// elements and element 9 then removed.
TEST_F(DynStringsTest, DeleteBeyondTheCountGrowsTheList) {
  for (int i = 0; i < 3; ++i) DynStrPush(20, StrOf("e"));
  EXPECT_EQ(DynStrDelete(20, 9), kOk);
  EXPECT_EQ(DynStrCount(20), 9);
  // On an empty list, deleting index 0 leaves the count at 0.
  EXPECT_EQ(DynStrDelete(21, 0), kOk);
  EXPECT_EQ(DynStrCount(21), 0);
}

TEST_F(DynStringsTest, DeleteMovesLaterElementsDown) {
  for (const char* t : {"a", "b", "c"}) DynStrPush(22, StrOf(t));
  ASSERT_EQ(DynStrDelete(22, 0), kOk);
  EXPECT_EQ(DynStrCount(22), 2);
  EXPECT_EQ(S(DynStrGet(22, 0)), "b");
  EXPECT_EQ(S(DynStrGet(22, 1)), "c");
}

// Both lists get "A" then "B". The tops show that list 37 yields its oldest element and list 31
// its newest.
TEST_F(DynStringsTest, QueuesAndStacks) {
  for (uint16_t list : {37, 31}) {
    DynStrPush(list, StrOf("A"));
    DynStrPush(list, StrOf("B"));
  }
  EXPECT_EQ(S(DynStrTop(37)), "A");
  EXPECT_EQ(S(DynStrTop(31)), "B");
  // PopValue returns the element it removes, so the next Top reads the one that remains.
  EXPECT_EQ(S(DynStrPopValue(37)), "A");
  EXPECT_EQ(S(DynStrPopValue(31)), "B");
  EXPECT_EQ(S(DynStrTop(37)), "B");
  EXPECT_EQ(S(DynStrTop(31)), "A");
  EXPECT_EQ(S(DynStrPopValue(25)), "");  // empty list: the empty text
}

TEST_F(DynStringsTest, PopToAndClear) {
  for (int i = 0; i < 5; ++i) DynStrPush(33, StrOf(std::to_string(i)));
  // List 33 holds "0" to "4", and PopTo removes from the top until 2 remain, which leaves "1" on
  // top.
  EXPECT_EQ(DynStrPopTo(33, 2), kOk);
  EXPECT_EQ(DynStrCount(33), 2);
  EXPECT_EQ(S(DynStrTop(33)), "1");
  EXPECT_EQ(DynStrClear(33), kOk);
  EXPECT_EQ(DynStrCount(33), 0);
}

TEST_F(DynStringsTest, CountOf39SumsTheStacksAndQueues) {
  DynStrPush(30, StrOf("a"));
  DynStrPush(33, StrOf("b"));
  DynStrPush(33, StrOf("c"));
  DynStrPush(37, StrOf("d"));
  DynStrPush(12, StrOf("not counted"));
  // The count of list 39 adds lists 30, 33 and 37 (1 + 2 + 1 = 4), and list 12 is left out.
  EXPECT_EQ(DynStrCount(39), 4);
}

TEST_F(DynStringsTest, ElementLimitIs2047InAll) {
  // The pushes go round lists 0 to 38 (i % 39), so the 2047-element limit applies to the store as
  // a whole, not to one list.
  for (int i = 0; i < 2047; ++i) ASSERT_EQ(DynStrPush(static_cast<uint16_t>(i % 39), StrOf("")), kOk) << i;
  EXPECT_EQ(DynStrPush(5, StrOf("one too many")), kStStrOutBound);
  // The register holds kStLoadStr from kModStringAssign, not the status the push returned.
  EXPECT_EQ(ErrLastCode(), kStLoadStr);
  EXPECT_EQ(ErrLastModule(), kModStringAssign);
  uint32_t total = 0;
  for (uint16_t l = 0; l < kDynLists; ++l) total += DynStrCount(l);
  // Summing every list shows that the refused push added nothing.
  EXPECT_EQ(total, 2047u);
}

TEST_F(DynStringsTest, TextLimitLeavesTheStoreUnchanged) {
  std::string fits(61360, 'f');
  // 61360 bytes fit while the store holds nothing else from this test, and setting the element to
  // an empty text gives them back.
  ASSERT_EQ(DynStrSet(0, 0, StrOf(fits)), kOk);
  ASSERT_EQ(DynStrSet(0, 0, StrOf("")), kOk);
  DynStrSet(2, 0, StrOf("kept"));
  std::string too_long(61360, 't');
  // The 4 bytes of "kept" are enough to make the same length fail, and the refusal leaves element
  // 0 empty and list 2 intact.
  EXPECT_EQ(DynStrSet(0, 0, StrOf(too_long)), kStStrOutBound);
  EXPECT_EQ(S(DynStrGet(0, 0)), "");
  EXPECT_EQ(S(DynStrGet(2, 0)), "kept");
}

TEST_F(DynStringsTest, AppendAndTruncateInPlaceKeepTheTextCount) {
  ASSERT_EQ(DynStrSet(6, 1, StrOf("ab")), kOk);
  const uint32_t before = Core().strings.text_in_use;
  // Append grows the element in place: ",cd" adds 3 bytes to "ab".
  ASSERT_EQ(DynStrAppend(6, 1, StrOf(",cd")), kOk);
  EXPECT_EQ(S(DynStrGet(6, 1)), "ab,cd");
  // A part of the element itself appended to it.
  StrPair own = DynStrGet(6, 1);
  // The source is the element's own first 2 bytes, read while the element is lengthened, for 3 + 2
  // = 5 bytes more in all.
  ASSERT_EQ(DynStrAppend(6, 1, StrPair{own.ptr, 2}), kOk);
  EXPECT_EQ(S(DynStrGet(6, 1)), "ab,cdab");
  EXPECT_EQ(Core().strings.text_in_use, before + 5u);
  // Truncating to 2 gives the 5 bytes back.
  ASSERT_EQ(DynStrTruncate(6, 1, 2), kOk);
  EXPECT_EQ(S(DynStrGet(6, 1)), "ab");
  EXPECT_EQ(Core().strings.text_in_use, before);
  ASSERT_EQ(DynStrTruncate(6, 1, 9), kOk) << "a longer length leaves the text alone";
  EXPECT_EQ(S(DynStrGet(6, 1)), "ab");

  // Past the text room: refused, the element and the count unchanged.
  const std::string big(kDynTextRoom - before, 'b');
  // big is sized so that text_in_use plus its length is exactly kDynTextRoom, and even that is
  // refused.
  EXPECT_EQ(DynStrAppend(6, 1, StrOf(big)), kStStrOutBound);
  EXPECT_EQ(DynStrGet(6, 1).len, 2);
  EXPECT_EQ(Core().strings.text_in_use, before);
  // Elements that do not exist.
  EXPECT_EQ(DynStrAppend(6, 2, StrOf("x")), kStStrOutBound);
  EXPECT_EQ(DynStrTruncate(39, 0, 0), kStStrOutBound);
  EXPECT_EQ(DynStrCount(6), 2);
}

TEST_F(DynStringsTest, RefusalDoesNotOverwriteARecordedError) {
  // With an error already held, the refusal records nothing, so the earlier kStOutOfMemory from
  // kModMemAcums stays.
  ErrRecord(kModMemAcums, kStOutOfMemory);
  std::string too_long(62000, 't');
  EXPECT_EQ(DynStrSet(0, 0, StrOf(too_long)), kStStrOutBound);
  EXPECT_EQ(ErrLastCode(), kStOutOfMemory);
  EXPECT_EQ(ErrLastModule(), kModMemAcums);
}

TEST_F(DynStringsTest, ListNumbersAbove38AreRefused) {
  EXPECT_EQ(DynStrSet(39, 0, StrOf("x")), kStStrOutBound);
  EXPECT_EQ(DynStrIndex(39, 0, false), 0xFFFF);
  // The register packs the module into the high 16 bits and the code into the low 16.
  EXPECT_EQ(ErrGetLast(), uint32_t(kStLoadStr) | (uint32_t(kModStringAssign) << 16));
  // Mode 2 with zeros clears the register, so the next record can be seen on its own.
  ErrSetLast(2, 0, 0, 0);
  // With true as the third argument, the index call itself records kStStrOutBound under
  // kModDynStrings.
  EXPECT_EQ(DynStrIndex(40, 0, true), 0xFFFF);
  EXPECT_EQ(ErrLastCode(), kStStrOutBound);
  EXPECT_EQ(ErrLastModule(), kModDynStrings);
}

TEST_F(DynStringsTest, FailurePairIsPassedOn) {
  // A source pair that carries a failure is not stored: its status is returned and list 4 stays
  // empty.
  EXPECT_EQ(DynStrSet(4, 0, StrFail(kStBadData)), kStBadData);
  EXPECT_EQ(DynStrCount(4), 0);
}

TEST_F(DynStringsTest, ViewsAreWritableInPlace) {
  DynStrSet(6, 0, StrOf("record"));
  // DynStrData yields a writable pointer into the element's bytes, and a change made through it is
  // what Get reads next.
  char* p = DynStrData(6, 0);
  ASSERT_NE(p, nullptr);
  p[0] = 'R';
  EXPECT_EQ(S(DynStrGet(6, 0)), "Record");
}

}  // namespace
}  // namespace eng::test
