#include "apps/common/doc_close_hook.h"

#include <string>

#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/text/scratch_arena.h"
#include "output/reports/report_runner.h"
#include "ui/screens/screen_actions.h"
#include "ui/screens/screen_dispatch.h"
#include "ui/screens/screen_table.h"
#include "ui/windows/action_codes.h"

namespace eng {

namespace {

constexpr uint16_t kExitRestoreState = 0x10;
// The limits are the window's fields; the window is the limits form.
constexpr uint16_t kPrintFromWindow = 1 | 2;

// The document of the current window's definition.
Status PrintWindowDocument() {
  {
    ScratchScope scope;
    const std::string definition = ScreenDefText(ScreenWinCurrent().screen).str();
    if (Status s = DynStrPush(sl::kModuleParms, StrOf(definition))) return s;
  }
  const uint16_t depth = DynStrCount(sl::kModuleParms);
  const Status s = ReportPrintDef(kPrintFromWindow);
  DynStrPopTo(sl::kModuleParms, static_cast<uint16_t>(depth - 1));
  return s;
}

}  // namespace

Status MantDocCloseHook(uint16_t action) {
  const uint16_t cls = ActionClassOf(action);
  Status s = kOk;
  if (cls == kAcCommand) {
    s = PrintWindowDocument();
    // A result below the failures is a printed document: the window stays.
    if (s < kStFirstWarning) s = kOk;
    // Shown once, although the window's dispatch shows the answer too.
    else ScreenShowOnce(s);
  }
  const Status answer = ScreenCloseOnExit(cls, s, kExitRestoreState);
  return answer < kStFirstWarning ? static_cast<Status>(answer & ~kExitRestoreState) : answer;
}

}  // namespace eng
