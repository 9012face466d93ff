// The stack machine's general run (core/expr/exp_vm.h).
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
#include "core/store/arrays.h"
#include "core/store/dyn_strings.h"
#include "core/store/obj_table.h"
#include "core/store/runtime.h"
#include "core/store/string_lists.h"
#include "core/text/scratch_arena.h"
#include "core/text/status.h"
#include "core/text/str_pair_store.h"

namespace eng {

namespace {

using namespace exp_kind;
using namespace exp_vm;

const char kNoText[] = "";

// One value on the machine's stack.
struct Cell {
  DecValue num;
  StrPair str;         // set whenever text is
  uint16_t mark;       // the scratch mark before the value was made
  bool text;
  bool lead;           // began with an empty operand
  bool omitted;        // an empty argument
  bool held;           // a text read in place from the variable store or a record
  bool num_field;      // a numeric field's value, not yet taken by an operator
  Status info;
};

// A stack place left unmade until a value goes there.
union Slot {
  Slot() {}
  Cell cell;
};

// A call's argument values, each set before it is read.
union ArgValues {
  ArgValues() {}
  StrPair v[kFnMaxArgs];
};
union FastValues {
  FastValues() {}
  FnValue v[kFnMaxArgs];
};

// Whether the arena could take two entries of 2 and 8 bytes above its
// current one (the two a CHK# or CHK$ call would make).
bool RoomForChkEntries(const ScratchArena& a) {
  return a.current() + 2u < a.capacity() && a.top_offset() + 12u < a.data_size();
}

// Both forms of program, run: an expression's value (ExpVmRun) or the
// arguments pushed (ExpVmPushArgs, into *types).
bool Run(const ExpCode& code, exp_detail::Value* out, Status* status, uint16_t* fail_pos, std::string* types);

}  // namespace

bool ExpVmRun(const ExpCode& code, exp_detail::Value* out, Status* status, uint16_t* fail_pos) {
  if (code.program.args) return false;
  return Run(code, out, status, fail_pos, nullptr);
}

bool ExpVmRunQuoted(const ExpCode& code) {
  const ExpProgram& p = code.program;
  CoreRuntime& core = Core();
  if (!p.quoted || core.exp.depth + p.depth > kExpMaxDepth) return false;
  const uint16_t mark = core.arena.current();
  if (core.arena.Copy(StrPair{code.text.data() + p.ops[0].a, p.ops[0].b}) == kOk) return true;
  core.arena.Mark(mark);  // a refused entry's room taken back
  return false;
}

bool ExpVmPushArgs(const ExpCode& code, StrPair* types) {
  if (!code.program.args) return false;
  if (code.program.numeric) {
    // Numbers only: all of them made first (making them cannot look at list
    // 35), then their 8 bytes pushed in order. A program that cannot run so
    // now has pushed nothing: the general machine makes them all.
    DecValue values[kFnMaxArgs];
    const int n = ExpVmNumberArgs(code, values);
    if (n >= 0) {
      char kinds[2 * kFnMaxArgs];
      for (int k = 0; k < n; ++k) {
        char bytes[kDecEntryBytes];
        DecEncode(values[k], bytes);
        if (Status ps = DynStrPush(sl::kProcArgs, StrPair{bytes, kDecEntryBytes})) {
          *types = StrFail(ps);
          return true;
        }
        kinds[2 * k] = static_cast<char>(kFnArgNum & 0xFF);
        kinds[2 * k + 1] = static_cast<char>(kFnArgNum >> 8);
      }
      *types = ScratchText(std::string_view(kinds, size_t(n) * 2));
      return true;
    }
  }
  std::string held;
  Status s = kOk;
  const uint16_t mark = exp_detail::MarkNow();
  if (!Run(code, nullptr, &s, nullptr, &held)) return false;
  exp_detail::Release(mark);
  *types = s ? StrFail(s) : ScratchText(held);
  return true;
}

namespace {

bool Run(const ExpCode& code, exp_detail::Value* out, Status* status, uint16_t* fail_pos, std::string* types) {
  const ExpProgram& p = code.program;
  if (!p.ok()) return false;
  // The runtime stays the same for the whole run: its parts are reached
  // through these references instead of being looked up at every step.
  CoreRuntime& core = Core();
  ScratchArena& arena = core.arena;
  uint16_t& depth = core.exp.depth;
  const uint16_t depth_at_entry = depth;
  // A run started this deep stops where the text's nesting first passes the
  // evaluator's limit.
  const ExpVmDeep* limit = nullptr;
  if (depth_at_entry + p.depth > kExpMaxDepth) {
    for (const ExpVmDeep& d : p.deep) {
      if (depth_at_entry + d.depth > kExpMaxDepth) {
        limit = &d;
        break;
      }
    }
  }

  Slot local[kMaxStack];
  std::unique_ptr<Slot[]> heap;
  Slot* slots = local;
  if (p.stack > kMaxStack) {
    heap.reset(new Slot[p.stack]);
    slots = heap.get();
  }
  Cell* const st = &slots[0].cell;
  size_t sp = 0;
  auto push = [&]() -> Cell& {
    Cell& c = *new (&slots[sp++].cell) Cell{};
    c.mark = arena.current();
    return c;
  };
  auto release = [&](uint16_t mark) { arena.Mark(mark); };
  // The left text followed by the right one becomes the left value, kept
  // directly above the left value's mark; the status.
  auto join = [&](Cell& l, const Cell& r) -> Status {
    if (size_t(l.str.len) + r.str.len > kMaxText) return kStStringTooLong;
    const uint16_t own_entry = static_cast<uint16_t>(l.mark + 1);
    const StrPair own = l.mark < arena.current() ? arena.Entry(own_entry) : StrPair{};
    StrPair kept;
    if (own.ptr == l.str.ptr && own.len == l.str.len) {
      // The left text is a value of its own in the arena: it grows.
      kept = arena.Extend(own_entry, r.str);
    } else if (arena.current() == own_entry && own.ptr == r.str.ptr && own.len == r.str.len &&
               arena.Prepend(own_entry, l.str)) {
      // The right text is the newest entry, just above the left value's
      // mark: the left text goes in front of it there.
      kept = arena.Top();
    } else {
      // Made directly above the left value's mark when nothing lies
      // between; else moved down there.
      const bool in_place = arena.current() == l.mark;
      if (Status c = arena.Concat(l.str, r.str)) return c;
      kept = in_place ? arena.Top() : arena.Keep(l.mark, arena.Top());
    }
    if (!kept.ok()) return StrError(kept);
    StrPairStore(l.str, kept);
    l.held = false;
    return kOk;
  };
  // A call's result, kept directly above `keep`, as the new top value.
  auto push_result = [&](uint16_t keep, StrPair result, bool is_text, Status r) {
    Cell& c = push();
    c.mark = keep;
    c.text = is_text || r == 1;
    if (c.text) StrPairStore(c.str, result.ok() ? result : StrPair{kNoText, 0});
    else c.num = exp_detail::Decode(result);
    c.info = r == 1 ? kOk : r;
  };
  // A call's result, the newest entry, kept directly above `keep`.
  auto kept_top = [&](uint16_t keep) {
    const StrPair top = arena.Top();
    return arena.current() == keep + 1 ? top : arena.Keep(keep, top);
  };
  // A value a step left as the newest entry (a variable read the general
  // way, an array element), kept directly above `keep`.
  auto push_top = [&](uint16_t keep, bool is_text) {
    StrPair top = arena.Top();
    if (arena.current() > keep + 1) top = arena.Keep(keep, top);
    Cell& c = push();
    c.mark = keep;
    c.text = is_text;
    if (is_text) StrPairStore(c.str, top.ok() ? top : StrPair{kNoText, 0});
    else c.num = exp_detail::Decode(top);
  };
  const uint16_t list_mark = arena.current();
  const char* const text = code.text.data();
  const ExpVmOp* const ops = p.ops.data();
  const ExpVmOp* const all_end = ops + p.ops.size();
  const ExpVmOp* end = limit ? ops + std::min<size_t>(limit->op, p.ops.size()) : all_end;
  std::unique_ptr<std::deque<std::string>> pinned;  // texts held while an unknown handler runs
  const ExpVmOp* step = ops;
  Status s = kOk;
  uint16_t incident = 0;
  bool too_deep = false;
resume:
  for (; step < end; ++step) {
    const ExpVmOp& o = *step;
    switch (o.code) {
      case kVmLit: {
        const ExpVmLiteral& lit = p.literals[o.a];
        const int16_t precis = static_cast<int16_t>(exp_detail::Precis());
        if (lit.precis != precis) {
          // A literal outside the number format fails where it stands, as
          // in the language; it is read again at the next run.
          exp_detail::Value v;
          s = exp_detail::EvalLiteralOrConstant(std::string_view(text + lit.start, lit.len), v);
          if (s >= kStFirstError) {
            incident = o.b;
            goto failed;
          }
          s = kOk;
          lit.number = v.num;
          lit.precis = precis;
          const int64_t pow = static_cast<int64_t>(exp_detail::kPow10[precis]);
          lit.whole = v.num % pow == 0;
          lit.units = v.num / pow;
        }
        push().num = lit.number;
        break;
      }
      case kVmZero:
      case kVmNull:
      case kVmOmit: {
        Cell& c = push();
        c.lead = o.code == kVmZero;
        c.omitted = o.code == kVmOmit;
        c.info = o.code == kVmNull ? Status{kStNullExpression} : Status{kOk};
        break;
      }
      case kVmStr: {
        Cell& c = push();
        c.text = true;
        StrPairStore(c.str, StrPair{text + o.a, o.b});
        break;
      }
      case kVmInt: {
        const uint16_t index = Bound(core, p.vars[o.a], text);
        Cell& c = push();
        if (index == kVarUndeclared) break;
        if (index < kSysVarCount) {
          c.num = exp_detail::FromInt(core.sysvars[index]);
        } else {
          const int16_t* slot = ObjTableAt<int16_t>(core.objects, kObjIntVars, index);
          c.num = exp_detail::FromInt(slot ? *slot : int16_t{0});
        }
        break;
      }
      case kVmNum: {
        const uint16_t index = Bound(core, p.vars[o.a], text);
        Cell& c = push();
        if (index == kVarUndeclared) break;
        const DecValue* slot = ObjTableAt<DecValue>(core.objects, kObjNumVars, index);
        c.num = slot ? *slot : 0;
        break;
      }
      case kVmText: {
        const uint16_t index = Bound(core, p.vars[o.a], text);
        Cell& c = push();
        c.text = true;
        StrPair value{kNoText, 0};
        const std::vector<std::string>& values = core.strings.lists[sl::kTextVarValues];
        if (index != kVarUndeclared && index < values.size()) {
          const std::string& v = values[index];
          value = StrPair{v.data(), static_cast<uint16_t>(v.size())};
        }
        if (o.op) {
          if ((s = arena.Copy(value))) {
            incident = o.b;
            goto failed;
          }
          value = arena.Top();
        } else {
          c.held = true;
        }
        StrPairStore(c.str, value);
        break;
      }
      case kVmBinNum: {
        // kVmBin's number steps: no type to check, nothing to fail.
        Cell& r = st[sp - 1];
        Cell& l = st[sp - 2];
        l.info = kOk;
        l.num = BinNumber(o.op, l.num, r.num, exp_detail::Scale());
        release(l.mark);
        --sp;
        break;
      }
      case kVmCat: {
        // kVmBin's "+" of two texts: neither is a sign's operand.
        Cell& l = st[sp - 2];
        l.info = kOk;
        incident = o.b;
        if ((s = join(l, st[sp - 1]))) goto failed;
        --sp;
        break;
      }
      case kVmBin: {
        Cell& r = st[sp - 1];
        Cell& l = st[sp - 2];
        if (r.lead && l.text) {
          s = kStSyntax;
          incident = o.c;
          goto failed;
        }
        if (l.num_field && !l.text && r.text) {
          // A numeric field on the left reads a text on the right as a number.
          r.num = DecFromText(r.str);
          r.text = false;
        }
        l.num_field = false;
        l.info = kOk;
        incident = o.b;
        if (l.text && r.text) {
          const std::string_view a = l.str.view(), b = r.str.view();
          bool truth = false;
          switch (o.op) {
            case kOpAdd:
              if ((s = join(l, r))) goto failed;
              --sp;
              continue;
            case kOpGt: truth = a > b; break;
            case kOpLt: truth = a < b; break;
            case kOpEq: truth = exp_detail::TextEquals(a, b); break;
            case kOpGe: truth = a >= b; break;
            case kOpLe: truth = a <= b; break;
            case kOpNe: truth = a != b; break;
            default:
              s = kStSyntax;  // no meaning on texts
              goto failed;
          }
          release(l.mark);
          l.text = false;
          l.held = false;
          l.num = truth ? static_cast<DecValue>(exp_detail::Scale()) : 0;
        } else if (l.text != r.text) {
          s = kStIncompatibleTypes;
          goto failed;
        } else {
          switch (o.op) {
            case kOpAdd: l.num = static_cast<DecValue>(static_cast<uint64_t>(l.num) + static_cast<uint64_t>(r.num)); break;
            case kOpSub: l.num = static_cast<DecValue>(static_cast<uint64_t>(l.num) - static_cast<uint64_t>(r.num)); break;
            default: l.num = exp_detail::ApplyNumber(o.op, l.num, r.num); break;
          }
          release(l.mark);
        }
        --sp;
        break;
      }
      case kVmProvSet:
        if (!HookFilled(kHookFieldProvider)) break;
        ++step;  // the bound assignment is not made
        [[fallthrough]];
      case kVmAssign: {
        Cell& v = st[sp - 1];
        const ExpVmVar& var = p.vars[o.a];
        incident = o.b;
        if ((var.type == kVarText) != v.text) {
          s = kStIncompatibleTypes;
          goto failed;
        }
        VarRef ref;
        ref.type = var.type;
        // A "_" name while a field provider is set: assigned the general way.
        ref.index = o.code == kVmProvSet ? kVarUndeclared : Bound(core, var, text);
        if (ref.declared() && !v.text) {
          // VarAssignAt's store step for a number, without the 8-byte form;
          // the value slot is written in place where VarSetNum or VarSetInt
          // would only store it.
          if (var.type == kVarNum) {
            if (DecValue* slot = ObjTableAt<DecValue>(core.objects, kObjNumVars, ref.index)) {
              *slot = v.num;
              s = kOk;
            } else {
              s = VarSetNum(ref.index, v.num);
            }
          } else {
            const int64_t whole = DecDivPow10(v.num, exp_detail::Precis());
            const int16_t value = static_cast<int16_t>(static_cast<uint16_t>(whole & 0xFFFF));
            int16_t* slot = ref.index >= kSysVarCount ? ObjTableAt<int16_t>(core.objects, kObjIntVars, ref.index) : nullptr;
            if (slot) {
              *slot = value;
              s = kOk;
            } else {
              s = VarSetInt(ref.index, value);
            }
          }
          if (s >= kStFirstError) ErrRecord(kModVarNameAssign, s);
        } else {
          char buf[kDecEntryBytes];
          StrPair value = v.str;
          if (!v.text) {
            DecEncode(v.num, buf);
            value = StrPair{buf, kDecEntryBytes};
          }
          if (ref.declared() && v.text) {
            // VarAssignAt's store step for a text, taken here.
            const bool exists = ref.index < core.strings.lists[sl::kTextVarValues].size();
            s = exists ? DynStrSet(sl::kTextVarValues, ref.index, value) : Status{kStDataOutBound};
            if (s >= kStFirstError) ErrRecord(kModVarNameAssign, s);
          } else {
            s = ref.declared() ? VarAssignAt(ref, value) : VarAssign(StrPair{text + var.start, var.len}, value);
          }
        }
        if (s >= kStFirstError) goto failed;
        s = kOk;
        v.lead = false;
        break;
      }
      case kVmNext:
        if (st[sp - 1].info >= kStFirstWarning) {
          step = ops + o.a - 1;
          break;
        }
        release(st[sp - 1].mark);
        --sp;
        break;
      case kVmCall: {
        const uint16_t argc = o.op;
        Cell* args = &st[sp - argc];
        const uint16_t keep = argc ? args[0].mark : arena.current();
        bool is_text = false;
        Status r = kOk;
        bool called = false;
        if (o.a >= 1 && o.a <= kFnBuiltinCount && core.fn.fast[o.a]) {
          // The built-in's machine-value path: numbers and texts as they are.
          FastValues held_fast;
          FnValue* const fast_args = held_fast.v;
          for (uint16_t i = 0; i < argc; ++i) {
            fast_args[i].omitted = args[i].omitted;
            fast_args[i].text = args[i].text && !args[i].omitted;
            fast_args[i].num = args[i].num;
            fast_args[i].str = args[i].str;
          }
          called = FnCallFast(o.a, fast_args, argc, &r, &is_text);
        }
        if (!called) {
          ArgValues held_values;
          StrPair* const values = held_values.v;
          uint16_t arg_types[kFnMaxArgs];
          char numbers[kFnMaxArgs][kDecEntryBytes];
          for (uint16_t i = 0; i < argc; ++i) {
            const Cell& a = args[i];
            if (a.omitted) {
              values[i] = StrPair{&kFnOmitted, 1};
              arg_types[i] = kFnArgNum;
            } else if (a.text) {
              values[i] = a.str;
              arg_types[i] = kFnArgText;
            } else {
              DecEncode(a.num, numbers[i]);
              values[i] = StrPair{numbers[i], kDecEntryBytes};
              arg_types[i] = kFnArgNum;
            }
          }
          const FnState& fn = core.fn;
          if (!(o.a >= 1 && o.a <= kFnBuiltinCount && fn.builtins[o.a] && fn.direct[o.a])) {
            // A handler that may change the store: the texts read in place are
            // held aside first (their bytes as they were when read).
            for (size_t k = 0; k < sp; ++k) {
              if (!st[k].held) continue;
              if (!pinned) pinned = std::make_unique<std::deque<std::string>>();
              pinned->emplace_back(st[k].str.view());
              st[k].str = StrMake(pinned->back().data(), pinned->back().size());
              st[k].held = false;
              if (k >= sp - argc) values[k - (sp - argc)] = st[k].str;
            }
          }
          const ExpVmSpan& arg_text = p.spans[o.c];
          depth = static_cast<uint16_t>(depth_at_entry + o.d);
          r = FnCallValues(StrPair{text + arg_text.start, arg_text.len}, o.a, values, arg_types, argc, &is_text);
          depth = depth_at_entry;
        }
        if (r >= kStFirstError) {
          s = r;
          incident = o.b;
          goto failed;
        }
        // The result is the newest entry, directly above the call's own mark:
        // above `keep` too when the arguments made no entries.
        sp -= argc;
        push_result(keep, kept_top(keep), is_text, r);
        break;
      }
      case kVmField: {
        const ExpVmSpan& ref = p.spans[o.a];
        const uint16_t mark = arena.current();
        exp_detail::Value v;
        bool held = false;
        if ((s = exp_detail::EvalField(StrPair{text + ref.start, ref.len}, p.fields.empty() ? nullptr : &p.fields[o.a], v,
                                       o.op ? nullptr : &held)) >= kStFirstError) {
          incident = o.a;
          goto failed;
        }
        s = kOk;
        Cell& c = push();
        c.mark = mark;
        c.text = v.text;
        c.num = v.num;
        c.num_field = v.num_field;
        c.held = held;
        if (v.text) StrPairStore(c.str, v.str);
        break;
      }
      case kVmSetOther: {
        Cell& v = st[sp - 1];
        const ExpVmSpan& name = p.spans[o.a];
        const ExpVmSpan& args = p.spans[o.b];
        exp_detail::Value value;
        value.text = v.text;
        value.num = v.num;
        value.str = v.str;
        incident = o.a;
        depth = static_cast<uint16_t>(depth_at_entry + o.d);
        s = exp_detail::AssignTo(StrPair{text + name.start, name.len}, StrPair{text + args.start, args.len}, o.c, o.op,
                                 value, (o.c & kExpField) && !p.fields.empty() ? &p.fields[o.a] : nullptr);
        depth = depth_at_entry;
        if (s >= kStFirstError) goto failed;
        s = kOk;
        v.lead = false;
        break;
      }
      case kVmFail:
        if (o.op) {
          // An argument list's failure before an argument: not recorded.
          release(list_mark);
          *status = o.a;
          return true;
        }
        s = o.a;
        incident = o.b;
        goto failed;
      case kVmProvRead:
        if (!HookFilled(kHookFieldProvider)) break;
        ++step;  // the bound read is not made
        [[fallthrough]];
      case kVmVarRead:
      case kVmArray: {
        const ExpVmSpan& name = p.spans[o.a];
        const StrPair operand{text + name.start, name.len};
        const uint16_t keep = arena.current();
        depth = static_cast<uint16_t>(depth_at_entry + o.d);
        const Status r = o.code == kVmArray
                             ? ExpCallArrayOrHook(operand, StrPair{text + p.spans[o.b].start, p.spans[o.b].len})
                             : VarRead(operand);
        depth = depth_at_entry;
        if (r >= kStFirstError) {
          s = r;
          incident = o.a;
          goto failed;
        }
        push_top(keep, r == 1);
        break;
      }
      case kVmChkGuard:
        if (FnChkStock(o.a)) break;
        [[fallthrough]];
      case kVmCallText: {
        const bool guard = o.code == kVmChkGuard;
        const ExpVmSpan& operand = p.spans[o.b];
        const ExpVmSpan& args = p.spans[guard ? o.b + 1 : o.c];
        const StrPair arg_text{text + args.start, args.len};
        const uint16_t keep = arena.current();
        bool is_text = false;
        depth = static_cast<uint16_t>(depth_at_entry + o.d);
        Status r;
        if (o.a == kFnSysArray && !FnBuiltinInstalled(kFnSysArray)) {
          // Until the system-array function is installed, "_#(i)" reads the element.
          r = DimRead(StrPair{text + operand.start, operand.len}, arg_text);
          is_text = r == 1;
        } else {
          r = FnCall(arg_text, nullptr, o.a, &is_text, nullptr);
        }
        depth = depth_at_entry;
        if (r >= kStFirstError) {
          s = r;
          incident = o.b;
          goto failed;
        }
        push_result(keep, kept_top(keep), is_text, r);
        if (guard) step = ops + (o.c == kNone ? p.ops.size() : o.c) - 1;
        break;
      }
      case kVmChk: {
        // FnCall's steps for the handler: the argument types as an entry
        // directly above the call's mark, the condition taken from list 35
        // into the arena, then the branch the condition chooses. The two
        // entries are dropped unread once the branch has its result, so they
        // are made only on an arena too full to hold them, where making them
        // fails (or leaves the branch less room) as the handler's call does.
        const Cell cond = st[--sp];
        const uint16_t keep = cond.mark;
        const bool want_text = o.op != 0;
        incident = o.b;
        release(keep);
        const bool entries = !RoomForChkEntries(arena);
        bool typed = true;
        if (entries) {
          const char types[2] = {static_cast<char>(kFnArgNum & 0xFF), static_cast<char>(kFnArgNum >> 8)};
          typed = ScratchText(std::string_view(types, 2)).ok();
        }
        const uint16_t inner = arena.current();
        bool holds = false;
        if (typed) {
          if (cond.text) {
            s = kStIncompatibleTypes;
            goto failed;
          }
          if (entries) {
            char number[kDecEntryBytes];
            DecEncode(cond.num, number);
            const StrPair taken =
                ScratchText(cond.omitted ? std::string_view("") : std::string_view(number, kDecEntryBytes));
            if (!taken.ok()) {
              s = StrError(taken);
              goto failed;
            }
          }
          holds = !cond.omitted && cond.num != 0;
        }
        depth = static_cast<uint16_t>(depth_at_entry + o.d);
        Status r = FnChkRun(p.branches[o.a + (holds ? 0 : 1)], want_text);
        depth = depth_at_entry;
        if (arena.current() == inner) {
          // A handler that leaves no result gives a number 0 or an empty text.
          if (want_text) ScratchText("");
          else DecStoreValue(0);
        }
        if (r >= kStFirstError) {
          s = r;
          goto failed;
        }
        push_result(keep, kept_top(keep), want_text, r);
        break;
      }
      case kVmPushArg: {
        // FnPushArgValue of the argument's value; a failed push is not recorded.
        const Cell& v = st[--sp];
        char buf[kDecEntryBytes];
        StrPair value = v.str;
        uint16_t type = v.text ? kFnArgText : kFnArgNum;
        if (v.omitted) {
          value = StrPair{&kFnOmitted, 1};
        } else if (!v.text) {
          DecEncode(v.num, buf);
          value = StrPair{buf, kDecEntryBytes};
        }
        if (Status ps = DynStrPush(sl::kProcArgs, value)) {
          release(list_mark);
          *status = ps;
          return true;
        }
        *types += static_cast<char>(type & 0xFF);
        *types += static_cast<char>(type >> 8);
        release(v.mark);
        break;
      }
      default:
        break;
    }
  }
  if (limit) {
    if (step == end) {
      // The nesting passes the limit here.
      too_deep = true;
      s = kStSyntax;
      incident = limit->span;
      goto failed;
    }
    // A jump went past that place: the next one after it, if any.
    const size_t at = static_cast<size_t>(step - ops);
    const ExpVmDeep* next = nullptr;
    for (const ExpVmDeep& d : p.deep) {
      if (&d > limit && d.op >= at) {
        next = &d;
        break;
      }
    }
    limit = next;
    end = next ? ops + std::min<size_t>(next->op, p.ops.size()) : all_end;
    goto resume;
  }
  if (p.args) {
    *status = kOk;
    return true;
  }
  if (p.empty) {
    out->text = false;
    out->empty = true;
    out->lead_empty = false;
    out->num_field = false;
    out->num = 0;
    out->info = kStNullExpression;
    *status = kOk;
    release(list_mark);
    return true;
  }
  {
    const Cell& v = st[0];
    out->text = v.text;
    out->empty = false;
    out->lead_empty = v.lead;
    out->num_field = false;
    out->num = v.num;
    out->info = v.info;
    *status = kOk;
    if (v.text) {
      // Often made directly above the mark already: then it stays there.
      const bool in_place = arena.current() == list_mark + 1 && arena.Top().ptr == v.str.ptr &&
                            arena.Top().len == v.str.len;
      StrPair kept = in_place ? v.str : arena.Keep(list_mark, v.str);
      if (!kept.ok()) {
        *status = StrError(kept);
        return true;
      }
      out->str = kept;
    } else {
      release(list_mark);
    }
    return true;
  }

failed:
  const size_t pc = static_cast<size_t>(step - ops);
  // Recorded where it happened, then by each operand around it.
  exp_detail::Record(s, StrPair{text + p.spans[incident].start, p.spans[incident].len});
  for (uint16_t x = too_deep ? limit->ctx : p.ops[pc].ctx; x != kNone; x = p.contexts[x].parent) {
    const ExpVmSpan& span = p.spans[p.contexts[x].span];
    exp_detail::Record(s, StrPair{text + span.start, span.len});
  }
  if (!p.args) {
    size_t item = 0;
    while (item + 1 < p.item_ops.size() && p.item_ops[item + 1] <= pc) ++item;
    *fail_pos = p.item_pos.empty() ? 0 : p.item_pos[item];
  }
  release(list_mark);
  *status = s;
  return true;
}

}  // namespace

}  // namespace eng
