#include "core/expr/exp_code.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/builtins/fn_call.h"
#include "core/expr/exp_eval.h"
#include "core/expr/exp_eval_detail.h"
#include "core/expr/exp_scan.h"
#include "core/messages/err_register.h"
#include "core/start/hooks.h"
#include "core/store/arrays.h"
#include "core/store/dyn_strings.h"
#include "core/store/runtime.h"
#include "core/store/string_lists.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"

namespace eng {

namespace {

using exp_detail::Value;

using namespace exp_kind;

// Parentheses nested deeper than this are past the evaluator's limit: their
// insides are never reached, so they are not compiled.
constexpr int kCompileDepth = kExpMaxDepth + 2;
// ExpCompile leaves texts nested deeper than this to ExpEvalText, which
// keeps its compiled forms in its own cache.
constexpr int kStatementDepth = 64;

bool IsTextConstantName(std::string_view n) {
  return n == ".lf$" || n == ".tab$" || n == ".pchr$" || n == ".null$";
}

uint8_t KindOf(const ExpToken& t, StrPair seg, ExpCodeToken& ct) {
  if (t.flags & kExpSubExpr) return kSubExpr;
  if (t.Empty()) return kEmpty;
  if (t.flags & kExpFnCall) return kFunction;
  if (t.flags & kExpArrayCall) return kArrayOrHook;
  if (t.flags & kExpField) return kField;
  StrPair op = t.Operand(seg);
  if (t.flags & kExpVariable) {
    std::string_view n = op.view();
    switch (VarTypeOfName(op)) {
      case kVarInt: return kIntVar;
      case kVarNum: return kNumVar;
      case kVarText: return IsTextConstantName(n) ? kOtherVar : kTextVar;
      default: return kOtherVar;
    }
  }
  if (t.flags & kExpText) {
    StrPair trimmed = StrTrim(op, 3);
    StrPair inner = StrUnquote(trimmed);
    if (inner.len == trimmed.len) return kBadQuote;
    ct.inner_start = static_cast<uint16_t>(inner.ptr - seg.ptr);
    ct.inner_len = inner.len;
    return kQuoted;
  }
  return kNumber;
}

class Compiler {
 public:
  Compiler(ExpCode& code, int limit) : code_(code), limit_(limit) {}

  // Compiles the segment at [offset, offset + len) of the prepared text; its
  // index. Its tokens are laid down first, then the segments inside it.
  bool Segment(uint16_t offset, uint16_t len, int depth, uint16_t* index) {
    if (depth > limit_ || code_.segments.size() >= 0xFFFF) return false;
    *index = static_cast<uint16_t>(code_.segments.size());
    const uint32_t first = static_cast<uint32_t>(code_.tokens.size());
    code_.segments.push_back(ExpCodeSegment{offset, len, first, 0});
    StrPair seg{code_.text.data() + offset, len};
    uint16_t pos = 0;
    do {
      ExpToken t = ExpNextToken(seg, pos);
      ExpCodeToken& ct = code_.tokens.emplace_back();
      ct.status = t.status;
      if (t.status) break;  // the scan stops here; the error comes when it is read
      ct.op = t.op;
      ct.flags = t.flags;
      ct.fn = t.fn;
      ct.start = t.start;
      ct.len = t.len;
      ct.args_start = t.args_start;
      ct.args_len = t.args_len;
      ct.next = t.next;
      ct.kind = KindOf(t, seg, ct);
      pos = t.next;
    } while (pos < len);
    const uint32_t end = static_cast<uint32_t>(code_.tokens.size());
    code_.segments[*index].count = end - first;
    if (depth > kCompileDepth) return true;
    for (uint32_t k = first; k < end; ++k) {
      const ExpCodeToken& ct = code_.tokens[k];
      if (ct.status || (ct.kind != kSubExpr && ct.kind != kFunction)) continue;
      uint16_t child = 0;
      if (!Segment(static_cast<uint16_t>(offset + ct.args_start), ct.args_len, depth + 1, &child)) return false;
      code_.tokens[k].child = child;
    }
    return true;
  }

 private:
  ExpCode& code_;
  int limit_;
};

// Whether the compiled tokens still read as the text would: no application
// function was registered since the compile.
bool Current(const ExpCode& code) { return exp_detail::CompiledCurrent(code.registered); }

// The whole evaluation; a number result is handed over unless `number` asks
// for it there instead.
Status EvalTyped(const ExpCode& code, bool* is_text, Value* number = nullptr) {
  *is_text = false;
  DecValue plain;
  if (code.program.numeric && ExpVmRunNumber(code, &plain)) {
    if (!number) {
      StrPair p = DecStoreValue(plain);
      return p.ok() ? kOk : StrError(p);
    }
    *number = Value{};
    number->num = plain;
    return kOk;
  }
  if (code.program.quoted && ExpVmRunQuoted(code)) {
    *is_text = true;
    return 1;
  }
  uint16_t mark = exp_detail::MarkNow();
  Value v;
  uint16_t fail_pos = 0;
  Status s = kOk;
  if (ExpVmRun(code, &v, &s, &fail_pos)) {
    if (s == kOk && v.info == kOk) {
      // FinishResult's steps for a plain value of the machine, which left
      // a text directly above the mark and a number with the arena at it.
      *is_text = v.text;
      if (v.text) return 1;
      if (number) {
        *number = v;
        return 0;
      }
      StrPair p = DecStoreValue(v.num);
      return p.ok() ? kOk : StrError(p);
    }
  } else {
    // A program too large for the machine's step numbers.
    s = kStSyntax;
  }
  StrPair failed{code.text.data() + fail_pos, static_cast<uint16_t>(code.text.size() - fail_pos)};
  s = exp_detail::FinishResult(s, v, failed, mark, is_text, number == nullptr);
  if (number) *number = v;
  return s;
}

}  // namespace

namespace {

// Reads the text into code's tokens and segments (code is empty or was
// emptied by Clear); false when it does not prepare or nests past limit.
bool CompileInto(ExpCode& code, StrPair text, bool prepare, int limit) {
  if (!text.ok()) return false;
  ScratchScope scope;
  StrPair prepared = prepare ? ExpPrepare(text, false) : text;
  if (!prepared.ok()) return false;
  code.source.assign(text.view());
  code.text.assign(prepared.view());
  code.registered = Core().fn.registered;
  code.tokens.reserve(code.text.size() / 2 + 2);
  Compiler compiler(code, limit);
  uint16_t root = 0;
  return compiler.Segment(0, static_cast<uint16_t>(code.text.size()), 0, &root);
}

std::shared_ptr<ExpCode> CompileTokens(StrPair text, bool prepare, int limit) {
  auto code = std::make_shared<ExpCode>();
  if (!CompileInto(*code, text, prepare, limit)) return nullptr;
  return code;
}

// Empties a compiled form for another text; its vectors keep their room.
void Clear(ExpCode& code) {
  code.source.clear();
  code.text.clear();
  code.tokens.clear();
  code.segments.clear();
  code.registered = 0;
  ExpVmClear(code.program);
}

// Whether the text was met lately (ExpOnce); it is noted as met.
bool SeenBefore(ExpOnce& once, std::string_view text) {
  const size_t h = ExpTextHash{}(text);
  size_t& slot = once.seen[h % once.seen.size()];
  if (slot == h) return true;
  slot = h;
  return false;
}

// The compiled forms of texts made at run time, by text; a form compiled
// before an application function was registered is made again. The cache
// lives in the runtime, so a fresh start (other functions in the same
// places) begins without it; it is emptied when it grows past its room.
// A text met for the first time is compiled into the reused form of `once`
// and not kept (most texts made at run time are met once: a value put into
// a text); met again, it is kept.
constexpr size_t kCacheRoom = 4096;

template <class Build>
std::shared_ptr<const ExpCode> Cached(ExpCodeCache& cache, ExpOnce& once, StrPair text, bool prepare, Build build) {
  auto it = cache.find(text.view());
  if (it != cache.end() && it->second && Current(*it->second)) return it->second;
  if (it == cache.end() && text.ok() && !SeenBefore(once, text.view())) {
    // Reused only while nobody holds it: a text evaluated inside the
    // evaluation of another gets a form of its own.
    if (!once.code || once.code.use_count() != 1) {
      once.code = std::make_shared<ExpCode>();
    } else {
      Clear(*once.code);
    }
    if (!CompileInto(*once.code, text, prepare, kCompileDepth + 1)) return nullptr;
    build(*once.code);
    if (!once.code->program.ok()) return nullptr;
    return once.code;
  }
  std::shared_ptr<ExpCode> code = CompileTokens(text, prepare, kCompileDepth + 1);
  if (code) build(*code);
  if (code && !code->program.ok()) code = nullptr;
  if (it != cache.end()) {
    it->second = code;
  } else {
    if (cache.size() >= kCacheRoom) cache.clear();
    cache.emplace(std::string(text.view()), code);
  }
  return code;
}

}  // namespace

std::shared_ptr<const ExpCode> ExpCompile(StrPair text) {
  std::shared_ptr<ExpCode> code = CompileTokens(text, true, kStatementDepth);
  if (code) ExpVmBuild(*code);
  return code;
}

std::shared_ptr<const ExpCode> ExpCompileArgs(StrPair text) {
  std::shared_ptr<ExpCode> code = CompileTokens(text, true, kStatementDepth);
  if (code) ExpVmBuildArgs(*code);
  return code;
}

Status ExpCodeEvalText(const ExpCode& code) {
  if (!Current(code)) return ExpEvalText(StrOf(code.source));
  bool is_text;
  return EvalTyped(code, &is_text);
}

Status ExpCodeRun(const ExpCode& code) {
  if (!Current(code)) return ExpEvalText(StrOf(code.source));
  bool is_text;
  Value v;
  return EvalTyped(code, &is_text, &v);
}

Status ExpCodeEvalCond(const ExpCode& code) {
  if (!Current(code)) return ExpEvalCond(StrOf(code.source));
  if (code.source.empty()) return 1;
  const uint16_t mark = exp_detail::MarkNow();
  bool is_text;
  Value v;
  Status s = EvalTyped(code, &is_text, &v);
  exp_detail::Release(mark);
  if (s >= kStFirstWarning) return s;
  if (is_text) return 0;
  return v.num != 0 ? 1 : 0;
}

StrPair ExpCodeEvalStr(const ExpCode& code) {
  if (!Current(code)) return ExpEvalStr(StrOf(code.source));
  ScratchScope scope;
  bool is_text;
  Status s = EvalTyped(code, &is_text);
  return exp_detail::TypedResultText(scope, s, is_text);
}

StrPair ExpCodePushArgs(const ExpCode& code) {
  if (!Current(code)) {
    StrPair prepared = ExpPrepare(StrOf(code.source));
    if (!prepared.ok()) return prepared;
    ExpCursor cursor{prepared, 0};
    return FnEvalArgs(cursor, kFnAllArgs);
  }
  StrPair types;
  if (ExpVmPushArgs(code, &types)) return types;
  // A list too large for the machine's step numbers: argument by argument.
  ExpCursor cursor{StrOf(code.text), 0};
  return FnEvalArgs(cursor, kFnAllArgs);
}

std::shared_ptr<const ExpCode> ExpCodeOfText(StrPair text) {
  return Cached(Core().exp.texts, Core().exp.texts_once, text, true, [](ExpCode& c) { ExpVmBuild(c); });
}

std::shared_ptr<const ExpCode> ExpCodeOfItem(StrPair text) {
  return Cached(Core().exp.items, Core().exp.items_once, text, false, [](ExpCode& c) { ExpVmBuildItem(c); });
}

Status ExpCodeEvalTyped(const ExpCode& code, bool* is_text) { return EvalTyped(code, is_text); }

}  // namespace eng
