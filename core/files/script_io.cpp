#include "core/files/script_io.h"

#include "core/files/streams.h"
#include "core/messages/log.h"
#include "core/start/app_run.h"
#include "core/start/cmd_line.h"
#include "core/store/runtime.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_build.h"
#include "core/text/str_case.h"

namespace eng {

ScriptInput ScriptInputNext(StrPair* line) {
  const uint16_t stream = SysVarBits(kVarInHnd);
  if (line) *line = ScratchText("");
  if (stream == 0) return kScriptNone;
  StrPair read = StrmReadLine(stream, kStrmHere, kStrmLine);
  if (!read.ok()) return kScriptEnd;
  size_t n = read.len;
  while (n > 0 && (read.ptr[n - 1] == '\r' || read.ptr[n - 1] == '\n')) --n;
  if (line) *line = StrMake(read.ptr, n);
  return kScriptLine;
}

int ScriptJournalLine(StrPair text) {
  ScratchScope scope;
  StrPair name = CmdOption(kOptOutput);
  if (!name.ok() || name.empty()) return 0;
  return LogAppendLine(name, text.ok() ? text : StrOf(""));
}

StrPair ScriptQuoteValues(const std::vector<std::string>& values) {
  std::string line;
  for (size_t i = 0; i < values.size(); ++i) {
    ScratchScope scope;
    StrPair q = StrQuote(StrOf(values[i]));
    if (!q.ok()) return q;
    if (i) line += ',';
    line.append(q.view());
  }
  return ScratchText(line);
}

bool ScriptAttended() { return Core().run.attended; }
void ScriptSetAgain(bool again) { Core().run.again = again; }
void ScriptSetUnanswered() { Core().run.unanswered = true; }
bool ScriptUnanswered() { return Core().run.unanswered; }
void ScriptSetAttended(bool attended) { Core().run.attended = attended; }

ScriptInput ScriptWindowAnswer(std::string* line) {
  ScratchScope scope;
  StrPair read;
  line->clear();
  const ScriptInput got = ScriptInputNext(&read);
  // A script that has run out, with nobody there: the window is shown and
  // waits, so that the run names it on standard error and ends cancelled,
  // as a window nobody can answer does without a script.
  // A window that only comes back for another round (a report's limits
  // after its report) is ended by the script's end, as by a cancel.
  if (got == kScriptEnd && !ScriptAttended() && !Core().run.again) return kScriptNone;
  if (got != kScriptLine) return got;
  if (StrTrim(read, 3).empty()) return ScriptAttended() ? kScriptNone : kScriptEnd;
  *line = read.str();
  return kScriptLine;
}

ScriptInput ScriptDialogAnswer(std::string* answer) {
  const ScriptInput got = ScriptWindowAnswer(answer);
  if (got == kScriptLine) {
    ScratchScope scope;
    *answer = StrUnquote(StrTrim(StrOf(*answer), 3)).str();
  }
  return got;
}

void ScriptJournalAnswer(std::string_view value) {
  ScratchScope scope;
  StrPair line = value.empty() ? StrOf("") : ScriptQuoteValues({std::string(value)});
  if (line.ok()) ScriptJournalLine(line);
}

}  // namespace eng
