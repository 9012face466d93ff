// The stack machine's runs on plain numbers (ExpProgram::numeric): RunNumbers
// and the quick forms of the commonest statements (core/expr/exp_vm.h).
#include "core/expr/exp_vm.h"

#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "core/builtins/fn_call.h"
#include "core/expr/exp_code.h"
#include "core/expr/exp_eval.h"
#include "core/expr/exp_eval_detail.h"
#include "core/expr/exp_scan.h"
#include "core/expr/exp_vm_ops.h"
#include "core/messages/err_register.h"
#include "core/numbers/num_text.h"
#include "core/start/hooks.h"
#include "core/store/dyn_strings.h"
#include "core/store/obj_table.h"
#include "core/store/runtime.h"
#include "core/store/string_lists.h"
#include "core/text/scratch_arena.h"
#include "core/text/status.h"
#include "core/text/str_pair_store.h"

namespace eng {

using namespace exp_vm;

namespace {

// An integer or number variable's value as a push step reads it: 0 where
// it is not declared or has no element of its kind.
[[gnu::always_inline]] inline int16_t ReadInt(CoreRuntime& core, const ExpVmVar& var, const char* text) {
  const uint16_t index = Bound(core, var, text);
  if (index == kVarUndeclared) return 0;
  if (index < kSysVarCount) return core.sysvars[index];
  const int16_t* slot = ObjTableAt<int16_t>(core.objects, kObjIntVars, index);
  return slot ? *slot : 0;
}
[[gnu::always_inline]] inline DecValue ReadNum(CoreRuntime& core, const ExpVmVar& var, const char* text) {
  const uint16_t index = Bound(core, var, text);
  const DecValue* slot = index == kVarUndeclared ? nullptr : ObjTableAt<DecValue>(core.objects, kObjNumVars, index);
  return slot ? *slot : 0;
}

// A numeric program's assignment, its last step, made in place: a number
// variable takes the value, an integer variable the low 16 bits of
// whole() (the value divided by the scale, rounded). False, with nothing
// done, where the variable has no element to take it in place (the general
// machine then makes it).
template <class Whole>
[[gnu::always_inline]] inline bool StoreNumber(CoreRuntime& core, const ExpVmVar& var, const char* text, DecValue value, Whole&& whole) {
  const uint16_t index = Bound(core, var, text);
  if (index == kVarUndeclared) return false;
  if (var.type == kVarNum) {
    DecValue* slot = ObjTableAt<DecValue>(core.objects, kObjNumVars, index);
    if (!slot) return false;
    *slot = value;
    return true;
  }
  int16_t* slot = index >= kSysVarCount ? ObjTableAt<int16_t>(core.objects, kObjIntVars, index) : nullptr;
  if (!slot) return false;
  *slot = static_cast<int16_t>(static_cast<uint16_t>(whole() & 0xFFFF));
  return true;
}

// The steps of a numeric program on plain numbers; an argument list's
// values go to `push` one by one (its status ends the run). -1 when the
// program cannot run so now, with nothing done; otherwise the status.
template <class Push>
int RunNumbers(const ExpCode& code, DecValue* out, Push&& push) {
  const ExpProgram& p = code.program;
  CoreRuntime& core = Core();
  if (core.exp.depth + p.depth > kExpMaxDepth) return -1;
  const char* const text = code.text.data();
  const int16_t precis = static_cast<int16_t>(exp_detail::Precis());
  const uint64_t pow = exp_detail::kPow10[precis];
  const int16_t scale = static_cast<int16_t>(static_cast<uint16_t>(pow));
  DecValue st[kMaxStack];
  size_t sp = 0;
  for (const ExpVmOp& o : p.ops) {
    switch (o.code) {
      case kVmLit: {
        const ExpVmLiteral& lit = p.literals[o.a];
        if (lit.precis != precis) return -1;
        st[sp++] = lit.number;
        break;
      }
      case kVmZero:
        st[sp++] = 0;
        break;
      case kVmInt:
        st[sp++] = static_cast<DecValue>(static_cast<uint64_t>(int64_t{ReadInt(core, p.vars[o.a], text)}) * pow);
        break;
      case kVmNum:
        st[sp++] = ReadNum(core, p.vars[o.a], text);
        break;
      case kVmBinNum:
        --sp;
        st[sp - 1] = BinNumber(o.op, st[sp - 1], st[sp], scale);
        break;
      case kVmPushArg:
        if (Status s = push(st[--sp])) return s;
        break;
      default: {  // kVmAssign, the last step
        const DecValue v = st[sp - 1];
        if (!StoreNumber(core, p.vars[o.a], text, v, [&] { return DecDivPow10(v, precis); })) return -1;
        break;
      }
    }
  }
  if (out) *out = st[0];
  return kOk;
}

}  // namespace

namespace {

// A value of a quick form, as its push step makes it in RunNumbers, and
// whether it is a whole number (an integer variable, a literal without
// decimals, the empty operand) with its units; false for a literal read at
// another _PRECIS.
struct QuickNumber {
  DecValue value = 0;
  bool whole = true;
  int64_t units = 0;
};
[[gnu::always_inline]] inline bool QuickValue(CoreRuntime& core, const ExpProgram& p, const char* text, ExpVmQuick::Operand v,
                       int16_t precis, uint64_t pow, QuickNumber* out) {
  switch (v.code) {
    case kVmLit: {
      const ExpVmLiteral& lit = p.literals[v.a];
      out->value = lit.number;
      out->whole = lit.whole;
      out->units = lit.units;
      return lit.precis == precis;
    }
    case kVmInt: {
      const int16_t i = ReadInt(core, p.vars[v.a], text);
      out->value = static_cast<DecValue>(static_cast<uint64_t>(int64_t{i}) * pow);  // FromInt
      out->units = i;
      return true;
    }
    case kVmNum:
      out->value = ReadNum(core, p.vars[v.a], text);
      out->whole = false;
      return true;
    default:  // kVmZero
      return true;
  }
}

// The largest units whose value at each scale still fits: a sum or
// difference of whole numbers within it is exact, without a division.
constexpr std::array<int64_t, kDecMaxDecimals + 1> kMaxUnits = [] {
  std::array<int64_t, kDecMaxDecimals + 1> m{};
  for (size_t i = 0; i < m.size(); ++i) m[i] = INT64_MAX / static_cast<int64_t>(exp_detail::kPow10[i]);
  return m;
}();

// The integer an integer variable takes from a value (VarAssignAt: divided by
// the scale, rounded half away from zero): for a whole sum or difference the
// units themselves.
inline int64_t QuickUnits(const ExpVmQuick& q, const QuickNumber& l, const QuickNumber& r, DecValue value,
                          int16_t precis) {
  int64_t units = l.units;
  bool whole = l.whole;
  if (q.binary) {
    whole = whole && r.whole;
    if (q.op == kOpAdd) whole = whole && !__builtin_add_overflow(l.units, r.units, &units);
    else if (q.op == kOpSub) whole = whole && !__builtin_sub_overflow(l.units, r.units, &units);
    else whole = false;
  }
  if (whole && units <= kMaxUnits[precis] && units >= -kMaxUnits[precis]) return units;
  return DecDivPow10(value, precis);
}

// RunNumbers for a program with its quick form: the same checks, value and
// effects, in the same order.
[[gnu::always_inline]] inline bool RunQuick(const ExpCode& code, DecValue* out) {
  const ExpProgram& p = code.program;
  const ExpVmQuick& q = p.quick;
  CoreRuntime& core = Core();
  if (core.exp.depth + p.depth > kExpMaxDepth) return false;
  const char* const text = code.text.data();
  const int16_t precis = static_cast<int16_t>(exp_detail::Precis());
  const uint64_t pow = exp_detail::kPow10[precis];
  QuickNumber left, right;
  if (!QuickValue(core, p, text, q.left, precis, pow, &left)) return false;
  DecValue value = left.value;
  if (q.binary) {
    if (!QuickValue(core, p, text, q.right, precis, pow, &right)) return false;
    value = BinNumber(q.op, value, right.value, static_cast<int16_t>(static_cast<uint16_t>(pow)));
  }
  if (q.assign &&
      !StoreNumber(core, p.vars[q.target], text, value, [&] { return QuickUnits(q, left, right, value, precis); }))
    return false;
  if (out) *out = value;
  return true;
}

}  // namespace

bool ExpVmRunNumber(const ExpCode& code, DecValue* out) {
  if (code.program.args) return false;
  if (code.program.quick.set) return RunQuick(code, out);
  return RunNumbers(code, out, [](DecValue) { return Status{kOk}; }) == kOk;
}

// The compiled expression's entry points for numbers alone (core/expr/exp_code.h),
// here beside the machine they run on.
bool ExpCodeRunNumber(const ExpCode& code, DecValue* out) {
  return code.program.numeric && exp_detail::CompiledCurrent(code.registered) && ExpVmRunNumber(code, out);
}

int ExpCodeNumberArgs(const ExpCode& code, DecValue* out) {
  return code.program.numeric && exp_detail::CompiledCurrent(code.registered) ? ExpVmNumberArgs(code, out) : -1;
}

int ExpVmNumberArgs(const ExpCode& code, DecValue* out) {
  if (!code.program.args || !code.program.numeric) return -1;
  if (code.program.quick.set) return RunQuick(code, out) ? 1 : -1;
  int n = 0;
  const int r = RunNumbers(code, nullptr, [&](DecValue v) {
    out[n++] = v;
    return Status{kOk};
  });
  return r == kOk ? n : -1;
}

}  // namespace eng
