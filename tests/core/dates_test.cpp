/*
 * Tests calendar arithmetic on dates held as yyyymmdd integers or as eight-digit text. DateAdd
 * moves a date by days, months or years, and it returns a difference instead when its count is
 * itself a date. DateShift takes a 64-bit count and only ever moves the date. Every fourth year is
 * a leap year, centuries included. The file also covers splitting and composing dates, setting one
 * part, single normalisation steps, and reading today from the injected clock.
 */
#include "core/numbers/dates.h"

#include "core/numbers/clock.h"
#include "tests/support/core_fixture.h"

namespace eng::test {
namespace {

using DatesTest = CoreTest;

TEST_F(DatesTest, LeapDayEveryFourthYearCenturiesIncluded) {
  EXPECT_EQ(DateDaysInMonth(2024, 2), 29);
  EXPECT_EQ(DateDaysInMonth(2023, 2), 28);
  // 1900 and 2100 count as leap years here, because the rule only checks divisibility by four.
  EXPECT_EQ(DateDaysInMonth(1900, 2), 29);
  EXPECT_EQ(DateDaysInMonth(2100, 2), 29);
  EXPECT_EQ(DateDaysInMonth(2024, 4), 30);
  // A month number outside 1 to 12 reports 31 days.
  EXPECT_EQ(DateDaysInMonth(2024, 0), 31);
  EXPECT_EQ(DateDaysInMonth(2024, 13), 31);
  EXPECT_EQ(DateDaysInMonthOf(StrOf("21000205")), 29);
}

TEST_F(DatesTest, AddDaysMonthsYears) {
  struct Case { const char* date; int32_t n; int kind; int32_t want; };
  // Adding months clamps the day to the length of the target month: 31 January plus one month
  // gives 29 February in 2024 and 28 February in 2023. Adding years to 29 February in a non-leap
  // target year gives 1 March instead. For example, 12001 months is 1000 years and one month.
  const Case cases[] = {
      {"20240131", 1, kDateMonth, 20240229}, {"20230131", 1, kDateMonth, 20230228},
      {"20231231", 2, kDateMonth, 20240229}, {"20240331", -1, kDateMonth, 20240229},
      {"20240115", -13, kDateMonth, 20221215}, {"20240115", 24, kDateMonth, 20260115},
      {"21000301", -1, kDateDay, 21000229},  {"20240301", -1, kDateDay, 20240229},
      {"20241231", 1, kDateDay, 20250101},   {"20240101", -1, kDateDay, 20231231},
      {"20240101", 10000, kDateDay, 20510519}, {"20240101", -10000, kDateDay, 19960815},
      {"20240229", 1, kDateYear, 20250301},  {"20240229", 4, kDateYear, 20280229},
      {"20240229", -3, kDateYear, 20210301},
      // An invalid day is normalised through the months.
      {"20240431", 0, kDateDay, 20240501},   {"20241305", 0, kDateDay, 20250105},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DateAdd(StrOf(c.date), c.n, c.kind), c.want) << c.date << " " << c.n << " " << c.kind;
}

TEST_F(DatesTest, DifferencesAreTrueCalendarDays) {
  struct Case { const char* first; int32_t second; int kind; int32_t want; };
  // When the count is a date, the result is the first date minus the second in the given unit.
  // From 1 November 2022 to 15 March 2024 is 16 whole months, or 2 whole years. Kind 8 gives 0.
  // 21000301 minus 21000228 is 2 days, because 2100 has a 29 February.
  const Case cases[] = {
      {"20240315", 20240301, kDateDay, 14},   {"20240301", 20240215, kDateDay, 15},
      {"20230101", 20220101, kDateDay, 365},  {"20250101", 20240101, kDateDay, 366},
      {"20240215", 20230301, kDateDay, 351},  {"20240101", 20250101, kDateDay, -366},
      {"21000301", 21000228, kDateDay, 2},    {"20240315", 20221101, kDateMonth, 16},
      {"20240315", 20221101, kDateYear, 2},   {"20240315", 20221101, 8, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DateAdd(StrOf(c.first), c.second, c.kind), c.want) << c.first << " - " << c.second;
  // A difference taken and added back gives the first date again.
  int32_t d = DateAdd(StrOf("20240215"), 19990806, kDateDay);
  EXPECT_EQ(DateAdd(StrOf("19990806"), d, kDateDay), 20240215);
}

TEST_F(DatesTest, ShiftAddsAnyCountAndNeverTakesADifference) {
  struct Case { DateYmd date; int64_t n; int kind; DateYmd want; };
  // A result that falls outside the years 0 to 9999 is returned as 0. For example, 12001 months
  // from 31 January 2024 reaches February 3024, a leap year, so the day clamps to the 29th.
  const Case cases[] = {
      // Counts that DateAdd would read as a second date are added here.
      {20240101, 10400, kDateDay, 20520622},  {20240101, 20240101, kDateDay, 0},
      {20240101, -10400, kDateDay, 19950712}, {20240131, 1, kDateMonth, 20240229},
      {20240131, 12001, kDateMonth, 30240229}, {20240229, -1, kDateYear, 20230301},
      {20240115, 0, kDateDay, 20240115},
      // Results outside the years 0-9999 are no date.
      {99991231, 1, kDateDay, 0}, {101, -1, kDateDay, 0}, {20240115, 100000, kDateYear, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(DateShift(c.date, c.n, c.kind), c.want) << c.date << " " << c.n;
}

TEST_F(DatesTest, SplitPartsAndText) {
  EXPECT_EQ(DateSplit(StrOf("20240305")), DateMake(2024, 3, 5));
  EXPECT_EQ(DatePart(StrOf("20240305"), kDateDay), 5);
  EXPECT_EQ(DatePart(StrOf("20240305"), kDateMonth), 3);
  EXPECT_EQ(DatePart(StrOf("20240305"), kDateYear), 2024);
  EXPECT_EQ(DatePart(StrOf("20240305"), kDateWhole), 20240305);
  EXPECT_EQ(DateCompose(5, 3, 2024), 20240305);
  EXPECT_EQ(S(DateText(20240305)), "20240305");
  // DateText pads to eight digits. It returns empty text for an invalid day or month, for a
  // negative number and for more than eight digits.
  EXPECT_EQ(S(DateText(3050105)), "03050105");
  EXPECT_EQ(S(DateText(20240230)), "");
  EXPECT_EQ(S(DateText(20241301)), "");
  EXPECT_EQ(S(DateText(100000101)), "");
  EXPECT_EQ(S(DateText(-20240101)), "");
  char buf[8];
  // DateFormat8 reports an invalid date through its status and writes exactly eight characters
  // into the caller's buffer.
  EXPECT_EQ(DateFormat8(20240230, buf), kStDataError);
  EXPECT_EQ(DateFormat8(20000229, buf), kOk);
}

TEST_F(DatesTest, SetPartDoesNotNormalise) {
  // Parts are replaced with no carry or clamp, so a result that is not a real date comes back
  // empty. Setting both day and month to 31 fails, and so does moving the 31st to April. Day 128
  // is never valid.
  EXPECT_EQ(S(DateSetPart(StrOf("20240305"), 31, kDateDay)), "20240331");
  EXPECT_EQ(S(DateSetPart(StrOf("20240305"), 31, kDateDay | kDateMonth)), "");
  EXPECT_EQ(S(DateSetPart(StrOf("20240331"), 4, kDateMonth)), "");
  EXPECT_EQ(S(DateSetPart(StrOf("20240305"), 1999, kDateYear)), "19990305");
  EXPECT_EQ(S(DateSetPart(StrOf("20240105"), 128, kDateDay)), "");
}

TEST_F(DatesTest, NormalisationSteps) {
  // Each call takes one step only. Stepping month 0 up gives December of the year before, and
  // stepping month 14 down gives February of the next year. A borrow turns day 0 into the last day
  // of the previous month. A carry takes 31 from day 33 of December, giving 2 January.
  DateParts p = DateMake(2024, 0, 5);
  DateStepMonth(p, kStepMonthUp);
  EXPECT_EQ(p, DateMake(2023, 12, 5));
  p = DateMake(2024, 14, 5);
  DateStepMonth(p, kStepMonthDown);
  EXPECT_EQ(p, DateMake(2025, 2, 5));
  p = DateMake(2024, 3, 0);
  DateStepMonth(p, kStepBorrow);
  EXPECT_EQ(p, DateMake(2024, 2, 29));
  p = DateMake(2024, 12, 33);
  DateStepMonth(p, kStepCarry);
  EXPECT_EQ(p, DateMake(2025, 1, 2));
}

TEST_F(DatesTest, TodayFromTheInjectedClock) {
  ClockSetFixedLocal(LocalTime{2024, 3, 5, 9, 7, 0, 0});
  // DateFromTime reads seconds since the Unix epoch. A negative time gives 0.
  EXPECT_EQ(DateToday(), 20240305);
  EXPECT_EQ(DateFromTime(-1), 0);
  EXPECT_EQ(DateFromTime(0), 19700101);          // TZ=UTC in the test environment
  EXPECT_EQ(DateFromTime(1709629620), 20240305);
}

}  // namespace
}  // namespace eng::test
