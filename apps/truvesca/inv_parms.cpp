/*
 * Reads a parameter of the window definition, from the current screen when one is open or else
 * through ParmGet, optionally macro-expanded, and runs statement text with statuses below
 * kStFirstError answered as kOk.
 */
#include "apps/truvesca/inv_parms.h"

#include "core/expr/exp_eval.h"
#include "core/expr/macros.h"
#include "core/store/module_parms.h"
#include "core/text/scratch_arena.h"
#include "ui/screens/screen_parms.h"
#include "ui/screens/screen_table.h"

namespace eng::truvesca {

std::string InvParmText(uint16_t n) {
  ScratchScope scope;
  StrPair v = ScreenGet(ScreenCounterGet(kCurScreen)) ? ScreenParmItem(n, 0) : ParmGet(n);
  return v.ok() ? v.str() : std::string();
}

std::string InvParmExpanded(uint16_t n, int flags) {
  const std::string raw = InvParmText(n);
  ScratchScope scope;
  StrPair v = MacroExpand(StrOf(raw), flags);
  // A failed expansion gives back the raw value, so the caller still has the parameter's text
  // rather than nothing.
  return v.ok() ? v.str() : raw;
}

bool InvBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

Status InvExecute(const std::string& text) {
  if (InvBlank(text)) return kOk;
  ScratchScope scope;
  Status s = ExpExecute(StrOf(text));
  return s >= kStFirstError ? s : Status{kOk};
}

}  // namespace eng::truvesca
