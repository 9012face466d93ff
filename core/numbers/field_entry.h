// What a person typed into a field, read strictly before it is stored, so
// that nothing typed is changed or dropped without a word.
//
// FmtFieldEntry (type, typed, display length) answers either the text to
// store (handed on to the usual store by type) or the reason, in Spanish, why
// the typed text was refused; the caller keeps the typed text for correction.
//   - Dates (D, F): day, month and year in the language's order, separated by
//     "-", "/" or ".", or run together, day first in every language (6
//     digits: two-digit year; 8 digits:
//     four-digit year; 8 digits that are no such date are also read as year,
//     month and day); a two-digit year goes through the year window. An
//     empty text is the field's empty value. Anything else, or a day or
//     month that does not exist, is refused. The answer is the 8-digit date.
//   - Numbers (N, 1-9): an optional "-", digits, one decimal point (the
//     locale's or "."), and thousands separators only in groups of three.
//     Refused: any other character, more decimals than the type has, or more
//     integer digits than the field shows. The answer uses "." as point.
//   - Digit texts (B, C): digits and blanks only.
//   - Logicals (L): empty, "0", "1", or a word starting with one of the
//     locale's letters for no and yes.
//   - Every other type: at most the display length of characters.
#pragma once

#include <string>
#include <string_view>

namespace eng {

struct FieldEntry {
  bool ok = false;
  std::string value;   // accepted: the text to store
  std::string reason;  // refused: why, code page 1252
};

FieldEntry FmtFieldEntry(char type, std::string_view typed, int display_len);

// The two-letter pattern of a shown date ("dd-mm-aa", "dd-mm-aaaa", or month
// first), for messages.
std::string FmtDatePattern(int display_len);

}  // namespace eng
