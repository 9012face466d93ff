/*
 * Tests how dates are shown and how typed dates are read, with the clock fixed at 2024-03-05 09:07
 * so that "today" is 20240305. The language comes from the kLanguage entry of the settings list.
 * It decides whether the day or the month comes first, and the month names come from the locale
 * text. The system variables for the two-digit year window and for the auxiliary status also
 * change the results, and the fixture sets the clock and the language before each test body runs.
 */
#include "core/numbers/date_text.h"

#include <string>

#include "core/messages/log.h"
#include "core/messages/msg_catalog.h"
#include "core/numbers/clock.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "tests/support/temp_folder.h"

namespace eng::test {
namespace {

class DateTextTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // Each empty-input case below expects this date. TearDown restores the real clock so that
    // later tests do not see it.
    ClockSetFixedLocal(LocalTime{2024, 3, 5, 9, 7, 0, 0});
    // Spanish puts the day first, so tests that need month-first order switch the language
    // themselves.
    Lang("ES");
  }
  void TearDown() override {
    ClockReset();
    TempFolderTest::TearDown();
  }
  // The language is written to the settings list rather than passed in, so every later format call
  // in the same test sees the new value.
  static void Lang(const char* code) { DynStrSet(sl::kSettings, sl::kLanguage, StrFromC(code)); }
  static std::string Parse(const char* typed) { return S(FmtParseDate(StrFromC(typed))); }
};

TEST_F(DateTextTest, TwoDigitYearWindow) {
  // By default, 80 to 99 become 19xx and 00 to 79 become 20xx.
  EXPECT_EQ(FmtYear4(79), 2079);
  EXPECT_EQ(FmtYear4(80), 1980);
  EXPECT_EQ(FmtYear4(0), 2000);
  EXPECT_EQ(FmtYear4(99), 1999);
  // With base 1900 and break 30, a year below the break is added to the base (29 gives 1929),
  // while a year at or past it lands one century earlier (30 gives 1830).
  SysVarSet(kVarBYear, 1900);
  SysVarSet(kVarBkYear, 30);
  EXPECT_EQ(FmtYear4(29), 1929);
  EXPECT_EQ(FmtYear4(30), 1830);
}

TEST_F(DateTextTest, DisplayModesInSpanish) {
  struct Case { int mode; const char* want; };
  // Mode 0 is the stored yyyymmdd form, 1 has a two-digit year, 2 a four-digit year, 3 the month
  // name and year, and 4 the long form. Modes 5 and 7, and negative modes, give empty text.
  const Case cases[] = {
      {0, "20240305"}, {1, "05-03-24"}, {2, "05-03-2024"}, {3, "Mar 2024"},
      {4, "05 de Marzo de 2024"}, {5, ""}, {7, ""}, {-1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(S(FmtDate(StrFromC("20240305"), c.mode)), c.want) << c.mode;
  EXPECT_EQ(S(FmtDate(StrFromC("19991231"), 4)), "31 de Diciembre de 1999");
  // A year below 1000 is still written with four digits, padded with zeros.
  EXPECT_EQ(S(FmtDate(StrFromC("00050101"), 2)), "01-01-0005");
}

TEST_F(DateTextTest, MonthFirstOutsideSpanishFrenchItalian) {
  Lang("EN");
  // English and German put the month first, as an empty language does. Italian, like Spanish, puts
  // the day first.
  EXPECT_EQ(S(FmtDate(StrFromC("20240305"), 1)), "03-05-24");
  Lang("DE");
  EXPECT_EQ(S(FmtDate(StrFromC("20240305"), 2)), "03-05-2024");
  Lang("IT");
  EXPECT_EQ(S(FmtDate(StrFromC("20240305"), 2)), "05-03-2024");
  Lang("");
  EXPECT_EQ(S(FmtDateParts(StrFromC("2024"), StrFromC("03"), StrFromC("05"))), "03-05-2024");
}

TEST_F(DateTextTest, EmptyIsTodayInvalidIsBlank) {
  EXPECT_EQ(S(FmtDate(StrPair{}, 2)), "05-03-2024");
  EXPECT_EQ(S(FmtDate(StrPair{}, 0)), "20240305");
  // For an invalid date such as 30 February, modes 1 and 2 give blanks as wide as their output (8
  // and 10 characters), while modes 0, 3 and 4 give empty text.
  EXPECT_EQ(S(FmtDate(StrFromC("20240230"), 1)), "        ");
  EXPECT_EQ(S(FmtDate(StrFromC("20240230"), 2)), "          ");
  EXPECT_EQ(S(FmtDate(StrFromC("20240230"), 3)), "");
  EXPECT_EQ(S(FmtDate(StrFromC("20241301"), 0)), "");
  EXPECT_EQ(S(FmtDate(StrFromC("abc"), 4)), "");
  EXPECT_EQ(S(FmtDate(StrFromC("99999999999999999999"), 1)), "        ");
  // Once kAuxNoToday is set, empty input no longer means today: mode 2 gives blanks and
  // FmtDateOrToday gives empty text. A date that is given still passes through unchanged.
  SysVarSet(kVarAuxStat, kAuxNoToday);
  EXPECT_EQ(S(FmtDate(StrPair{}, 2)), "          ");
  EXPECT_EQ(S(FmtDateOrToday(StrPair{})), "");
  EXPECT_EQ(S(FmtDateOrToday(StrFromC("20200101"))), "20200101");
}

TEST_F(DateTextTest, MonthNamesFromTheLocaleText) {
  // Start-up keeps the number characters (message 0019) and the date part
  // (0117) NUL-separated in (0, 0).
  std::string locale = ",.'0123456789,-D'";
  locale += '\0';
  locale += "'Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec','[M] [D], [Y]'";
  // The month list and the "[M] [D], [Y]" pattern replace the Spanish names and layout. Mode 3
  // takes only the short name, and a month outside 1 to 12 has no name.
  DynStrSet(sl::kSettings, sl::kLocaleText, StrOf(locale));
  EXPECT_EQ(S(FmtDate(StrFromC("20240305"), 4)), "Mar 05, 2024");
  EXPECT_EQ(S(FmtDate(StrFromC("20241105"), 3)), "Nov 2024");
  EXPECT_EQ(S(FmtMonthName(13)), "");
}

TEST_F(DateTextTest, ParseTypedDates) {
  struct Case { const char* lang; const char* typed; const char* want; };
  // With separators, the order of day and month follows the language. Six bare digits are read as
  // day, month, year in both languages, and eight digits are read as the stored form. Blanks
  // around the parts are skipped. A zero day or month, a missing year, a leading minus or a quote
  // gives empty text.
  const Case cases[] = {
      {"ES", "5/3/24", "20240305"},   {"EN", "5/3/24", "20240503"},
      {"ES", "050324", "20240305"},   {"EN", "050324", "20240305"},
      {"ES", "31/02/24", ""},         {"ES", "5.3.1999", "19990305"},
      {"ES", "05-03-80", "19800305"}, {"ES", "05-03-79", "20790305"},
      {"ES", " 5 / 3 / 24 ", "20240305"},
      {"ES", "0/3/24", ""},           {"ES", "5/0/24", ""},
      {"ES", "5/3", ""},              {"ES", "5/3/", ""},
      {"ES", "20240305", "20240305"}, {"ES", "20240230", ""},
      {"ES", "5", ""},                {"ES", "abcdefgh", ""},
      {"ES", "310224", ""},           {"ES", "99/99/99", ""},
      {"ES", "5/3/123456789012345", ""}, {"ES", "-5/3/24", ""},
      {"ES", "'5/3'/24", ""},
  };
  for (const Case& c : cases) {
    Lang(c.lang);
    EXPECT_EQ(Parse(c.typed), c.want) << c.lang << " " << c.typed;
  }
}

TEST_F(DateTextTest, ParseEmptyIsToday) {
  EXPECT_EQ(Parse(""), "20240305");
  EXPECT_EQ(Parse("   "), "20240305");
  SysVarSet(kVarAuxStat, kAuxNoToday);
  // With today switched off, empty input gives eight blanks rather than empty text.
  EXPECT_EQ(Parse(""), "        ");
}

TEST_F(DateTextTest, LogRecordsCarryTheLanguagesDate) {
  Lang("EN");
  // The log hook has to be installed before LogRecord so that the record uses this date format:
  // English puts the month first, and the time comes from the fixed clock.
  FmtDateInstallLog();
  LogRecord(StrFromC("x"), StrFromC("r.log"));
  EXPECT_NE(Get("r.log").find(" Date:03-05-2024 - Time:09:07"), std::string::npos);
}

}  // namespace
}  // namespace eng::test
