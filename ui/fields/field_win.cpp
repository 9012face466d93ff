/*
 * Runs the field window of a window record's current field. The field's windows entry gives a
 * command (item 1) and, when it has more than one ";" item, a condition (its last item). The
 * condition is evaluated: true runs the command through MantRunVerb, false empties the field, and
 * any other status is answered as it is.
 */
#include "ui/fields/field_win.h"

#include <string>

#include "core/expr/exp_eval.h"
#include "core/start/app_verbs.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "core/text/str_items.h"
#include "ui/accept/hook_win.h"
#include "ui/fields/field_values.h"
#include "ui/screens/screen_parms.h"
#include "ui/screens/screen_table.h"

namespace eng {

namespace {

// 0x0011: no type normalisation where the field also has 0x0001, and the emptied text also goes
// into the file's record buffer.
constexpr uint16_t kStoreEmptied = 17;

// A failing pair reads as an empty string, so a missing item leaves the command or the condition
// empty.
std::string Text(StrPair p) { return p.ok() ? p.str() : std::string(); }

}  // namespace

Status MantFieldWindowRun(int window_record) {
  ScreenWin* w = ScreenWinGet(window_record);
  if (!w) return kStScreenStruct;
  const int field = w->current_field;
  const ScreenFieldDesc f = ScreenFieldGet(field);
  if (f.status != kOk || !f.windows) return kOk;
  std::string command, condition;
  {
    // Both texts are copied into std::string so that they outlive the scratch scope the views were
    // taken in.
    ScratchScope scope;
    const std::string entry = Text(ScreenFieldWindowsEntries(ScreenDefSpan(f.windows)));
    command = Text(ScreenDefEntryItem(StrOf(entry), 1));
    if (StrItemCount(StrOf(entry), ';') > 1) condition = Text(ScreenDefEntryItem(StrOf(entry), -1));
  }
  Status cond;
  {
    ScratchScope scope;
    cond = ExpEvalCond(StrOf(condition));
  }
  if (cond == 1) {
    w->field_window_field = static_cast<uint16_t>(field);
    const Status s = MantRunVerb(field, StrOf(command), kVerbAcceptRun);
    // Success and notes below kStFirstWarning all answer kFieldWindowRan; warnings and errors pass
    // through.
    return s < kStFirstWarning ? kFieldWindowRan : s;
  }
  if (cond != 0) return cond;
  // The user corrects the text; the next Enter checks it again.
  if ((w = ScreenWinGet(window_record)) != nullptr) w->field_window_field = 0;
  ScratchScope scope;
  const Status s = ScreenFieldStore(kStoreEmptied, field, StrOf(""));
  // An emptying that succeeds still answers kStBadData, so the caller treats the text as rejected;
  // a failing store answers its own status.
  return s == kOk ? Status{kStBadData} : s;
}

}  // namespace eng
