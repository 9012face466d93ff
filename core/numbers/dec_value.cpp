/*
 * Implements the 16-bit integer text helpers, signed 64-bit division and rounding, and the decimal
 * value's scaling, text form and 8-byte scratch encoding. Sign-sensitive steps work on the
 * unsigned magnitude through Magnitude and then put the sign back with Signed, so even INT64_MIN
 * has a usable magnitude. Texts are built in local buffers and then copied into a new scratch
 * entry, or written into the caller's buffer. The decimal count is read through DecPrecis on each
 * call, so a change of _PRECIS shows on the next call.
 */
#include "core/numbers/dec_value.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "core/numbers/num_text.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"

namespace eng {

namespace {

// Two's-complement arithmetic without undefined behaviour.
int64_t WrapMul(int64_t a, uint64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) * b); }
// 0 - v in unsigned arithmetic gives |v| even for INT64_MIN, whose magnitude 2^63 fits in uint64_t
// but not in int64_t.
uint64_t Magnitude(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }
int64_t Signed(uint64_t mag, bool negative) {
  // Negating in unsigned arithmetic wraps to the two's-complement pattern, so a magnitude of 2^63
  // with negative set gives INT64_MIN.
  return static_cast<int64_t>(negative ? 0 - mag : mag);
}

int ClampDecimals(int n) { return std::clamp(n, 0, kDecMaxDecimals); }

using dec_detail::DivRoundMag;

// Writes the digits of a magnitude backwards from `end`; returns the start.
char* WriteDigits(uint64_t mag, char* end, unsigned radix) {
  char* p = end;
  // The do-while writes at least one digit, so zero gives "0"; 255 in radix 16 writes F, then F,
  // giving "FF".
  do {
    unsigned d = static_cast<unsigned>(mag % radix);
    *--p = static_cast<char>(d < 10 ? '0' + d : 'A' + (d - 10));
    mag /= radix;
  } while (mag);
  return p;
}

}  // namespace

// --- 16-bit integers ---------------------------------------------------------

StrPair NumToRadix(int16_t value, char* buffer, int radix) {
  if (radix < 2 || radix > 36) radix = 10;
  char tmp[kNumBufSize];
  char* end = tmp + sizeof tmp;
  char* p = WriteDigits(Magnitude(value), end, static_cast<unsigned>(radix));
  // The sign goes before digits written from the magnitude; -32768 in radix 2 gives "-" and 16
  // digits, the longest text kNumBufSize has to hold.
  if (value < 0) *--p = '-';
  size_t n = static_cast<size_t>(end - p);
  std::memcpy(buffer, p, n);
  return StrMake(buffer, n);
}

StrPair NumToTextIn(int16_t value, char* buffer) { return NumToRadix(value, buffer, 10); }

StrPair NumPad(int16_t value, uint16_t width, char fill, char* buffer) {
  char digits[kNumBufSize];
  StrPair t = NumToTextIn(value, digits);
  // Width 5 and value 42 give pad 3, so three fill characters and then "42"; a width at or below
  // the text length gives no padding.
  size_t pad = width > t.len ? width - t.len : 0;
  std::memset(buffer, fill, pad);
  std::memcpy(buffer + pad, t.ptr, t.len);
  return StrMake(buffer, pad + t.len);
}

StrPair NumToText(int16_t value) {
  char buf[kNumBufSize];
  StrPair t = NumToTextIn(value, buf);
  return ScratchPair(t);
}

int16_t NumPow10(int n) {
  uint16_t v = 1;
  // n <= 0 skips the loop; multiplying in uint16_t makes powers past 10^4 wrap instead of
  // overflowing int.
  for (int i = 0; i < n; ++i) v = static_cast<uint16_t>(v * 10u);
  return static_cast<int16_t>(v);
}

int64_t NumParse(StrPair text) {
  if (!text.ok()) return 0;
  size_t i = 0, n = text.len;
  auto space = [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (i < n && space(text.at(i))) ++i;
  bool neg = false;
  if (i < n && (text.at(i) == '-' || text.at(i) == '+')) neg = text.at(i++) == '-';
  // A negative number may reach 2^63, one more than INT64_MAX, so "-9223372036854775808" parses
  // exactly.
  uint64_t limit = neg ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
  uint64_t v = 0;
  bool saturated = false;
  for (; i < n && text.at(i) >= '0' && text.at(i) <= '9'; ++i) {
    unsigned d = text.at(i) - '0';
    // v > (limit - d) / 10 tests v * 10 + d > limit without overflowing; once saturated, the
    // remaining digits are still consumed but ignored.
    if (saturated || v > (limit - d) / 10) {
      saturated = true;
      continue;
    }
    v = v * 10 + d;
  }
  if (saturated) v = limit;
  return Signed(v, neg);
}

// --- 64-bit values -------------------------------------------------------------

int64_t NumAccValue() {
  StrPair top = ScratchTop();
  if (!top.ok() || top.len == 0) return 0;
  if (top.len != kDecEntryBytes) return -1;
  uint64_t v = 0;
  // Bytes are read from the last to the first, each shifted in at the bottom, so byte 0 ends up
  // lowest, the order DecStoreValue writes.
  for (int i = kDecEntryBytes - 1; i >= 0; --i) v = (v << 8) | top.at(static_cast<size_t>(i));
  return static_cast<int64_t>(v);
}

NumQuotRem NumDivMod(int64_t a, int64_t b) {
  if (b == 0) return {0, 0};
  uint64_t ua = Magnitude(a), ub = Magnitude(b);
  // Both parts come from the magnitudes: -7 / 2 gives quot -3 and rem 1.
  return {Signed(ua / ub, (a < 0) != (b < 0)), ua % ub};
}

int64_t NumDivRound(int64_t a, int64_t b) {
  if (b == 0) return 0;
  return DivRoundMag(Magnitude(a), Magnitude(b), (a < 0) != (b < 0));
}

int64_t NumRoundDecimals(int64_t value, int c, int d) {
  if (d > c) return WrapMul(value, DecPow10(std::min(d - c, 19)));
  if (d == c) return value;
  int k = c - d;
  if (k > 19) return 0;  // no 64-bit value reaches half of 10^20
  uint64_t p = DecPow10(k);
  // 1235 from 3 decimals to 2: k is 1, 1235 / 10 rounds to 124, and the result is 1240; -1235
  // gives -1240.
  int64_t q = DivRoundMag(Magnitude(value), p, value < 0);
  return WrapMul(q, p);
}

// --- Decimal values -------------------------------------------------------------

int DecPrecis() { return ClampDecimals(SysVarGet(kVarPrecis)); }

uint64_t DecPow10(int n) {
  uint64_t v = 1;
  // n beyond 19 stops at 10^19, the largest power of ten in 64 bits; n <= 0 gives 1.
  for (int i = 0; i < n && i < 19; ++i) v *= 10;
  return v;
}

StrPair DecFormat(int64_t value, int n) {
  if (n < 0) n = 0;
  char tmp[kNumBufSize];
  char* end = tmp + sizeof tmp;
  char* p = WriteDigits(Magnitude(value), end, 10);
  std::string digits(p, end);
  // Zero-padding to n digits keeps the decimals in place: 5 with n 2 becomes "05" and finally
  // ".05".
  if (digits.size() < static_cast<size_t>(n)) digits.insert(0, static_cast<size_t>(n) - digits.size(), '0');
  // Trailing decimal zeros are dropped and n shrinks with them: 1200 with n 2 gives "12", and 0
  // with n 2 loses both zeros, giving "".
  while (n > 0 && digits.back() == '0') {
    digits.pop_back();
    --n;
  }
  std::string out;
  if (value < 0) out += '-';
  // The integer part is whatever precedes the last n digits; it may be empty, and then no leading
  // 0 is written.
  out.append(digits, 0, digits.size() - static_cast<size_t>(n));
  if (n > 0) {
    out += '.';
    out.append(digits, digits.size() - static_cast<size_t>(n), std::string::npos);
  }
  return ScratchText(out);
}

StrPair DecToText(DecValue value) { return DecFormat(value, DecPrecis()); }
StrPair DecIntToText(int64_t value) { return DecFormat(value, 0); }

// 12 with _PRECIS 2 gives 1200.
DecValue DecFromInt(int16_t value) { return WrapMul(value, DecPow10(DecPrecis())); }

DecValue DecFromIntText(StrPair text) {
  if (!text.ok()) return 0;
  return DecFromInt(StrToInt(text));
}

DecValue DecFromInt64(int64_t value) {
  ScratchScope scope;
  // The value goes through its decimal text and DecFromText rather than being multiplied directly.
  return DecFromText(DecIntToText(value));
}

DecValue DecMulPow10(DecValue value, int n) { return WrapMul(value, DecPow10(ClampDecimals(n))); }

StrPair DecStoreValue(DecValue value) {
  char bytes[kDecEntryBytes];
  uint64_t v = static_cast<uint64_t>(value);
  // Byte i holds bits 8i to 8i+7, so byte 0 is the lowest, the order NumAccValue reads back.
  for (int i = 0; i < kDecEntryBytes; ++i) bytes[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return ScratchPair(StrMake(bytes, kDecEntryBytes));
}

StrPair DecIntToValue(int64_t value) { return DecStoreValue(DecMulPow10(value, DecPrecis())); }

// 1250 with _PRECIS 2 is divided by 100 and rounded half away from zero to 13.
int64_t DecAccToInt() { return DecDivPow10(NumAccValue(), DecPrecis()); }

StrPair DecAccToText() { return DecToText(NumAccValue()); }

}  // namespace eng
