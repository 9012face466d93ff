// The handler of windows whose definition names a document (DOCNAME$), which
// both programs install in hook slot 5.
//
// MantDocCloseHook (action): on confirmation (class 25) the window's
// definition is the parameter string in effect while its document is
// printed through the report runner (DEVICE$, DOCNAME$, DOCSETS$, OPEN$ and
// the rest of it; the limits are the window's fields 1 and 2 unless LIMITS$
// gives them, and no further limits form is asked); a failure is shown in a
// message box once and is the answer, and the window stays open for another
// print. Every action answers through the screens' common exit with the
// open-state restore (a close request puts back the open state the window
// opened with and closes its record), bit 0x10 of a flag answer cleared.
#pragma once

#include <cstdint>

#include "core/text/status.h"

namespace eng {

Status MantDocCloseHook(uint16_t action);

}  // namespace eng
