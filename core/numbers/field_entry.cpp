/*
 * Checks and normalises what a user typed into a field of a given type, returning either the value
 * to store or a Spanish refusal text that quotes the entry in code page 1252 guillemets.
 * FmtFieldEntry folds the type letter to upper case, sends the trimmed text to the date, number or
 * logical checks, and sends the untrimmed text to the digit and plain text checks. The checks read
 * the current locale through FmtCurrentLocale and FmtDayFirst, so the same entry may be read
 * differently under another locale. Accepted dates come back as the 8-digit stored text, and
 * numbers in a plain form with "." as the point.
 */
#include "core/numbers/field_entry.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/numbers/date_text.h"
#include "core/numbers/dates.h"
#include "core/numbers/field_format.h"
#include "core/numbers/fmt_locale.h"
#include "core/text/cp1252.h"

namespace eng {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Trim(std::string_view v) {
  const size_t a = v.find_first_not_of(' ');
  // Only the space character is trimmed; an all-blank text gives the empty string.
  if (a == std::string_view::npos) return {};
  const size_t b = v.find_last_not_of(' ');
  return std::string(v.substr(a, b - a + 1));
}

bool AllDigits(std::string_view v) {
  // An empty text counts as not all digits.
  if (v.empty()) return false;
  for (char c : v)
    if (!IsDigit(c)) return false;
  return true;
}

int Value(std::string_view digits) {
  int v = 0;
  // Callers pass only texts that passed AllDigits or fixed-width slices of one, so every character
  // is a digit.
  for (char c : digits) v = v * 10 + (c - '0');
  return v;
}

// «text» in the guillemets of code page 1252.
std::string Quoted(std::string_view text) {
  static constexpr auto kOpen = Cp1252("«");
  static constexpr auto kClose = Cp1252("»");
  return std::string(kOpen.view()) + std::string(text) + std::string(kClose.view());
}

FieldEntry Accept(std::string value) { return FieldEntry{true, std::move(value), {}}; }
FieldEntry Refuse(std::string reason) { return FieldEntry{false, {}, std::move(reason)}; }

// The three parts of a typed date: split at its separator, or cut from a run
// of 6 or 8 digits; false when the text has neither form.
bool DateParts(const std::string& t, std::array<std::string, 3>& parts) {
  // The first of "-", "/" or "." found decides the separator, and all three parts must be split by
  // that same character.
  const size_t sep = t.find_first_of("-/.");
  if (sep == std::string::npos) {
    if (!AllDigits(t) || (t.size() != 6 && t.size() != 8)) return false;
    // A run of 6 digits leaves a two-digit year in parts[2] and a run of 8 a four-digit one:
    // "050324" gives 05, 03 and 24.
    parts[0] = t.substr(0, 2);
    parts[1] = t.substr(2, 2);
    parts[2] = t.substr(4);
    return true;
  }
  const char c = t[sep];
  size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    const size_t end = i < 2 ? t.find(c, at) : std::string::npos;
    if (i < 2 && end == std::string::npos) return false;
    // Each part is trimmed, so "5 / 3 / 2024" splits into 5, 3 and 2024; the third part takes the
    // rest of the text, so a further separator there fails the digit check.
    parts[i] = Trim(std::string_view(t).substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end + 1;
  }
  for (const std::string& p : parts)
    if (!AllDigits(p)) return false;
  // Day and month must have one or two digits, and the year two or four.
  return parts[0].size() <= 2 && parts[1].size() <= 2 && (parts[2].size() == 2 || parts[2].size() == 4);
}

FieldEntry DateEntry(const std::string& t, int display_len) {
  if (t.empty()) return Accept("");
  std::array<std::string, 3> parts;
  static constexpr auto kNotDate = Cp1252(" no es una fecha válida; escriba día, mes y año (");
  // The refusal is built once because both failure paths use it; its pattern shows the locale's
  // day and month order.
  const std::string refusal = Quoted(t) + std::string(kNotDate.view()) + FmtDatePattern(display_len) + ")";
  if (!DateParts(t, parts)) return Refuse(refusal);
  // Digits run together are day, month and year in every language.
  const bool day_first = FmtDayFirst() || AllDigits(t);
  const int day = Value(day_first ? parts[0] : parts[1]);
  const int month = Value(day_first ? parts[1] : parts[0]);
  int year = Value(parts[2]);
  // A two-digit year is widened through FmtYear4.
  if (parts[2].size() == 2) year = FmtYear4(year);
  const DateYmd date = DateCompose(day, month, year);
  // With day first, "5/3/24" gives day 5, month 3 and year FmtYear4(24), and is accepted as
  // DateText's 8 digits.
  if (day >= 1 && month >= 1 && month <= 12 && DateIsValid(date)) return Accept(DateText(date).str());
  // Eight digits that are no date in the language's order may be one written
  // as year, month and day, as dates are kept.
  if (AllDigits(t) && t.size() == 8) {
    // "20240305" read day first is day 20 and month 24 and fails; read as it is kept, it is
    // 2024-03-05 and is accepted as typed.
    const DateYmd kept = static_cast<DateYmd>(std::stol(t));
    if (Value(t.substr(4, 2)) >= 1 && Value(t.substr(6, 2)) >= 1 && DateIsValid(kept)) return Accept(t);
  }
  return Refuse(refusal);
}

// Removes the thousands separators of an integer part; false when they do
// not stand in groups of three.
bool Ungroup(std::string& integer, char separator) {
  // A text without the separator is accepted unchanged.
  if (integer.find(separator) == std::string::npos) return true;
  std::string out;
  size_t group = 0;
  bool first = true;
  for (char c : integer) {
    if (c == separator) {
      // A separator may not lead, the first group has 1 to 3 digits, and every later group exactly
      // 3.
      if (out.empty() || (!first && group != 3) || (first && group > 3)) return false;
      first = false;
      group = 0;
      continue;
    }
    out += c;
    ++group;
  }
  // The last group must also have 3 digits: with "." as separator, "1.234.567" becomes "1234567"
  // and "12.34" is refused.
  if (group != 3) return false;
  integer = out;
  return true;
}

FieldEntry NumberEntry(char type, const std::string& t, int display_len) {
  if (t.empty()) return Accept("");
  static constexpr auto kNotNumber = Cp1252(" no es un número");
  const std::string refusal = Quoted(t) + std::string(kNotNumber.view());
  const FmtLocale& loc = FmtCurrentLocale();
  std::string body = t;
  // Only a leading minus is taken as a sign; a leading "+" fails the digit check.
  const bool negative = body[0] == '-';
  if (negative) body.erase(0, 1);
  // The decimal point: the locale's; without it a single "." (as the plain
  // form reads it), which then is no thousands separator.
  const auto count = [&body](char c) { return std::count(body.begin(), body.end(), c); };
  // More than one locale point is refused outright.
  if (count(loc.point) > 1) return Refuse(refusal);
  size_t point = body.find(loc.point);
  char separator = loc.separator;
  // With "," as point and "." as separator, "12.5" reads as 12.5, and "1.234" likewise reads as
  // 1.234, not 1234, because "." then stops separating thousands.
  if (point == std::string::npos && loc.point != '.' && count('.') == 1) {
    point = body.find('.');
    if (separator == '.') separator = '\0';
  }
  std::string integer = point == std::string::npos ? body : body.substr(0, point);
  const std::string decimals = point == std::string::npos ? std::string() : body.substr(point + 1);
  if (separator && !Ungroup(integer, separator)) return Refuse(refusal);
  // A sign alone or a lone point leaves no digits and is refused.
  if (integer.empty() && decimals.empty()) return Refuse(refusal);
  for (char c : integer + decimals)
    if (!IsDigit(c)) return Refuse(refusal);
  const int places = FmtTypeDecimals(type);
  // More decimals than the type's places are refused, not rounded.
  if (static_cast<int>(decimals.size()) > places) {
    if (places == 0) {
      static constexpr auto kWhole = Cp1252(": el campo solo admite números enteros");
      return Refuse(Quoted(t) + std::string(kWhole.view()));
    }
    static constexpr auto kDecimals = Cp1252(": el campo admite como mucho ");
    static constexpr auto kDecimalsEnd = Cp1252(" decimales");
    return Refuse(Quoted(t) + std::string(kDecimals.view()) + std::to_string(places) + std::string(kDecimalsEnd.view()));
  }
  // Leading zeros do not take places in the field.
  size_t lead = 0;
  while (lead + 1 < integer.size() && integer[lead] == '0') ++lead;
  // The loop above keeps at least the last digit, so "0050" keeps "50" and "000" keeps "0".
  const std::string digits = integer.substr(lead);
  // The integer room is the display length less the point and the decimals: length 8 with 2 places
  // leaves 5, and a minus sign takes one of them.
  const int integer_places = display_len - (places ? places + 1 : 0);
  if (static_cast<int>(digits.size()) + (negative ? 1 : 0) > integer_places) {
    static constexpr auto kTooBig = Cp1252(" no cabe en el campo: admite ");
    static constexpr auto kTooBigEnd = Cp1252(" cifras antes de los decimales");
    // In that field, "-123456" is refused with a room of 4.
    const int room = integer_places - (negative ? 1 : 0);
    return Refuse(Quoted(t) + std::string(kTooBig.view()) + std::to_string(room < 0 ? 0 : room) +
                  std::string(kTooBigEnd.view()));
  }
  std::string value = negative ? "-" : "";
  // ".5" has no integer digits and is stored as "0.5"; the decimals stay as typed, trailing zeros
  // included.
  value += digits.empty() ? "0" : digits;
  if (!decimals.empty()) value += "." + decimals;
  return Accept(value);
}

FieldEntry DigitsEntry(std::string_view typed, int display_len) {
  for (char c : typed) {
    // Blanks may stand anywhere among the digits.
    if (c != ' ' && !IsDigit(c)) {
      static constexpr auto kDigits = Cp1252(": el campo solo admite cifras");
      return Refuse(Quoted(Trim(typed)) + std::string(kDigits.view()));
    }
  }
  std::string kept(typed);
  // Trailing blanks do not count toward the length; for an all-blank text npos + 1 is 0, so
  // everything is erased.
  kept.erase(kept.find_last_not_of(' ') + 1);
  if (static_cast<int>(kept.size()) > display_len) {
    static constexpr auto kLong = Cp1252(" cifras y el campo admite ");
    return Refuse(Quoted(Trim(typed)) + ": tiene " + std::to_string(kept.size()) + std::string(kLong.view()) +
                  std::to_string(display_len));
  }
  // The accepted value is the typed text, its blanks included.
  return Accept(std::string(typed));
}

FieldEntry LogicalEntry(const std::string& t) {
  // "0", "1" and the empty text are accepted as typed.
  if (t.empty() || t == "0" || t == "1") return Accept(t);
  const FmtLocale& loc = FmtCurrentLocale();
  char c = t[0];
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // Only the first character, upper-cased, is compared with the locale's letters 1 and 2; the
  // whole text is then stored as typed.
  if (loc.logical_letters.size() >= 3 && (c == loc.logical_letters[1] || c == loc.logical_letters[2])) return Accept(t);
  // When the locale has fewer than three letters, the prompt offers S and N.
  const std::string no = loc.logical_letters.size() >= 3 ? std::string(1, loc.logical_letters[1]) : "N";
  const std::string yes = loc.logical_letters.size() >= 3 ? std::string(1, loc.logical_letters[2]) : "S";
  return Refuse(Quoted(t) + ": escriba " + yes + " o " + no);
}

}  // namespace

std::string FmtDatePattern(int display_len) {
  static constexpr auto kDay = Cp1252("dd");
  // A display length of 10 or more has room for a four-digit year.
  const std::string year = display_len >= 10 ? "aaaa" : "aa";
  return FmtDayFirst() ? std::string(kDay.view()) + "-mm-" + year : "mm-" + std::string(kDay.view()) + "-" + year;
}

FieldEntry FmtFieldEntry(char type, std::string_view typed, int display_len) {
  // Lower-case type letters are folded, so "d" and "D" are handled alike.
  if (type >= 'a' && type <= 'z') type = static_cast<char>(type - 'a' + 'A');
  const std::string t = Trim(typed);
  if (type == 'D' || type == 'F') return DateEntry(t, display_len);
  if (FmtIsNumberType(type)) return NumberEntry(type, t, display_len);
  // Digit fields get the untrimmed text, so leading blanks stay in the stored value.
  if (type == 'B' || type == 'C') return DigitsEntry(typed, display_len);
  if (type == 'L') return LogicalEntry(t);
  // Texts: blanks after the last character are not the user's.
  std::string kept(typed);
  // The length is measured without trailing blanks while the text is stored as typed; an all-blank
  // text is erased entirely, since npos + 1 is 0.
  kept.erase(kept.find_last_not_of(' ') + 1);
  if (static_cast<int>(kept.size()) > display_len) {
    static constexpr auto kLong = Cp1252("el texto tiene ");
    static constexpr auto kLongEnd = Cp1252(" caracteres y el campo admite ");
    return Refuse(std::string(kLong.view()) + std::to_string(kept.size()) + std::string(kLongEnd.view()) +
                  std::to_string(display_len));
  }
  return Accept(std::string(typed));
}

}  // namespace eng
