/*
 * Runs a save's field checks on the current screen window: the current field's control text is
 * committed first, then the ALARM$ of each editable field is checked in ScreenFieldList order. The
 * first failure moves the cursor and the focus there, and its status is shown once.
 */
#include "ui/screens/screen_checks.h"

#include "core/store/module_parms.h"
#include "core/store/sys_vars.h"
#include "ui/fields/field_controls.h"
#include "ui/fields/field_values.h"
#include "ui/screens/screen_dispatch.h"
#include "ui/screens/screen_parms.h"
#include "ui/screens/screen_table.h"

namespace eng {

Status ScreenCheckFields(int skip_first, int skip_last) {
  ScreenWin* w = ScreenWinGet(-1);
  if (!w) return kOk;
  const int current = w->current_field;
  // A current field inside the skipped range is not committed.
  const bool skipped_current = skip_first && current >= skip_first && current <= skip_last;
  if (current && !skipped_current) {
    const ScreenFieldDesc f = ScreenFieldGet(current);
    if (f.status == kOk && (f.flags & kFldEditable)) {
      // Only an editable field with status 0 is committed, and a failed commit ends the checks.
      if (Status s = ScreenFieldCommit(kIdFieldBase + current)) {
        ScreenShowOnce(s);
        return s;
      }
    }
  }
  for (uint16_t n : ScreenFieldList(kFldEditable, 1, 0xFFFF)) {
    if (skip_first && n >= skip_first && n <= skip_last) continue;
    const Status s = ScreenCheckParm(kParmAlarm, n);
    if (s == kOk) continue;
    // The failing field becomes current in the window record and in kVarCurEdFld before it takes
    // the focus.
    if ((w = ScreenWinGet(-1)) != nullptr) w->current_field = n;
    SysVarSet(kVarCurEdFld, static_cast<int16_t>(n));
    ScreenFieldFocus(n);
    ScreenShowOnce(s);
    return s;
  }
  return kOk;
}

}  // namespace eng
