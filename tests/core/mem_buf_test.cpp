/*
 * Checks the fixed-capacity byte buffers used for building text. MemBuf and MemBlockRec refuse a
 * write that would go past their capacity, and once they fail they stay failed, keeping the bytes
 * written so far. MemBlockWrite checks an offset and a length against a raw block, and a
 * MemBlockRec copy owns its own bytes.
 */
#include "core/text/mem_buf.h"

#include <gtest/gtest.h>

#include <string>

namespace eng {
namespace {

TEST(MemBufTest, AppendsUntilFullThenStaysFailed) {
  // Capacity 4: "abc" uses 3, and "de" would need 5, so it is refused.
  MemBuf b = MemBufNew(0, 4);
  EXPECT_NE(MemBufAppend(0, b, "abc", 3, false), nullptr);
  EXPECT_EQ(MemBufAppend(0, b, "de", 2, false), nullptr);
  EXPECT_EQ(b.status, kStDataOutBound);
  // Once the status is set, even a write that would fit is refused.
  EXPECT_EQ(MemBufAppend(0, b, "f", 1, false), nullptr);  // sticky
  EXPECT_EQ(std::string(b.text().view()), "abc");
}

TEST(MemBufTest, AlignRoundsTheUsedCountAndNullOnlyReserves) {
  MemBuf b = MemBufNew(0, 16);
  MemBufAppend(0, b, "x", 1, false);
  // Align rounds the 1 used byte up to 4, and a null source only reserves 4 more bytes, so used
  // becomes 8.
  char* p = MemBufAppend(0, b, nullptr, 4, true);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p - b.data(), 4);
  EXPECT_EQ(b.used, 8);
}

TEST(MemBlockRecTest, WritesWithinCapacityAndFailsStickily) {
  MemBlockRec r = MemBlockRecNew(0, 8);
  StrPair w = MemBlockRecWrite(r, "abcdef", 6, 0);
  EXPECT_EQ(std::string(w.view()), "abcdef");
  // 6 bytes used plus 4 more is 10, past the capacity of 8, so nothing is written.
  StrPair over = MemBlockRecWrite(r, "ghij", 4, 0xFFFF);
  EXPECT_EQ(over.len, 0);
  EXPECT_EQ(r.status, kStStrConcat);
  EXPECT_EQ(MemBlockRecWrite(r, "z", 1, 0).len, 0);
  EXPECT_EQ(std::string(r.text().view()), "abcdef");
}

TEST(MemBlockRecTest, ACopyOwnsItsBytes) {
  MemBlockRec copy;
  {
    // Assigning copies the bytes, so writing to the original afterwards, or destroying it, leaves
    // the copy unchanged.
    MemBlockRec original = MemBlockRecNew(0, 8);
    MemBlockRecWrite(original, "name", 4, 0);
    copy = original;
    MemBlockRecWrite(original, "XXXX", 4, 0);
  }
  EXPECT_EQ(std::string(copy.text().view()), "name");
}

TEST(MemBlockWriteTest, RefusesBytesPastTheBlock) {
  char block[8] = {};
  // Offset 4 plus 4 bytes ends exactly at 8 and is accepted; offset 5 would end at 9 and is
  // refused.
  EXPECT_EQ(MemBlockWrite(block, 4, "abcd", 4), kOk);
  EXPECT_EQ(MemBlockWrite(block, 5, "abcd", 4), kStDataOutBound);
  // A start past the block is refused even when the length is zero.
  EXPECT_EQ(MemBlockWrite(block, 9, "", 0), kStDataOutBound);
  EXPECT_EQ(std::string(block + 4, 4), "abcd");
}

}  // namespace
}  // namespace eng
