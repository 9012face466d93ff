// Running procedures. A run takes its own copy of the start position and an
// empty GOSUB stack; flow and expression statements run here, every handler
// statement goes along the statement handler chain (core/proc/exec_handlers.h).
//
// What stops a run: END (or running past the last statement, or RETURN with
// no GOSUB pending); an expression statement failing with 128 or more (lower
// statuses are ignored); a condition failing with 122 or more; any non-zero
// status of a handler statement; 122 from the progress pump; 133 for a 65th
// nested GOSUB, and for a procedure run (CALL, EXEC$, menu procedure) nested
// deeper than kExecMaxCallDepth. A run's non-zero status is framed with the
// procedure file, the line and the statement (core/proc/exec_failure.h).
//
// Run flags: 1 restore the context afterwards (open states, structure
// scopes, progress window, WINOPEN windows); 2 the procedure is a function:
// at its end the value of its last expression statement (a number as its
// text) is pushed on list 30.
// ExecRunFunction flags: 1 restore the variable scope afterwards; 2 a function.
// With _TRACE bit 8 every step appends "n\tKEYWORD text\r\n" to "PrcLog.txt".
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/proc/exec_state.h"
#include "core/text/str_pair.h"

namespace eng {

inline constexpr uint16_t kExecRunRestore = 1;
inline constexpr uint16_t kExecRunFunction = 2;

// A CALL of an entry of the procedure being run, run inside the caller's
// run as a run of its own would go: it takes the arguments with LOCALVARS,
// has a GOSUB stack of its own (above the caller's), ends at its END (or
// RETURN with none of its GOSUBs pending, or past the last statement), and
// then gives the variables back as they were and checks that the arguments
// were all taken; a failure inside is recorded for its statement and then
// for the CALL.
//
// Number arguments for a callee that starts with a LOCALVARS taking exactly
// them, of integer and number names, may be handed over in the frame
// instead of going through list 35, while nothing can look at list 35
// between the two statements (no trace of the steps; before the progress
// pump runs they are pushed after all). The LOCALVARS takes them as it would
// from list 35, with the same room checks; where one can't be taken so, the
// rest are pushed and it goes on from list 35.
inline constexpr uint8_t kExecHandedArgs = 4;
struct ExecFrame {
  // Made in its place on the frame stack, the variables saved straight into it.
  ExecFrame(uint16_t call_at, uint16_t start_at, uint16_t gosubs, uint16_t args)
      : call(call_at), start(start_at), gosub_base(gosubs), args_depth(args), scope(VarScopeSave()) {}
  uint16_t call = 0;        // the CALL statement
  uint16_t start = 0;       // the callee's first statement
  uint16_t gosub_base = 0;  // the caller's GOSUBs pending
  uint16_t args_depth = 0;  // the elements of list 35 before the arguments
  VarScope scope;           // the variables before the call
  uint8_t handed = 0;       // arguments handed over, values[0] the first
  std::array<DecValue, kExecHandedArgs> values{};
};

// One run of a procedure. The body stays whole for as long as the run
// lasts: `owner` holds it, or the run that called this one holds it.
struct ExecRun {
  const ExecProcBody* body = nullptr;
  std::shared_ptr<const ExecProcBody> owner;
  uint16_t position = 0;
  uint16_t flags = 0;
  uint16_t gosub_depth = 0;
  std::vector<uint16_t> gosub;       // the return statements, below gosub_depth
  std::vector<ExecFrame> frames;     // the calls running inside this run
  uint16_t last = 0xFFFF;        // index of the statement run last
  bool ended = false;            // END reached
  bool result_text = false;      // the kind of the last expression statement's value
  std::string result;            // its value (a number as its text)
};

// The counts noted at the start of a run, for ExecRestoreContext.
struct ExecContextMark {
  uint16_t open_states = 0;
  uint16_t files = 0;
  bool progress = false;
};

// Runs from the record's position to the end; the status.
Status ExecRunStatements(uint16_t procedure, uint16_t flags);
// Runs flow and expression statements until the next handler statement
// (answer 0, run.last its index, run.ended false), the end (0, ended true),
// or a status of 122 and above.
Status ExecRunFlow(ExecRun& run);
Status ExecRunFunction(StrPair name, StrPair file, uint16_t flags);
// The PrcExec command "files,entry,parameter files...": files a ";"-list.
Status ExecRunMenuProc(StrPair command, void (*callback)());
// The CALL statement: "entry[,file[,restore]] arguments". With the target
// read at load, its plain entry and file names and compiled arguments serve.
// `caller`: the body of the run making the call, held by it while the call lasts.
Status ExecCallProc(StrPair text, const ExecCallTarget* target = nullptr, const ExecProcBody* caller = nullptr);
// Reads a CALL statement's text at load.
std::shared_ptr<const ExecCallTarget> ExecCallPrepare(StrPair text);
// The LOCALVARS statement: a ","-list of names taking the CALL's arguments.
Status ExecLocalVars(StrPair names);
// Reads a LOCALVARS statement's names at load; ExecLocalVars with them.
std::shared_ptr<const ExecLocalNames> ExecLocalVarsPrepare(StrPair names);
// `handed`: the frame whose arguments it takes, when they were handed over.
Status ExecLocalVars(const ExecLocalNames& names, ExecFrame* handed = nullptr);
ExecContextMark ExecNoteContext();
Status ExecRestoreContext(const ExecContextMark& mark);
void ExecTraceLine(const ExecProcBody& body, uint16_t index);
// Statement text n (from 0), macro-expanded when asked; a new scratch entry.
StrPair ExecStatementText(const ExecProcBody& body, uint16_t index, bool expand);
// The macro expansion of a handler statement's text (brackets inside quotes
// count too); a new scratch entry.
StrPair ExecExpandText(StrPair text);

}  // namespace eng
