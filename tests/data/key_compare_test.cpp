#include "data/files/key_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace eng {
namespace {

int Sign(int c) { return c < 0 ? -1 : c > 0 ? 1 : 0; }

// Keys order as unsigned bytes, a shorter text before a longer one it
// begins: whether the first byte settles it or the rest does.
TEST(KeyCompare, OrdersBytesAsUnsigned) {
  struct Case {
    std::string a, b;
    int want;
  } cases[] = {
      {"C00000001", "\xFF", -1},       // a high byte sorts after every letter
      {"\xFF", "C00000001", 1},
      {"\x80" "A", "\x7F" "Z", 1},    // 0x80 above 0x7F, not a negative char
      {"A", "B", -1},
      {"B", "A", 1},
      {"AB", "AC", -1},               // the first byte equal: the rest decides
      {"AC", "AB~", 1},
      {"AB", "AB~", -1},              // a shorter text first
      {"AB~", "AB", 1},
      {"AB", "AB", 0},
      {"", "", 0},
      {"", "A", -1},
      {"A", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    EXPECT_EQ(Sign(KeyCompare(c.a, c.b)), c.want);
    EXPECT_EQ(Sign(KeyCompare(c.a, c.b)), Sign(std::string_view(c.a).compare(c.b)));
  }
}

}  // namespace
}  // namespace eng
