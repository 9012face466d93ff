/*
 * Writes a screen's parameter file from its PARM_FILE$ and PARM_FILE_WRITE$ parameters. The write
 * serves both the window's close hook, on a confirmation, and the MantAux verb.
 */
#include "ui/maint/maint_parm.h"

#include <string>

#include "core/expr/exp_parm_file.h"
#include "core/start/app_verbs.h"
#include "core/store/module_parms.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "core/text/str_items.h"
#include "ui/screens/screen_actions.h"
#include "ui/screens/screen_parms.h"
#include "ui/screens/screen_table.h"

namespace eng {

namespace {

constexpr uint16_t kClassConfirm = 25;
constexpr Status kAnswerCloseWindow = 8;

}  // namespace

std::string MantParmText(uint16_t parameter) {
  ScratchScope scope;
  StrPair p = ScreenParmItem(parameter, 0);
  return p.ok() ? StrTrim(p, 3).str() : std::string();
}

Status MantParmFileWrite() {
  ScratchScope scope;
  const std::string file = MantParmText(kParmParmFile);
  const std::string items = MantParmText(kParmParmFileWrite);
  // Both the file name and the item list are needed; either one empty writes nothing and counts as
  // success.
  if (file.empty() || items.empty()) return kOk;
  return ExpSaveParmFile(StrOf(file), StrOf(items));
}

Status MantParmCloseHook(uint16_t action) {
  // Only the low byte, the action class, decides here.
  const uint16_t cls = action & 0xFF;
  Status s = kAnswerCloseWindow;
  if (cls == kClassConfirm) {
    s = MantParmFileWrite();
    // Success becomes 8 so that the window closes; a failed write goes on to ScreenCloseOnExit as
    // its own status.
    if (s == kOk) s = kAnswerCloseWindow;
  }
  return ScreenCloseOnExit(cls, s, 0);
}

Status MantAuxRun(StrPair argument) {
  ScratchScope scope;
  // Item 1 equal to 0 writes here only while a screen window is current; every other case,
  // including 0 without a window, goes to AppMantAuxParms.
  if (StrItemInt(argument, ',', 1) == 0 && ScreenCounterGet(kCurWin) >= 0) return MantParmFileWrite();
  return AppMantAuxParms(argument);
}

}  // namespace eng
