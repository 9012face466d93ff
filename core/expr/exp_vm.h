// The postfix form of a compiled expression and the one stack machine that
// runs every expression. ExpVmBuild (core/expr/exp_vm_build.cpp) reads the tokens
// of a compiled expression (core/expr/exp_code.h) once, in the order of the
// language's evaluation (left to right by operator precedence, "=" from
// right to left, items of a list in turn), and writes one operation per
// step: push a literal, a variable, a field, an array element or a text;
// apply an operator; assign to a variable or any other operand; call a
// built-in with the arguments already on the stack, or any function over its
// own argument text (FnCall, for functions that read their text, application
// functions and handlers that may change); run the branch that a CHK# or
// CHK$ condition chooses (core/builtins/fn_check.h); fail where a failure stands in
// the text (a scan or syntax error). Variables are bound to their slots with
// the variable store's generation check (VarBind), so a declaration or a
// scope change is still seen; literal numbers are read once per _PRECIS;
// "_" names go to the field provider whenever one is set.
//
// Statuses, recorded errors with their incident texts (each enclosing
// operand records again) and the order of side effects are the language's:
// a failure is recorded where it happened, then by every sub-expression and
// call around it; nesting past kExpMaxDepth fails with 147 at the first
// place it passes the limit, counted from the depth the run starts at.
// ExpVmRun runs the general machine (core/expr/exp_vm.cpp); programs of numbers
// alone also run on plain numbers (core/expr/exp_vm_number.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "core/builtins/fn_check.h"
#include "core/expr/field_access.h"
#include "core/numbers/dec_value.h"
#include "core/store/var_store.h"
#include "core/text/str_pair.h"

namespace eng {

struct ExpCode;
namespace exp_detail {
struct Value;
}

struct ExpVmOp {
  uint8_t code = 0;
  uint8_t op = 0;     // an operator; for a text variable, whether to copy it
  uint16_t a = 0;
  uint16_t b = 0;
  uint16_t c = 0;
  uint16_t d = 0;
  uint16_t ctx = 0xFFFF;  // the operands that enclose this step (ExpProgram::contexts)
};

// A variable named in the text, bound once per generation of the store.
struct ExpVmVar {
  uint16_t start = 0;  // its name in the prepared text
  uint16_t len = 0;
  uint16_t type = 0;
  mutable VarBinding binding;
};

struct ExpVmLiteral {
  uint16_t start = 0;
  uint16_t len = 0;
  mutable int16_t precis = -1;  // the _PRECIS `number` was read with
  mutable DecValue number = 0;
  mutable bool whole = false;    // `number` has no decimals: it is `units` units
  mutable int64_t units = 0;
};

// A text of the prepared expression: an incident text, or an argument list.
struct ExpVmSpan {
  uint16_t start = 0;
  uint16_t len = 0;
};

// An operand (a sub-expression or a call) around some steps: a failure
// inside it is recorded again with its text, then with its parent's.
struct ExpVmContext {
  uint16_t span = 0;
  uint16_t parent = 0xFFFF;
};

// The first place where the evaluator's nesting reaches a new depth: a run
// started `depth` levels or fewer below the limit stops there, before step
// `op`, with 147 and the text from there on (`span`) as the evaluator's
// guard gives it, recorded again by the operands around (`ctx`).
struct ExpVmDeep {
  uint16_t op = 0;
  uint16_t depth = 0;
  uint16_t span = 0;
  uint16_t ctx = 0xFFFF;
};

// A numeric program of the shape most statements and conditions have: one
// value, or two with an operator between them, assigned to a variable or
// not; a value is a literal, an integer or number variable, or the empty
// operand before a sign; or an argument list of one such value.
// ExpVmRunNumber and ExpVmNumberArgs run it without the stack machine's
// loop, with the same value and effects.
struct ExpVmQuick {
  struct Operand {
    uint8_t code = 0;  // the push step: a literal, the empty operand, a variable
    uint16_t a = 0;    // the literal or the variable
  };
  bool set = false;
  bool binary = false;
  bool assign = false;
  bool push = false;  // an argument list of that one value
  uint8_t op = 0;
  Operand left, right;
  uint16_t target = 0;  // the variable assigned
};

struct ExpProgram {
  std::vector<ExpVmOp> ops;
  std::vector<ExpVmVar> vars;
  std::vector<ExpVmLiteral> literals;
  std::vector<ExpVmSpan> spans;
  std::vector<ExpVmContext> contexts;
  // The two branches of each CHK# and CHK$, compiled with the text: the one
  // taken when the condition holds, then the other.
  std::vector<FnChkBranch> branches;
  // The first step of each item of the whole text, with the item's position.
  std::vector<uint16_t> item_ops;
  std::vector<uint16_t> item_pos;
  std::vector<ExpVmDeep> deep;   // in the order of the steps
  // Where the field references read or assigned resolve, by the span of
  // their text (empty when the text names no field).
  mutable std::vector<FieldSlot> fields;
  uint16_t depth = 0;            // the evaluator nesting the text reaches
  uint16_t item_end = 0;         // a single item (ExpVmBuildItem): where it ends
  bool built = false;
  bool empty = false;            // no value: every item is empty
  uint16_t stack = 0;            // the values held at most
  bool provider_names = false;   // names beginning with "_"
  bool args = false;             // an argument list (ExpVmBuildArgs)
  bool chk_num = false;          // runs CHK# (its own handler must be installed)
  bool chk_text = false;         // runs CHK$
  // Only numbers: literals, integer and number variables, operators that
  // cannot fail, and at most one assignment, as the last step (or, in an
  // argument list, the pushes of the arguments).
  bool numeric = false;
  ExpVmQuick quick;  // set for a numeric program of its shape
  bool quoted = false;  // one quoted text and nothing else (ExpVmRunQuoted)
  bool ok() const { return built; }
};

// Empties a program as a fresh one is, keeping the room of its vectors.
void ExpVmClear(ExpProgram& p);

// Writes code.program from code's tokens; leaves it empty (not ok) only
// for a text whose steps would not fit the step numbers.
void ExpVmBuild(ExpCode& code);

// Writes code.program for the text read as an argument list: each argument
// evaluated and pushed on list 35 before the next is evaluated, as
// FnEvalArgs does.
void ExpVmBuildArgs(ExpCode& code);
// Writes code.program for the first item of the text alone, as an argument
// is read (ExpEvalArgument): its value, and where the item ends (item_end).
void ExpVmBuildItem(ExpCode& code);
// Runs an argument-list program: false when it cannot run now (nothing was
// done); otherwise *types is what FnEvalArgs answers (the types as a new
// scratch entry, or the failure: an evaluation's error recorded where it
// happened).
bool ExpVmPushArgs(const ExpCode& code, StrPair* types);

// Runs the program: false when it cannot run now (nothing was done).
// Otherwise *status is the list's status (an error recorded where it
// happened, *fail_pos the position of the failing item) and *out the value
// (empty, with status 123, when every item is empty).
bool ExpVmRun(const ExpCode& code, exp_detail::Value* out, Status* status, uint16_t* fail_pos);

// Runs a program of one quoted text (ExpProgram::quoted): its text as the
// newest scratch entry, as ExpVmRun leaves it, and true; false, with
// nothing changed, when it cannot run so now (too deep, no room in the
// arena: the general machine then fails as it does).
bool ExpVmRunQuoted(const ExpCode& code);

// Runs a numeric program (ExpProgram::numeric) on plain numbers: false when
// it cannot run so now (a literal to read again at another _PRECIS, an
// assignment the general machine must make), with nothing done; otherwise
// *out is the value, a number with no status, exactly as ExpVmRun gives it.
bool ExpVmRunNumber(const ExpCode& code, DecValue* out);

// Runs a numeric argument-list program on plain numbers: the values into
// out (room for kFnMaxArgs) and their count, nothing pushed; -1, with
// nothing done, when it cannot run so now.
int ExpVmNumberArgs(const ExpCode& code, DecValue* out);

}  // namespace eng
