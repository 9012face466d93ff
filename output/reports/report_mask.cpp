#include "output/reports/report_mask.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/expr/macros.h"
#include "core/numbers/field_format.h"
#include "core/numbers/fmt_locale.h"
#include "core/store/sys_vars.h"
#include "core/store/var_store.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_build.h"
#include "core/text/str_search.h"
#include "output/reports/report_compiled.h"
#include "output/reports/report_template.h"

namespace eng {
namespace rpt_detail {

MaskPlan PlanMask(std::string_view piece) {
  MaskPlan p;
  if (piece.find(",.") != std::string_view::npos || piece.find(']') != std::string_view::npos) return p;
  ScratchScope scope;
  StrPair m = FmtMaskFromType(ScratchText(piece));
  // Quotes hide places from the formatter's search: such masks take the general way.
  if (!m.ok() || m.view().find_first_of("'\"") != std::string_view::npos) return p;
  p.fixed = true;
  p.mask.assign(m.view());
  const size_t at = p.mask.find_first_of("\\?#0");
  if (at == std::string::npos) return p;
  p.first = p.mask[at];
  p.all_hash = p.mask.find_first_not_of('#') == std::string::npos;
  p.char_places = p.mask.find_first_of("\\?") != std::string::npos;
  // A backslash, blanks and a backslash make as many character places.
  p.places = p.mask;
  for (size_t i = 0; i < p.places.size(); ++i) {
    if (p.places[i] != '\\') continue;
    size_t j = i + 1;
    while (j < p.places.size() && p.places[j] == ' ') ++j;
    if (j > i + 1 && j < p.places.size() && p.places[j] == '\\') {
      for (size_t x = i; x <= j; ++x) p.places[x] = '\\';
      i = j;
    }
  }
  p.in_order = p.places.find('?') == std::string::npos;
  if (p.in_order) {
    for (size_t i = 0; i < p.places.size();) {
      std::pair<std::string, size_t> run;
      while (i < p.places.size() && p.places[i] != '\\') run.first += p.places[i++];
      while (i < p.places.size() && p.places[i] == '\\') ++run.second, ++i;
      p.runs.push_back(std::move(run));
    }
    p.only_places = p.runs.size() == 1 && p.runs[0].first.empty();
  }
  return p;
}

namespace {

// "0", or digits not starting with "0" after an optional "-".
bool IsWholeNumber(std::string_view v) {
  if (v == "0") return true;
  if (!v.empty() && v.front() == '-') v.remove_prefix(1);
  if (v.empty() || v.front() == '0') return false;
  return std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether every byte of the value is one a number's text holds (digits,
// blanks, ".-,D"): a table look-up per byte rather than a search of the set.
bool NumberBytesOnly(std::string_view v) {
  static const auto allowed = [] {
    std::array<bool, 256> t{};
    for (unsigned char c : std::string_view(".-1234567890,D ")) t[c] = true;
    return t;
  }();
  return std::all_of(v.begin(), v.end(), [](char c) { return allowed[static_cast<unsigned char>(c)]; });
}

// The formatter's own way for a mask that has no shorter one (kept out of
// line: the shorter ways are the ones taken for every record).
[[gnu::noinline]] Status ApplyByFormatter(const MaskPlan& p, std::string_view value, std::string& line) {
  ScratchScope scope;
  StrPair r = FmtApplyMask(StrOf(p.mask), StrOf(value));
  if (!r.ok()) return StrError(r);
  line.append(r.view());
  return kOk;
}

}  // namespace

Status ApplyPlan(const MaskPlan& p, std::string_view value, std::string& line) {
  if (!p.first) {
    line += p.mask;
    return kOk;
  }
  const bool hash_or_zero = p.first == '#' || p.first == '0';
  if (hash_or_zero && NumberBytesOnly(value)) {
    size_t a = value.find_first_not_of(' '), b = value.find_last_not_of(' ');
    std::string_view trimmed = a == std::string_view::npos ? std::string_view() : value.substr(a, b - a + 1);
    if (p.all_hash && trimmed.size() < p.mask.size() && IsWholeNumber(trimmed)) {
      // What the number mask makes of it: the digits (and sign) right-aligned.
      line.append(p.mask.size() - trimmed.size(), ' ');
      line += trimmed;
      return kOk;
    }
    const FmtLocale& loc = FmtCurrentLocale();
    line += FmtNumberMaskString(p.mask, trimmed, loc.point, loc.separator, nullptr);
    return kOk;
  }
  if (hash_or_zero && !p.char_places) {
    line += p.mask;
    return kOk;
  }
  if (p.only_places) {
    // The value's first characters, blanks for the places it does not reach.
    const size_t places = p.places.size(), take = std::min(places, value.size());
    line.append(value.data(), take);
    if (take < places) line.append(places - take, ' ');
    return kOk;
  }
  if (p.in_order) {
    // The runs make up the mask's length: the room is taken once, in blanks
    // for the places the value does not reach.
    const size_t at = line.size();
    line.resize(at + p.places.size(), ' ');
    char* out = line.data() + at;
    size_t next = 0;
    for (const auto& [literal, places] : p.runs) {
      if (!literal.empty()) std::memcpy(out, literal.data(), literal.size());
      out += literal.size();
      const size_t take = std::min(places, value.size() - next);
      if (take) std::memcpy(out, value.data() + next, take);
      out += places;
      next += take;
    }
    return kOk;
  }
  return ApplyByFormatter(p, value, line);
}
}  // namespace rpt_detail

std::string ReportEditNumber(std::string_view piece) {
  std::string out(piece);
  if (piece.find(",.") == std::string_view::npos) return out;  // no decimals to adapt
  size_t at = StrFindTopLevel(piece, 0, ",");
  while (at != std::string::npos && !(at + 1 < piece.size() && piece[at + 1] == '.'))
    at = StrFindTopLevel(piece, at + 1, ",");
  if (at == std::string::npos || at + 2 >= piece.size()) return out;
  size_t d = at + 2;
  int16_t dx = SysVarGet(kVarDx);
  char digit = static_cast<char>('0' + (dx != 0 ? dx : SysVarGet(kVarPrecis)));
  if (piece[d] != '#') {
    int n = 0;
    for (size_t i = d; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i) n = n * 10 + (piece[i] - '0');
    ScratchScope scope;
    std::string name = "_V" + std::to_string(n) + "$";
    if (!VarLookup(StrOf(name)).declared()) return out;
    if (VarRead(StrOf(name)) != 1) return out;
    StrPair v = ScratchTop();
    if (!v.ok() || v.empty()) return out;
    digit = v.view()[0];
  }
  size_t h = piece.find_last_of("#00123456789");
  if (h == std::string::npos || h < d) return out;
  for (size_t i = d; i <= h; ++i) out[i] = '0';
  out[h] = digit;
  return out;
}

namespace rpt_detail {

namespace {

// AppendMasked through a mask made anew for each value (kept out of line).
[[gnu::noinline]] Status AppendEdited(const std::string& piece, std::string_view value, std::string& line) {
  ScratchScope scope;
  ++g_ran;
  std::string mask = ReportEditNumber(piece);
  // A mask without "]" holds no macro: expanding it would copy it unchanged.
  StrPair m = mask.find(']') == std::string::npos ? ScratchText(mask) : MacroExpand(StrOf(mask), 0);
  if (!m.ok()) return StrError(m);
  m = FmtMaskFromType(m);
  if (!m.ok()) return StrError(m);
  StrPair r = FmtApplyMask(m, StrOf(value));
  if (!r.ok()) return StrError(r);
  line.append(r.view());
  return kOk;
}

}  // namespace

Status AppendMasked(const std::string& piece, const MaskPlan& plan, std::string_view value, bool number,
                    std::string& line) {
  if (number && value.empty()) {
    line.append(piece.size(), ' ');
    return kOk;
  }
  if (plan.fixed) return ApplyPlan(plan, value, line);
  return AppendEdited(piece, value, line);
}

Status AppendKept(const std::string& piece, const MaskPlan& plan, std::string_view value, bool number,
                  std::string& line) {
  if (!plan.fixed) return AppendMasked(piece, plan, value, number, line);
  const FmtLocale& loc = FmtCurrentLocale();
  if (plan.kept && plan.kept_number == number && plan.kept_value == value && plan.kept_point == loc.point &&
      plan.kept_separator == loc.separator) {
    line += plan.kept_text;
    return kOk;
  }
  const size_t at = line.size();
  if (Status s = AppendMasked(piece, plan, value, number, line)) return s;
  plan.kept_value.assign(value);
  plan.kept_text.assign(line, at);
  plan.kept_point = loc.point;
  plan.kept_separator = loc.separator;
  plan.kept_number = number;
  plan.kept = true;
  return kOk;
}

}  // namespace rpt_detail
}  // namespace eng
