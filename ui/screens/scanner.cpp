/*
 * Reads barcodes from a serial port or from the keyboard wedge and puts them into the current
 * screen field. ScanPortOpen opens the port through the ops table installed by ScanSetPortOps,
 * records the slot in kVarSerial as kSerialOpen + slot, and remembers the window on top;
 * ScanPortClose undoes all three, and ScanWindowDestroyed calls it when that window goes. Incoming
 * data comes in as actions: ScanAction calls ScanInput, which reads and checks the code, and
 * ScanDispatch stores it in _SCAN$ and applies the current field's SCANSET$ and SCANWIN$ items.
 */
#include "ui/screens/scanner.h"

#include <string>

#include "core/expr/exp_eval.h"
#include "core/messages/err_register.h"
#include "core/messages/msg_box.h"
#include "core/store/dyn_strings.h"
#include "core/store/module_parms.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/store/var_store.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "platform/winsys/win_messages.h"
#include "ui/documents/movs_line.h"
#include "ui/fields/field_controls.h"
#include "ui/fields/field_values.h"
#include "ui/screens/screen_dispatch.h"
#include "ui/screens/screen_parms.h"
#include "ui/screens/screen_table.h"
#include "ui/windows/action_codes.h"
#include "ui/windows/ui_state.h"
#include "ui/windows/win_stack.h"

namespace eng {

namespace {

// The store mode passed to ScreenFieldStore for each value a scan puts into a field.
constexpr uint16_t kStoreInput = 118;
// A slot returned by ops.open at or above this count is taken as a failed open.
constexpr uint16_t kSlots = 4;
constexpr Status kStPortFailed = 172;

// The ops and the polled window live in the shared Ui() context, so they persist between calls.
ScanState& S() { return Ui().scan; }

// Rejects bytes below 32 and DEL (127); bytes from 128 up pass. For example, "AB\t1" fails at the
// tab.
bool Printable(const std::string& code) {
  for (unsigned char c : code)
    if (c < 32 || c == 127) return false;
  return true;
}

}  // namespace

void ScanSetPortOps(const ScanPortOps& ops) { S().ops = ops; }

Status ScanPortOpen() {
  std::string spec;
  {
    ScratchScope scope;
    if (ExpEvalInt(StrOf("CHKSCAN")) == 0) return kOk;
    StrPair def = ScreenParmItemExpanded(kParmScanDef, 0);
    // The spec is copied out with .str() inside the block, so it stays usable after the
    // ScratchScope ends.
    spec = def.ok() ? StrTrim(def, 3).str() : std::string();
  }
  if (spec.empty()) return kOk;
  // The old port is closed before ops.open is checked, so even a failed open leaves kVarSerial at
  // 0 and no polled window.
  ScanPortClose();
  const ScanPortOps& ops = S().ops;
  if (!ops.open) return kStNotAvailable;
  const uint16_t slot = ops.open(spec);
  if (slot >= kSlots) {
    ScratchScope scope;
    return ErrIncident(kStPortFailed, StrOf(spec), false);
  }
  // For example, slot 2 sets kVarSerial to 0x102.
  SysVarSet(kVarSerial, static_cast<int16_t>(kSerialOpen + slot));
  // ScanWindowDestroyed compares destroyed windows against this one.
  S().window = WinTop();
  if (ops.start_polling) ops.start_polling(S().window, slot);
  return kOk;
}

void ScanPortClose() {
  const uint16_t serial = SysVarBits(kVarSerial);
  // A value below kSerialOpen (0 when nothing is open) closes no port, but the variable and the
  // window are still cleared.
  if (serial >= kSerialOpen && S().ops.close) S().ops.close(static_cast<uint16_t>(serial - kSerialOpen));
  SysVarSet(kVarSerial, 0);
  S().window = plat::kNoWindow;
}

void ScanWindowDestroyed(plat::Hwnd window) {
  // A null handle is ignored, so a cleared S().window never triggers a close.
  if (window && window == S().window) ScanPortClose();
}

Status ScanInput(uint16_t slot) {
  std::string code;
  if (slot == kScanWedge) {
    if (DynStrCount(sl::kReturnBuffer) == 0) return kOk;
    ScratchScope scope;
    // The scan is popped, so each wedge scan is handled only once.
    code = DynStrPopValue(sl::kReturnBuffer).str();
  } else {
    if (!S().ops.read_quiet) return kOk;
    code = S().ops.read_quiet(slot);
  }
  while (!code.empty() && (code.back() == '\r' || code.back() == '\n')) code.pop_back();
  if (code.empty()) return kOk;
  // This is refused before _SCAN$ is touched, and no box is shown here.
  if (code.size() > kScanCodeMax || !Printable(code)) return kStDataError;
  ScratchScope scope;
  return ScanDispatch(StrOf(code));
}

Status ScanDispatch(StrPair code) {
  ScratchScope scope;
  // _SCAN$ is set even when the current field has no SCANSET$.
  Status s = VarAssign(StrOf("_SCAN$"), code);
  if (s != kOk) return s;
  const int field = ScreenWinCurrent().current_field;
  if (field == 0) return kOk;
  const std::string set = StrTrim(ScreenParmItem(kParmScanSet, field), 3).str();
  if (set.empty()) return kOk;
  const std::string when = StrTrim(ScreenParmItem(kParmScanWin, field), 3).str();
  // ExpEvalCond gives 1 for true. Statuses from kStFirstWarning up are errors, and any other value
  // takes the SCANSET$ branch.
  const Status cond = when.empty() ? 0 : ExpEvalCond(StrOf(when));
  if (cond == 1) {
    s = ScreenFieldStore(kStoreInput, field, StrOf(""));
    plat::WinSystem* ws = UiWs();
    const plat::Hwnd control = ScreenFieldGet(field).control;
    // The ready message is posted only when the emptying store succeeded and the field has a
    // control.
    if (s < kStFirstWarning && ws && control) ws->Post(control, plat::kMsgScanReady);
  } else if (cond >= kStFirstWarning) {
    s = cond;
  } else {
    StrPair value = ExpEvalStr(StrOf(set));
    if (!value.ok()) {
      s = StrError(value);
    } else if (!value.empty()) {
      s = ScreenFieldStore(kStoreInput, field, value);
      if (s == kOk) MovsLineFieldTyped(field);
      // MovsLineFieldTyped and the next-field move happen only while every earlier step answered
      // 0.
      if (s == kOk) s = ScreenActionDispatch(plat::kNoWindow, kAcNextField);
    }
  }
  if (s >= kStFirstWarning) MsgErrorBox(s);
  return s;
}

Status ScanAction(uint16_t code) {
  switch (ActionClassOf(code)) {
    case kAcSerialData:
      // The result is dropped: ScanDispatch has already shown failures, and refused codes stay
      // silent, so the handler answers 0.
      ScanInput(ActionSubOf(code));
      return kOk;
    case kAcWedgeScan:
      ScanInput(kScanWedge);
      return kOk;
    default:
      return kStDataError;
  }
}

}  // namespace eng
