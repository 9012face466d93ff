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

// Start from 1 (negative: from the end, -1 the last character), length -1
// to the end; clipped to the text.
Status Mids(FnArgs& a) {
  if (Status s = FnArgCount(a, 2, 3)) return s;
  FnIntArg len = FnArgInt(a, 3, -1);
  if (len.status) return len.status;
  FnIntArg start = FnArgInt(a, 2, 1);
  if (start.status) return start.status;
  StrPair t = FnArgStr(a, 1, StrPair{});
  if (!t.ok()) return StrError(t);
  std::string text(t.view());
  int64_t from = start.value > 0 ? start.value - 1 : start.value < 0 ? int64_t(text.size()) + start.value : 0;
  if (from < 0) from = 0;
  if (from >= int64_t(text.size()) || len.value == 0) return ResultText(a, std::string());
  size_t count = len.value < 0 ? std::string::npos : size_t(len.value);
  return ResultText(a, text.substr(size_t(from), count));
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
  const StrPair t = v[0].str;
  int64_t from = start > 0 ? start - 1 : start < 0 ? int64_t(t.len) + start : 0;
  if (from < 0) from = 0;
  if (from >= int64_t(t.len) || len == 0) return FastText(StrPair{t.ptr, 0}, status, result_text);
  const uint16_t rest = static_cast<uint16_t>(t.len - from);
  const uint16_t count = len < 0 || len > rest ? rest : static_cast<uint16_t>(len);
  return FastText(StrPair{t.ptr + from, count}, status, result_text);
}

Status Trim(FnArgs& a) {
  StrPair mode = FnArgStr(a, 2, StrOf("BOTHTRIM"));
  if (!mode.ok()) return StrError(mode);
  std::string m(mode.view());
  FnArg v = FnArgValue(a, 1, StrPair{}, kFnArgText);
  StrPair t = TextOf(v);
  if (!t.ok()) return StrError(t);
  for (char& c : m) c = AsciiUpper(c);
  if (m == "LEFTTRIM") return ResultText(a, StrTrim(t, 1));
  if (m == "RIGHTRIM") return ResultText(a, StrTrim(t, 2));
  if (m == "BOTHTRIM") return ResultText(a, StrTrim(t, 3));
  if (m == "FIT") return ResultText(a, StrNormValue(t));
  return kStSyntax;
}

// Trim of a text, both ends or in a named mode.
bool TrimFast(const FnValue* v, uint16_t n, Status* status, bool* result_text) {
  if (n < 1 || n > 2 || !PlainText(v[0]) || (n == 2 && !PlainText(v[1]))) return false;
  int flags = 3;
  if (n == 2) {
    std::string_view m = v[1].str.view();
    auto is = [m](std::string_view name) {
      if (m.size() != name.size()) return false;
      for (size_t i = 0; i < m.size(); ++i)
        if (AsciiUpper(m[i]) != name[i]) return false;
      return true;
    };
    if (is("LEFTTRIM")) flags = 1;
    else if (is("RIGHTRIM")) flags = 2;
    else if (!is("BOTHTRIM")) return false;
  }
  return FastText(StrTrim(v[0].str, flags), status, result_text);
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
