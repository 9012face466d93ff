#include "output/reports/report_line_info.h"

#include <unordered_map>

#include "core/numbers/num_text.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_build.h"
#include "core/text/str_keys.h"
#include "core/text/str_search.h"
#include "output/reports/report_compiled.h"

namespace eng {

ReportRowCol ReportLineRowCol(std::string_view line) {
  auto num = [&](size_t from, size_t n) {
    int v = 0;
    for (size_t i = from; i < from + n && i < line.size(); ++i)
      if (line[i] >= '0' && line[i] <= '9') v = v * 10 + (line[i] - '0');
      else v = v * 10;
    return v;
  };
  return {num(0, 2), num(2, 3)};
}

namespace rpt_detail {

std::string Trim(std::string_view t) {
  size_t a = t.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  size_t b = t.find_last_not_of(' ');
  return std::string(t.substr(a, b - a + 1));
}

// The layout of a line: from column 5, or after the first TAB of a conditional line.
std::string Layout(std::string_view line) {
  if (line.size() <= 5) return {};
  std::string_view rest = line.substr(5);
  if (ReportLineRowCol(line).row == 0) {
    size_t tab = rest.find('\t');
    return tab == std::string_view::npos ? std::string() : std::string(rest.substr(tab + 1));
  }
  return std::string(rest);
}

namespace {

// Part 0 before the role marker, part 1 after it up to " /" (trimmed), part
// 2 the parameters from " /" on. A line without a marker is all literal.
LineParts Parts(std::string_view line) {
  LineParts p;
  std::string layout = Layout(line);
  size_t m = layout.find_first_of(std::string_view("\x17\x18\x19", 3));
  if (m == std::string::npos) {
    p.pieces = layout;
    return p;
  }
  p.marker = true;
  p.pieces = layout.substr(0, m);
  size_t after = m + 1;
  if (after < layout.size() && layout[after] == layout[m]) ++after;
  std::string rest = layout.substr(after);
  size_t slash = std::string::npos;
  for (size_t at = StrFindTopLevel(rest, 0, " "); at != std::string::npos; at = StrFindTopLevel(rest, at + 1, " ")) {
    if (at + 1 < rest.size() && rest[at + 1] == '/') {
      slash = at;
      break;
    }
  }
  p.exprs = Trim(rest.substr(0, slash));
  if (slash != std::string::npos) p.parms = rest.substr(slash);
  return p;
}

// Splits at a separator outside quotes and parentheses.
std::vector<std::string> SplitTop(const std::string& text, char sep) {
  std::vector<std::string> out;
  size_t from = 0;
  for (;;) {
    size_t at = StrFindTopLevel(text, from, std::string_view(&sep, 1));
    out.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  return out;
}

// Pieces are split at "|" outside quotes only (a mask may hold parentheses).
std::vector<std::string> SplitPieces(const std::string& text) {
  std::vector<std::string> out(1);
  char quote = 0;
  for (char c : text) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '|') {
      out.emplace_back();
      continue;
    }
    out.back() += c;
  }
  return out;
}

// A short run of digits: a literal the evaluator would read as that number.
bool IsDigitLiteral(std::string_view v) {
  if (v.empty() || v.size() > 4) return false;
  for (char c : v)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

LineInfo& Info(uint16_t i) {
  static std::unordered_map<uint16_t, LineInfo> cache;
  // The entry of the line asked last (a body line is asked for several
  // times per record); entries are never removed, so the pointer holds.
  static uint16_t last_line = 0;
  static LineInfo* last = nullptr;
  StrPair p = DynStrGet(sl::kReportLines, i);
  std::string_view text = p.ok() ? p.view() : std::string_view();
  if (!last || last_line != i) {
    last = &cache[i];
    last_line = i;
  }
  LineInfo& e = *last;
  if (!e.ready || e.text != text) {
    e = LineInfo{};
    e.ready = true;
    e.text.assign(text);
    e.parts = Parts(e.text);
    e.pieces = std::make_shared<const std::vector<std::string>>(SplitPieces(e.parts.pieces));
    e.exprs = std::make_shared<const std::vector<std::string>>(
        e.parts.exprs.empty() ? std::vector<std::string>() : SplitTop(e.parts.exprs, ','));
    std::vector<std::string> trimmed;
    for (const std::string& x : *e.exprs) trimmed.push_back(Trim(x));
    e.trimmed = std::make_shared<const std::vector<std::string>>(std::move(trimmed));
    std::vector<MaskPlan> masks;
    for (const std::string& piece : *e.pieces) masks.push_back(PlanMask(piece));
    e.masks = std::make_shared<const std::vector<MaskPlan>>(std::move(masks));
    if (e.parts.marker) {
      const std::string layout = Layout(e.text);
      const size_t m = layout.find_first_of(std::string_view("\x17\x18\x19", 3));
      e.mark = layout[m];
      e.doubled = m + 1 < layout.size() && layout[m + 1] == e.mark;
    }
  }
  return e;
}

// A parameter not found by ParmOf: looked up in the line's parameters once.
const LineParmValue& LookUpParm(LineInfo& info, uint16_t n) {
  const bool line_parm = n >= kParmAtEnd && n <= kParmWd;
  if (!line_parm) {
    for (const LineParmValue& v : info.parms)
      if (v.n == n) return v;
  }
  LineParmValue v;
  v.n = n;
  if (!info.parts.parms.empty()) {
    ScratchScope scope;
    StrPair t = StrKeyGetMode(StrOf(info.parts.parms), StrOf(ParmBaseName(n)), kKeyUnquoted);
    if (t.ok()) v.text.assign(t.view());
    if (IsDigitLiteral(v.text)) {
      // A plain number needs no evaluation; it is read as the evaluator reads it.
      v.literal = true;
      v.number = DecFromText(StrOf(v.text));
    }
  }
  info.parms.push_back(std::move(v));
  if (line_parm && info.parms.size() <= 0xFF) info.parm_at[n - kParmAtEnd] = static_cast<uint8_t>(info.parms.size());
  return info.parms.back();
}

std::string LineParm(const ReportState& st, uint16_t n) { return ParmOf(Info(st.current), n).text; }

// A parameter that is no literal, evaluated as a number.
int EvalParmInt(const LineParmValue& p, int fallback, Status* status) {
  const std::string v = p.text;  // the evaluation may look up further parameters
  ScratchScope scope;
  Status s = EvalTextCompiled(v);
  if (s >= kStFirstError) {
    if (status) *status = s;
    return fallback;
  }
  if (s != 0) return fallback;
  DecValue d = NumAccValue();
  const int64_t scale = ExpScale();
  return static_cast<int>(scale ? d / scale : d);
}

}  // namespace rpt_detail
}  // namespace eng
