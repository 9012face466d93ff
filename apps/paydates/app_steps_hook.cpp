/*
 * Runs a window's statistics steps when the window is confirmed, and sends every action through
 * the common screen exit.
 */
#include "apps/paydates/app_steps_hook.h"

#include <string>

#include "core/expr/exp_eval.h"
#include "core/store/module_parms.h"
#include "core/text/scratch_arena.h"
#include "data/scans/stat_steps.h"
#include "ui/screens/screen_actions.h"
#include "ui/screens/screen_parms.h"
#include "ui/windows/action_codes.h"

namespace eng::paydates {

namespace {

constexpr uint16_t kExitRestore = 16;

}  // namespace

Status AppStepsHook(uint16_t action) {
  const uint16_t cls = ActionClassOf(action);
  Status s = kOk;
  if (cls == kAcCommand) {
    // Both texts are read into owned strings before the scratch scope opens; the scope closes at
    // the end of the block, before the exit runs.
    const std::string reset = ScreenParmText(kParmReset, 1);
    const std::string steps = ScreenParmText(kParmSteps, 0);
    ScratchScope scope;
    const int16_t file = ExpEvalInt(StrOf(reset));
    s = StatSteps(static_cast<uint16_t>(file), StrOf(steps));
  }
  return ScreenCloseOnExit(cls, s, kExitRestore);
}

}  // namespace eng::paydates
