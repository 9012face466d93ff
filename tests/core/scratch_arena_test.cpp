/*
 * Checks the scratch arena, a stack of text entries. ScratchReserve and ScratchText push entries,
 * and ScratchMark(-1) reads the entry count. ScratchMark(n) with n below the capacity releases the
 * entries above n. The Keep functions move results down to just above a mark, and Extend and
 * Prepend grow an entry in place. Entries have count and byte limits, and texts over 65,535 bytes
 * are refused. The last test covers memory limits set before initialisation.
 */
#include "core/text/scratch_arena.h"

#include <algorithm>
#include <string>

#include "tests/support/core_fixture.h"

namespace eng::test {
namespace {

using ScratchArenaTest = CoreTest;

TEST_F(ScratchArenaTest, EntryLimitIsCapacityLessOne) {
  ASSERT_EQ(Core().arena.capacity(), 512);
  // The capacity is 512, yet only 511 entries can be taken; a refused reserve is not counted.
  for (int i = 0; i < 511; ++i) ASSERT_EQ(ScratchReserve(0, 0), kOk) << i;
  EXPECT_EQ(ScratchMark(-1), 511);
  EXPECT_EQ(ScratchReserve(0, 0), kStOutOfMemory);
  EXPECT_EQ(ScratchMark(-1), 511);
  // A zero-byte entry takes no room.
  EXPECT_EQ(Core().arena.top_offset(), 0u);
}

TEST_F(ScratchArenaTest, ByteLimitStopsBeforeTheEnd) {
  // Sizes round up to 4, so each entry takes 65536 bytes: seven take 458752, and an eighth would
  // need 524288 against 524284 free.
  for (int i = 0; i < 7; ++i) ASSERT_EQ(ScratchReserve(65535, kFillLeave), kOk) << i;
  EXPECT_EQ(ScratchReserve(65535, kFillLeave), kStOutOfMemory);
  EXPECT_EQ(ScratchMark(-1), 7);
}

TEST_F(ScratchArenaTest, FreeBytesAndRounding) {
  // The free room starts at 524284 bytes, and one reserved byte takes 4 because sizes round up to
  // 4.
  EXPECT_EQ(ScratchFreeBytes(), 524284u);
  ASSERT_EQ(ScratchReserve(1, 'x'), kOk);
  EXPECT_EQ(ScratchFreeBytes(), 524280u);
  EXPECT_EQ(ScratchTop().len, 1);
  EXPECT_EQ(ScratchTop().ptr[0], 'x');
}

TEST_F(ScratchArenaTest, MarksAreStableAndReleaseDropsEntries) {
  uint16_t m = ScratchMark(-1);
  EXPECT_EQ(ScratchMark(-1), m);
  EXPECT_EQ(ScratchMark(m), m);
  ScratchText("abc");
  ScratchText("defgh");
  EXPECT_EQ(ScratchMark(-1), m + 2);
  // A mark not below the capacity changes nothing.
  EXPECT_EQ(ScratchMark(9999), m + 2);  // not below the capacity: nothing changes
  ScratchMark(m + 1);
  EXPECT_EQ(S(ScratchTop()), "abc");
  // "abc" takes 3 bytes rounded to 4. The high-water values keep the peaks: two entries and 4 + 8
  // = 12 bytes.
  EXPECT_EQ(Core().arena.top_offset(), 4u);
  ScratchMark(m);
  EXPECT_EQ(Core().arena.top_offset(), 0u);
  EXPECT_EQ(Core().arena.high_water_mark(), m + 2);
  EXPECT_EQ(Core().arena.high_water_bytes(), 12u);
}

TEST_F(ScratchArenaTest, RefusedEntryTopIsTakenBackAtRelease) {
  uint16_t m = ScratchMark(-1);
  for (int i = 0; i < 511; ++i) ASSERT_EQ(ScratchReserve(0, 0), kOk);
  // The refused reserve still moved the top by 100 bytes; releasing to the mark takes that back.
  EXPECT_EQ(ScratchReserve(100, 0), kStOutOfMemory);
  EXPECT_EQ(Core().arena.top_offset(), 100u);
  ScratchMark(m);
  EXPECT_EQ(Core().arena.top_offset(), 0u);
}

// A function that builds its result from temporaries and keeps it.
StrPair BuildInNestedScope() {
  // The scope releases every temporary and keeps only the joined result as its one new entry.
  ScratchScope scope;
  ScratchText("temporary one");
  StrPair a = ScratchText("result-");
  StrPair b = ScratchText("text");
  ScratchConcat(a, b);
  return scope.Keep(ScratchTop());
}

TEST_F(ScratchArenaTest, KeepPlacesTheResultDirectlyAboveTheMark) {
  ScratchText("outer");
  uint16_t m = ScratchMark(-1);
  StrPair r = BuildInNestedScope();
  EXPECT_EQ(S(r), "result-text");
  // Only the kept result remains above m, and it is the top entry.
  EXPECT_EQ(ScratchMark(-1), m + 1);
  EXPECT_EQ(ScratchTop().ptr, r.ptr);
}

TEST_F(ScratchArenaTest, KeepPassesAFailureOnAfterReleasing) {
  uint16_t m = ScratchMark(-1);
  ScratchText("x");
  // The entries above m are released and the failure is returned unchanged.
  StrPair r = ScratchKeep(m, StrFail(kStBadData));
  EXPECT_EQ(StrError(r), kStBadData);
  EXPECT_EQ(ScratchMark(-1), m);
}

TEST_F(ScratchArenaTest, KeepManyMovesEveryResultDownInOrder) {
  uint16_t m = ScratchMark(-1);
  for (int i = 0; i < 4; ++i) ScratchText("junk");
  StrPair p1 = ScratchText("first result");
  for (int i = 0; i < 3; ++i) ScratchText("more junk");
  StrPair p2 = ScratchText("second");
  // Both results move down in order to just above m, and p1 and p2 are updated to their new
  // addresses.
  ASSERT_EQ(ScratchKeepMany(m, {&p1, &p2}), kOk);
  EXPECT_EQ(ScratchMark(-1), m + 2);
  EXPECT_EQ(S(p1), "first result");
  EXPECT_EQ(S(p2), "second");
  EXPECT_EQ(Core().arena.Top().ptr, p2.ptr);
  EXPECT_LT(p1.ptr, p2.ptr);
}

TEST_F(ScratchArenaTest, OverlongTextsAreRefusedNotWrapped) {
  std::string big(40000, 'a');
  StrPair a = ScratchText(big);
  ASSERT_TRUE(a.ok());
  // 40000 + 40000 = 80000 exceeds 65535 and is refused, rather than wrapped in 16 bits to 14464.
  EXPECT_EQ(ScratchConcat(a, a), kStStringTooLong);
  EXPECT_EQ(StrError(StrMake(big.data(), 70000)), kStStringTooLong);
  EXPECT_EQ(StrError(ScratchText(std::string(70000, 'x'))), kStStringTooLong);
}

TEST_F(ScratchArenaTest, ExtendGrowsAnEntryWithBytesFromAbove) {
  ScratchArena& a = Core().arena;
  const uint16_t m = ScratchMark(-1);
  StrPair left = ScratchText("abc");
  ScratchText("tmp");
  StrPair right = ScratchText("defgh");  // lies in what Extend releases
  // Releases the entries above m + 1 and appends right's bytes to entry m + 1. Those bytes end up
  // appended even though right lies in a released entry, and the grown entry keeps its address.
  StrPair grown = a.Extend(static_cast<uint16_t>(m + 1), right);
  ASSERT_TRUE(grown.ok());
  EXPECT_EQ(grown.ptr, left.ptr);
  EXPECT_EQ(grown.str(), "abcdefgh");
  EXPECT_EQ(ScratchMark(-1), m + 1);
  EXPECT_EQ(ScratchTop().str(), "abcdefgh");
  // The next entry starts after the grown one.
  EXPECT_EQ(ScratchText("z").ptr, grown.ptr + 8);
  // Too long for one text, or no entry to grow: refused.
  ScratchMark(m + 1);
  // 3 + 65530 bytes exceed one text; m + 5 names no entry.
  EXPECT_EQ(StrError(a.Extend(static_cast<uint16_t>(m + 1), ScratchText(std::string(65530, 'q')))),
            kStStringTooLong);
  EXPECT_FALSE(a.Extend(static_cast<uint16_t>(m + 5), StrOf("x")).ok());
}

TEST_F(ScratchArenaTest, PrependPutsBytesBeforeTheNewestEntry) {
  ScratchArena& a = Core().arena;
  const uint16_t m = ScratchMark(-1);
  StrPair below = ScratchText("xy");
  StrPair right = ScratchText("defgh");
  // The three bytes go before "defgh", and the newest entry still starts at right.ptr.
  ASSERT_TRUE(a.Prepend(static_cast<uint16_t>(m + 2), StrOf("abc")));
  EXPECT_EQ(ScratchMark(-1), m + 2);
  EXPECT_EQ(ScratchTop().ptr, right.ptr);
  EXPECT_EQ(ScratchTop().str(), "abcdefgh");
  EXPECT_EQ(below.str(), "xy");
  EXPECT_EQ(ScratchText("z").ptr, right.ptr + 8);  // the next entry starts after the grown one
  ScratchMark(m + 2);

  // Refused, with nothing changed: not the newest entry, bytes that overlap
  // the grown entry, a text too long, or no room for the joined text as a
  // new entry (where a concatenation would fail too).
  const uint32_t top = a.top_offset();
  EXPECT_FALSE(a.Prepend(static_cast<uint16_t>(m + 1), StrOf("q")));
  // The source overlaps the grown entry; the next call joins 8 + 65530 bytes, which is too long.
  EXPECT_FALSE(a.Prepend(static_cast<uint16_t>(m + 2), StrPair{right.ptr + 2, 3}));
  EXPECT_FALSE(a.Prepend(static_cast<uint16_t>(m + 2), ScratchText(std::string(65530, 'q'))));
  // Releases the 'q' entry pushed by the previous call, so the top can be compared with the value
  // saved before.
  ScratchMark(m + 2);
  EXPECT_EQ(ScratchTop().str(), "abcdefgh");
  EXPECT_EQ(a.top_offset(), top);
  while (ScratchFreeBytes() > 1000) ASSERT_EQ(ScratchReserve(std::min(ScratchFreeBytes() - 1000, 65000u), kFillLeave), kOk);
  StrPair last = ScratchText("end");
  const std::string front(ScratchFreeBytes(), 'f');
  // A front as long as all free bytes leaves no room for the joined text: Prepend and a
  // concatenation both fail, and "end" is unchanged.
  EXPECT_FALSE(a.Prepend(ScratchMark(-1), StrOf(front)));
  EXPECT_EQ(ScratchConcat(StrOf(front), last), kStOutOfMemory);
  EXPECT_EQ(ScratchTop().str(), "end");
}

TEST_F(ScratchArenaTest, KeepOfTheEntryAboveTheMarkLeavesItInPlace) {
  const uint16_t m = ScratchMark(-1);
  StrPair kept = ScratchText("value");
  ScratchText("more");
  // Keeping the entry right above the mark only releases what lies above it, with no copy.
  StrPair again = ScratchKeep(m, kept);
  EXPECT_EQ(again.ptr, kept.ptr);
  EXPECT_EQ(again.str(), "value");
  EXPECT_EQ(ScratchMark(-1), m + 1);
  // A prefix of that entry is copied as before.
  StrPair part = ScratchKeep(m, StrPair{kept.ptr, 2});
  EXPECT_EQ(part.str(), "va");
  EXPECT_EQ(ScratchMark(-1), m + 1);
}

TEST_F(ScratchArenaTest, CheckCountsEntriesLeft) {
  // 512 entries fit in an empty arena but 513 do not; one entry in use makes 512 fail.
  EXPECT_EQ(ScratchCheck(512), kOk);
  EXPECT_EQ(ScratchCheck(513), kStOutOfMemory);
  ScratchText("a");
  EXPECT_EQ(ScratchCheck(512), kStOutOfMemory);
}

TEST(MemControlTest, LimitsApplyBeforeInitialisationOnly) {
  CoreRuntimeReset();
  EXPECT_FALSE(MemIsInitialised());
  // 0xFFFF is not taken and the default stays; 16 is accepted because memory is not yet
  // initialised.
  MemSetLimits(0xFFFF, 0xFFFF);
  EXPECT_EQ(Core().mem.arena_kb, kArenaDefaultKb);
  MemSetLimits(16, 0xFFFF);
  ASSERT_EQ(DynStrInit(), kOk);
  EXPECT_TRUE(MemIsInitialised());
  EXPECT_EQ(Core().arena.capacity(), 16);
  // After initialisation MemTableInit returns kStUndefinedWarning.
  EXPECT_EQ(MemTableInit(), kStUndefinedWarning);
  EXPECT_EQ(DynStrTerm(), kOk);
  EXPECT_FALSE(MemIsInitialised());
  CoreRuntimeReset();
}

}  // namespace
}  // namespace eng::test
