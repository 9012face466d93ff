// The compiler of the expression language. Every expression text, whether
// a procedure's statement or a text made at run time (EXP$, macros,
// conditions, filters, rule texts, report fields), is read once into tokens
// (ExpPrepare and ExpNextToken, core/expr/exp_scan.h: operators, function
// numbers, the kinds of operands, the inner text of quoted literals,
// sub-expressions and argument lists) and written as the postfix program of
// the one stack machine (core/expr/exp_vm.h) that runs it. ExpCompile is for
// texts known ahead of their runs (the statements of a loaded procedure);
// ExpEvalText and the other entry points of core/expr/exp_eval.h compile texts
// made at run time through a cache kept in the runtime (ExpCodeOfText,
// ExpCodeOfItem). At run time number literals are read once per _PRECIS
// and variables are bound once per generation of the variable store
// (core/store/var_store.h), so a declaration or a scope change is still seen.
//
// A compiled form made before an application function was registered is
// made again (a name may now call one): the procedure's own form then goes
// through the cache.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/expr/exp_vm.h"
#include "core/numbers/dec_value.h"
#include "core/store/var_store.h"
#include "core/text/str_pair.h"

namespace eng {

// How an operand is read (ExpCodeToken::kind).
namespace exp_kind {
enum : uint8_t {
  kEmpty = 0,
  kSubExpr,
  kFunction,    // a function call (arguments compiled as a child segment)
  kArrayOrHook, // "name(args)" that is no function
  kField,
  kIntVar,
  kNumVar,
  kTextVar,
  kOtherVar,    // read through VarRead: text constants, "@" names
  kQuoted,
  kBadQuote,    // a quote that does not close: a syntax error when read
  kNumber,      // a number literal or a named constant
};
}  // namespace exp_kind

// One operand and the operator after it, as ExpNextToken reads them.
struct ExpCodeToken {
  uint16_t op = 0;
  uint16_t flags = 0;
  uint16_t fn = 0;
  uint16_t start = 0;       // operand text, in its segment
  uint16_t len = 0;
  uint16_t args_start = 0;  // text between the parentheses, in its segment
  uint16_t args_len = 0;
  uint16_t next = 0;        // position after the operator or separator
  uint16_t inner_start = 0; // a quoted literal's text without its quotes
  uint16_t inner_len = 0;
  uint16_t child = 0xFFFF;  // the segment of a sub-expression or an argument list
  uint8_t kind = 0;         // how the operand is read (exp_code.cpp)
  Status status = kOk;      // a scan error met when this token is read
};

// A text of the expression (the whole, or the inside of parentheses) and its
// tokens, tokens[first, first + count).
struct ExpCodeSegment {
  uint16_t offset = 0;
  uint16_t len = 0;
  uint32_t first = 0;
  uint32_t count = 0;
};

struct ExpCode {
  std::string source;  // the text as written
  std::string text;    // as prepared
  std::vector<ExpCodeToken> tokens;
  std::vector<ExpCodeSegment> segments;  // 0 is the whole text
  uint16_t registered = 0;               // application functions known at the compile
  ExpProgram program;                    // the postfix form, when the text has one
};

// The compiled form of an expression text; null when the text does not
// prepare or nests its parentheses more than 64 deep (ExpEvalText then
// serves: it records why, or compiles it into its own cache). Nothing is
// recorded or changed by compiling.
std::shared_ptr<const ExpCode> ExpCompile(StrPair text);
// ExpCompile for a text that is only ever read as an argument list
// (ExpCodePushArgs), such as CALL's arguments.
std::shared_ptr<const ExpCode> ExpCompileArgs(StrPair text);

// ExpEvalText, ExpEvalCond and ExpEvalStr of the compiled text.
Status ExpCodeEvalText(const ExpCode& code);
Status ExpCodeEvalCond(const ExpCode& code);
StrPair ExpCodeEvalStr(const ExpCode& code);
// ExpCodeEvalText for a statement whose value nobody reads: the statuses are
// the same, a text result is handed over as before, a number is not.
Status ExpCodeRun(const ExpCode& code);
// For a text of numbers alone (ExpProgram::numeric) that can run so now:
// true with its value in *out, the same value, effects and status (none)
// as ExpCodeRun and ExpCodeEvalCond give it. False, with nothing done, for
// any other text or moment: those two then serve.
bool ExpCodeRunNumber(const ExpCode& code, DecValue* out);
// The compiled text read as an argument list: what FnEvalArgs does with all
// the arguments of the prepared text (values on list 35, the types as answer).
StrPair ExpCodePushArgs(const ExpCode& code);
// For an argument list of numbers alone (ExpProgram::numeric) that can run
// so now: the arguments' values in order into out (room for kFnMaxArgs),
// and their count. Nothing is pushed: evaluating them cannot see list 35,
// so pushing them afterwards in order is what ExpCodePushArgs does. -1,
// with nothing done, for any other text or moment.
int ExpCodeNumberArgs(const ExpCode& code, DecValue* out);

// The compiled forms of texts made at run time, from the runtime's cache
// (ExpState): a whole text (null when it does not prepare: its evaluation
// then records why), and one argument item from the start of an already
// prepared text. A form is made again once an application function was
// registered after it. A text met for the first time is compiled into a
// form the runtime reuses for the next such text (ExpOnce): it is kept in
// the cache only when met again, so a text run once allocates (nearly)
// nothing.
std::shared_ptr<const ExpCode> ExpCodeOfText(StrPair text);
std::shared_ptr<const ExpCode> ExpCodeOfItem(StrPair text);
// The whole evaluation of a compiled text, as ExpEvalText gives it, with
// the kind of its result in *is_text.
Status ExpCodeEvalTyped(const ExpCode& code, bool* is_text);

}  // namespace eng
