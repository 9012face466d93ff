/*
 * Sends each non-flow statement through a table of handler slots held in Core().exec. Each of the
 * six engine handlers serves a few codes itself. It offers every other code first to the layer
 * extension installed for its slot, then to the next filled slot. When no slot is left, the answer
 * is kStSyntax. Device statements are checked against the device stack depth before any extension
 * is asked. ExecRegisterHandlers fills the engine slots and also installs ExecRunFunction as the
 * EXEC$ hook.
 */
#include "core/proc/exec_handlers.h"

#include <string>
#include <vector>

#include "core/files/folders.h"
#include "core/files/streams.h"
#include "core/messages/err_register.h"
#include "core/messages/msg_box.h"
#include "core/numbers/clock.h"
#include "core/proc/exec_keywords.h"
#include "core/proc/exec_run.h"
#include "core/start/hooks.h"
#include "core/store/runtime.h"
#include "core/store/sys_vars.h"
#include "core/text/cp1252.h"
#include "core/text/scratch_arena.h"
#include "platform/system/child_process.h"

namespace eng {

namespace {

ExecState& X() { return Core().exec; }

// The extension of an engine slot, or the rest of the chain.
Status Extended(uint16_t slot, uint16_t code, const ExecArgs& args) {
  // Only kExecNotServed falls through to the chain. Any other answer from the extension, errors
  // included, is final.
  if (ExecHandler ext = X().extensions[slot]) {
    Status s = ext(code, args);
    if (s != kExecNotServed) return s;
  }
  return ExecPassOn(slot, code, args);
}

bool Devices() { return X().devices.depth > 0; }

// Kill and System report their outcome in kVarStat and answer kOk, so a failed delete or command
// does not stop the procedure.
Status Kill(const ExecArgs& args) {
  ScratchScope scope;
  StrPair name = AppPathKinds(args.Text(1));
  Status s = name.ok() ? StrmRemoveFile(name) : StrError(name);
  SysVarSet(kVarStat, static_cast<int16_t>(s));
  return kOk;
}

Status System(const ExecArgs& args) {
  // A non-zero number asks for the viewer path. There, kStSyntax means no layer served it and
  // becomes kStNotAvailable. Any text argument runs as a shell command instead.
  if (args.Kind(1) == 0 && args.Int(1) != 0) {
    // A file shown in a viewer program: the output layer's business.
    Status s = Extended(kExecSlotDevices, kExecSystem, args);
    if (s == kStSyntax) s = kStNotAvailable;
    SysVarSet(kVarStat, static_cast<int16_t>(s));
    return kOk;
  }
  ScratchScope scope;
  StrPair command = AppPathKinds(args.Text(1));
  Status s = command.ok() ? ExecShellCommand(command, nullptr) : StrError(command);
  SysVarSet(kVarStat, static_cast<int16_t>(s));
  return kOk;
}

bool IsKey(StrPair t) {
  std::string_view v = t.view();
  // OR-ing 0x20 folds only 'K'/'E'/'Y' to lower case here. For example, 'K' (0x4B) | 0x20 is 'k'
  // (0x6B), so "Key" and "KEY" both match.
  return v.size() == 3 && (v[0] | 0x20) == 'k' && (v[1] | 0x20) == 'e' && (v[2] | 0x20) == 'y';
}

}  // namespace

ExecHandler ExecHandlerSet(uint16_t slot, ExecHandler handler) {
  if (slot >= kExecHandlerSlots) return nullptr;
  X().handlers[slot] = handler;
  return handler;
}

ExecHandler ExecHandlerFrom(uint16_t slot) {
  // The search includes `slot` itself, unlike ExecPassOn, which starts one above.
  for (uint16_t i = slot; i < kExecHandlerSlots; ++i)
    if (X().handlers[i]) return X().handlers[i];
  return nullptr;
}

void ExecRegisterHandlers() {
  ExecHandlerSet(kExecSlotUtils, &ExecRunUtils);
  ExecHandlerSet(kExecSlotTrans, &ExecRunTrans);
  ExecHandlerSet(kExecSlotReports, &ExecRunReports);
  ExecHandlerSet(kExecSlotScreen, &ExecRunScreen);
  ExecHandlerSet(kExecSlotRecords, &ExecRunRecords);
  ExecHandlerSet(kExecSlotDevices, &ExecRunDevices);
  // EXEC$ reaches a procedure file's entry from the start, not only once some
  // procedure has been compiled (a window's statements may be the first).
  HookSetFn(static_cast<HookExecFunctionFn>(&ExecRunFunction), kHookExecFunction);
}

Status ExecPassOn(uint16_t slot, uint16_t code, const ExecArgs& args) {
  // The next filled slot after this one.
  for (uint16_t i = static_cast<uint16_t>(slot + 1); i < kExecHandlerSlots; ++i)
    if (ExecHandler h = X().handlers[i]) return h(code, args);
  return kStSyntax;
}

Status ExecHandlerExtend(uint16_t slot, ExecHandler extension) {
  if (slot >= kExecEngineSlots) return kStDataOutBound;
  X().extensions[slot] = extension;
  return kOk;
}

void ExecSetServices(const ExecServices& services) { X().services = services; }
const ExecServices& ExecGetServices() { return X().services; }

// What a device statement meets when the device stack cannot serve it.
constexpr auto kNoDeviceOpen = Cp1252("no hay ningún dispositivo abierto (DEVICE)");
constexpr auto kTooManyDevices = Cp1252("hay demasiados dispositivos abiertos (falta ENDDEVICE)");

Status ExecRunDevices(uint16_t code, const ExecArgs& args) {
  switch (code) {
    case kExecDevice:
      // The depth check runs before any extension sees DEVICE, so an 8th DEVICE fails here with an
      // incident.
      if (X().devices.depth >= kExecDeviceDepth)
        return ErrIncident(kStDataOutBound, kTooManyDevices.pair(), true);
      break;
    case kExecDLocate:
    case kExecDPrint:
    case kExecEndDevice:
      if (!Devices()) return ErrIncident(kStDataOutBound, kNoDeviceOpen.pair(), true);
      break;
    case kExecKill:
      return Kill(args);
    case kExecSystem:
      return System(args);
    default:
      break;
  }
  return Extended(kExecSlotDevices, code, args);
}

Status ExecRunRecords(uint16_t code, const ExecArgs& args) { return Extended(kExecSlotRecords, code, args); }

Status ExecRunScreen(uint16_t code, const ExecArgs& args) {
  switch (code) {
    case kExecMessage:
      if (!args.Text(2).empty()) {
        // A non-empty second text turns MESSAGE into a yes/no question. STAT becomes 1 for a yes
        // answer and 0 otherwise.
        SysVarSet(kVarStat, static_cast<int16_t>(MsgAskYesNo(args.Text(1)) == 1 ? 1 : 0));
      } else {
        MsgBox(args.Text(1), StrPair{}, 1);
      }
      return kOk;
    case kExecWait:
      // WAIT KEY goes on to the extension. A zero or negative time does not sleep but still
      // answers kOk.
      if (args.Kind(1) == 1 && IsKey(args.Text(1))) break;  // a key: the window layer's business
      if (args.Int(1) > 0) ClockSleepMs(static_cast<uint32_t>(args.Int(1)));
      return kOk;
    default:
      break;
  }
  return Extended(kExecSlotScreen, code, args);
}

Status ExecRunReports(uint16_t code, const ExecArgs& args) { return Extended(kExecSlotReports, code, args); }

Status ExecRunTrans(uint16_t code, const ExecArgs& args) {
  switch (code) {
    case kExecConnect:
      // CONNECT answers kStNotAvailable without an incident text. REMOTE records one.
      return kStNotAvailable;
    case kExecRemote:
      return ErrIncident(kStNotAvailable, StrOf("ExecRunTrans REMOTE"), true);
    default:
      return Extended(kExecSlotTrans, code, args);
  }
}

Status ExecRunUtils(uint16_t code, const ExecArgs& args) {
  if (code == kExecShell) return ErrIncident(kStNotAvailable, StrOf("ExecRunUtils SHELL"), true);
  return Extended(kExecSlotUtils, code, args);
}

ExecDeviceStack& ExecDevices() { return X().devices; }

std::any* ExecDeviceTop() {
  ExecDeviceStack& d = X().devices;
  if (d.depth == 0) return nullptr;
  // The top entry can exist yet hold no value; that case also answers null.
  std::any& top = d.entries[d.depth - 1];
  return top.has_value() ? &top : nullptr;
}

Status ExecDevicePush(std::any device) {
  ExecDeviceStack& d = X().devices;
  if (d.depth >= kExecDeviceDepth) return kStDataOutBound;
  d.entries[d.depth++] = std::move(device);
  return kOk;
}

Status ExecDevicePop() {
  ExecDeviceStack& d = X().devices;
  if (d.depth == 0) return kStDataOutBound;
  // Resetting the popped entry releases the device record it held.
  d.entries[--d.depth].reset();
  return kOk;
}

Status ExecShellCommand(StrPair command_line, const ExecSink& sink) {
  std::vector<std::string> argv = {X().shell, "-c", command_line.str()};
  plat::ChildResult r = plat::ChildRunPiped(argv, [&](const char* bytes, size_t n) -> int {
    // With no sink, each chunk answers 0, so reading goes on and the output is discarded.
    if (!sink) return 0;
    ScratchScope scope;
    return sink(StrMake(bytes, n));
  });
  // Only a failed start becomes an incident. Otherwise the child's stopped value is returned as
  // the status.
  if (!r.started) return ErrIncident(kStFileNotFound, command_line, true);
  return static_cast<Status>(r.stopped);
}

}  // namespace eng
