/*
 * Converts single characters between code page 1252 bytes and Unicode code points; only bytes
 * 0x80-0x9F differ from Latin-1, so one table serves both directions.
 */
#include "platform/frontends/term_text.h"

namespace plat {

namespace {

// Code points of bytes 0x80-0x9F; 0 marks the undefined bytes.
constexpr char32_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

char32_t Cp1252ToUnicode(unsigned char byte) {
  // Bytes 0x00-0x7F and 0xA0-0xFF equal their code point.
  if (byte >= 0x80 && byte < 0xA0) return kHigh[byte - 0x80];
  return byte;
}

int UnicodeToCp1252(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i) {
    if (kHigh[i] != 0 && kHigh[i] == cp) return 0x80 + i;
  }
  // Any other code point, such as one above 0xFF that is not in the table, has no byte.
  return -1;
}

}  // namespace plat
