// The INPUT script and the OUTPUT journal, as the windows that answer from
// the script and record what was answered use them (accept windows, hook
// windows, the device dialog).
//
// ScriptInputNext reads the next line of the INPUT stream (_INHND): kScriptNone
// when no script is being read, kScriptEnd when the script has no line left
// (from then on every call says so), else kScriptLine with the line (without
// its line end) as the newest scratch entry. A blank line is a line: the
// window it answers is left to the user; the end of the script is not, since
// nobody would answer the window of a scripted run.
//
// ScriptJournalLine appends the text and CR LF to the file the OUTPUT option
// names; nothing without the option. 1 when a line was written, else 0.
// Every confirmed accept window and every chosen device writes one line.
//
// ScriptQuoteValues joins values into a journal line: each value in
// apostrophes, in double quotes when it holds an apostrophe, separated by
// ","; (null, 163) when a value holds both quote characters, since no line
// could carry it back.
//
// ScriptAttended: whether a person answers the windows of the run (true
// unless the program runs without a terminal and says so).
// ScriptWindowAnswer (line): what the INPUT script says to a window that
// asks: kScriptLine with a non-blank line; kScriptEnd when the window is to
// be cancelled without showing (the script has ended with a person there, or
// a blank line in a run without one); kScriptNone when the window is shown
// (no script, a blank line with a person there, or a script that has ended
// with nobody there: the window waits, and the run names it and ends
// cancelled).
// ScriptSetAgain (again): while set, the windows that ask come back for
// another round of what was answered already (a report's limits after its
// report): the script's end cancels them without showing, as with a person
// there, and the run goes on.
// ScriptSetUnanswered / ScriptUnanswered: a window that nobody could answer
// ended the run without a person, and one line on standard error named it;
// the run's end adds no second line for the same cancel.
// ScriptDialogAnswer (answer): the same for a dialog that asks for one value
// (the chooser, the file dialogs, the folder browser, the device dialog),
// the line trimmed and unquoted.
// ScriptJournalAnswer (value): the value, quoted, as one journal line; an
// empty value as a blank line (a cancelled window: a replay leaves it to
// the user, or cancels it when nobody is there).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/str_pair.h"

namespace eng {

enum ScriptInput : uint16_t { kScriptNone = 0, kScriptLine, kScriptEnd };

ScriptInput ScriptInputNext(StrPair* line);
int ScriptJournalLine(StrPair text);
StrPair ScriptQuoteValues(const std::vector<std::string>& values);
bool ScriptAttended();
void ScriptSetAttended(bool attended);
void ScriptSetAgain(bool again);
void ScriptSetUnanswered();
bool ScriptUnanswered();
ScriptInput ScriptWindowAnswer(std::string* line);
ScriptInput ScriptDialogAnswer(std::string* answer);
void ScriptJournalAnswer(std::string_view value);

}  // namespace eng
