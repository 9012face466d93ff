// The stack machine's code generator: ExpVmBuild and ExpVmBuildArgs (core/expr/exp_vm.h).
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

namespace {

using namespace exp_kind;
using namespace exp_vm;



// Where the builder is in a segment: the next token and its text position.
struct SegCur {
  const ExpCode& code;
  const ExpCodeSegment& seg;
  uint32_t i = 0;
  uint16_t pos = 0;
  uint16_t op = kOpNone;
  SegCur(const ExpCode& c, uint16_t segment) : code(c), seg(c.segments[segment]) {}
};

// The kind of a value, where it is the same on every run.
enum : uint8_t { kAnyValue, kNumberValue, kTextValue };

// A value the program holds at a point of the build.
struct BuildHeld {
  int32_t producer = -1;  // the step that read it in place, or -1
  uint8_t kind = kAnyValue;
};

// The working stacks of the last build, kept for the next one's room.
thread_local std::vector<BuildHeld> spare_stack;
thread_local std::vector<uint16_t> spare_breaks;

class Builder {
 public:
  explicit Builder(ExpCode& code) : code_(code), p_(code.program) {
    stack_.swap(spare_stack);
    breaks_.swap(spare_breaks);
  }
  ~Builder() {
    stack_.clear();
    breaks_.clear();
    spare_stack.swap(stack_);
    spare_breaks.swap(breaks_);
  }

  // The whole text: the list of its items.
  bool Build() {
    bool have = false;
    List(0, 0, true, &have);
    p_.empty = !have;
    return Done(have ? 1 : 0);
  }

  // One item from the start of the text, as an argument is read: the value
  // of its first expression, and where the item ends.
  bool BuildItem() {
    SegCur c(code_, 0);
    bool empty = false;
    Expr(c, 0, 0, &empty);
    p_.empty = empty;
    p_.item_end = c.pos;
    p_.item_ops.push_back(0);
    p_.item_pos.push_back(0);
    return Done(empty ? 0 : 1);
  }

  // The arguments one by one, each pushed when evaluated.
  bool BuildArgs() {
    p_.args = true;
    SegCur c(code_, 0);
    uint16_t count = 0;
    while (c.pos < c.seg.len && !dead_) {
      if (count == kFnMaxArgs) {
        // A seventeenth argument fails before it is read, with nothing recorded.
        Emit(kVmFail, 1, kStSyntax);
        break;
      }
      bool empty = false;
      Expr(c, 0, 0, &empty);
      if (empty) {
        Emit(kVmOmit);
        Push(-1);
      }
      Emit(kVmPushArg);
      stack_.pop_back();
      ++count;
    }
    return Done(0);
  }

 private:
  bool Done(size_t values) {
    // Every step, text, literal and variable must be reachable by its number.
    p_.built = p_.ops.size() < kNone && p_.spans.size() < kNone && p_.contexts.size() < kNone &&
               p_.literals.size() < kNone && p_.vars.size() < kNone && p_.branches.size() < kNone &&
               (dead_ || stack_.size() == values);
    return p_.built;
  }
  uint16_t Emit(uint8_t code, uint8_t op = 0, uint16_t a = 0, uint16_t b = 0, uint16_t c = 0, uint16_t d = 0) {
    if (dead_) return kNone;  // after a step that always fails: never reached
    ExpVmOp o;
    o.code = code;
    o.op = op;
    o.a = a;
    o.b = b;
    o.c = c;
    o.d = d;
    o.ctx = ctx_;
    p_.ops.push_back(o);
    if (code == kVmFail) dead_ = true;
    return static_cast<uint16_t>(std::min<size_t>(p_.ops.size() - 1, kNone));
  }
  void Push(int32_t producer, uint8_t kind = kAnyValue) {
    stack_.push_back(Held{producer, kind});
    p_.stack = std::max<uint16_t>(p_.stack, static_cast<uint16_t>(stack_.size()));
  }
  uint16_t Span(uint32_t start, uint32_t len) {
    p_.spans.push_back(ExpVmSpan{static_cast<uint16_t>(start), static_cast<uint16_t>(len)});
    return static_cast<uint16_t>(std::min<size_t>(p_.spans.size() - 1, kNone));
  }
  // A step that fails with status s, its incident text at [start, start + len).
  void Fail(Status s, uint32_t start, uint32_t len) { Emit(kVmFail, 0, s, Span(start, len)); }
  // Text variables read in place and still held must be copied when a step
  // may change the store.
  void CopyHeldTexts() {
    for (const Held& h : stack_)
      if (h.producer >= 0 && static_cast<size_t>(h.producer) < p_.ops.size()) p_.ops[static_cast<size_t>(h.producer)].op = 1;
  }
  uint16_t Var(uint32_t start, uint16_t len, uint16_t type) {
    std::string_view name(code_.text.data() + start, len);
    if (!name.empty() && name[0] == '_') p_.provider_names = true;
    for (size_t k = 0; k < p_.vars.size(); ++k) {
      const ExpVmVar& v = p_.vars[k];
      if (v.type == type && std::string_view(code_.text.data() + v.start, v.len) == name)
        return static_cast<uint16_t>(k);
    }
    ExpVmVar v;
    v.start = static_cast<uint16_t>(start);
    v.len = len;
    v.type = type;
    p_.vars.push_back(v);
    return static_cast<uint16_t>(p_.vars.size() - 1);
  }
  static bool VarType(uint8_t kind, uint16_t* type) {
    switch (kind) {
      case kIntVar: *type = kVarInt; return true;
      case kNumVar: *type = kVarNum; return true;
      case kTextVar: *type = kVarText; return true;
      default: return false;
    }
  }
  static bool ProviderName(std::string_view name) { return !name.empty() && name[0] == '_'; }
  // The number of items of an argument list (more than kFnMaxArgs: a call
  // that fails on its seventeenth).
  size_t Items(uint16_t segment) const {
    const ExpCodeSegment& s = code_.segments[segment];
    if (s.len == 0) return 0;
    size_t n = 0;
    for (uint32_t k = 0; k < s.count; ++k) {
      const ExpCodeToken& t = code_.tokens[s.first + k];
      if (t.status) return kFnMaxArgs + 1;
      if (t.op == kOpNone) ++n;
    }
    return n;
  }

  // One expression from the cursor, operands and operators by precedence,
  // written as steps. Every
  // failure the evaluator meets where it stands becomes a step that fails
  // there (kVmFail); the steps after it are never reached and are left out.
  void Expr(SegCur& c, int minprec, int depth, bool* empty) {
    *empty = false;
    if (dead_) {
      c.i = c.seg.count;
      c.pos = c.seg.len;
      c.op = kOpNone;
      Push(-1);
      return;
    }
    ++depth;
    const uint32_t base = c.seg.offset;
    if (depth > deepest_) {
      // The first place of each new depth: where a run started that much
      // deeper stops (ExpProgram::deep).
      deepest_ = depth;
      p_.depth = static_cast<uint16_t>(depth);
      p_.deep.push_back(ExpVmDeep{static_cast<uint16_t>(p_.ops.size()), static_cast<uint16_t>(depth),
                                  Span(base + c.pos, c.seg.len - c.pos), ctx_});
    }
    if (depth > kExpMaxDepth) {
      Fail(kStSyntax, base + c.pos, c.seg.len - c.pos);
      Push(-1);
      return;
    }
    const ExpCodeToken* t = nullptr;
    if (c.i < c.seg.count) t = &code_.tokens[c.seg.first + c.i++];
    if (t && t->status) {
      Fail(t->status, base + c.pos, c.seg.len - c.pos);
      Push(-1);
      return;
    }
    c.pos = t ? t->next : c.seg.len;
    c.op = t ? t->op : uint16_t{kOpNone};
    if (t && t->op == kOpAssign && minprec <= 0) {
      // An assignment: the right side first ("=" groups from right to left).
      uint16_t type = 0;
      const bool variable = VarType(t->kind, &type);
      const uint16_t var = variable ? Var(base + t->start, t->len, type) : 0;
      bool rhs_empty = false;
      Expr(c, 0, depth, &rhs_empty);
      if (rhs_empty) {
        Fail(kStSyntax, base + t->start, t->len);
        Push(-1);
        return;
      }
      CopyHeldTexts();
      if (!variable) {
        Emit(kVmSetOther, static_cast<uint8_t>(t->fn), Span(base + t->start, t->len),
             Span(base + t->args_start, t->args_len), t->flags, static_cast<uint16_t>(depth));
      } else {
        if (ProviderName(std::string_view(code_.text.data() + base + t->start, t->len))) {
          Emit(kVmProvSet, 0, var, Span(base + t->start, t->len));
        }
        Emit(kVmAssign, 0, var, Span(base + t->start, t->len));
      }
      stack_.back().producer = -1;
      return;
    }
    const uint8_t kind = t ? t->kind : uint8_t{kEmpty};
    switch (kind) {
      case kEmpty:
        *empty = true;
        break;
      case kNumber: {
        ExpVmLiteral lit;
        lit.start = static_cast<uint16_t>(base + t->start);
        lit.len = t->len;
        p_.literals.push_back(lit);
        Emit(kVmLit, 0, static_cast<uint16_t>(p_.literals.size() - 1), Span(base + t->start, t->len));
        Push(-1, kNumberValue);
        break;
      }
      case kQuoted:
        Emit(kVmStr, 0, static_cast<uint16_t>(base + t->inner_start), t->inner_len);
        Push(-1, kTextValue);
        break;
      case kBadQuote:
        Fail(kStSyntax, base + t->start, t->len);
        Push(-1);
        break;
      case kIntVar:
      case kNumVar:
      case kTextVar: {
        uint16_t type = 0;
        VarType(kind, &type);
        const uint16_t var = Var(base + t->start, t->len, type);
        const uint16_t name = Span(base + t->start, t->len);
        const bool provider = ProviderName(std::string_view(code_.text.data() + base + t->start, t->len));
        if (provider) {
          // Read by the field provider whenever one is set.
          CopyHeldTexts();
          Emit(kVmProvRead, 0, name, 0, 0, static_cast<uint16_t>(depth));
        }
        const uint8_t code = kind == kIntVar ? kVmInt : kind == kNumVar ? kVmNum : kVmText;
        const uint16_t at = Emit(code, provider ? 1 : 0, var, name);
        Push(kind == kTextVar && !provider ? at : -1,
             provider ? kAnyValue : kind == kTextVar ? kTextValue : kNumberValue);
        break;
      }
      case kOtherVar:
        // Text constants and "@" names: read the general way.
        CopyHeldTexts();
        Emit(kVmVarRead, 0, Span(base + t->start, t->len), 0, 0, static_cast<uint16_t>(depth));
        Push(-1);
        break;
      case kArrayOrHook:
        CopyHeldTexts();
        Emit(kVmArray, 0, Span(base + t->start, t->len), Span(base + t->args_start, t->args_len), 0,
             static_cast<uint16_t>(depth));
        Push(-1);
        break;
      case kSubExpr: {
        const uint16_t outer = ctx_;
        p_.contexts.push_back(ExpVmContext{Span(base + t->start, t->len), outer});
        ctx_ = static_cast<uint16_t>(p_.contexts.size() - 1);
        bool have = false;
        List(t->child, depth, false, &have);
        ctx_ = outer;
        if (!have) {
          Emit(kVmNull);
          Push(-1, kNumberValue);
        }
        break;
      }
      case kField: {
        // A text is read where it lies in the record unless a later step
        // may change the record first (CopyHeldTexts).
        const uint16_t at = Emit(kVmField, 0, Span(base + t->start, t->len));
        Push(at);
        break;
      }
      case kFunction: {
        if ((t->fn == kFnChkNum || t->fn == kFnChkStr) && code_.segments[t->child].len > 0) {
          Check(*t, base, depth);
          break;
        }
        if (!FnBuiltinDirect(t->fn) || Items(t->child) > kFnMaxArgs) {
          // A function that reads its own argument text, an application
          // function, or one whose handler may change: called over its text.
          CopyHeldTexts();
          Emit(kVmCallText, 0, t->fn, Span(base + t->start, t->len), Span(base + t->args_start, t->args_len),
               static_cast<uint16_t>(depth));
          Push(-1);
          break;
        }
        const uint16_t operand = Span(base + t->start, t->len);
        const uint16_t outer = ctx_;
        p_.contexts.push_back(ExpVmContext{operand, outer});
        ctx_ = static_cast<uint16_t>(p_.contexts.size() - 1);
        SegCur args(code_, t->child);
        uint16_t count = 0;
        while (args.pos < args.seg.len) {
          bool arg_empty = false;
          Expr(args, 0, depth, &arg_empty);
          if (arg_empty) {
            Emit(kVmOmit);
            Push(-1);
          }
          ++count;
        }
        ctx_ = outer;
        Emit(kVmCall, static_cast<uint8_t>(count), t->fn, operand, Span(base + t->args_start, t->args_len),
             static_cast<uint16_t>(depth));
        stack_.resize(stack_.size() - count);
        Push(-1);
        break;
      }
      default:
        Fail(kStSyntax, base + t->start, t->len);
        Push(-1);
        break;
    }
    int local_min = minprec;
    if (*empty && c.op != kOpNone) {
      // A sign: the empty operand is 0 and takes the operator that follows.
      *empty = false;
      Emit(kVmZero);
      Push(-1, kNumberValue);
      local_min = std::min<int>(minprec, kExpOperators[c.op].prec);
    }
    while (c.op != kOpNone && kExpOperators[c.op].prec >= local_min && !dead_) {
      const uint16_t op = c.op;
      if (op == kOpAssign) {
        Fail(kStSyntax, base + t->start, t->len);  // nothing to assign to
        return;
      }
      const uint16_t right_at = c.pos;
      bool rhs_empty = false;
      Expr(c, kExpOperators[op].prec + 1, depth, &rhs_empty);
      if (rhs_empty) {
        Fail(kStSyntax, base + right_at, c.seg.len - right_at);
        return;
      }
      // t is set: an operator follows only a token read.
      const uint8_t left = stack_[stack_.size() - 2].kind, right = stack_.back().kind;
      const bool numbers = left == kNumberValue && right == kNumberValue;
      const bool texts = left == kTextValue && right == kTextValue;
      const uint8_t step = numbers ? kVmBinNum : texts && op == kOpAdd ? kVmCat : kVmBin;
      Emit(step, static_cast<uint8_t>(op), 0, Span(base + t->start, t->len),
           Span(base + right_at, c.seg.len - right_at));
      stack_.pop_back();
      uint8_t kind = kAnyValue;
      if (numbers || (texts && op != kOpAdd)) kind = kNumberValue;
      else if (texts) kind = kTextValue;
      stack_.back() = Held{-1, kind};
    }
    if (dead_) {
      c.i = c.seg.count;
      c.pos = c.seg.len;
      c.op = kOpNone;
    }
  }

  // CHK# or CHK$: the condition is evaluated as the one argument FnCall
  // evaluates for it; both branches of the raw text after it are found and
  // compiled now, as the handler would find them when it runs. While another
  // handler is installed for it, the call goes over its text instead.
  void Check(const ExpCodeToken& t, uint32_t base, int depth) {
    SegCur args(code_, t.child);
    const uint16_t operand = Span(base + t.start, t.len);
    CopyHeldTexts();
    Span(base + t.args_start, t.args_len);  // operand + 1: the argument text
    const uint16_t guard = Emit(kVmChkGuard, 0, t.fn, operand, kNone, static_cast<uint16_t>(depth));
    const uint16_t outer = ctx_;
    p_.contexts.push_back(ExpVmContext{operand, outer});
    ctx_ = static_cast<uint16_t>(p_.contexts.size() - 1);
    bool empty = false;
    Expr(args, 0, depth, &empty);
    if (empty) {
      Emit(kVmOmit);
      Push(-1);
    }
    ctx_ = outer;
    const StrPair rest = args.pos < args.seg.len ? StrPair{code_.text.data() + args.seg.offset + args.pos,
                                                           static_cast<uint16_t>(args.seg.len - args.pos)}
                                                 : StrPair{};
    const uint16_t first = static_cast<uint16_t>(p_.branches.size());
    if (!dead_) {
      ScratchScope scope;
      p_.branches.push_back(FnChkBranchOf(rest, true));
      p_.branches.push_back(FnChkBranchOf(rest, false));
    }
    (t.fn == kFnChkStr ? p_.chk_text : p_.chk_num) = true;
    // The branch may change the variable store.
    CopyHeldTexts();
    const uint16_t chk = Emit(kVmChk, t.fn == kFnChkStr ? 1 : 0, first, operand, 0, static_cast<uint16_t>(depth));
    stack_.pop_back();
    Push(-1);
    // Where the condition always fails, the steps after it are left out: a
    // handler of another kind then ends the run with its value.
    if (guard != kNone && chk != kNone) p_.ops[guard].c = static_cast<uint16_t>(chk + 1);
  }

  // A list: every item, the last non-empty one's value kept,
  // a warning ending the list.
  void List(uint16_t segment, int depth, bool top, bool* have) {
    SegCur c(code_, segment);
    *have = false;
    const size_t breaks_base = breaks_.size();  // this list's steps kVmNext from here on
    Held last;
    do {
      const uint16_t item = c.pos;
      const size_t first = p_.ops.size();
      bool empty = false;
      Expr(c, 0, depth, &empty);
      if (empty) continue;
      if (top) {
        p_.item_ops.push_back(static_cast<uint16_t>(std::min<size_t>(first, kNone)));
        p_.item_pos.push_back(static_cast<uint16_t>(c.seg.offset + item));
      }
      // A warning may end the list at any item: its kind is known only when
      // every item has the same.
      const uint8_t kind = *have && last.kind != stack_.back().kind ? uint8_t{kAnyValue} : stack_.back().kind;
      *have = true;
      last = stack_.back();
      last.kind = kind;
      breaks_.push_back(Emit(kVmNext));
      stack_.pop_back();
    } while (c.pos < c.seg.len);
    if (!*have) return;
    // The last item's value stays: its step after it goes.
    if (breaks_.back() != kNone) p_.ops.resize(p_.ops.size() - 1);
    breaks_.pop_back();
    Push(last.producer, last.kind);
    for (size_t k = breaks_base; k < breaks_.size(); ++k)
      if (breaks_[k] != kNone) p_.ops[breaks_[k]].a = static_cast<uint16_t>(std::min<size_t>(p_.ops.size(), kNone));
    breaks_.resize(breaks_base);
  }

  ExpCode& code_;
  ExpProgram& p_;
  // What is known of a value held at run time.
  using Held = BuildHeld;
  std::vector<Held> stack_;
  std::vector<uint16_t> breaks_;
  uint16_t ctx_ = kNone;
  int deepest_ = 0;
  bool dead_ = false;  // a step that always fails was written
};

}  // namespace

namespace {

// Whether a program holds only numbers (ExpProgram::numeric).
bool Numeric(const ExpProgram& p) {
  if (p.provider_names || p.chk_num || p.chk_text) return false;
  for (size_t k = 0; k < p.ops.size(); ++k) {
    const ExpVmOp& o = p.ops[k];
    switch (o.code) {
      case kVmLit:
      case kVmZero:
      case kVmInt:
      case kVmNum:
      case kVmBinNum:
        break;
      case kVmAssign:
        if (p.args || k + 1 != p.ops.size() || p.vars[o.a].type == kVarText) return false;
        break;
      case kVmPushArg:
        break;
      default:
        return false;
    }
  }
  return true;
}

// The quick form of a numeric program (not an argument list) of its shape.
ExpVmQuick QuickForm(const ExpProgram& p) {
  ExpVmQuick q;
  const std::vector<ExpVmOp>& ops = p.ops;
  auto value = [](const ExpVmOp& o) {
    return o.code == kVmLit || o.code == kVmZero || o.code == kVmInt || o.code == kVmNum;
  };
  size_t n = ops.size();
  if (!p.numeric || n == 0 || n > 4) return q;
  if (p.args) {
    if (n != 2 || !value(ops[0]) || ops[1].code != kVmPushArg) return q;
    q.push = true;
    --n;
  } else if (ops[n - 1].code == kVmAssign) {
    q.assign = true;
    q.target = ops[n - 1].a;
    --n;
  }
  if (n == 1 && value(ops[0])) {
    q.left = {ops[0].code, ops[0].a};
  } else if (n == 3 && value(ops[0]) && value(ops[1]) && ops[2].code == kVmBinNum) {
    q.binary = true;
    q.left = {ops[0].code, ops[0].a};
    q.right = {ops[1].code, ops[1].a};
    q.op = ops[2].op;
  } else {
    return ExpVmQuick{};
  }
  q.set = true;
  return q;
}

}  // namespace

namespace {

template <class Make>
void BuildWith(ExpCode& code, Make make) {
  ExpVmClear(code.program);
  const size_t tokens = code.tokens.size();
  code.program.ops.reserve(2 * tokens + 1);
  code.program.spans.reserve(2 * tokens + 1);
  code.program.deep.reserve(tokens + 1);
  Builder b(code);
  if (!make(b)) code.program = ExpProgram{};
  code.program.numeric =
      code.program.ok() && !code.program.empty && code.program.stack <= kMaxStack && Numeric(code.program);
  code.program.quick = QuickForm(code.program);
  code.program.quoted = code.program.ok() && !code.program.args && code.program.ops.size() == 1 &&
                        code.program.ops[0].code == kVmStr;
  for (const ExpVmOp& o : code.program.ops) {
    if (o.code == kVmField || (o.code == kVmSetOther && (o.c & kExpField))) {
      code.program.fields.resize(code.program.spans.size());
      break;
    }
  }
}

}  // namespace

void ExpVmClear(ExpProgram& p) {
  ExpProgram fresh;
  auto keep = [](auto& to, auto& from) {
    from.clear();
    to.swap(from);
  };
  keep(fresh.ops, p.ops);
  keep(fresh.vars, p.vars);
  keep(fresh.literals, p.literals);
  keep(fresh.spans, p.spans);
  keep(fresh.contexts, p.contexts);
  keep(fresh.branches, p.branches);
  keep(fresh.item_ops, p.item_ops);
  keep(fresh.item_pos, p.item_pos);
  keep(fresh.deep, p.deep);
  keep(fresh.fields, p.fields);
  p = std::move(fresh);
}

void ExpVmBuild(ExpCode& code) {
  BuildWith(code, [](Builder& b) { return b.Build(); });
}

void ExpVmBuildArgs(ExpCode& code) {
  BuildWith(code, [](Builder& b) { return b.BuildArgs(); });
}

void ExpVmBuildItem(ExpCode& code) {
  BuildWith(code, [](Builder& b) { return b.BuildItem(); });
}

}  // namespace eng
