// Common mistakes in a text of the expression language, named in words a
// procedure's writer understands, once its evaluation has failed: an
// unclosed quote, a missing or stray parenthesis, two operands with no
// operator between them, a name
// written as a function that no function has, the wrong arguments for a
// function, a field or data file that does not exist, a data file that is
// not open, a text where a number belongs. Nothing here runs while
// expressions succeed; it reads the text and what the evaluation recorded
// (the incident lines), and changes nothing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/status.h"

namespace eng {

inline constexpr size_t kExpNoPlace = std::string_view::npos;

struct ExpDiagnosis {
  std::string cause;        // empty: nothing recognised
  size_t at = kExpNoPlace;  // the byte of the text the cause points at
};

// `text`: what was evaluated; `status`: how it failed; `lines`: the incident
// lines its evaluation recorded, oldest first; `pieces`: those of them that
// are failing pieces of the text (ExpState::pieces), innermost first; the
// others are the lower layers' own words. What is not recognised gives
// those words as the cause (else the failing piece), and the place of the
// first piece.
ExpDiagnosis ExpDiagnose(std::string_view text, Status status, const std::vector<std::string>& lines,
                         const std::vector<std::string>& pieces);

// The mistakes the text alone shows, whatever the evaluation recorded: an
// unclosed quote, a parenthesis without its partner, two operands without
// an operator (for 147), a call of a function that does not exist. An empty
// cause when it shows none.
ExpDiagnosis ExpDiagnoseText(std::string_view text, Status status);

// The message of a text that failed with `status`, for texts that are not
// statements of a procedure (a template's expressions, a command's): when
// the text alone shows the mistake (ExpDiagnoseText), the evaluator's own
// record of the text at the end of the incident text gives way to the
// cause, "where: text" and a caret under the place (lines joined by CR LF),
// and the result is true; otherwise nothing changes and it is false.
bool ExpTellTextFailure(Status status, std::string_view where, std::string_view text);

// Where a piece the evaluator recorded lies in the text, at or after `from`
// (the evaluator's pieces have no blanks outside quotes); kExpNoPlace when it
// is no piece of the text.
size_t ExpPieceAt(std::string_view text, std::string_view piece, size_t from = 0);

// The variable names the text reads (not those it assigns) that hold no
// value: never assigned, they read as 0 or the empty text. System variables
// ("_" names) and named constants ("." names) are left out. At most `max`,
// in the order they stand.
std::vector<std::string> ExpUnsetNames(std::string_view text, size_t max);

// The one of `words` nearest to `word`, letter case aside, when it is near
// enough to be a slip of the keys (a letter or two wrong, missing or extra);
// empty otherwise.
std::string_view ExpClosestWord(std::string_view word, const std::vector<std::string_view>& words);

// The names of the functions expressions can call: the built-in ones and
// those the application registered.
std::vector<std::string_view> ExpFunctionNames();

}  // namespace eng
