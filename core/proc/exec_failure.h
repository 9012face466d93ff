// The message of a procedure that stops. Every failure of a procedure's
// statement passes through ExecFrameFailure, which turns the incident text
// the lower layers recorded for it into what the procedure's writer needs:
//
//   the cause (a common mistake named in words, else the lower layers' own
//     lines: a file name, a device's or the data layer's detail)
//   <file>, line <n>[, column <c>]: <statement>
//   a caret under the failing place, when it is known (and the line is
//     short enough to stay unwrapped in a message box)
//   read as: <statement>   (a handler statement whose macros changed it)
//   note: the names the statement reads that hold no value
//
// Lines are counted in the file as it stands (comments and blank lines
// too). A failure framed already, passing out of the procedure that a CALL
// or EXEC$ ran, gains "called from <file>, line <n>: <statement>" for each
// statement it passes. Lines are joined with CR LF; the error register gets
// the status under the module of the statement's family (when no module
// recorded it before). Compile failures are framed by ExecFrameCompileFailure
// the same way, under "EXEC_COMPILER".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/proc/exec_state.h"
#include "core/text/status.h"

namespace eng {

// Where a statement starts: the incident text's length, from which the
// failure's own lines count. Taken before each run of statements.
size_t ExecIncidentMark();
// A new statement round: no failure is pending on the way out.
void ExecFailureRound();

// Frames the failure `status` of statement `index` of `body`; `mark` as
// ExecIncidentMark gave it when the statement's round began.
void ExecFrameFailure(Status status, const ExecProcBody& body, uint16_t index, size_t mark);

// A handler statement's text as it was evaluated (macros expanded), kept by
// the runner when the statement failed, for the frame.
void ExecNoteEvaluated(std::string_view text);
// Notes that a handler statement failed while its macros were expanded: its
// message then names the macro ("[...]") whose expression failed.
void ExecNoteMacroFailure();

// Records a compile failure of `file` at its line `line` (the statement as
// written) with the cause; returns the status.
Status ExecFrameCompileFailure(Status status, std::string_view file, uint32_t line, std::string_view statement,
                               std::string_view cause);

// A statement keyword written wrong: an expression statement whose first
// word is a name standing alone before its arguments (a blank and no
// operator after it), or, with `bare`, a statement of that one name (which
// reads a variable and does nothing). The word, and the keyword nearest to
// it (empty when none is near enough to be a slip of the keys).
struct ExecMistypedWord {
  std::string word;
  std::string_view keyword;
};
bool ExecMistypedStatement(std::string_view text, bool bare, ExecMistypedWord* out);
// "sentencia desconocida 'WORD'", with the keyword it may stand for.
std::string ExecMistypedCause(const ExecMistypedWord& w);

// A statement as messages show it: its keyword, a blank and its text.
std::string ExecShownStatement(uint16_t code, std::string_view text);

// The module that serves a statement keyword, for the error register.
uint16_t ExecStatementModule(uint16_t code);

}  // namespace eng
