// The stack machine's working parts shared by its builder
// (core/expr/exp_vm_build.cpp), its general run (core/expr/exp_vm.cpp) and its runs on
// plain numbers (core/expr/exp_vm_number.cpp): the step codes and the helpers
// every one of them applies the same way. Internal to those files.
#pragma once

#include <cstdint>

#include "core/expr/exp_code.h"
#include "core/expr/exp_eval_detail.h"
#include "core/expr/exp_scan.h"
#include "core/expr/exp_vm.h"
#include "core/numbers/dec_value.h"
#include "core/store/runtime.h"
#include "core/store/var_store.h"

namespace eng::exp_vm {

inline constexpr uint16_t kNone = 0xFFFF;
// Values held at once on the machine's own stack; a program needing more
// runs on a stack taken from the heap.
inline constexpr size_t kMaxStack = 48;

enum Code : uint8_t {
  kVmLit,     // a = literal, b = its text (incident)
  kVmZero,    // the empty operand before a sign: 0
  kVmNull,    // "()" with nothing inside: 0, status 123
  kVmStr,     // a quoted text: a = start, b = length
  kVmInt,   // a = variable, b = operand text
  kVmNum,
  kVmText,  // op = 1: copied to the scratch arena (a later step may change it)
  kVmBin,     // op = operator, b = operand text, c = the text from the right operand on
  kVmBinNum,  // kVmBin where both values are numbers whatever the run
  kVmCat,     // kVmBin of "+" where both values are texts whatever the run
  kVmAssign,  // a = variable, b = operand text
  kVmNext,    // after an item that is not the last: a = the end of the list, taken
              // when the item's value carries a warning; otherwise the value goes
  kVmCall,    // a = function, op = argument count, b = operand text, c = argument text, d = nesting
  kVmOmit,    // an empty argument
  kVmPushArg, // an argument of an argument list: onto list 35
  kVmField,   // a field read: a = operand text; op = 1: a text copied to the scratch arena (else
              // read where it lies in the record: a later step may not change it)
  kVmSetOther,  // an assignment to any other operand (a field, an array element, a name read the
                // general way): a = operand text, b = its argument text, c = flags,
                // op = function number, d = nesting
  kVmChk,     // CHK# (op 0) or CHK$ (op 1) over the condition on the stack: a = its first branch,
              // b = operand text, d = nesting
  kVmFail,    // a failure met where it stands: a = status, b = incident text; op 1: an
              // argument list's failure, not recorded
  kVmVarRead, // a name read the general way (VarRead): a = operand text, d = nesting
  kVmProvRead,  // before the read of a "_" name: while a field provider is set, the name is
                // read the general way and the next step skipped; a = operand text, d = nesting
  kVmProvSet,   // before the assignment to a "_" name: while a field provider is set, assigned
                // the general way (VarAssign) and the next step skipped; a = variable, b = operand text
  kVmArray,   // an array element or a "_" line field: a = operand text, b = argument text, d = nesting
  kVmCallText,  // a function called over its argument text (FnCall): a = function, b = operand
                // text, c = argument text, d = nesting
  kVmChkGuard,  // before a CHK# or CHK$: while another handler is installed for it, the call goes
                // over its text and the run goes on at step c (kNone: the end); a = function,
                // b = operand text (its argument text the span after it), d = nesting
};


// An operator on two numbers (kVmBinNum) at the scale of _PRECIS (1 for
// true): nothing to check, nothing to fail.
[[gnu::always_inline]] inline DecValue BinNumber(uint8_t op, DecValue a, DecValue b, int16_t scale) {
  switch (op) {
    case kOpAdd: return static_cast<DecValue>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
    case kOpSub: return static_cast<DecValue>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
    case kOpGt: return a > b ? scale : 0;
    case kOpLt: return a < b ? scale : 0;
    case kOpEq: return a == b ? scale : 0;
    case kOpGe: return a >= b ? scale : 0;
    case kOpLe: return a <= b ? scale : 0;
    case kOpNe: return a != b ? scale : 0;
    case kOpLogAnd: return a != 0 && b != 0 ? scale : 0;
    case kOpLogOr: return a != 0 || b != 0 ? scale : 0;
    default: {
      DecValue r;
      if (!exp_detail::ApplyNumberSmall(op, a, b, scale, &r)) r = exp_detail::ApplyNumber(op, a, b);
      return r;
    }
  }
}

// VarBind, with its first check (nothing changed since) made here.
inline uint16_t Bound(const CoreRuntime& core, const ExpVmVar& v, const char* text) {
  if (v.binding.epoch == core.vars.epoch) return v.binding.index;
  return VarBind(StrPair{text + v.start, v.len}, v.type, v.binding);
}

}  // namespace eng::exp_vm
