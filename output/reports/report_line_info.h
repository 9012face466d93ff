// The lines of a print template taken apart: the layout after the row and
// column, the literal pieces, the field expressions and the line parameters
// after " /", each looked up once per line (Info) and kept while the line's
// text stays. Internal to the report printer (output/report_*.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/expr/exp_eval.h"
#include "core/numbers/dec_value.h"
#include "core/store/module_parms.h"
#include "core/text/status.h"
#include "output/reports/report_mask.h"
#include "output/reports/report_template.h"

namespace eng {

struct ExpCode;

namespace rpt_detail {

// The role markers of a template line (doubled: a continuation line).
constexpr char kMarkFixed = 0x17, kMarkRelative = 0x18, kMarkBody = 0x19;

// The text without its leading and trailing blanks.
std::string Trim(std::string_view t);
// The layout of a line: from column 5, or after the first TAB of a conditional line.
std::string Layout(std::string_view line);

// The layout in three: the pieces before the role marker, the expressions
// after it up to " /" (trimmed), the parameters from " /" on. A line
// without a marker is all literal.
struct LineParts {
  std::string pieces, exprs, parms;
  bool marker = false;
};

// A line parameter looked up once: its unquoted value (empty when absent)
// and, for a short run of digits, the number it reads as.
struct LineParmValue {
  uint16_t n = 0;
  std::string text;
  bool literal = false;
  DecValue number = 0;
};

// Defined by the line builder (output/reports/report_line.cpp).
struct FieldRef;
struct FieldSource;

// A template line taken apart once: a pass prints the same lines for every
// record. Entries are checked against the line's text, so a nested report
// or a new template never sees another line's parts.
struct LineInfo {
  bool ready = false;
  std::string text;
  LineParts parts;
  // Shared, so that a line being printed keeps its parts without copying
  // them even when a nested report reuses the entry.
  std::shared_ptr<const std::vector<std::string>> pieces, exprs;
  // Per piece: its expression trimmed and its mask prepared.
  std::shared_ptr<const std::vector<std::string>> trimmed;
  std::shared_ptr<const std::vector<MaskPlan>> masks;
  std::vector<LineParmValue> parms;  // parameters looked up so far
  // For the line parameters (ATEND$ to WD): 1 + their place in parms, 0
  // while not looked up.
  std::array<uint8_t, kParmWd - kParmAtEnd + 1> parm_at{};
  // The compiled forms of the trimmed expressions (code, looked up) in the
  // run that looked them up.
  uint64_t code_run = 0;
  std::vector<std::pair<const ExpCode*, bool>> codes;
  // The field references of its empty expressions (FieldRefOf), for one
  // record file in one run.
  uint64_t refs_run = 0;
  uint16_t refs_file = 0;
  std::vector<const FieldRef*> refs;
  // Where each field comes from (LineSources), for one record file of so
  // many fields in one run.
  uint64_t sources_run = 0;
  uint16_t sources_file = 0, sources_fields = 0;
  std::shared_ptr<const std::vector<FieldSource>> sources;
  // No field of the line runs anything that could change the report's
  // lines: every source is a literal piece, a field read in place or a
  // number literal, and no piece holds a macro.
  bool quiet = false;
  // Its role marker (0 without one) and whether the marker is doubled.
  char mark = 0;
  bool doubled = false;
};

// The entry of line i of the report's lines (string list 8), taken apart
// when its text changed since.
LineInfo& Info(uint16_t i);

// A parameter not found by ParmOf: looked up in the line's parameters once.
const LineParmValue& LookUpParm(LineInfo& info, uint16_t n);

// Looked up for every record: a parameter looked up before is found inline.
inline const LineParmValue& ParmOf(LineInfo& info, uint16_t n) {
  if (n >= kParmAtEnd && n <= kParmWd) {
    if (uint8_t at = info.parm_at[n - kParmAtEnd]) return info.parms[at - 1u];
  }
  return LookUpParm(info, n);
}

// A line parameter of the current line (unquoted value), or empty.
std::string LineParm(const ReportState& st, uint16_t n);

// A parameter that is no literal, evaluated as a number.
int EvalParmInt(const LineParmValue& p, int fallback, Status* status);

// A numeric line parameter evaluated; `status` receives an error of 128 or more.
inline int ParmIntOf(LineInfo& info, uint16_t n, int fallback, Status* status) {
  const LineParmValue& p = ParmOf(info, n);
  if (p.text.empty()) return fallback;
  if (p.literal) {
    const int64_t scale = ExpScale();
    return static_cast<int>(scale ? p.number / scale : p.number);
  }
  return EvalParmInt(p, fallback, status);
}

// A line parameter that gives its value without running anything.
inline bool QuietParm(LineInfo& info, uint16_t n) {
  const LineParmValue& v = ParmOf(info, n);
  return v.text.empty() || v.literal;
}

}  // namespace rpt_detail
}  // namespace eng
