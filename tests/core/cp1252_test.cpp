/*
 * Checks, at compile time and at run time, that Cp1252 turns each letter of a UTF-8 literal into
 * one code page 1252 byte, so that len counts letters and not UTF-8 bytes.
 */
#include "core/text/cp1252.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

constexpr auto kCaution = Cp1252("Precaución ");
static_assert(kCaution.len == 11);
// Counting P, r, e, c, a, u, c, i puts the accented letter at index 8, and it is stored as one
// byte.
static_assert(static_cast<unsigned char>(kCaution.bytes[8]) == 0xF3);

constexpr auto kMixed = Cp1252("€ñÑüÿ‰—");
static_assert(kMixed.len == 7);

TEST(Cp1252Test, LettersBecomeTheirSingleBytes) {
  EXPECT_EQ(kMixed.view(), std::string_view("\x80\xF1\xD1\xFC\xFF\x89\x97", 7));
  constexpr auto info = Cp1252("Solicitud de Información");
  EXPECT_EQ(info.pair().len, 24);
  EXPECT_EQ(Cp1252("plain ascii").view(), "plain ascii");
  EXPECT_EQ(Cp1252("").len, 0u);
}

}  // namespace
}  // namespace eng
