// The entry points for texts made at run time: each compiles its text once
// (core/expr/exp_code.h, kept in the runtime's cache by its text) and runs it on
// the one stack machine (core/expr/exp_vm.h), as a procedure's compiled
// statements are run; and the helpers the machine shares with them.
#include "core/expr/exp_eval.h"

#include "core/expr/exp_eval_detail.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "core/builtins/fn_call.h"
#include "core/expr/exp_code.h"
#include "core/expr/exp_constants.h"
#include "core/expr/exp_scan.h"
#include "core/expr/exp_vm.h"
#include "core/expr/field_access.h"
#include "core/messages/err_register.h"
#include "core/numbers/field_format.h"
#include "core/numbers/num_text.h"
#include "core/start/hooks.h"
#include "core/store/arrays.h"
#include "core/store/dyn_strings.h"
#include "core/store/runtime.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/store/var_store.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "core/text/str_search.h"

namespace eng {

namespace exp_detail {

// The numeric field types: N, L and 1 to 9 (asked for every field an
// expression reads, so without a search).
bool NumericFieldType(char type) { return type == 'N' || type == 'L' || (type >= '1' && type <= '9'); }
// The field types ExpEvalIfString takes as text operands; a field of any other type, or one whose
// type cannot be read, leaves its text unevaluated.
constexpr std::string_view kTextFieldTypes = "ABCDF";

// A number entry is exactly kDecEntryBytes bytes, least significant first, as ValuePair writes it:
// bytes 0x01 0x02 then zeros read as 513. A failed pair or any other length reads as 0.
DecValue Decode(StrPair v) {
  if (!v.ok() || v.len != kDecEntryBytes) return 0;
  uint64_t u = 0;
  for (int i = kDecEntryBytes - 1; i >= 0; --i) u = (u << 8) | v.at(static_cast<size_t>(i));
  return static_cast<DecValue>(u);
}

// Keeps only the low 64 bits, so a product or quotient too large for a value wraps around the same
// way kOpAdd and kOpSub do.
DecValue Wrap(__int128 v) { return static_cast<DecValue>(static_cast<uint64_t>(static_cast<unsigned __int128>(v))); }

// n / d rounded half away from zero; 0 when d is 0.
__int128 DivRound(__int128 n, __int128 d) {
  if (d == 0) return 0;
  bool negative = (n < 0) != (d < 0);
  // The quotient is taken on the magnitudes and the sign put back afterwards, so halves round away
  // from zero on both sides: -7 / 2 gives -4, as 7 / 2 gives 4.
  unsigned __int128 un = n < 0 ? static_cast<unsigned __int128>(-n) : static_cast<unsigned __int128>(n);
  unsigned __int128 ud = d < 0 ? static_cast<unsigned __int128>(-d) : static_cast<unsigned __int128>(d);
  unsigned __int128 q = un / ud, r = un % ud;
  // r >= ud - r is 2r >= ud without doubling r, which could overflow. For 7 / 2, q is 3 and r is
  // 1, and 1 >= 1 gives 4. For 5 / 3, q is 1 and r is 2, and 2 >= 1 gives 2.
  if (r >= ud - r) ++q;
  return negative ? -static_cast<__int128>(q) : static_cast<__int128>(q);
}

// The value as the current result: the newest entry above the mark.
Status Hand(const Value& v, uint16_t mark) {
  if (v.text) {
    // A text's bytes may themselves lie above the mark, so they pass through ScratchKeep with it.
    // A number is held in v, so the space is reset to the mark first and the number stored after.
    StrPair kept = ScratchKeep(mark, v.str);
    return kept.ok() ? kOk : StrError(kept);
  }
  ScratchMark(mark);
  StrPair p = DecStoreValue(v.num);
  return p.ok() ? kOk : StrError(p);
}

// Reads the current result into a value (as the given kind).
void TakeTop(Value& v, bool is_text) {
  // A number is read through Decode, so a top entry that is not kDecEntryBytes long reads as 0.
  StrPair top = ScratchTop();
  v.text = is_text;
  if (is_text) v.str = top;
  else v.num = Decode(top);
}

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = AsciiUpper(c);
  return u;
}

// "==" on texts: equal bytes, or a "*" pattern on the right unless
// _AUXSTAT bit 128 is set.
bool TextEquals(std::string_view a, std::string_view b) {
  // Exact bytes match first, case and all, so an identical text is equal even when bit 128 turns
  // patterns off.
  if (a == b) return true;
  if (SysVarHas(kVarAuxStat, 128)) return false;
  size_t star = b.find('*');
  if (star == b.npos) return false;
  // A star after the first byte makes the bytes before it a prefix, compared case-blind, and
  // ignores everything after the star: "AB*" matches "abc" and "ab" but not "a".
  if (star > 0) return a.size() >= star && Upper(a.substr(0, star)) == Upper(b.substr(0, star));
  // A leading star: the bytes up to the next star, or to the end, must occur anywhere in a,
  // case-blind. "*lo*" matches "Hello", and "*" alone matches every text.
  size_t next = b.find('*', 1);
  std::string_view part = b.substr(1, next == b.npos ? b.npos : next - 1);
  return Upper(a).find(Upper(part)) != std::string::npos;
}

Status Record(Status s, StrPair incident) { return ExpRecordPiece(s, incident); }

Status EvalLiteralOrConstant(std::string_view op, Value& out) {
  // Only a dot followed by a letter names a constant; ".5" goes whole to the number parser below.
  if (op.size() > 1 && op[0] == '.' && ((op[1] >= 'a' && op[1] <= 'z') || (op[1] >= 'A' && op[1] <= 'Z'))) {
    int16_t v = 0;
    if (ExpConstantValue(op.substr(1), &v)) {
      // A constant is a whole int16, so it is scaled by ten to the precision into the fixed-point
      // form: 3 at precision 2 becomes 300.
      out.num = DecMulPow10(v, DecPrecis());
      return kOk;
    }
    // An unknown name is read as the number written after the ".".
    return DecParseText(StrOf(op.substr(1)), &out.num);
  }
  // A literal outside the number format is an error, never a silent 0.
  return DecParseText(StrOf(op), &out.num);
}

// With no slot and no held, a text value is always copied into the arena.
Status EvalField(StrPair ref, Value& out) { return EvalField(ref, nullptr, out); }

Status EvalField(StrPair ref, FieldSlot* slot, Value& out, bool* held) {
  // The field's bytes are read where they lie when they can be: a number is
  // taken from them, a text copied once into the arena (or left there).
  if (held) *held = false;
  StrPair view;
  bool in_place = false;
  char type = 0;
  std::string value;
  Status s = slot ? FieldReadView(ref, slot, &view, &type, &in_place) : FieldReadView(ref, &view, &type, &in_place);
  if (s >= kStFirstError) return s;
  // When the bytes cannot be viewed in place, they are copied into value. That string dies on
  // return, so a text read this way is always copied below and never handed back as held.
  if (!in_place) {
    s = FieldRead(ref, &value, &type);
    if (s >= kStFirstError) return s;
    view = StrOf(value);
  }
  // A numeric field gives its number whatever the caller asked, and num_field marks where it came
  // from.
  if (NumericFieldType(type)) {
    out.num = DecFromText(view);
    out.num_field = true;
    return kOk;
  }
  out.text = true;
  // Only a caller that passes held gets the field's own bytes without a copy; *held then says that
  // out.str points into the field, not into the arena.
  if (held && in_place) {
    out.str = view;
    *held = true;
    return kOk;
  }
  StrPair t = ScratchText(view.view());
  if (!t.ok()) return StrError(t);
  out.str = t;
  return kOk;
}

// The value as a pair: a text's bytes, or a number's 8 bytes in buf.
StrPair ValuePair(const Value& v, char* buf) {
  // A number is written least significant byte first, the layout Decode reads: 513 becomes 0x01
  // 0x02 and then zeros. buf must hold kDecEntryBytes bytes for as long as the pair is used.
  if (v.text) return v.str;
  uint64_t u = static_cast<uint64_t>(v.num);
  for (int i = 0; i < kDecEntryBytes; ++i) buf[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
  return StrPair{buf, kDecEntryBytes};
}

Status AssignTo(StrPair name, StrPair args, uint16_t flags, uint16_t fn, const Value& v, FieldSlot* slot) {
  char buf[kDecEntryBytes];
  // A call of the array function also carries kExpFnCall, so it is told apart by fn before any
  // other call or subexpression target is refused as kStSyntax.
  bool element = (flags & kExpFnCall) ? fn == kFnSysArray : (flags & kExpArrayCall) != 0;
  if (element) return DimAssign(name, args, ValuePair(v, buf), v.text);
  if (flags & (kExpFnCall | kExpSubExpr)) return kStSyntax;
  if (flags & kExpField) {
    if (v.text) return FieldAssign(name, v.str);
    return slot ? FieldAssignNumber(name, slot, v.num) : FieldAssignNumber(name, v.num);
  }
  if (flags & kExpVariable) {
    // A variable takes only a value of its own kind; a number is stored through its entry bytes
    // from ValuePair.
    bool name_text = VarTypeOfName(name) == kVarText;
    if (name_text != v.text) return kStIncompatibleTypes;
    return VarAssign(name, ValuePair(v, buf));
  }
  return kStSyntax;
}

DecValue ApplyNumber(uint16_t op, DecValue a, DecValue b) {
  const int16_t scale = Scale();
  // When ApplyNumberSmall gives an answer it is used as is; the rest is done in 128 bits on
  // fixed-point values whose 1 is scale.
  if (DecValue small; ApplyNumberSmall(op, a, b, scale, &small)) return small;
  const __int128 s = scale;
  const __int128 A = a, B = b;
  // whole is the integer part, truncated toward zero; truth gives scale for true, so a comparison
  // yields 1 in fixed point.
  auto whole = [&](DecValue v) -> int64_t { return scale ? v / static_cast<int64_t>(scale) : v; };
  auto truth = [&](bool t) { return t ? static_cast<DecValue>(scale) : DecValue{0}; };
  switch (op) {
    // A product carries the scale twice, so it is divided once by s. At scale 100, 1.50 * 2.00 is
    // 150 * 200 / 100 = 300, that is 3.00. Division multiplies by s first: 1.00 / 3.00 is 100 *
    // 100 / 300 = 33, that is 0.33.
    case kOpMul: return Wrap(DivRound(A * B, s));
    case kOpDiv: return Wrap(DivRound(A * s, B));
    case kOpRound: {
      // Rounded to (right) decimals; never to more decimals than a value holds.
      int precis = Precis();
      // The decimals are b's whole part, clamped to 0 through precis: at precision 2, b of 5
      // rounds to 2 decimals and b of -1 rounds to 0.
      int64_t d = std::clamp<int64_t>(whole(b), 0, precis);
      return NumRoundDecimals(a, precis, static_cast<int>(d));
    }
    // At scale 100, 15% of 200.00 is 20000 * 1500 / 10000 = 3000, that is 30.00; kOpLessPercent
    // gives 200.00 less that, 170.00.
    case kOpPercent: return Wrap(DivRound(A * B, 100 * s));
    case kOpLessPercent: return Wrap(A - DivRound(A * B, 100 * s));
    // Addition and subtraction go through uint64_t, so an overflow wraps instead of being
    // undefined signed arithmetic.
    case kOpAdd: return static_cast<DecValue>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
    case kOpSub: return static_cast<DecValue>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
    case kOpGt: return truth(a > b);
    case kOpLt: return truth(a < b);
    case kOpEq: return truth(a == b);
    case kOpGe: return truth(a >= b);
    case kOpLe: return truth(a <= b);
    case kOpNe: return truth(a != b);
    // Bit operations work on the whole parts and scale the result back: 6 & 3 gives 2.00.
    case kOpAnd: return Wrap(static_cast<__int128>(whole(a) & whole(b)) * s);
    case kOpOrDisjoint:
    case kOpAtDisjoint: {
      const int64_t ia = whole(a), ib = whole(b);
      // The disjoint forms give 0 as soon as the operands share a bit: 1 and 2 give 3, but 3 and 1
      // give 0.
      return (ia & ib) ? 0 : Wrap(static_cast<__int128>(ia | ib) * s);
    }
    case kOpLogAnd: return truth(a != 0 && b != 0);
    case kOpLogOr: return truth(a != 0 || b != 0);
    case kOpAtAt: {
      const int64_t ia = whole(a), ib = whole(b);
      // True when the two share no bit and are not both zero: 4 and 2, or 0 and 5, are true; 0 and
      // 0 is false.
      return truth(!(ia == 0 && ib == 0) && (ia & ib) == 0);
    }
    default: return 0;
  }
}

// Evaluates a whole text through its compiled form; the result is handed
// over above the caller's mark. *is_text tells its kind. A text that does
// not prepare records why, as its preparation does.
Status EvalTextTyped(StrPair text, bool* is_text) {
  std::shared_ptr<const ExpCode> code = ExpCodeOfText(text);
  if (code) return ExpCodeEvalTyped(*code, is_text);
  // The mark is taken before preparing, so that FinishResult's reset drops whatever the
  // preparation left in the arena.
  uint16_t mark = ScratchMark(-1);
  *is_text = false;
  StrPair prepared = ExpPrepare(text);
  // When preparation succeeds but no compiled form exists, the text is too large for the compiler;
  // when it fails, its own error is returned.
  Status s = prepared.ok() ? Status{kStSyntax} : StrError(prepared);  // kStSyntax: too large to compile
  Value v;
  return FinishResult(s, v, StrPair{nullptr, 0}, mark, is_text);
}

Status FinishResult(Status s, Value& v, StrPair failed, uint16_t mark, bool* is_text, bool hand_number) {
  // Warnings as well as errors end the evaluation with the arena reset, but ExpRecordPiece keeps a
  // piece only for an error.
  if (s >= kStFirstWarning) {
    ErrSetLast(1, kModExpExec, s, s);
    if (failed.ok()) ExpRecordPiece(s, failed);
    ScratchMark(mark);
    return s;
  }
  // An empty result is still handed over as the empty text, with kStNullExpression telling the
  // caller.
  if (v.empty) {
    ScratchMark(mark);
    ScratchText("");
    return kStNullExpression;
  }
  bool atypical_text = v.info == kStAtypical && v.text;
  if (atypical_text) {
    // A text function's "atypical" answer is the empty text, with status 0.
    v.str = StrPair{};
    v.info = kOk;
  }
  // A warning carried by the value is noted as the last error but does not stop the result being
  // handed over.
  if (v.info >= kStFirstWarning) ErrSetLast(1, kModExpExec, v.info, v.info);
  if (v.text || hand_number) {
    if (Status h = Hand(v, mark)) return h;
  } else {
    Release(mark);
  }
  *is_text = v.text;
  // Otherwise the status doubles as the result's kind: 1 for a text and 0 for a number. An
  // atypical text answer returns kOk, and its kind is known only from *is_text.
  if (v.info != kOk) return v.info;
  if (atypical_text) return kOk;
  return v.text ? 1 : 0;
}

}  // namespace exp_detail

using namespace exp_detail;

Status ExpRecordPiece(Status s, StrPair piece) {
  // Warnings and missing pieces are passed through untouched. s is returned, so callers can return
  // through this call.
  if (s < kStFirstError || !piece.ok()) return s;
  ErrIncident(s, piece, true);
  std::vector<std::string>& pieces = Core().exp.pieces;
  // Only the newest kExpPiecesKept pieces are kept; the oldest is dropped first.
  if (pieces.size() >= kExpPiecesKept) pieces.erase(pieces.begin());
  pieces.emplace_back(piece.view());
  return s;
}

void ExpForgetPieces() {
  std::vector<std::string>& pieces = Core().exp.pieces;
  if (!pieces.empty()) pieces.clear();
}

Status ExpEvalText(StrPair text) {
  bool is_text;
  return EvalTextTyped(text, &is_text);
}

Status ExpExecute(StrPair text) {
  ScratchScope scope;
  Status s = ExpEvalText(text);
  // The value is thrown away and warnings count as success; only an error is reported.
  return scope.Release(s < kStFirstError ? kOk : s);
}

Status ExpEvalCond(StrPair text) {
  // A missing or empty condition counts as true.
  if (!text.ok() || text.len == 0) return 1;
  ScratchScope scope;
  bool is_text;
  Status s = EvalTextTyped(text, &is_text);
  if (s >= kStFirstWarning) return scope.Release(s);
  // A text result is false whatever it holds; a number is true when nonzero, so 0.5 is true.
  if (is_text) return scope.Release(0);
  return scope.Release(NumAccValue() != 0 ? 1 : 0);
}

int16_t ExpEvalInt(StrPair text) {
  ScratchScope scope;
  bool is_text;
  Status s = EvalTextTyped(text, &is_text);
  // A failure, a warning or a text result gives 0, the same as a real 0.
  if (s >= kStFirstWarning || is_text) return 0;
  return static_cast<int16_t>(DecAccToInt());
}

DecValue ExpEvalNum(StrPair text) {
  ScratchScope scope;
  bool is_text;
  Status s = EvalTextTyped(text, &is_text);
  if (s >= kStFirstWarning || is_text) return 0;
  return NumAccValue();
}

StrPair ExpEvalStr(StrPair text) {
  ScratchScope scope;
  bool is_text;
  Status s = EvalTextTyped(text, &is_text);
  return exp_detail::TypedResultText(scope, s, is_text);
}

StrPair ExpEvalIfString(StrPair text) {
  bool text_expression = false;
  {
    ScratchScope scope;
    StrPair prepared = ExpPrepare(text);
    if (prepared.ok()) {
      ExpToken t = ExpNextToken(prepared, 0);
      bool text_operand = (t.flags & kExpText) != 0;
      if (!text_operand && (t.flags & kExpField)) {
        char type = 0;
        text_operand = FieldTypeOf(t.Operand(prepared), &type) == kOk && type &&
                       kTextFieldTypes.find(type) != std::string_view::npos;
      }
      // Only a text operand standing alone, or followed by "+" or "=", makes the text an
      // expression: "'a'+b$" is evaluated, while "12" or a text field followed by "*" is returned
      // unchanged.
      text_expression = !t.status && text_operand && (t.op == kOpNone || t.op == kOpAdd || t.op == kOpAssign);
    }
  }
  // The scope above has already released the preparation's space before the real evaluation.
  if (!text_expression) return text;
  return ExpEvalStr(text);
}

Status ExpEvalArgument(ExpCursor& cursor) {
  if (!cursor.text.ok()) return kStNullExpression;  // no text: an empty argument
  uint16_t mark = ScratchMark(-1);
  // A cursor past the end is clamped, so the item compiled is then empty.
  const uint16_t pos = std::min(cursor.pos, cursor.text.len);
  std::shared_ptr<const ExpCode> code =
      ExpCodeOfItem(StrPair{cursor.text.ptr + pos, static_cast<uint16_t>(cursor.text.len - pos)});
  Value v;
  Status s = kOk;
  uint16_t fail_pos = 0;
  if (!code || !ExpVmRun(*code, &v, &s, &fail_pos)) {
    // A text too large for the machine's step numbers.
    ScratchMark(mark);
    return Record(kStSyntax, StrPair{cursor.text.ptr + pos, static_cast<uint16_t>(cursor.text.len - pos)});
  }
  // The cursor moves past the item before the error check, so a caller can go on after a failed
  // argument.
  cursor.pos = static_cast<uint16_t>(pos + code->program.item_end);
  if (s >= kStFirstError) {
    ScratchMark(mark);
    return s;
  }
  if (v.empty) {
    ScratchMark(mark);
    return kStNullExpression;
  }
  if (Status h = Hand(v, mark)) return h;
  // As with FinishResult, 1 means the handed value is a text and 0 a number.
  return v.text ? 1 : 0;
}

Status ExpAssignValue(StrPair name, StrPair value, bool converted) {
  if (!name.ok() || !value.ok()) return kStIncompatibleTypes;
  ScratchScope scope;
  // A typed number (locale separators) is reduced to a plain decimal first.
  auto number = [&](StrPair v) {
    if (!converted) {
      v = FmtNumberText(v);
      if (!v.ok()) return v;
    }
    return DecTextToValue(v);
  };
  std::string_view n = name.view();
  // "x$(3)" splits into the array name "x$(", opening parenthesis included, the arguments "3"
  // between the first "(" and the last ")", and the base "x$" used to find the kind.
  size_t open = n.find('(');
  if (open != n.npos) {
    StrPair array{name.ptr, static_cast<uint16_t>(open + 1)};
    size_t close = n.rfind(')');
    if (close == n.npos || close < open) return scope.Release(kStSyntax);
    StrPair args{name.ptr + open + 1, static_cast<uint16_t>(close - open - 1)};
    std::string_view base = n.substr(0, open);
    bool text_kind = VarTypeOfName(StrOf(base)) == kVarText;
    // A text element takes the value's bytes as they are; other kinds are converted to a number
    // first.
    if (text_kind) return scope.Release(DimAssign(array, args, value, true));
    StrPair num = number(value);
    if (!num.ok()) return scope.Release(StrError(num));
    return scope.Release(DimAssign(array, args, num, false));
  }
  switch (VarTypeOfName(name)) {
    case kVarText:
      return scope.Release(VarAssign(name, value));
    case kVarInt:
    case kVarNum: {
      StrPair num = number(value);
      if (!num.ok()) return scope.Release(StrError(num));
      return scope.Release(VarAssign(name, num));
    }
    default:
      return scope.Release(kStIncompatibleTypes);
  }
}

StrPair ExpMakeAssignment(StrPair name, StrPair value) {
  if (!name.ok()) return name;
  if (!value.ok()) return value;
  std::string out(name.view());
  out += '=';
  std::string_view v = value.view();
  ScratchScope scope;
  StrPair prepared = ExpPrepare(name);
  bool text_name = false;
  if (prepared.ok()) {
    ExpToken t = ExpNextToken(prepared, 0);
    text_name = (t.flags & kExpText) != 0;
  }
  // For a name that is not text, the value is written as it stands, and an empty value as 0.
  if (!text_name) {
    out += v.empty() ? std::string_view("0") : v;
    return scope.Keep(ScratchText(out));
  }
  // A text: quoted pieces joined by "+", each piece free of one of the two
  // quote characters; CR LF as the constant ".lf$", a lone CR or LF as a call.
  if (v.empty()) {
    out += "''";
    return scope.Keep(ScratchText(out));
  }
  bool first = true;
  auto add = [&](std::string_view piece) {
    if (!first) out += '+';
    first = false;
    out += piece;
  };
  size_t i = 0;
  while (i < v.size()) {
    if (v[i] == '\r' && i + 1 < v.size() && v[i + 1] == '\n') {
      add(".lf$");
      i += 2;
      continue;
    }
    if (v[i] == '\r' || v[i] == '\n') {
      add(v[i] == '\r' ? "FN$CHRS(13)" : "FN$CHRS(10)");
      ++i;
      continue;
    }
    bool has_apos = false, has_quote = false;
    size_t j = i;
    // The first byte never stops this scan, so each pass moves on by at least one byte. A piece
    // stops before a CR or LF, or at the first quote of the other kind.
    for (; j < v.size() && v[j] != '\r' && v[j] != '\n'; ++j) {
      bool apos = v[j] == '\'', quote = v[j] == '"';
      if ((apos && has_quote) || (quote && has_apos)) break;
      has_apos |= apos;
      has_quote |= quote;
    }
    // Each piece is wrapped in the quote it does not contain: value ab'c"d becomes "ab'c"+'"d',
    // and a, CR LF, b becomes 'a'+.lf$+'b'.
    char q = has_apos ? '"' : '\'';
    std::string piece;
    piece += q;
    piece.append(v.substr(i, j - i));
    piece += q;
    add(piece);
    i = j;
  }
  return scope.Keep(ScratchText(out));
}

Status ExpFileNumberVars() {
  uint16_t files = DynStrCount(sl::kFileNames);
  for (uint16_t i = 0; i < files; ++i) {
    std::string name(DynStrGet(sl::kFileNames, i).view());
    // An empty name is skipped but still keeps its place: names Cust, empty, Ord give cust=1 and
    // ord=3. The first failed assignment stops the loop.
    if (name.empty()) continue;
    for (char& c : name) c = AsciiLower(c);
    if (Status s = VarAssignInt(StrOf(name), i + 1)) return s;
  }
  return kOk;
}

StrPair ExpFirstOperand(StrPair text, uint16_t pos) {
  if (!text.ok() || pos >= text.len) return StrPair{};
  ExpToken t = ExpNextToken(text, pos);
  if (t.status) return StrFail(t.status);
  // A call, subexpression, array or token with arguments ends just after its closing character;
  // any other token ends with itself. The span starts at pos, not at the token.
  uint16_t end = t.args_len || (t.flags & (kExpSubExpr | kExpFnCall | kExpArrayCall))
                     ? static_cast<uint16_t>(t.args_start + t.args_len + 1)
                     : static_cast<uint16_t>(t.start + t.len);
  return StrPair{text.ptr + pos, static_cast<uint16_t>(end - pos)};
}

uint16_t ExpListCount(StrPair text) {
  if (!text.ok() || text.len == 0) return 0;
  uint16_t n = 1;
  // Items are fetched in turn until one reaches the text's end, so a trailing separator counts an
  // empty item: "a;" counts 2, "a;b,c" counts 3.
  while (n < 0xFFFF) {
    StrPair item = ExpListItem(text, n);
    if (item.ptr + item.len >= text.ptr + text.len) break;
    ++n;
  }
  return n;
}

StrPair ExpListItem(StrPair text, uint16_t n) {
  if (!text.ok() || n == 0) return StrPair{};
  std::string_view t = text.view();
  size_t start = 0;
  for (uint16_t item = 1;; ++item) {
    // Items are numbered from 1 and split at the separators StrFindTopLevel finds. For "a;b,c",
    // item 3 is "c" and item 4 is an empty pair.
    const size_t end = std::min(StrFindTopLevel(t, start, ";,"), t.size());
    if (item == n) return StrPair{text.ptr + start, static_cast<uint16_t>(end - start)};
    if (end == t.size()) return StrPair{};
    start = end + 1;
  }
}

Status ExpCallArrayOrHook(StrPair name, StrPair args) {
  // Only "_" names go to the hook; every other name is read as an array.
  if (name.len == 0 || name.ptr[0] != '_') return DimRead(name, args);
  std::string_view base = name.view();
  if (!base.empty() && base.back() == '(') base.remove_suffix(1);
  uint16_t type = VarTypeOfName(StrOf(base));
  std::string value;
  if (HookFilled(kHookLineField)) {
    uint16_t mark = ScratchMark(-1);
    DimIndexes ix = DimEvalIndexes(args);
    if (ix.status) {
      ScratchMark(mark);
      return ix.status;
    }
    // Only the first index is passed to the hook, cut to 16 bits.
    int32_t index = ix.count ? static_cast<int16_t>(ix.idx[0]) : 0;
    std::optional<StrPair> answer = HookCallLineField(StrOf(base), index);
    if (answer && !answer->ok()) {
      ScratchMark(mark);
      return StrError(*answer);
    }
    if (answer) value.assign(answer->view());
    ScratchMark(mark);
  }
  // With no hook filled or no answer, the value stays empty: a text reads as the empty text and a
  // number as 0. A text returns 1 and a number kOk.
  if (type == kVarText) {
    StrPair t = ScratchText(value);
    return t.ok() ? Status{1} : StrError(t);
  }
  DecValue v = DecFromText(StrOf(value));
  // An integer name keeps only the whole part of the number.
  if (type == kVarInt) v = DecFromInt(static_cast<int16_t>(DecDivPow10(v, DecPrecis())));
  StrPair p = DecStoreValue(v);
  return p.ok() ? kOk : StrError(p);
}

// Ten to the decimal precision: precision 2 gives 100, the fixed-point 1 that ApplyNumber works
// in.
int16_t ExpScale() { return NumPow10(DecPrecis()); }

// Each push stores one number as the current result and turns a failure to store it into its
// status.
Status ExpPushInt(int16_t value) {
  StrPair p = DecStoreValue(DecFromInt(value));
  return p.ok() ? kOk : StrError(p);
}

Status ExpPushInt32(int32_t value) {
  StrPair p = DecIntToValue(value);
  return p.ok() ? kOk : StrError(p);
}

Status ExpPushNum(DecValue value) {
  StrPair p = DecStoreValue(value);
  return p.ok() ? kOk : StrError(p);
}

Status ExpPushDecimal(StrPair text) {
  StrPair p = DecTextToValue(text);
  return p.ok() ? kOk : StrError(p);
}

}  // namespace eng
