// The field checks a save runs: every editable field's ALARM$, in edit
// order, as Enter through the whole form checks them one by one. A key that
// saves from the middle of a form (Ctrl+End, the toolbar, a page key that
// writes the record) passes the same checks, so that no record is written
// with a value its screen refuses.
//
// ScreenCheckFields (skip_first, skip_last): the text typed in the current
// field's control is taken first; then the ALARM$ of each editable field
// outside skip_first..skip_last (0, 0: none skipped) is checked in edit
// order. The first field that fails becomes the current field with the
// focus, the check's reason is shown, and its status is the answer; 0 when
// every field holds its check.
#pragma once

#include "core/text/status.h"

namespace eng {

Status ScreenCheckFields(int skip_first, int skip_last);

}  // namespace eng
