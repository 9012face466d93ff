// A key index file's words as the tests read them from disk: little-endian
// signed 32-bit numbers (F at 0, N at 4, then the free list and the arrays).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace eng::test {

// The word at byte `at`; 0 past the end.
inline int32_t Le32(const std::string& b, size_t at) {
  int32_t v = 0;
  if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
  return v;
}

}  // namespace eng::test
