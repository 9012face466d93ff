// The template reader: a report's template file read into the report's
// lines (string list 8), its directives (":INCLUDE", ":DYNAMIC_LINE")
// worked out on the way (contract: output/reports/report_template.h).
#include <deque>
#include <string>
#include <vector>

#include "core/expr/exp_eval.h"
#include "core/files/def_lines.h"
#include "core/messages/err_register.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_build.h"
#include "output/devices/output_messages.h"
#include "output/reports/report_line_info.h"
#include "output/reports/report_template.h"

namespace eng {

using rpt_detail::Trim;

namespace {

// Includes may nest until a line's depth would reach this value, so an ":INCLUDE" read at depth 15
// fails with a loop failure; a file that includes itself therefore stops there instead of looping
// for ever.
constexpr uint16_t kIncludeDepth = 16;

// A line waiting to be read, with how many ":INCLUDE" levels it came through (0 for the template's
// own lines).
struct QueuedLine {
  std::string text;
  uint16_t depth;
};

// The file named by a directive's expression (the second blank-separated word).
std::string DirectiveFile(std::string_view line, Status* status, std::string* expr_text = nullptr) {
  // Skips the five row and column characters, so the word starts the rest; for "    1:INCLUDE
  // 'a.txt'" the rest is ":INCLUDE 'a.txt'" and the expression is "'a.txt'".
  std::string rest = Trim(line.substr(5));
  size_t blank = rest.find(' ');
  std::string expr = blank == std::string::npos ? std::string() : Trim(rest.substr(blank + 1));
  if (expr_text) *expr_text = expr;
  ScratchScope scope;
  // A failed evaluation leaves its error in *status and gives an empty name; the caller stops on
  // it.
  StrPair v = ExpEvalStr(StrOf(expr));
  if (!v.ok()) {
    *status = StrError(v);
    return {};
  }
  return std::string(v.view());
}

bool ReadLines(const std::string& file, std::vector<std::string>& out) {
  // Every line of the file is appended in order; kDefNone from the reader marks a file it could
  // not read.
  uint16_t n = DefLinesEach(StrOf(file), 0, 0, [&](StrPair line) {
    out.emplace_back(line.view());
    return Status{kOk};
  });
  return n != kDefNone;
}

// The first five characters (row and column) may only be blanks or digits; a line shorter than
// five is checked only as far as it goes.
bool RowColWellFormed(std::string_view line) {
  for (size_t i = 0; i < 5 && i < line.size(); ++i)
    if (line[i] != ' ' && (line[i] < '0' || line[i] > '9')) return false;
  return true;
}

}  // namespace

Status ReportLoadTemplate(ReportState& st) {
  // Where this template's lines start in list 8, kept so that a failure can take every line pushed
  // by this run back off.
  st.first = DynStrCount(sl::kReportLines);
  st.end = st.first;
  std::vector<std::string> lines;
  if (!ReadLines(st.tmpl, lines)) return ErrIncident(kStFileNotFound, StrOf(st.tmpl), true);
  std::deque<QueuedLine> queue;
  for (auto& l : lines) queue.push_back({std::move(l), 0});
  std::vector<std::string> dynamic;
  Status status = kOk;
  while (!queue.empty() && status == kOk) {
    QueuedLine q = std::move(queue.front());
    queue.pop_front();
    const std::string& line = q.text;
    // A directive is recognised only with ":" in the sixth column; any other line, ":" words
    // included, is an ordinary line.
    if (line.size() > 5 && line[5] == ':') {
      std::string word = line.substr(5, line.find(' ', 5) == std::string::npos ? std::string::npos : line.find(' ', 5) - 5);
      if (word == ":INCLUDE" || word == ":DYNAMIC_LINE") {
        std::string expr;
        std::string file = DirectiveFile(line, &status, &expr);
        // Only an error stops the load; a lesser status from the evaluation is dropped.
        if (status >= kStFirstError) break;
        status = kOk;
        std::vector<std::string> more;
        if (!ReadLines(file, more)) {
          // Named by its value, or by the expression when that gives no name.
          status = OutFail(kStFileNotFound, file.empty() ? expr : file, kMsgMissingInclude);
          break;
        }
        if (word == ":DYNAMIC_LINE") {
          // Dynamic lines get row 1 and are held apart, to be appended after every other line of
          // the template.
          for (auto& l : more) dynamic.push_back("    1" + l);
          continue;
        }
        if (q.depth + 1 >= kIncludeDepth) {
          status = ErrIncident(kStLoopFailure, StrOf(file), true);
          break;
        }
        // Pushed in reverse so the included lines are read next, in their own order, in the
        // directive's place.
        for (auto it = more.rbegin(); it != more.rend(); ++it)
          queue.push_front({std::move(*it), static_cast<uint16_t>(q.depth + 1)});
        continue;
      }
    }
    if (!RowColWellFormed(line)) {
      status = ErrIncident(kStSyntax, StrOf(line), true);
      break;
    }
    status = DynStrPush(sl::kReportLines, StrOf(line));
  }
  // Dynamic lines follow the whole template, in the order their directives were met.
  for (size_t i = 0; i < dynamic.size() && status == kOk; ++i)
    status = DynStrPush(sl::kReportLines, StrOf(dynamic[i]));
  if (status != kOk) {
    // Nothing of a failed load stays in list 8.
    DynStrPopTo(sl::kReportLines, st.first);
    return status;
  }
  st.end = DynStrCount(sl::kReportLines);
  return kOk;
}

}  // namespace eng
