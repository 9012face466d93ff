// What the four batch processes over the books share: the close
// (ac_close.h), its undoing and the regeneration (ac_regen.h), and the
// renumbering (ac_renumber.h). Each reads its window's definition (the
// parameter string in effect) in its own parameter contexts, reports its
// progress through an AcProgress and runs inside a books snapshot
// (ac_recovery.h) when started from its window (ac_hooks.h).
//
// AcProgress is called with a running count of the work done; a non-zero
// answer (the user's cancel, 122) stops the process with it.
// AcProcessContext saves the parameter context when made and puts it back
// when it goes; Select (k, names) sets the context list and _AUX.
// AcParm (n): parameter n in the context selected, trailing blanks removed:
// of the current screen's definition (the process's window), or of the
// parameter string in effect when no screen is open.
// AcSetYearOpening (date): FAPE$ := the date, in the variable and in the
// data folder's start file (PLPARINI.DAT).
// AcVarDate (name): the date a variable holds; 0 when it holds none.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/numbers/dates.h"
#include "core/text/status.h"

namespace eng::pelmora {

using AcProgress = std::function<Status(uint32_t count)>;

struct AcSteps {
  const AcProgress& progress;
  uint32_t count = 0;
  Status Step() {
    ++count;
    return progress ? progress(count) : kOk;
  }
};

class AcProcessContext {
 public:
  AcProcessContext();
  ~AcProcessContext();
  AcProcessContext(const AcProcessContext&) = delete;
  AcProcessContext& operator=(const AcProcessContext&) = delete;
  void Select(uint16_t k, std::string_view names);

 private:
  std::string saved_;
};

std::string AcParm(uint16_t n);
Status AcSetYearOpening(DateYmd date);
DateYmd AcVarDate(const char* name);

}  // namespace eng::pelmora
