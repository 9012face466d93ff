// Bytewise comparison of key texts (as unsigned bytes, the way the evaluator
// and the index compare texts): below 0, 0 or above 0 as a sorts before, the
// same as or after b. Keys mostly differ from a bound in their first byte,
// which is settled here without the library's comparison call.
#pragma once

#include <string_view>

namespace eng {

inline int KeyCompare(std::string_view a, std::string_view b) {
  if (!a.empty() && !b.empty() && a[0] != b[0])
    return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]) ? -1 : 1;
  return a.compare(b);
}

}  // namespace eng
