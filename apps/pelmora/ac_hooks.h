// The year-end windows' hooks: window action handlers that the windows'
// definitions name by ACCEPT_PRC% (10 close, 11 undo, 15 renumbering, 16
// regeneration). Each acts when its window is confirmed (class 25) and
// answers through the window's common exit step (ScreenCloseOnExit with
// 0x10: the window stays after a confirmation; closed, its open files are
// put back). The process runs with the window's definition in effect, from
// the window's fields:
//   10 AcCloseYearHook: the variables and fields the window holds (FAPE$,
//      _FINI$, _FFIN$, the switches), ac_close.h.
//   11 AcUncloseYearHook: field 1 the closing date, ac_regen.h.
//   15 AcRenumberEntriesHook: fields 1 and 2 the dates, 3 the first number,
//      ac_renumber.h.
//   16 AcRegenBalancesHook: fields 1 and 2 the dates, ac_regen.h.
// Each runs inside a books snapshot (ac_recovery.h), with the progress
// window as progress (its cancel stops the process, and the snapshot puts
// the books back); the relational-update rules the process loaded are
// released afterwards; the final status is shown (0 as message 0005).
// AcInstallHooks puts them into their slots.
#pragma once

#include <cstdint>

#include "core/text/status.h"

namespace eng::pelmora {

Status AcCloseYearHook(uint16_t action);
Status AcUncloseYearHook(uint16_t action);
Status AcRenumberEntriesHook(uint16_t action);
Status AcRegenBalancesHook(uint16_t action);

void AcInstallHooks();

}  // namespace eng::pelmora
