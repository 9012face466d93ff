// Running procedures (core/proc/exec_run.h): the flow statements, the frames of
// calls and the arguments handed to them, the runs of procedures, functions
// and menu commands, and local variables.
// Longer than usual because these jobs share the run's private helpers (the
// frames, the GOSUB base, the pushing of call arguments); split apart, those
// would become a header of internals that every part includes.
#include "core/proc/exec_run.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "core/builtins/fn_call.h"
#include "core/expr/exp_code.h"
#include "core/expr/exp_eval.h"
#include "core/expr/exp_parm_file.h"
#include "core/expr/exp_scan.h"
#include "core/expr/macros.h"
#include "core/messages/err_register.h"
#include "core/messages/log.h"
#include "core/numbers/dec_value.h"
#include "core/proc/exec_args.h"
#include "core/proc/exec_compile.h"
#include "core/proc/exec_failure.h"
#include "core/proc/exec_handlers.h"
#include "core/proc/exec_keywords.h"
#include "core/store/dict_state.h"
#include "core/store/dyn_strings.h"
#include "core/store/obj_table.h"
#include "core/store/runtime.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/store/var_store.h"
#include "core/text/cp1252.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_items.h"

namespace eng {

namespace {

ExecState& X() { return Core().exec; }

std::string_view Trim(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  return t;
}

StrPair TextOf(const ExecRun& run, uint16_t i) {
  const std::string& t = run.body->texts[i];
  return StrMake(t.data(), t.size());
}

// The value of an expression statement, kept as the function's result.
void KeepResult(ExecRun& run, Status s) {
  if (s == 1) {
    run.result_text = true;
    run.result.assign(ScratchTop().view());
  } else if (s == 0) {
    run.result_text = false;
    run.result = ExecNumberText(NumAccValue(), DecPrecis());
  }
}

// The 8-byte little-endian number of a list-35 entry; 0 for another length.
int64_t DecodeLe(StrPair raw) { return raw.len == kDecEntryBytes ? DecDecode(raw.ptr) : 0; }

// The items of a ","-list, trimmed.
std::vector<std::string_view> SplitNames(std::string_view list) {
  std::vector<std::string_view> names;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    if (end == list.npos) end = list.size();
    names.push_back(Trim(list.substr(start, end - start)));
    start = end + 1;
  }
  return names;
}

// The index of the entry point `name` in a body; 0xFFFF when it has none.
uint16_t EntryOf(const ExecProcBody& body, std::string_view name) {
  const std::vector<std::string>& names = body.entry_list;
  for (size_t i = 0; i < names.size() && i < body.entry_indexes.size(); ++i)
    if (names[i] == name) return body.entry_indexes[i];
  return 0xFFFF;
}

// A condition statement's test: 1 true, 0 false, or a status.
inline Status Condition(const ExecRun& run, uint16_t i, const ExpCode* expr) {
  DecValue number;
  if (!expr) return ExpEvalCond(TextOf(run, i));
  return ExpCodeRunNumber(*expr, &number) ? Status{number != 0} : ExpCodeEvalCond(*expr);
}

Status RunHandler(ExecRun& run) {
  uint16_t i = run.last;
  uint16_t code = run.body->entries[i].code;
  ScratchScope scope;
  StrPair text = ExecExpandText(TextOf(run, i));
  if (!text.ok()) {
    ExecNoteMacroFailure();
    return StrError(text);
  }
  ExecArgs args;
  Status s = ExecEvalArgs(text, &args);
  if (!s) {
    ExecHandler h = ExecHandlerFrom(0);
    s = h ? h(code, args) : Status{kStNotAvailable};
  }
  // A failure's message shows the text as it was evaluated.
  if (s) ExecNoteEvaluated(text.view());
  return s;
}

// The GOSUBs pending below the running call's own (none for the run itself).
uint16_t GosubBase(const ExecRun& run) { return run.frames.empty() ? 0 : run.frames.back().gosub_base; }

// Whether a CALL runs inside the caller's run: a plain entry of the same
// procedure, found there before and still good, restoring the variables.
bool RunsInside(const ExecRun& run, const ExecCallTarget& call) {
  return call.fixed && call.file.empty() && call.restore.empty() && !call.name.empty() &&
         call.found_generation == X().procs_generation && call.found_body == run.body;
}

// A procedure run nested deeper than kExecMaxCallDepth.
Status CallTooDeep(std::string_view name) {
  return ErrIncident(kStProcStack,
                     StrOf(std::string(Cp1252("más de ")) + std::to_string(kExecMaxCallDepth) +
                           " procedimientos anidados (CALL o EXEC$ de '" + std::string(name) +
                           std::string(Cp1252("'): ¿una llamada que nunca acaba?"))),
                     true);
}

Status PushCallArgs(std::string_view arglist, const ExpCode* code, uint16_t depth);
Status PushNumbers(const DecValue* values, int n, uint16_t depth);
Status PushWalked(std::string_view arglist, const ExpCode* code, uint16_t depth);
Status EndCallArgs(uint16_t depth, Status status);

// How many arguments a callee starting at `start` can take handed over in
// its frame (ExecFrame): its first statement is a LOCALVARS of integer and
// number names only, and as many as it has (up to kExecHandedArgs); else 0.
uint8_t HandableNames(const ExecProcBody& body, uint16_t start) {
  const std::vector<ExecOp>& ops = body.ops;
  const ExecLocalNames* local = start < ops.size() && ops[start].code == kExecLocalVars ? ops[start].locals : nullptr;
  if (!local || local->names.empty() || local->names.size() > kExecHandedArgs ||
      local->declared.size() != local->names.size())
    return 0;
  for (size_t k = 0; k < local->names.size(); ++k) {
    const std::string& name = local->names[k];
    if (name.empty() || name[0] == '_' || (local->types[k] != kVarInt && local->types[k] != kVarNum)) return 0;
  }
  return static_cast<uint8_t>(local->names.size());
}

// Whether `n` number arguments of a call running inside can be handed over
// in its frame: its callee takes exactly them (HandableNames), the steps are
// not traced, and each push onto list 35 (`depth` elements before) would
// succeed.
bool TakesHanded(const ExecCallTarget& call, int n, uint16_t depth) {
  const CoreRuntime& core = Core();
  if (n <= 0 || n != call.found_takes || (core.sysvars[kVarTrace] & kTraceProcedure)) return false;
  const DynStrings& d = core.strings;
  return d.elements_in_use + depth + n < kDynElementRoom && d.text_in_use + uint32_t(n) * kDecEntryBytes < kDynTextRoom;
}

// Arguments still handed over in a frame go onto list 35 after all.
Status PushHanded(ExecFrame& f) {
  const int n = f.handed;
  f.handed = 0;
  return PushNumbers(f.values.data(), n, f.args_depth);
}

// A CALL that runs inside the caller's run starts (what ExecCallProc and
// RunFunction do before the callee's first statement).
Status EnterFrame(ExecRun& run, const ExecCallTarget& call, uint16_t at) {
  const uint16_t depth = static_cast<uint16_t>(Core().strings.lists[sl::kProcArgs].size());
  DecValue values[kFnMaxArgs];
  const int n = call.arglist.empty() || !call.args ? -1 : ExpCodeNumberArgs(*call.args, values);
  const bool hand_over = TakesHanded(call, n, depth);
  Status status = hand_over ? kOk
                  : n >= 0  ? PushNumbers(values, n, depth)
                            : PushWalked(call.arglist, call.args.get(), depth);
  uint16_t& calls = X().call_depth;
  if (!status && calls >= kExecMaxCallDepth) status = CallTooDeep(call.name);
  ExecProc* rec = status ? nullptr : ExecProcGet(call.found_proc);
  if (!status && !rec) status = kStStructMem;
  if (status) return EndCallArgs(depth, status);
  ++calls;
  ExecFrame& f = run.frames.emplace_back(at, call.found_start, run.gosub_depth, depth);
  if (hand_over) {
    f.handed = static_cast<uint8_t>(n);
    std::copy(values, values + n, f.values.begin());
  }
  rec->position = call.found_start;
  run.position = call.found_start;
  ErrSetLast(2, 0, 0, 0);
  return kOk;
}

// The running call ends with `status` (what RunFunction and ExecCallProc do
// after the callee's run): the caller goes on after its CALL.
Status LeaveFrame(ExecRun& run, Status status) {
  ExecFrame& f = run.frames.back();
  if (f.handed) {
    Status pushed = PushHanded(f);
    if (!status) status = pushed;
  }
  Status r = VarScopeRestore(f.scope);
  if (!status) status = r;
  --X().call_depth;
  run.gosub_depth = f.gosub_base;
  run.position = static_cast<uint16_t>(f.call + 1);
  run.last = f.call;
  const uint16_t args_depth = f.args_depth;
  run.frames.pop_back();
  return EndCallArgs(args_depth, status);
}

// `caller`: the body of the run making a call (which holds it while the call lasts), or null.
Status RunFunction(StrPair name, StrPair file, uint16_t flags, const ExecCallTarget* target,
                   const ExecProcBody* caller);
Status RunFunctionNested(StrPair name, StrPair file, uint16_t flags, const ExecCallTarget* target,
                         const ExecProcBody* caller);

}  // namespace

StrPair ExecExpandText(StrPair text) { return MacroExpand(text, kMacroInQuotes); }

StrPair ExecStatementText(const ExecProcBody& body, uint16_t index, bool expand) {
  if (index >= body.texts.size()) return ScratchText("");
  StrPair t = StrOf(body.texts[index]);
  return expand ? ExecExpandText(t) : ScratchPair(t);
}

void ExecTraceLine(const ExecProcBody& body, uint16_t index) {
  if (!SysVarHas(kVarTrace, kTraceProcedure) || index >= body.entries.size()) return;
  std::string line = std::to_string(index + 1);
  line += '\t';
  line += ExecKeywordName(body.entries[index].code);
  line += ' ';
  line += body.texts[index];
  line += "\r\n";
  LogProcTrace(StrOf(line));
}

namespace {

// The steps of ExecRunFlow that few statements take, kept out of its loop
// so that the loop's own values stay in registers.

// The end of the body (or END): a call running inside ends and the caller
// goes on (*go_on, *pos where), or the run ends.
[[gnu::noinline]] Status EndStep(ExecRun& run, uint16_t i, uint16_t mark, bool function_run, uint16_t* pos,
                                 bool* go_on) {
  run.last = i;
  if (!run.frames.empty()) {
    // A call ends: its scratch entries go, as a run of its own ends.
    Core().arena.Mark(mark);
    Status s = LeaveFrame(run, kOk);  // sets where the caller goes on
    *pos = run.position;
    *go_on = s == kOk;
    return s;
  }
  run.ended = true;
  *go_on = false;
  if (function_run) return DynStrPush(sl::kReturnBuffer, StrOf(run.result));
  return kOk;
}

// An expression statement that the plain-number path did not run.
[[gnu::noinline]] Status ExpressionStep(ExecRun& run, uint16_t i, const ExpCode* expr, bool keep) {
  Status s = !expr ? ExpEvalText(TextOf(run, i)) : keep ? ExpCodeEvalText(*expr) : ExpCodeRun(*expr);
  if (s >= kStFirstError) return s;
  if (keep) KeepResult(run, s);
  return kOk;
}

[[gnu::noinline]] Status GosubStep(ExecRun& run, uint16_t back) {
  if (run.gosub_depth - GosubBase(run) >= kExecGosubDepth)
    return ErrIncident(kStProcStack, StrOf(Cp1252("más de 64 GOSUB pendientes: ¿una subrutina que nunca llega a RETURN?").view()), true);
  if (run.gosub.size() <= run.gosub_depth) run.gosub.resize(run.gosub_depth + 1u);
  run.gosub[run.gosub_depth++] = back;
  return kOk;
}

[[gnu::noinline]] Status CallStep(ExecRun& run, uint16_t i, const ExecOp& op, uint16_t* pos) {
  const ExecCallTarget* call = op.call;
  run.position = *pos;
  Status s = call && RunsInside(run, *call) ? EnterFrame(run, *call, i) : ExecCallProc(TextOf(run, i), call, run.body);
  *pos = run.position;
  return s;
}

[[gnu::noinline]] Status LocalVarsStep(ExecRun& run, uint16_t i, const ExecOp& op) {
  ExecFrame* handed = run.frames.empty() ? nullptr : &run.frames.back();
  if (handed && (!handed->handed || handed->start != i)) handed = nullptr;
  return op.locals ? ExecLocalVars(*op.locals, handed) : ExecLocalVars(TextOf(run, i));
}

// Arguments handed over in the running call's frame go on list 35 before
// the progress pump runs, as it may run anything.
[[gnu::noinline]] Status PushHandedBeforePump(ExecRun& run) { return PushHanded(run.frames.back()); }

}  // namespace

[[gnu::noinline]] Status ExecRunFlow(ExecRun& run) {
  const ExecProcBody& body = *run.body;
  const ExecOp* const ops = body.ops.data();
  const uint16_t count = static_cast<uint16_t>(body.ops.size());
  // The runtime stays the same for the whole run.
  CoreRuntime& core = Core();
  const uint16_t mark = ScratchMark(-1);
  // Only a function's run hands its last value back, not a call inside it.
  const bool function_run = (run.flags & kExecRunFunction) != 0;
  // The next statement, kept here and handed to the run whenever a step may
  // read or change it (calls), and on the way out.
  uint16_t pos = run.position;
  struct Handback {
    ExecRun& run;
    const uint16_t& pos;
    ~Handback() { run.position = pos; }
  } handback{run, pos};
  for (;;) {
    const uint16_t i = pos;
    const ExecOp* op = i < count ? &ops[i] : nullptr;
    const uint16_t code = op ? op->code : uint16_t{kExecEnd};
    if (op && (core.sysvars[kVarTrace] & kTraceProcedure)) [[unlikely]]
      ExecTraceLine(body, i);
    if (code == kExecEnd) [[unlikely]] {
      bool go_on = false;
      const Status s = EndStep(run, i, mark, function_run, &pos, &go_on);
      if (go_on) continue;
      return s;
    }
    core.arena.Mark(mark);
    // Statements that only pass control on (LOOP back to its opener, ELSE
    // forward past its ENDIF, ENDIF) leave the pump to the statements they
    // lead to: every loop still pumps once a round at least.
    if (code != kExecLoop && code != kExecElse && code != kExecEndif) {
      if (Status (*const pump)() = core.exec.services.progress_pump) {
        if (!run.frames.empty() && run.frames.back().handed) [[unlikely]] {
          if (Status s = PushHandedBeforePump(run)) return s;
        }
        if (pump() == kStCancelled) return kStCancelled;
      }
    }
    run.last = i;
    if (code >= kExecFirstHandlerCode) return kOk;
    pos = static_cast<uint16_t>(i + 1);
    switch (code) {
      case kExecExpression: {
        const ExpCode* expr = op->expr;
        const bool keep = function_run && run.frames.empty();
        DecValue number;
        if (expr && !keep && ExpCodeRunNumber(*expr, &number)) break;
        if (Status s = ExpressionStep(run, i, expr, keep)) return s;
        break;
      }
      case kExecGoto:
      case kExecLoop:
      case kExecElse:
        pos = op->target;
        break;
      case kExecGosub:
        if (Status s = GosubStep(run, pos)) return s;
        pos = op->target;
        break;
      case kExecCall:
        if (Status s = CallStep(run, i, *op, &pos)) return s;
        break;
      case kExecReturn:
        if (run.gosub_depth == GosubBase(run)) {
          pos = count;  // the procedure (or the call) ends
          break;
        }
        pos = run.gosub[--run.gosub_depth];
        break;
      case kExecLoopWhile:
      case kExecLoopUntil: {
        Status c = Condition(run, i, op->expr);
        if (c >= kStFirstWarning) return c;
        if ((c == 1) == (code == kExecLoopWhile)) pos = op->target;
        break;
      }
      case kExecIf:
      case kExecIfTrue:
      case kExecDoWhile:
      case kExecIfFalse:
      case kExecDoUntil: {
        Status c = Condition(run, i, op->expr);
        if (c >= kStFirstWarning) return c;
        const bool jump_when_true = code == kExecIfFalse || code == kExecDoUntil;
        if ((c == 1) == jump_when_true) pos = op->target;
        break;
      }
      case kExecLocalVars:
        if (Status s = LocalVarsStep(run, i, *op)) return s;
        break;
      default:  // ENDIF, DO
        break;
    }
  }
}

ExecContextMark ExecNoteContext() {
  ExecContextMark m;
  m.open_states = DynStrCount(sl::kOpenStates);
  m.files = Core().dict.file_count;
  const ExecServices& sv = X().services;
  m.progress = sv.progress_active && sv.progress_active();
  return m;
}

Status ExecRestoreContext(const ExecContextMark& mark) {
  const ExecServices sv = X().services;
  Status result = kOk;
  if (sv.grid_reset) sv.grid_reset();
  if (sv.open_state_restore) {
    while (DynStrCount(sl::kOpenStates) > mark.open_states) {
      uint16_t before = DynStrCount(sl::kOpenStates);
      Status s = sv.open_state_restore();
      if (s && !result) result = s;
      if (s || DynStrCount(sl::kOpenStates) >= before) break;
    }
  }
  if (sv.struct_scope_restore) {
    // Only scopes pushed since: an empty stack restores nothing.
    while (Core().dict.file_count > mark.files && Core().dict.scope_depth > 0) {
      uint8_t before = Core().dict.scope_depth;
      Status s = sv.struct_scope_restore();
      if (s && !result) result = s;
      if (s || Core().dict.scope_depth >= before) break;
    }
  }
  if (!mark.progress && sv.progress_active && sv.progress_active() && sv.progress_close) sv.progress_close();
  if (sv.winopen_close) {
    for (int guard = 0; guard < 1000; ++guard) {
      Status s = sv.winopen_close();
      if (s == kStDataOutBound) break;
      if (s) {
        if (!result) result = s;
        break;
      }
    }
  }
  return result;
}

namespace {

// Records a run's failure at its last statement; `mark`: the incident
// text's length when the statement's round began.
void RecordFailure(const ExecRun& run, Status status, size_t mark) {
  ExecFrameFailure(status, *run.body, run.last, mark);
}

// Runs a loaded procedure's body from `position` (ExecRunStatements with the
// record and its body found). `owner` holds the body, unless a run further
// out holds it already.
Status RunBody(const ExecProcBody& body, std::shared_ptr<const ExecProcBody> owner, uint16_t position,
               uint16_t flags) {
  ExecRun run;
  run.body = &body;
  run.owner = std::move(owner);
  run.position = position;
  run.flags = flags;
  const bool restore = (flags & kExecRunRestore) != 0;
  const ExecContextMark mark = restore ? ExecNoteContext() : ExecContextMark{};
  const uint16_t scratch = ScratchMark(-1);

  Status status = kOk;
  size_t incident_mark = 0;
  for (;;) {
    ErrSetLast(2, 0, 0, 0);
    ExecFailureRound();
    incident_mark = ExecIncidentMark();
    status = ExecRunFlow(run);
    if (status || run.ended) break;
    ++run.position;
    status = RunHandler(run);
    if (status) break;
  }
  ScratchMark(scratch);
  // Calls running inside fail as runs of their own would: each records its
  // statement, then its CALL records again.
  while (status && !run.frames.empty()) {
    RecordFailure(run, status, incident_mark);
    status = LeaveFrame(run, status);
  }
  if (status <= kStFirstError && restore) {
    Status r = ExecRestoreContext(mark);
    if (!status) status = r;
  }
  if (status) RecordFailure(run, status, incident_mark);
  return status;
}

// The body of a record (null when it has none).
std::shared_ptr<const ExecProcBody> BodyOf(const ExecProc& rec) {
  const auto& bodies = X().bodies;
  auto it = bodies.find(rec.body);
  return it == bodies.end() ? nullptr : it->second;
}

}  // namespace

Status ExecRunStatements(uint16_t procedure, uint16_t flags) {
  ExecProc* rec = ExecProcGet(procedure);
  if (!rec) return kStStructMem;
  std::shared_ptr<const ExecProcBody> body = BodyOf(*rec);
  if (!body) return kStStructMem;
  return RunBody(*body, body, rec->position, flags);
}

Status ExecRunFunction(StrPair name, StrPair file, uint16_t flags) {
  return RunFunctionNested(name, file, flags, nullptr, nullptr);
}

namespace {

Status RunFunctionNested(StrPair name, StrPair file, uint16_t flags, const ExecCallTarget* target,
                         const ExecProcBody* caller) {
  // A procedure that calls itself without end stops here, not on the stack.
  uint16_t& depth = X().call_depth;
  if (depth >= kExecMaxCallDepth) return CallTooDeep(name.view());
  const uint16_t devices = X().devices.depth;
  ++depth;
  Status status = RunFunction(name, file, flags, target, caller);
  --depth;
  // Devices the whole run left open are finished, whether it ended well or
  // stopped on an error: what was written to them is kept, or its failure told.
  if (depth == 0 && X().devices.depth > devices && X().services.devices_end) {
    Status s = X().services.devices_end(devices);
    if (!status) status = s;
  }
  return status;
}

// The procedure holding entry `entry` (the newest loaded first) and the
// entry's statement; found false when none has it. An empty entry is the
// newest procedure from its first statement.
struct EntryFound {
  bool found = false;
  uint16_t proc = 0;
  uint16_t start = 0;
  const ExecProcBody* body = nullptr;
};

EntryFound FindEntry(std::string_view entry) {
  EntryFound f;
  for (uint16_t k = ExecProcCount(); k-- > 0;) {
    auto body = ExecProcBodyOf(k);
    if (!body) continue;
    if (entry.empty()) {
      f.found = true;
      f.proc = k;
      f.body = body.get();
      break;
    }
    uint16_t at = EntryOf(*body, entry);
    if (at != 0xFFFF) {
      f.found = true;
      f.proc = k;
      f.start = at;
      f.body = body.get();
      break;
    }
  }
  return f;
}

Status RunFunction(StrPair name, StrPair file, uint16_t flags, const ExecCallTarget* target,
                   const ExecProcBody* caller) {
  VarScope scope = VarScopeSave();
  Status status = kOk;
  uint16_t loaded = 0xFFFF;
  const bool has_file = !file.empty() && !Trim(file.view()).empty();
  std::string_view entry = Trim(name.view());
  std::string entry_kept;  // the name held here while a load may move what it is a view of
  if (has_file) {
    entry_kept.assign(entry);
    entry = entry_kept;
    std::string f(Trim(file.view()));
    uint16_t r = ExecLoadProc(StrOf(f));
    if (r >= kExecMaxProcs) status = r;
    else loaded = r;
  } else if (entry.empty()) {
    status = ErrIncident(kStSyntax, StrOf("no se nombra ni punto de entrada ni fichero de procedimientos"), true);
  }

  if (!status) {
    EntryFound f;
    // A call's plain entry found before holds while no procedure came or went.
    const uint32_t generation = X().procs_generation;
    const bool known = target && !has_file && target->found_generation == generation;
    if (known) {
      f.found = true;
      f.proc = target->found_proc;
      f.start = target->found_start;
      f.body = target->found_body;
    } else {
      f = FindEntry(entry);
      if (target && !has_file && f.found) {
        target->found_generation = generation;
        target->found_proc = f.proc;
        target->found_start = f.start;
        target->found_body = f.body;
        target->found_takes = HandableNames(*f.body, f.start);
      }
    }
    if (!f.found) {
      std::string where = has_file ? " en " + std::string(Trim(file.view())) : std::string(" en los procedimientos cargados");
      status = ErrIncident(kStSyntax, StrOf("no hay punto de entrada '" + std::string(entry) + "'" + where + " (DEF_FN)"), true);
    } else {
      ExecProc* rec = ExecProcGet(f.proc);
      rec->position = f.start;
      uint16_t run_flags = static_cast<uint16_t>((flags & kExecRunFunction) | (entry.empty() ? kExecRunRestore : 0));
      if (known && caller && f.body == caller) {
        // An entry of the calling procedure: its run holds the body.
        status = RunBody(*caller, nullptr, f.start, run_flags);
      } else {
        std::shared_ptr<const ExecProcBody> body = BodyOf(*rec);
        status = body ? RunBody(*body, body, f.start, run_flags) : Status{kStStructMem};
      }
    }
    if (loaded != 0xFFFF) {
      // Whoever loads a procedure unloads it: the file this call loaded.
      Status u = ExecUnloadProc(loaded);
      if (!status) status = u;
    }
  }
  if (flags & 1) {
    Status r = VarScopeRestore(scope);
    if (!status) status = r;
  }
  return status;
}

}  // namespace

Status ExecRunMenuProc(StrPair command, void (*callback)()) {
  std::string cmd(command.view());
  if (callback) callback();
  std::vector<std::string> items;
  {
    size_t start = 0;
    while (start <= cmd.size()) {
      size_t end = cmd.find(',', start);
      if (end == cmd.npos) end = cmd.size();
      items.emplace_back(Trim(std::string_view(cmd).substr(start, end - start)));
      start = end + 1;
    }
  }
  for (size_t k = 2; k < items.size(); ++k) {
    if (items[k].empty()) continue;
    ScratchScope scope;
    if (ExpLoadParmFile(StrOf(items[k]), 1)) break;
  }
  std::vector<std::string> files;
  {
    const std::string& f = items[0];
    size_t start = 0;
    while (start <= f.size()) {
      size_t end = f.find(';', start);
      if (end == f.npos) end = f.size();
      files.emplace_back(Trim(std::string_view(f).substr(start, end - start)));
      start = end + 1;
    }
  }
  const uint16_t noted = ExecProcCount();
  Status status = kOk;
  for (size_t k = files.size(); k-- > 1;) {
    if (files[k].empty()) continue;
    uint16_t r = ExecLoadProc(StrOf(files[k]));
    if (r >= kExecMaxProcs) {
      status = r;
      break;
    }
  }
  if (!status) {
    std::string entry = items.size() > 1 ? items[1] : std::string();
    status = ExecRunFunction(StrOf(entry), StrOf(files[0]), 1);
  }
  while (ExecProcCount() > noted) ExecUnloadProc(static_cast<uint16_t>(ExecProcCount() - 1));
  if (X().services.pump_messages) X().services.pump_messages();
  return status;
}

std::shared_ptr<const ExecCallTarget> ExecCallPrepare(StrPair text) {
  std::string_view t = Trim(text.view());
  size_t blank = t.find_first_of(" \t");
  std::string_view target = t.substr(0, blank);
  std::string_view arglist = blank == t.npos ? std::string_view() : Trim(t.substr(blank));
  std::vector<std::string_view> items = SplitNames(target);
  auto c = std::make_shared<ExecCallTarget>();
  // A word with no quote, "$" or "{" is not a text expression: it is its own value.
  auto plain = [](std::string_view item) { return item.find_first_of("'\"${") == std::string_view::npos; };
  std::string_view name = items.size() > 0 ? items[0] : std::string_view();
  std::string_view file = items.size() > 1 ? items[1] : std::string_view();
  c->fixed = plain(name) && plain(file);
  if (c->fixed) {
    c->name.assign(name);
    c->file.assign(file);
    if (items.size() > 2) c->restore.assign(items[2]);
  }
  c->arglist.assign(arglist);
  if (!arglist.empty()) c->args = ExpCompileArgs(StrOf(arglist));
  return c;
}

Status ExecCallProc(StrPair text, const ExecCallTarget* pre, const ExecProcBody* caller) {
  // A target read at load has its text split already.
  std::string_view target, arglist;
  if (pre) {
    arglist = pre->arglist;
  } else {
    std::string_view t = Trim(text.view());
    size_t blank = t.find_first_of(" \t");
    target = t.substr(0, blank);
    arglist = blank == t.npos ? std::string_view() : Trim(t.substr(blank));
  }

  auto literal_or_text = [](std::string_view item) -> std::string {
    if (item.empty()) return std::string();
    ScratchScope scope;
    StrPair v = ExpEvalIfString(StrOf(item));
    return v.ok() ? std::string(v.view()) : std::string(item);
  };
  // A target read at load gives its names as they stand; another is read now.
  const bool fixed = pre && pre->fixed;
  std::string evaluated_name, evaluated_file;
  std::string_view restore_item;
  std::vector<std::string_view> items;
  if (fixed) {
    restore_item = pre->restore;
  } else {
    if (pre) {
      std::string_view t = Trim(text.view());
      target = t.substr(0, t.find_first_of(" \t"));
    }
    items = SplitNames(target);
    evaluated_name = literal_or_text(items.size() > 0 ? items[0] : std::string_view());
    evaluated_file = literal_or_text(items.size() > 1 ? items[1] : std::string_view());
    if (items.size() > 2) restore_item = items[2];
  }
  const std::string& name = fixed ? pre->name : evaluated_name;
  const std::string& file = fixed ? pre->file : evaluated_file;
  bool restore = true;
  if (!restore_item.empty()) {
    ScratchScope scope;
    restore = ExpEvalInt(StrOf(restore_item)) != 0;
  }

  // The depth before the arguments: the callee must take exactly those.
  const uint16_t depth = DynStrCount(sl::kProcArgs);
  Status status = PushCallArgs(arglist, pre ? pre->args.get() : nullptr, depth);
  if (!status) status = RunFunctionNested(StrOf(name), StrOf(file), restore ? 1 : 0, fixed ? pre : nullptr, caller);
  return EndCallArgs(depth, status);
}

namespace {

// A call's arguments onto list 35 (list 35 held `depth` elements before),
// with their kinds noted; the status.
Status PushCallArgs(std::string_view arglist, const ExpCode* code, uint16_t depth) {
  if (arglist.empty()) return kOk;
  DecValue values[kFnMaxArgs];
  const int n = code ? ExpCodeNumberArgs(*code, values) : -1;
  return n >= 0 ? PushNumbers(values, n, depth) : PushWalked(arglist, code, depth);
}

// Number arguments onto list 35: their 8 bytes each, with no text of types made.
Status PushNumbers(const DecValue* values, int n, uint16_t depth) {
  for (int k = 0; k < n; ++k) {
    char bytes[kDecEntryBytes];
    DecEncode(values[k], bytes);
    if (Status s = DynStrPush(sl::kProcArgs, StrPair{bytes, kDecEntryBytes})) return s;
  }
  std::vector<uint16_t>& kinds = X().arg_kinds;
  if (kinds.size() < depth) kinds.resize(depth, kExecNoArgKind);
  for (size_t at = depth; at < size_t(depth) + n; ++at) {
    if (at < kinds.size()) kinds[at] = kFnArgNum;
    else kinds.push_back(kFnArgNum);
  }
  return kOk;
}

// Arguments that are not numbers alone, evaluated one by one onto list 35.
Status PushWalked(std::string_view arglist, const ExpCode* code, uint16_t depth) {
  std::vector<uint16_t>& kinds = X().arg_kinds;
  ScratchScope scope;
  StrPair prepared = code ? StrPair{} : ExpPrepare(StrOf(arglist));
  if (!prepared.ok()) return StrError(prepared);
  ExpCursor cursor{prepared, 0};
  StrPair types = code ? ExpCodePushArgs(*code) : FnEvalArgs(cursor, kFnAllArgs);
  if (!types.ok()) return StrError(types);
  for (uint16_t k = 0; k * 2 + 1 < types.len; ++k) {
    uint16_t kind = static_cast<uint16_t>(types.at(k * 2u) | (types.at(k * 2u + 1) << 8));
    const size_t at = size_t(depth) + k;
    if (kinds.size() <= at) kinds.resize(at + 1, kExecNoArgKind);
    kinds[at] = kind;
  }
  return kOk;
}

// After a call that ended with `status`: a callee that ran through must
// have taken every argument; whatever it left goes.
Status EndCallArgs(uint16_t depth, Status status) {
  CoreRuntime& core = Core();
  const std::vector<std::string>& args = core.strings.lists[sl::kProcArgs];
  if (!status && args.size() != depth)
    status = ErrIncident(kStSyntax, StrOf("el procedimiento llamado no ha tomado todos sus argumentos con LOCALVARS"), true);
  if (args.size() > depth) DynStrPopTo(sl::kProcArgs, depth);
  std::vector<uint16_t>& kinds = core.exec.arg_kinds;
  if (kinds.size() > depth) kinds.resize(depth);
  return status;
}

}  // namespace

std::shared_ptr<const ExecLocalNames> ExecLocalVarsPrepare(StrPair names) {
  auto local = std::make_shared<ExecLocalNames>();
  // The names from the last to the first: the last takes the newest argument.
  const std::string_view all = names.view();
  for (size_t stop = all.size();;) {
    const size_t comma = stop == 0 ? std::string_view::npos : all.rfind(',', stop - 1);
    const size_t start = comma == std::string_view::npos ? 0 : comma + 1;
    local->names.emplace_back(Trim(all.substr(start, stop - start)));
    local->types.push_back(VarTypeOfName(StrOf(local->names.back())));
    if (comma == std::string_view::npos) break;
    stop = comma;
  }
  local->declared.resize(local->names.size());
  return local;
}

Status ExecLocalVars(StrPair names) { return ExecLocalVars(*ExecLocalVarsPrepare(names)); }

Status ExecLocalVars(const ExecLocalNames& local, ExecFrame* handed) {
  const std::vector<std::string>& args = Core().strings.lists[sl::kProcArgs];
  std::vector<uint16_t>& kinds = X().arg_kinds;
  for (size_t n = 0; n < local.names.size(); ++n) {
    if (handed && handed->handed) {
      // The newest argument handed over, taken in place while the others
      // would still stand on list 35; else they all go there now.
      const uint8_t left = handed->handed;
      if (n < local.declared.size() &&
          VarAssignNumberInPlace(StrOf(local.names[n]), local.types[n], handed->values[left - 1u], local.declared[n],
                                 uint32_t(left) * kDecEntryBytes)) {
        handed->handed = static_cast<uint8_t>(left - 1);
        continue;
      }
      if (Status s = PushHanded(*handed)) return s;
    }
    StrPair name = StrOf(local.names[n]);
    const uint16_t type = local.types[n];
    if (name.empty() || type == kVarArray || type == kVarNoValue)
      return ErrIncident(kStIncompatibleTypes,
                         StrOf("LOCALVARS toma variables simples: '" + std::string(name.view()) + "' no lo es"), true);
    if (args.empty())
      return ErrIncident(kStSyntax, StrOf(Cp1252("LOCALVARS nombra más variables que argumentos dio el CALL").view()), true);
    const uint16_t top = static_cast<uint16_t>(args.size() - 1);
    const bool noted = top < kinds.size() && kinds[top] != kExecNoArgKind;
    uint16_t kind = noted ? kinds[top] : uint16_t{kFnArgText};
    StrPair raw = StrOf(args.back());
    // A number for a number or integer name is taken as its 8 bytes and
    // makes no scratch entry; the other cases make theirs here.
    std::optional<ScratchScope> scope;
    if (type == kVarText || kind != kFnArgNum || raw.len != kDecEntryBytes) scope.emplace();
    bool omitted = raw.len == 1 && raw.ptr[0] == kFnOmitted;
    StrPair value;
    char number[kDecEntryBytes];
    if (type == kVarText) {
      // A text is copied out of the store first: the assignment may move it.
      if (omitted) value = ScratchText("");
      else if (kind == kFnArgNum) value = ScratchText(ExecNumberText(DecodeLe(raw), DecPrecis()));
      else value = ScratchPair(raw);
    } else {
      if (omitted) {
        value = DecStoreValue(0);
      } else if (kind == kFnArgText) {
        value = ExpPushDecimal(raw) ? DecStoreValue(0) : ScratchTop();
      } else if (raw.len == kDecEntryBytes) {
        // The 8 bytes as they stand, held here: a number assignment reads them before any change.
        std::memcpy(number, raw.ptr, kDecEntryBytes);
        value = StrPair{number, kDecEntryBytes};
      } else {
        value = ScratchPair(raw);
      }
    }
    if (!value.ok()) return StrError(value);
    Status s = n < local.declared.size() ? VarAssignRemembered(name, type, value, local.declared[n]) : VarAssign(name, value);
    if (s) return s;
    DynStrPop(sl::kProcArgs);
    if (noted && top < kinds.size()) kinds[top] = kExecNoArgKind;
  }
  return kOk;
}

}  // namespace eng
