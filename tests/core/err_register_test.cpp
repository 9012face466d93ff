/*
 * Checks the error register. ErrSetLast's mode decides whether a code and module are stored, and
 * ErrGetLast reads the two packed into one 32-bit value. ErrIncident keeps a text that each call
 * either replaces or extends, with the older part cut to at most 1024 bytes.
 */
#include "core/messages/err_register.h"

#include <string>

#include "tests/support/core_fixture.h"

namespace eng::test {
namespace {

using ErrRegisterTest = CoreTest;

TEST_F(ErrRegisterTest, FirstErrorWinsAndWarningsAreNotRecorded) {
  // Mode 1 ignores a code below 128 and hands back its last argument. Once an error is held, later
  // mode-1 records are dropped.
  EXPECT_EQ(ErrSetLast(1, kModStreams, kStNoData, 7), 7);
  EXPECT_EQ(ErrGetLast(), 0u);
  ErrSetLast(1, kModMemAcums, kStOutOfMemory, 0);
  ErrSetLast(1, kModStreams, kStFileNotFound, 0);
  EXPECT_EQ(ErrLastCode(), kStOutOfMemory);
  EXPECT_EQ(ErrLastModule(), kModMemAcums);
  EXPECT_EQ(ErrGetLast(), (uint32_t(kModMemAcums) << 16) | kStOutOfMemory);
  // Mode 0 returns 0, not its last argument.
  EXPECT_EQ(ErrSetLast(0, kModStreams, kStFileNotFound, 9), 0);
  // Mode 2 with zeros clears the register.
  ErrSetLast(2, 0, 0, 0);
  EXPECT_EQ(ErrGetLast(), 0u);
  ErrSetLast(2, kModSort, 5, 0);  // mode 2 records whatever it is given
  EXPECT_EQ(ErrLastCode(), 5);
}

TEST_F(ErrRegisterTest, OnlyErrorsFrom128AreRecordedInMode1) {
  for (Status code : {Status{1}, Status{120}, Status{121}, Status{122}, Status{123}, Status{124},
                      Status{125}, Status{126}, Status{127}}) {
    ErrSetLast(1, kModStreams, code, 0);
    // Codes 1 and 120 to 127 are all below 128, so none of them is recorded.
    EXPECT_EQ(ErrGetLast(), 0u) << code;
  }
  ErrSetLast(1, kModStreams, kStIncompatibleTypes, 0);
  EXPECT_EQ(ErrLastCode(), kStIncompatibleTypes);
  ErrSetLast(1, kModDataFile, kStLowFailure, 0);  // a later failure does not replace it
  EXPECT_EQ(ErrGetLast(), (uint32_t(kModStreams) << 16) | kStIncompatibleTypes);
}

TEST_F(ErrRegisterTest, SetLastPairFailsWithTheCode) {
  StrPair p = StrOf("text");
  // In mode 1 the pair comes back as a failure carrying the code, while mode 0 returns it ok.
  EXPECT_EQ(StrError(ErrSetLastPair(1, kModStreams, kStFileNotFound, p)), kStFileNotFound);
  EXPECT_TRUE(ErrSetLastPair(0, kModStreams, kStFileNotFound, p).ok());
}

TEST_F(ErrRegisterTest, IncidentAppendDropsTheNewestLinesFirst) {
  std::string text;
  for (int i = 0; i < 10; ++i) {
    if (i) text += "\r\n";
    text += std::string(120, char('a' + i));
  }
  // Ten lines of 120 bytes joined by 9 CRLFs come to 1200 + 18 = 1218 bytes.
  ASSERT_EQ(text.size(), 1218u);
  ErrIncident(0, StrOf(text), false);
  // ErrIncident returns its first argument.
  EXPECT_EQ(ErrIncident(42, StrOf("NEW"), true), 42);
  std::string got = S(ErrIncidentText());
  // The first 8 lines end at 8 × 120 + 7 × 2 = 974 bytes. Keeping a ninth line would make 1096,
  // over 1024, so the newest lines go first.
  EXPECT_EQ(got, text.substr(0, 974) + "\r\nNEW");
}

TEST_F(ErrRegisterTest, IncidentWithoutLineBreaksIsCutToItsOldestPart) {
  std::string text(3000, 'z');
  text[0] = 'A';
  ErrIncident(0, StrOf(text), false);
  ErrIncident(0, StrOf("X"), true);
  std::string got = S(ErrIncidentText());
  // With no line break to cut at, the old text keeps its first 1024 bytes, and CRLF plus "X" bring
  // it to 1027.
  EXPECT_EQ(got.size(), 1024u + 3u);
  EXPECT_EQ(got.substr(0, 1), "A");
  EXPECT_EQ(got.substr(1024), "\r\nX");
}

TEST_F(ErrRegisterTest, IncidentReplacesWithoutAppendOrWhenEmpty) {
  // Appending to an empty incident adds no leading CRLF, and without append the text is replaced.
  ErrIncident(0, StrOf("first"), true);
  EXPECT_EQ(S(ErrIncidentText()), "first");
  ErrIncident(0, StrOf("second"), false);
  EXPECT_EQ(S(ErrIncidentText()), "second");
}

}  // namespace
}  // namespace eng::test
