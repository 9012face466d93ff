/*
 * Holds the hook slots and the application functions in the runtime's shared HookState
 * (Core().hooks) and calls them by the shape of the call. A call finds its slot through Slot,
 * which answers null for an out-of-range or empty slot, and runs the handler only when its stored
 * form fits the call. CallOrNoArgs also accepts an argument-less handler; CallExactly does not. A
 * form that does not fit registers an incident naming the slot and answers the shape's failure
 * value, while an empty slot answers std::nullopt so the caller takes its own fallback. The
 * AppCall* functions answer a fixed default for a function that is not installed.
 */
#include "core/start/hooks.h"

#include <string>

#include "core/messages/err_register.h"
#include "core/store/runtime.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_items.h"

namespace eng {

namespace {

// Every function here reads and writes this one shared state, so a handler installed by one caller
// is seen by all.
HookState& H() { return Core().hooks; }

// Valid slots are 0 to 24; 25 and every negative number fail.
bool ValidSlot(int32_t slot) { return slot >= 0 && slot < kHookSlots; }

const HookEntry* Slot(int32_t slot) {
  if (!ValidSlot(slot)) return nullptr;
  const HookEntry& e = H().slots[static_cast<size_t>(slot)];
  // An empty variant counts as no handler, so HookFilled and the call functions treat it like an
  // out-of-range slot.
  return std::holds_alternative<std::monostate>(e) ? nullptr : &e;
}

// The answer to a call the stored handler cannot take: 148, with the slot
// named in the incident text.
Status WrongShape(int32_t slot) {
  // Slot 7 gives the incident text "hook 7".
  std::string text = "hook " + std::to_string(slot);
  ScratchScope scope;
  return ErrIncident(kStNotAvailable, StrOf(text), true);
}

// Calls the handler of form Fn with the arguments, or the argument-less one;
// 148 for any other form.
template <typename Fn, typename... Args>
std::optional<Status> CallOrNoArgs(int32_t slot, Args... args) {
  const HookEntry* e = Slot(slot);
  if (!e) return std::nullopt;
  // The function is copied out first: a handler may refill its own slot.
  if (auto f = std::get_if<Fn>(e)) {
    Fn fn = *f;
    return fn(args...);
  }
  // A HookNoArgsFn takes the call with its arguments dropped: HookCallText on such a slot runs it
  // without the text.
  if (auto f = std::get_if<HookNoArgsFn>(e)) {
    HookNoArgsFn fn = *f;
    return fn();
  }
  return WrongShape(slot);
}

// Calls the handler of form Fn with the arguments; 148 for any other form.
template <typename Fn, typename Answer, typename... Args>
std::optional<Answer> CallExactly(int32_t slot, Answer wrong, Args... args) {
  const HookEntry* e = Slot(slot);
  if (!e) return std::nullopt;
  if (auto f = std::get_if<Fn>(e)) {
    // Copied out for the same reason as in CallOrNoArgs.
    Fn fn = *f;
    return fn(args...);
  }
  // WrongShape's status is dropped and `wrong` answered instead, so calls that answer a StrPair
  // get a failure pair rather than a bare status.
  WrongShape(slot);
  return wrong;
}

}  // namespace

// The variant index is the HookForm because the alternatives follow HookForm's order: a HookTextFn
// entry has index 7, kText.
HookForm HookFormOf(const HookEntry& e) { return static_cast<HookForm>(e.index()); }

uint16_t HookSet(const HookEntry& entry, int32_t slot) {
  // An out-of-range slot stores nothing and answers kHookRefused; a valid slot is overwritten,
  // with the empty entry too.
  if (!ValidSlot(slot)) return kHookRefused;
  H().slots[static_cast<size_t>(slot)] = entry;
  return static_cast<uint16_t>(slot);
}

HookEntry HookGet(int32_t slot) {
  const HookEntry* e = Slot(slot);
  return e ? *e : HookEntry{};
}

bool HookFilled(int32_t slot) { return Slot(slot) != nullptr; }

std::optional<StrPair> HookCallFieldProvider(StrPair name, uint16_t mode, StrPair value) {
  // Always slot 0; a handler of another form gives a failure pair with status kStNotAvailable.
  return CallExactly<HookFieldProviderFn>(kHookFieldProvider, StrFail(kStNotAvailable), name, mode, value);
}

std::optional<Status> HookCallExecFunction(StrPair function, StrPair file, uint16_t flags) {
  return CallExactly<HookExecFunctionFn>(kHookExecFunction, Status{kStNotAvailable}, function, file, flags);
}

std::optional<StrPair> HookCallLineField(StrPair name, int32_t index) {
  return CallExactly<HookLineFieldFn>(kHookLineField, StrFail(kStNotAvailable), name, index);
}

std::optional<Status> HookCallRelFetch(uint16_t file_a, uint16_t file_b, uint16_t relation,
                                       uint16_t flags, StrPair statements) {
  return CallExactly<HookRelFetchFn>(kHookRelFetch, Status{kStNotAvailable}, file_a, file_b, relation,
                                     flags, statements);
}

std::optional<Status> HookCallAction(int32_t slot, uint16_t action) {
  return CallOrNoArgs<HookActionFn>(slot, action);
}

std::optional<Status> HookCallAccept(int32_t slot, const AcceptResult& result) {
  // Naming the argument type makes Args deduce as a reference, so the AcceptResult is passed on by
  // reference instead of being copied into the by-value parameter pack.
  return CallOrNoArgs<HookAcceptFn, const AcceptResult&>(slot, result);
}

std::optional<Status> HookCallText(int32_t slot, StrPair text) {
  return CallOrNoArgs<HookTextFn>(slot, text);
}

std::optional<Status> HookCallMerge(uint32_t value1, uint32_t value2, uint32_t value3, uint16_t flags) {
  return CallExactly<HookMergeFn>(kHookTransMerge, Status{kStNotAvailable}, value1, value2, value3, flags);
}

std::optional<Status> HookCallFieldHelp(uint16_t window_record, HookPositionFn position) {
  return CallExactly<HookFieldHelpFn>(kHookFieldHelp, Status{kStNotAvailable}, window_record, position);
}

Status ExpCallHookText(StrPair text) {
  if (!text.ok()) return StrError(text);
  // "12:abc" calls slot 12 with "abc"; an empty or out-of-range slot gives std::nullopt, which
  // value_or turns into 0.
  int32_t slot = StrItemInt(text, ':', 1);
  StrPair args = StrItemRest(text, ':');
  return HookCallText(slot, args).value_or(kOk);
}

uint16_t HookSlotForWindow(int32_t accept_prc, StrPair steps, StrPair prcname, StrPair docname,
                           StrPair parm_file) {
  // A non-zero ACCEPT_PRC% decides alone: an out-of-range one answers kHookNone without looking at
  // the texts, and 0 can never select slot 0.
  if (accept_prc != 0) return ValidSlot(accept_prc) ? static_cast<uint16_t>(accept_prc) : kHookNone;
  // The texts are checked from STEPS$ down to PARM_FILE$, so a window with both STEPS$ and
  // PRCNAME$ gets slot 7.
  if (!steps.empty()) return kHookSteps;
  if (!prcname.empty()) return kHookPrcName;
  if (!docname.empty()) return kHookDocName;
  if (!parm_file.empty()) return kHookParmFile;
  return kHookNone;
}

void AppFunctionsSet(const AppFunctions& functions) {
  // All six functions are replaced together; a null member falls back to the default of its
  // AppCall* function.
  H().app = functions;
}

const AppFunctions& AppFunctionsGet() { return H().app; }

Status AppCallMenuCommand(StrPair command) {
  auto f = H().app.menu_command;
  return f ? f(command) : Status{kStNotAvailable};
}

Status AppCallTaskClose() {
  auto f = H().app.task_close;
  return f ? f() : Status{kStNotAvailable};
}

Status AppCallTaskLowLevel() {
  auto f = H().app.task_low_level;
  return f ? f() : Status{kStNotAvailable};
}

StrPair AppCallErrorName(Status status) {
  auto f = H().app.error_name;
  StrPair name = f ? f(status) : StrPair{};
  // A missing function, a failing name and an empty name all give "Indefinido".
  if (!name.ok() || name.len == 0) return StrOf("Indefinido");
  return name;
}

Status AppCallDefaultLanguage() {
  auto f = H().app.default_language;
  return f ? f() : Status{kStNotAvailable};
}

StrPair AppCallMessageText(StrPair number) {
  auto f = H().app.message_text;
  // The empty text, not a failure pair, when not installed.
  return f ? f(number) : StrPair{};
}

}  // namespace eng
