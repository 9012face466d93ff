// Text built-ins: FN#SLEN, FN$CHRS, FN$MIDS, FN$TRIM, ENVELOP$, FN$CHNG, FN$MASK.
#include <string>

#include "core/builtins/fn_builtins_detail.h"
#include "core/numbers/field_format.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_build.h"
#include "core/text/str_case.h"

namespace eng::fn {

namespace {

Status SLen(FnArgs& a) {
  if (Status s = FnArgCount(a, 1, 1)) return s;
  StrPair t = FnArgStr(a, 1, StrPair{});
  if (!t.ok()) return StrError(t);
  return ResultInt(a, t.len);
}

// Argument 1 repeated argument 2 times; a number is a character code.
Status Chrs(FnArgs& a) {
  if (Status s = FnArgCount(a, 1, 2)) return s;
  FnIntArg times = FnArgInt(a, 2, 1);
  if (times.status) return times.status;
  FnArg what = FnArgValue(a, 1, StrPair{}, kFnArgText);
  if (what.status) return what.status;
  std::string unit;
  if (what.type == kFnArgNum && !what.omitted) {
    unit.assign(1, static_cast<char>(WholeOf(what.value) & 0xFF));
  } else {
    unit.assign(what.value.view());
  }
  if (times.value <= 0 || unit.empty()) return ResultText(a, std::string());
  if (unit.size() * static_cast<size_t>(times.value) > kMaxText) return kStStringTooLong;
  std::string out;
  out.reserve(unit.size() * static_cast<size_t>(times.value));
  for (int i = 0; i < times.value; ++i) out += unit;
  return ResultText(a, out);
}

// The part of a text of `size` bytes that FN$MIDS takes: start from 1
// (negative: from the end, -1 the last character), length -1 to the end;
// clipped to the text.
struct MidsPart {
  size_t from = 0;
  size_t count = 0;
};
MidsPart MidsOf(size_t size, int64_t start, int64_t len) {
  int64_t from = start > 0 ? start - 1 : start < 0 ? int64_t(size) + start : 0;
  if (from < 0) from = 0;
  if (from >= int64_t(size) || len == 0) return {};
  const size_t rest = size - size_t(from);
  return {size_t(from), len < 0 || size_t(len) > rest ? rest : size_t(len)};
}

Status Mids(FnArgs& a) {
  if (Status s = FnArgCount(a, 2, 3)) return s;
  FnIntArg len = FnArgInt(a, 3, -1);
  if (len.status) return len.status;
  FnIntArg start = FnArgInt(a, 2, 1);
  if (start.status) return start.status;
  StrPair t = FnArgStr(a, 1, StrPair{});
  if (!t.ok()) return StrError(t);
  const MidsPart part = MidsOf(t.len, start.value, len.value);
  return ResultText(a, std::string(t.view().substr(part.from, part.count)));
}

// A text argument as the general path reads it in place: a lone ESC byte
// would read as the empty text, so such a text is left to that path.
bool PlainText(const FnValue& v) { return v.text && !(v.str.len == 1 && v.str.ptr[0] == kFnOmitted); }
// A present number argument, as FnArgInt gives it.
bool PlainInt(const FnValue& v, int16_t* out) {
  if (v.text || v.omitted) return false;
  *out = static_cast<int16_t>(DecDivPow10(v.num, DecPrecis()));
  return true;
}

// A text result as ResultText leaves it.
bool FastText(StrPair text, Status* status, bool* result_text) {
  *result_text = true;
  StrPair r = ScratchPair(text);
  *status = r.ok() ? kOk : StrError(r);
  return true;
}

// Mids with a text and present whole numbers.
bool MidsFast(const FnValue* v, uint16_t n, Status* status, bool* result_text) {
  int16_t start = 1, len = -1;
  if (n < 2 || n > 3 || !PlainText(v[0]) || !PlainInt(v[1], &start) || (n == 3 && !PlainInt(v[2], &len))) {
    return false;
  }
  const MidsPart part = MidsOf(v[0].str.len, start, len);
  return FastText(StrPair{v[0].str.ptr + part.from, static_cast<uint16_t>(part.count)}, status, result_text);
}

// FN$TRIM's mode, in any case: 1 left, 2 right, 3 both ends (StrTrim's
// flags), 4 FIT, 0 none of them.
int TrimMode(std::string_view m) {
  static constexpr std::string_view kModes[] = {"LEFTTRIM", "RIGHTRIM", "BOTHTRIM", "FIT"};
  for (int i = 0; i < 4; ++i) {
    const std::string_view name = kModes[i];
    if (m.size() != name.size()) continue;
    size_t k = 0;
    while (k < m.size() && AsciiUpper(m[k]) == name[k]) ++k;
    if (k == m.size()) return i + 1;
  }
  return 0;
}

Status Trim(FnArgs& a) {
  StrPair mode = FnArgStr(a, 2, StrOf("BOTHTRIM"));
  if (!mode.ok()) return StrError(mode);
  const int m = TrimMode(mode.view());
  FnArg v = FnArgValue(a, 1, StrPair{}, kFnArgText);
  StrPair t = TextOf(v);
  if (!t.ok()) return StrError(t);
  if (m == 4) return ResultText(a, StrNormValue(t));
  if (m) return ResultText(a, StrTrim(t, m));
  return kStSyntax;
}

// Trim of a text, both ends or in a named mode.
bool TrimFast(const FnValue* v, uint16_t n, Status* status, bool* result_text) {
  if (n < 1 || n > 2 || !PlainText(v[0]) || (n == 2 && !PlainText(v[1]))) return false;
  const int mode = n == 2 ? TrimMode(v[1].str.view()) : 3;
  if (mode < 1 || mode > 3) return false;
  return FastText(StrTrim(v[0].str, mode), status, result_text);
}

Status Envelop(FnArgs& a) {
  if (Status s = FnArgCount(a, 1, 2)) return s;
  FnIntArg ch = FnArgInt(a, 2, '\'');
  if (ch.status) return ch.status;
  StrPair t = FnArgStr(a, 1, StrPair{});
  if (!t.ok()) return StrError(t);
  return ResultText(a, StrEnclose(t, static_cast<char>(ch.value & 0xFF)));
}

Status Chng(FnArgs& a) {
  if (Status s = FnArgCount(a, 2, 4)) return s;
  FnArg fourth = FnArgValue(a, 4, StrPair{}, kFnArgText);
  if (fourth.status) return fourth.status;
  std::string to(fourth.value.view());
  bool fourth_number = fourth.type == kFnArgNum && !fourth.omitted;
  bool has_fourth = a.Count() >= 4 && !fourth.omitted;
  DecValue flag = fourth_number ? NumOf(fourth.value) : 0;
  StrPair with = FnArgStr(a, 3, StrPair{});
  if (!with.ok()) return StrError(with);
  std::string repl(with.view());
  StrPair what = FnArgStr(a, 2, StrPair{});
  if (!what.ok()) return StrError(what);
  std::string w(what.view());
  StrPair t = FnArgStr(a, 1, StrPair{});
  if (!t.ok()) return StrError(t);
  if (w == "UCASE") return ResultText(a, StrCase(t, 1));
  if (w == "LCASE") return ResultText(a, StrCase(t, 0));
  if (w == "CLEAN") return ResultText(a, StrCollapse(t, ' ', false));
  if (w == "FILTER") {
    if (!has_fourth) return ResultText(a, StrKeepSet(t, StrOf(repl)));
    if (fourth_number || to.empty()) return kStSyntax;  // groups need target characters
    uint16_t width = static_cast<uint16_t>(repl.size() / to.size());
    if (width == 0) return kStSyntax;
    return ResultText(a, StrReplaceClasses(t, StrOf(repl), width, StrOf(to)));
  }
  if (w.empty()) return ResultText(a, t);
  return ResultText(a, StrReplaceAll(t, StrOf(w), StrOf(repl), flag != 0));
}

Status Mask(FnArgs& a) {
  if (Status s = FnArgCount(a, 2, 3)) return s;
  FnIntArg mode = FnArgInt(a, 3, 255);
  if (mode.status) return mode.status;
  FnArg v = FnArgValue(a, 2, StrPair{}, kFnArgText);
  StrPair value = TextOf(v);
  if (!value.ok()) return StrError(value);
  std::string held(value.view());
  StrPair mask = FnArgStr(a, 1, StrPair{});
  if (!mask.ok()) return StrError(mask);
  return ResultText(a, FmtApplyMaskMode(mask, StrOf(held), mode.value & 0xFF));
}

}  // namespace

void InstallText() {
  // These read nothing but their arguments: they may take them in place.
  FnInstallDirectBuiltin(kFnSlen, SLen);
  FnInstallDirectBuiltin(kFnChrs, Chrs);
  FnInstallDirectBuiltin(kFnMids, Mids);
  FnInstallDirectBuiltin(kFnTrim, Trim);
  FnInstallDirectBuiltin(kFnEnvelop, Envelop);
  FnInstallDirectBuiltin(kFnChng, Chng);
  FnInstallDirectBuiltin(kFnMask, Mask);
  // The calls the journal rules make on every line, with machine values.
  FnInstallFastPath(kFnMids, MidsFast);
  FnInstallFastPath(kFnTrim, TrimFast);
}

}  // namespace eng::fn
