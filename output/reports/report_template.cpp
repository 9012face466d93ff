// The pass of a print template: each line set up at its row and column,
// the body line repeated for each record until the records end, a break or
// the page is full, then the continuation lines and the page header, and the
// body goes on (contract: output/reports/report_template.h). The line builder
// (report_line.h) makes each line's text.
#include "output/reports/report_template.h"

#include <cstdlib>
#include <string>

#include "core/expr/exp_eval.h"
#include "core/expr/macros.h"
#include "core/files/streams.h"
#include "core/messages/err_register.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_build.h"
#include "core/text/str_search.h"
#include "data/dict/dict_query.h"
#include "data/dict/record_buffer.h"
#include "data/files/key_layout.h"
#include "data/records/file_ctrl.h"
#include "data/records/record_layer.h"
#include "data/rules/record_search.h"
#include "output/reports/report_compiled.h"
#include "output/reports/report_line.h"
#include "output/reports/report_line_info.h"

namespace eng {

using namespace rpt_detail;

namespace {

constexpr uint16_t kKeepOnSetup = kRptBody | kRptOverflow | 0x7F00;

ReportProgressFn g_progress = nullptr;

std::string LineAt(uint16_t i) {
  StrPair p = DynStrGet(sl::kReportLines, i);
  return p.ok() ? std::string(p.view()) : std::string();
}

std::string JoinCond(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + "&&" + b;
}

int LinesPerPage(const ReportState& st) { return st.device.lines ? st.device.lines : 0xFFFF; }

// Prepares the current line: 0, 1 to skip it, or an error. Continuation
// lines print only during an overflow visit.
Status LineSetup(ReportState& st, bool overflow_visit = false) {
  st.flags &= kKeepOnSetup;
  // The line's row, column and marker are read from its entry before its
  // condition runs (which could make a nested report reuse the entry).
  const LineInfo& info = Info(st.current);
  const ReportRowCol rc = ReportLineRowCol(info.text);
  const char mark = info.mark;
  const bool doubled = info.doubled;
  st.row = rc.row;
  st.column = static_cast<uint16_t>(rc.column);
  bool conditional = rc.row == 0;
  if (conditional) {
    std::string_view line = info.text;
    std::string_view rest = line.size() > 5 ? line.substr(5) : std::string_view();
    std::string cond = Trim(rest.substr(0, rest.find('\t')));
    Status c = EvalCond(cond);
    if (c >= kStFirstError) return FailedAt(st, c, cond);
    if (c != 1) return 1;
  }
  if (mark) {
    if (doubled) {
      if (!overflow_visit) return 1;
      st.flags |= kRptContinuation;
    } else {
      st.flags |= mark == kMarkFixed ? kRptFixed : mark == kMarkRelative ? kRptRelative : kRptBody;
    }
  }
  if ((st.flags & kRptRelative) || conditional) {
    int step = st.device.step ? st.device.step : 1;
    int offset = step;
    if (!conditional) {
      int prev = 0;
      if (st.current > st.first) {
        StrPair p = DynStrGet(sl::kReportLines, static_cast<uint16_t>(st.current - 1));
        prev = ReportLineRowCol(p.ok() ? p.view() : std::string_view()).row;
      }
      offset = rc.row - prev;
    }
    st.row = st.device.row + offset - (st.device.column == 1 ? step : 0);
  }
  return kOk;
}

bool IsBodyLine(uint16_t i) {
  const LineInfo& info = Info(i);
  return info.mark == kMarkBody && !info.doubled;
}

}  // namespace

void OutputSetReportProgress(ReportProgressFn fn) { g_progress = fn; }

uint16_t ReportCurrentFile() {
  int16_t f = SysVarGet(kVarCurFil);
  if (f <= 0 || !DictFileDefined(static_cast<uint16_t>(f))) return 0;
  if (DataFileCtrl(static_cast<uint16_t>(f)).data_stream == 0xFFFF) return 0;
  return static_cast<uint16_t>(f);
}

bool ReportShowsProgress(const ReportState& st) { return g_progress && st.progress != "NONE"; }

Status ReportProgress(ReportState& st) {
  if (!ReportShowsProgress(st)) return kOk;
  ++g_ran;
  std::string text;
  if (st.progress.empty()) {
    if (uint16_t f = ReportCurrentFile()) text = DataFileKeyFieldText(f);
  } else if (st.progress != "PROGRESS") {
    ScratchScope scope;
    StrPair v = ExpEvalStr(StrOf(st.progress));
    if (v.ok()) text.assign(v.view());
  }
  Status s = g_progress(st.progress, text);
  if (s == kStCancelled) st.flags |= kRptCancelled;
  return s;
}

namespace {

// The row of the first fixed line below the current one that has a row (its
// layout starts at column 5), or 0.
int FixedRowBelow(const ReportState& st) {
  for (uint16_t i = static_cast<uint16_t>(st.current + 1); i < st.end; ++i) {
    StrPair p = DynStrGet(sl::kReportLines, i);
    std::string_view line = p.ok() ? p.view() : std::string_view();
    if (line.size() <= 5) continue;
    const int row = ReportLineRowCol(line).row;
    if (row > 0 && line.substr(5).find(kMarkFixed) != std::string_view::npos) return row;
  }
  return 0;
}

// The last row the current line may print on: MAXLINE% (below 0 counted
// back from the page's end), else two above the first fixed line below it
// (FixedRowBelow), else three above the page's end.
[[gnu::noinline]] int MaxLineParm(ReportState& st, LineInfo& info, int fixed_below) {
  Status status = kOk;
  int n = ParmIntOf(info, kParmMaxLine, 0, &status);
  if (status) {
    st.status = status;
    return 0;
  }
  if (n < 0) return n + LinesPerPage(st);
  if (n > 0) return n;
  return fixed_below > 0 ? fixed_below - 2 : LinesPerPage(st) - 3;
}

inline int MaxLineOf(ReportState& st, LineInfo& info, int fixed_below) {
  if (!ParmOf(info, kParmMaxLine).text.empty()) return MaxLineParm(st, info, fixed_below);
  return fixed_below > 0 ? fixed_below - 2 : LinesPerPage(st) - 3;
}

int MaxLine(ReportState& st) { return MaxLineOf(st, Info(st.current), FixedRowBelow(st)); }

int LineStepOf(const ReportState& st, LineInfo& info) {
  Status ignored = kOk;
  int step = ParmIntOf(info, kParmLineStep, 0, &ignored);
  return step > 0 ? step : (st.device.step ? st.device.step : 1);
}

int LineStep(const ReportState& st) { return LineStepOf(st, Info(st.current)); }

// Whether a further record follows for the body; `atend` is the body line's
// ATEND$. `checked`: the current record is the one the last move of this
// body found within the bound, and nothing ran since (its check would give
// the same). `moved` tells when the answer came from such a move.
Status NextRecord(ReportState& st, const std::string& cond, std::string atend, bool checked, bool* moved,
                  DataFileWalk& walk, uint16_t current_file) {
  *moved = false;
  // The walk's resolution holds while nothing ran since its last step.
  if (!checked) walk.Forget();
  if (atend.empty() && SysVarHas(kVarUpStat, 4)) atend = "StatMove('NEXT')==0";
  if (!atend.empty()) return EvalCond(atend);
  if (st.input) {
    ScratchScope scope;
    StrPair line = StrmReadLine(st.input, kStrmHere, kStrmLine);
    if (!line.ok()) return StrError(line) == kStDiskIo ? Status{0} : StrError(line);
    DynStrPop(sl::kReturnBuffer);
    if (Status s = DynStrPush(sl::kReturnBuffer, line)) return s;
    return 1;
  }
  // Nothing ran since the caller found the current file.
  const uint16_t file = current_file;
  if (!file) return 0;
  if (!checked && DataFileKeyBeyond(file, 0, StrOf(st.bound)) != kOk) return 0;
  Status s;
  if (cond.empty() && !ReportShowsProgress(st)) {
    // A search for a condition that always holds, with nobody to tell of
    // each record, is one move to the next record within the bound: its
    // first round finds it. The search's own steps are left out (the key
    // text for the progress, the condition), not what it leaves behind.
    StrPair last = DynStrGet(sl::kWork, sl::kFileRelKey);
    if (!last.ok() || !last.empty()) DynStrSet(sl::kWork, sl::kFileRelKey, StrOf(""));
    s = walk.Step(file, 0x90, StrOf(st.bound));
    *moved = s == kOk;
  } else {
    ++g_ran;
    *moved = false;  // the walk's key and record are not this search's
    const DataFileProgressFn progress =
        ReportShowsProgress(st) ? DataFileProgressFn([&](StrPair) { return ReportProgress(st); }) : nullptr;
    s = DataFileSearch(file, 0x90, StrOf(cond), StrOf(st.bound), progress);
  }
  if (s == kOk) return 1;
  if (s >= kStFirstWarning) return s;
  return 0;
}

// The default end of a body, "(KEY$()>'<bound>~')", worked out without the
// evaluator: the key in use of the current file, as KEY$() gives it, against
// `end` (the bound followed by "~"), bytewise as the evaluator compares
// texts. 1 beyond, 0 not, or KEY$()'s failure. `walk`: the walk that just
// moved, whose key value is the current record's when its file is current.
Status KeyPastEnd(std::string_view end, const DataFileWalk* walk) {
  const uint16_t f = DictFileNumber(0);
  if (walk && walk->HasKey() && walk->File() == f && f != 0) return KeyCompare(walk->Key(), end) > 0 ? 1 : 0;
  if (f == 0 || !DictFileDefined(f) || DictKeyCount(f) == 0) return 0;  // KEY$() is empty
  const uint16_t k = DataFileKeyNumber(f);
  if (Status s = DictCheckKey(f, k)) return s;
  StrPair record = BufRecord(f, kBufCurrent);
  if (!record.ok()) return 0;
  // The key's layout is looked up once per run (as the field references
  // are); the value is built into storage kept from record to record.
  static uint64_t layout_run = 0;
  static uint16_t layout_file = 0, layout_key = 0;
  static DictKeyLayout layout;
  if (layout_run != g_compiled_run || layout_file != f || layout_key != k) {
    layout = DictKeyParts(f, k);
    layout_run = g_compiled_run;
    layout_file = f;
    layout_key = k;
  }
  static thread_local std::string value;
  BufKeyValueOf(layout, record, value);
  // The value holds every part of the key: it is as long as the key.
  std::string_view key = value;
  // char_traits<char> compares bytes as unsigned values, a shorter text first.
  return KeyCompare(key, end) > 0 ? 1 : 0;
}

std::string BreakEnd(const ReportState& st) {
  std::string v = LineParm(st, kParmBrkEnd);
  if (v.empty()) {
    ScratchScope scope;
    StrPair q = StrQuote(StrOf(st.bound + "~"));
    if (!q.ok()) return {};
    return "(KEY$()>" + std::string(q.view()) + ")";
  }
  for (size_t at = v.find("[$]"); at != std::string::npos; at = v.find("[$]", at + st.bound.size()))
    v.replace(at, 3, st.bound);
  return v;
}

void PrintBody(ReportState& st);

void PrintNested(ReportState& st) {
  ++g_ran;  // the nested body moves through records of its own
  ReportState outer = st;
  st.current = st.continuation ? st.continuation : static_cast<uint16_t>(st.current + 1);
  st.continuation = 0;
  st.flags &= static_cast<uint16_t>(~(kRptBody | kRptOverflow));
  if (Status s = LineSetup(st); s >= kStFirstError) {
    st.status = s;
    return;
  }
  st.row = outer.row;
  st.pending_step = outer.pending_step ? outer.pending_step : LineStep(outer);
  PrintBody(st);
  if (st.flags & kRptOverflow) return;
  DeviceRecord dev = st.device;
  int row = st.row;
  Status status = st.status;
  st = outer;
  st.device = dev;
  st.row = row;
  st.status = status;
}

void PrintBody(ReportState& st) {
  uint16_t body_line = st.current;
  bool nested = (st.current + 1 < st.end && IsBodyLine(static_cast<uint16_t>(st.current + 1))) || st.continuation;
  std::string cond;
  {
    StrPair accept = DynStrGet(sl::kWork, sl::kAcceptCondition);
    cond = JoinCond(JoinCond(accept.ok() ? std::string(accept.view()) : std::string(), st.body_cond),
                    LineParm(st, kParmCond));
    ScratchScope scope;
    StrPair m = MacroExpand(StrOf(cond), 0);
    if (m.ok()) cond.assign(m.view());
  }
  // The end and break conditions of the body line are the same for every record.
  const std::string brkend = BreakEnd(st);
  const std::string key_end = LineParm(st, kParmBrkEnd).empty() ? st.bound + "~" : std::string();
  const std::string brk = LineParm(st, kParmBreak);  // empty: no break
  const std::string atend = LineParm(st, kParmAtEnd);
  const int fixed_below = FixedRowBelow(st);
  int printed = 0;
  // The body line's entry, looked up again only when something ran since.
  LineInfo* info_at = nullptr;
  uint64_t info_ran = 0;
  // With it, the record file of the line (the body flag and the input stay
  // for the whole body).
  LineFile line_file;
  auto body_info = [&]() -> LineInfo& {
    if (!info_at || info_ran != g_ran) {
      info_at = &Info(body_line);
      info_ran = g_ran;
      line_file = LineFileOf(st);
    }
    return *info_at;
  };
  // The record found by the last move within the bound, while nothing ran since.
  bool moved = false;
  uint64_t moved_ran = 0;
  uint16_t moved_file = 0;
  DataFileWalk walk;
  // The report's current file, found again when something ran since.
  bool file_known = false;
  uint64_t file_ran = 0;
  uint16_t current_file = 0;
  do {
    st.current = body_line;
    bool no_fit = false;
    Status c = EvalCond(cond);
    if (c >= kStFirstError) {
      st.status = c;
      break;
    }
    if (c == 1) {
      Status ps = kOk;
      LineInfo& info = body_info();
      int row = st.row + st.pending_step + ParmIntOf(info, kParmExtraStep, 0, &ps);
      int max = MaxLineOf(st, info, fixed_below);
      if (ps || st.status) {
        if (ps) st.status = ps;
        break;
      }
      if (row > max) {
        no_fit = true;
        if (printed == 0 && ++st.no_fit >= 2) {
          st.status = ErrIncident(kStLoopFailure, StrOf(st.tmpl), true);
          break;
        }
      } else {
        st.row = row;
        LineInfo& line_info = body_info();
        // The record the walk just read, while nothing ran since.
        const StrPair walked = moved && moved_ran == g_ran && moved_file == line_file.file &&
                                       walk.File() == line_file.file
                                   ? walk.Record()
                                   : StrPair{nullptr, 0};
        if (Status s = PrintLineOf(st, line_info, 1, &line_file, &walked)) {
          st.status = s;
          break;
        }
        // Looked up again when the line's expressions ran in between.
        st.pending_step = LineStepOf(st, body_info());
        ++printed;
        st.no_fit = 0;
        if (nested) {
          PrintNested(st);
          st.current = body_line;
          if (st.status >= kStFirstWarning) break;
        }
      }
    }
    if (st.flags & kRptOverflow) break;
    Status more = 1;
    if (!no_fit) {
      if (!file_known || file_ran != g_ran) {
        current_file = ReportCurrentFile();
        file_ran = g_ran;
        file_known = true;
      }
      const uint16_t file = current_file;
      const bool checked = moved && moved_ran == g_ran && moved_file == file;
      more = NextRecord(st, cond, atend, checked, &moved, walk, file);
      moved_ran = g_ran;
      moved_file = file;
    }
    if (more >= kStFirstWarning) {
      st.status = more;
      break;
    }
    bool ended = more != 1;
    if (!ended && !no_fit) {
      if (brkend.empty()) {
        st.status = kStDataError;  // a key bound that cannot be quoted
        break;
      }
      Status b = key_end.empty() ? EvalCond(brkend) : KeyPastEnd(key_end, moved ? &walk : nullptr);
      if (b >= kStFirstError) {
        st.status = b;
        break;
      }
      ended = b == 1;
    }
    if (!ended) {
      Status br = no_fit || brk.empty() ? Status{0} : EvalCond(brk);
      if (br >= kStFirstError) {
        st.status = br;
        break;
      }
      int max = MaxLineOf(st, body_info(), fixed_below);
      if ((br == 1 && printed > 0) || no_fit || st.row >= max) st.flags |= kRptOverflow;
    } else {
      st.flags &= static_cast<uint16_t>(~(0x08 | kRptBody | kRptOverflow));
    }
  } while (st.status < kStFirstWarning && (st.flags & 0x7F30) == kRptBody);
  if (nested && !(st.flags & kRptOverflow))
    st.current = st.continuation ? st.continuation : static_cast<uint16_t>(body_line + 1);
  else
    st.current = body_line;
}

// Sets up a continuation of the body from a printed line with CONTINUE%.
bool ContinueAt(ReportState& st) {
  std::string v = LineParm(st, kParmContinue);
  if (v.empty()) return false;
  size_t colon = v.find(':');
  std::string row_text = v.substr(0, colon);
  int n = colon == std::string::npos ? 0 : std::atoi(v.c_str() + colon + 1);
  int row;
  {
    ScratchScope scope;
    row = ExpEvalInt(StrOf(row_text));
  }
  if (row < 0) row += LinesPerPage(st);
  if (st.device.row >= row) return false;
  st.flags &= static_cast<uint16_t>(~kRptBody);
  int found = -1;
  uint16_t i = st.current;
  while (found < n) {
    if (i <= st.first) {
      st.status = kStProcedureRun;
      return true;
    }
    --i;
    if (IsBodyLine(i)) ++found;
  }
  st.current = i;
  int step = st.device.step ? st.device.step : 1;
  st.row = st.device.row - (st.device.column == 1 ? step : 0);
  st.pending_step = LineStep(st);
  st.column = static_cast<uint16_t>(ReportLineRowCol(LineAt(i)).column);
  st.flags |= kRptBody;
  return true;
}

// After a break or a full page: the continuation lines after the body, then
// the page header, then the body goes on.
void Overflow(ReportState& st) {
  uint16_t body_line = st.current;
  uint16_t count = static_cast<uint16_t>(st.end - st.first);
  uint16_t i = body_line;
  for (uint16_t visited = 0; visited < count; ++visited) {
    i = static_cast<uint16_t>(i + 1 >= st.end ? st.first : i + 1);
    if (i == body_line) break;
    bool after = i > body_line;
    ReportState probe = st;
    probe.current = i;
    probe.flags = 0;
    Status s = LineSetup(probe, true);
    if (s >= kStFirstError) {
      st.status = s;
      return;
    }
    if (s == 1) continue;
    if (after) {
      if (!(probe.flags & kRptContinuation)) continue;
      int max = LineParm(probe, kParmMaxLine).empty() ? LinesPerPage(probe) : MaxLine(probe);
      if (probe.device.row >= max) continue;
    }
    if (Status p = PrintLine(probe, 0)) {
      st.status = p;
      st.device = probe.device;
      return;
    }
    st.device = probe.device;
    probe.flags = static_cast<uint16_t>(st.flags & ~(kRptOverflow));
    if (ContinueAt(probe)) {
      st.current = probe.current;
      st.row = probe.row;
      st.column = probe.column;
      st.pending_step = probe.pending_step;
      st.status = probe.status;
      st.flags = probe.flags;
      return;
    }
  }
  // Back at the body line on a fresh page: it starts at its own row again.
  st.current = body_line;
  st.flags &= static_cast<uint16_t>(~kRptOverflow);
  uint16_t keep = st.flags;
  if (Status s = LineSetup(st); s >= kStFirstError) st.status = s;
  st.flags |= keep & kRptBody;
  st.pending_step = 0;
}

// Moves to the next line whose setup does not skip it.
bool NextLine(ReportState& st) {
  uint16_t count = static_cast<uint16_t>(st.end - st.first);
  for (uint16_t n = 0; n <= count; ++n) {
    ++st.current;
    if (st.current >= st.end) {
      if (!(st.flags & kRptOverflow)) {
        st.flags |= kRptPastLast;
        return false;
      }
      st.current = st.first;
    }
    Status s = LineSetup(st);
    if (s >= kStFirstError) {
      st.status = s;
      return false;
    }
    if (s == kOk) {
      st.pending_step = 0;
      return true;
    }
  }
  st.status = ErrIncident(kStLoopFailure, StrOf(st.tmpl), true);
  return false;
}

}  // namespace

void ReportPrintTemplate(ReportState& st) {
  st.flags = 0;
  st.current = st.first;
  st.no_fit = 0;
  st.pending_step = 0;
  DevicePublishPos(st.device, false);
  if (st.first >= st.end) {
    st.flags |= kRptPastLast;
  } else {
    Status s = LineSetup(st);
    if (s >= kStFirstError) st.status = s;
    else if (s == 1) NextLine(st);
  }
  while (st.status < kStFirstWarning && !(st.flags & kRptEndsPass)) {
    bool overflow = (st.flags & kRptOverflow) != 0;
    if (overflow) Overflow(st);
    else if (st.flags & kRptBody) PrintBody(st);
    else if (Status s = PrintLine(st, 0)) st.status = s;
    if (st.status >= kStFirstWarning) break;
    if (!overflow && !(st.flags & kRptOverflow)) {
      if (!NextLine(st)) break;
    }
  }
  if (st.status < kStFirstWarning) {
    if (st.flags & kRptCancelled) st.status = kStCancelled;
    else if (Status s = DeviceGotoRowCol(st.device, 1, 1)) st.status = s;
  }
}

void ReportForgetCompiled() {
  ForgetCompiled();
  ForgetFieldRefs();
}

Status ReportEvalCond(const std::string& cond) { return EvalCond(cond); }

}  // namespace eng
