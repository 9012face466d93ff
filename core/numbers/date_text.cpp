/*
 * Converts dates between their eight-digit form and the texts shown and typed in the current
 * language. Two settings are shared through the string store and system variables: the language,
 * which decides whether the day or the month comes first, and the two-digit-year window. Month
 * names and the long pattern come from the locale text, falling back to message 0117. FmtDate
 * formats through DateText and FmtDateParts. FmtParseDate splits the typed items and rebuilds the
 * date through ComposeText, so every accepted input ends up as a checked eight-digit date.
 */
#include "core/numbers/date_text.h"

#include <string>
#include <string_view>

#include "core/messages/log.h"
#include "core/messages/msg_catalog.h"
#include "core/numbers/dates.h"
#include "core/numbers/dec_value.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "core/text/str_items.h"
#include "core/text/str_search.h"

namespace eng {

namespace {

// The date part of the locale: message 0117 as start-up stored it in (0, 0).
StrPair LocaleDatePart() {
  StrPair locale = DynStrGet(sl::kSettings, sl::kLocaleText);
  if (locale.ok()) {
    std::string_view v = locale.view();
    size_t nul = v.find('\0');
    // The locale text holds NUL-separated parts; only the second part is used, and if it is
    // missing or empty the message itself is returned.
    if (nul != std::string_view::npos) {
      std::string_view part = v.substr(nul + 1);
      part = part.substr(0, part.find('\0'));
      if (!part.empty()) return StrOf(part);
    }
  }
  return MsgText("0117");
}

void Append2(std::string& out, int v) {
  out += char('0' + v / 10 % 10);
  out += char('0' + v % 10);
}

void Append4(std::string& out, int v) {
  Append2(out, v / 100);
  Append2(out, v % 100);
}

// The integer value of a text, held to a range that cannot overflow a date.
int64_t ItemValue(StrPair item) {
  int64_t v = NumParse(item);
  // Clamping to -1..99999 keeps the later range checks meaningful and keeps year*10000 within
  // range.
  return v < -1 ? -1 : v > 99999 ? 99999 : v;
}

StrPair ComposeText(int64_t day, int64_t month, int64_t year) {
  // Only coarse ranges are checked here; DateText rejects a day beyond its month (31 April) and
  // then also returns "".
  if (day < 1 || day > 31 || month < 1 || month > 12 || year < 0 || year > 9999) return ScratchText("");
  return DateText(DateCompose(int(day), int(month), int(year)));
}

bool IsEightDigitDate(StrPair t) {
  if (t.len != 8) return false;
  for (uint16_t i = 0; i < 8; ++i)
    if (t.at(i) < '0' || t.at(i) > '9') return false;
  // Example: "20240230" has eight digits but 30 February fails DateIsValid, so it is not taken as
  // a date.
  return DateIsValid(static_cast<DateYmd>(NumParse(t)));
}

StrPair TodayText() { return DateText(DateToday()); }

}  // namespace

bool FmtDayFirst() {
  StrPair lang = DynStrGet(sl::kSettings, sl::kLanguage);
  if (!lang.ok() || lang.empty()) return false;
  return StrItemIndex(StrFromC(kDayFirstLanguages), lang, ',') != 0;
}

int FmtYear4(int yy) {
  // Example with _BYEAR 2000 and _BKYEAR 80: 5 gives 2005, and 95 gives 2000 + 95 - 100 = 1995.
  int base = SysVarGet(kVarBYear);
  return yy < SysVarGet(kVarBkYear) ? base + yy : base + yy - 100;
}

StrPair FmtDateOrToday(StrPair date) {
  if (date.ok() && !date.empty()) return date;
  // With this _AUXSTAT bit set, an empty date is not replaced by today.
  if (SysVarHas(kVarAuxStat, kAuxNoToday)) return ScratchText("");
  return TodayText();
}

StrPair FmtMonthName(int month) {
  ScratchScope scope;
  // The second comma item of the locale part is the quoted list of month names.
  StrPair names = StrUnquote(StrItem(LocaleDatePart(), ',', 1));
  if (month < 1 || month > 12) return scope.Keep(StrPair{});
  return scope.Keep(StrItem(names, ',', static_cast<uint16_t>(month)));
}

StrPair FmtLongPattern() {
  ScratchScope scope;
  return scope.Keep(StrUnquote(StrItem(LocaleDatePart(), ',', 2)));
}

StrPair FmtDateParts(StrPair year, StrPair month, StrPair day) {
  if (!year.ok() || !month.ok() || !day.ok()) return StrFail(kStDataError);
  bool day_first = FmtDayFirst();
  // Example: "ES" with day "05", month "03" and year "24" gives "05-03-24"; for another language
  // the result is "03-05-24".
  std::string out(day_first ? day.view() : month.view());
  out += '-';
  out.append(day_first ? month.view() : day.view());
  out += '-';
  out.append(year.view());
  if (out.size() > kDatePartsMax) return StrFail(kStStringTooLong);
  return ScratchText(out);
}

StrPair FmtDate(StrPair date, int mode) {
  ScratchScope scope;
  StrPair text = FmtDateOrToday(date);
  int64_t value = text.ok() && !text.empty() ? NumParse(text) : -1;
  // The INT32_MAX test comes first because the value is cast to the 32-bit DateYmd for validation.
  if (value < 0 || value > INT32_MAX || !DateIsValid(static_cast<DateYmd>(value))) {
    // The blanks keep the width of a valid result: 8 characters for "dd-mm-yy" and 10 for
    // "dd-mm-yyyy".
    if (mode == 1) return scope.Keep(StrOf("        "));
    if (mode == 2) return scope.Keep(StrOf("          "));
    return scope.Keep(StrPair{});
  }
  DateParts p = DateSplitInt(static_cast<DateYmd>(value));
  std::string y4, y2, m2, d2;
  Append4(y4, p.year);
  Append2(y2, p.year % 100);
  Append2(m2, p.month);
  Append2(d2, p.day);
  switch (mode) {
    case 0: return scope.Keep(DateText(static_cast<DateYmd>(value)));
    case 1: return scope.Keep(FmtDateParts(StrOf(y2), StrOf(m2), StrOf(d2)));
    case 2: return scope.Keep(FmtDateParts(StrOf(y4), StrOf(m2), StrOf(d2)));
    case 3: {
      // A month name shorter than three characters is used whole.
      std::string out(FmtMonthName(p.month).view().substr(0, 3));
      out += ' ';
      out += y4;
      return scope.Keep(StrOf(out));
    }
    case 4: {
      std::string_view pattern = FmtLongPattern().view();
      std::string month(FmtMonthName(p.month).view());
      std::string out;
      for (size_t i = 0; i < pattern.size(); ++i) {
        std::string_view rest = pattern.substr(i);
        // Example: the pattern "[D] de [M] de [Y]" for 2024-03-05 gives "05 de " followed by the
        // month name, " de 2024"; text outside the tokens is copied one character at a time.
        if (rest.starts_with("[D]")) {
          out += d2;
        } else if (rest.starts_with("[M]")) {
          out += month;
        } else if (rest.starts_with("[Y]")) {
          out += y4;
        } else {
          out += pattern[i];
          continue;
        }
        // Together with the loop's increment, this skips the three characters of the token.
        i += 2;
      }
      if (out.size() > kMaxText) return scope.Keep(StrFail(kStStringTooLong));
      return scope.Keep(StrOf(out));
    }
    default: return scope.Keep(StrPair{});
  }
}

StrPair FmtParseDate(StrPair typed) {
  if (!typed.ok()) return typed;
  ScratchScope scope;
  StrPair t = StrTrim(typed, 3);
  uint16_t at = StrFindAny(t, StrOf("-./"), false);
  if (at == kNotFound) {
    // Example: "050324" gives day 5, month 3 and year FmtYear4(24), whatever the language.
    if (t.len == 6) {
      int64_t day = ItemValue(StrPair{t.ptr, 2});
      int64_t month = ItemValue(StrPair{t.ptr + 2, 2});
      int64_t year = FmtYear4(int(ItemValue(StrPair{t.ptr + 4, 2})));
      return scope.Keep(ComposeText(day, month, year));
    }
    if (t.empty()) {
      if (SysVarHas(kVarAuxStat, kAuxNoToday)) return scope.Keep(StrOf("        "));
      return scope.Keep(TodayText());
    }
    return scope.Keep(IsEightDigitDate(t) ? t : StrPair{});
  }
  // The first separator found decides which character splits all three items, so "05-03/24" splits
  // only at "-".
  char sep = t.ptr[at];
  StrPair first = StrTrim(StrItem(t, sep, 1), 3);
  StrPair second = StrTrim(StrItem(t, sep, 2), 3);
  StrPair third = StrTrim(StrItem(t, sep, 3), 3);
  bool day_first = FmtDayFirst();
  int64_t day = ItemValue(day_first ? first : second);
  int64_t month = ItemValue(day_first ? second : first);
  // An empty third item means no year was typed, and that entry is refused.
  if (day == 0 || month == 0 || third.empty()) return scope.Keep(StrPair{});
  int64_t year = ItemValue(third);
  // Only a year typed with exactly two characters goes through the window; "024" is taken as year
  // 24.
  if (third.len == 2) year = FmtYear4(int(year));
  return scope.Keep(ComposeText(day, month, year));
}

StrPair FmtDateLogText() { return FmtDate(TodayText(), 2); }

void FmtDateInstallLog() { LogSetDateFormatter(&FmtDateLogText); }

}  // namespace eng
