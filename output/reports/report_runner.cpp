/*
 * Prints reports: a report definition or menu text is turned into device, template, range and open
 * state, the limits are asked through a form or the next INPUT line, the first record of the range
 * is located, the device is opened, the template is loaded into list 8, and RecordLoop prints the
 * template once per record (and per copy) through ReportPrintTemplate. The path runs
 * ReportMenuText → ReportPrint → AskLimits → PrintRange → OpenAndRun → ReportRun → RecordLoop.
 * Shared state is the installed limits asker and window-field reader, the last accepted limits,
 * and a flag saying whether those limits came from the script, set by AskLimitValues and consumed
 * by PrintRange. Each run takes off again what it pushed: template lines, AUXLOAD's parameter
 * string, and its own header image.
 */
#include "output/reports/report_runner.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "core/expr/exp_eval.h"
#include "core/expr/macros.h"
#include "core/files/def_lines.h"
#include "core/files/folders.h"
#include "core/files/script_io.h"
#include "core/files/streams.h"
#include "core/messages/err_register.h"
#include "core/messages/log.h"
#include "core/messages/msg_box.h"
#include "core/messages/msg_catalog.h"
#include "core/numbers/field_format.h"
#include "core/proc/exec_compile.h"
#include "core/start/app_verbs.h"
#include "core/store/arrays.h"
#include "core/store/dyn_strings.h"
#include "core/store/module_parms.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/text/cp1252.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_build.h"
#include "core/text/str_keys.h"
#include "core/text/str_search.h"
#include "data/dict/dict_query.h"
#include "data/dict/record_buffer.h"
#include "data/records/file_ctrl.h"
#include "data/records/open_state.h"
#include "data/records/record_layer.h"
#include "data/rules/record_search.h"
#include "output/devices/device_dialog.h"
#include "output/devices/device_statements.h"
#include "output/devices/output_state.h"

namespace eng {

namespace {

// Installed by OutputSetLimitsAsker; while null, the limits come from the next INPUT line.
ReportLimitsAsker g_limits = nullptr;
// Installed by OutputSetWindowFieldReader; read only when LIMITS$ is empty and flag 1 is set.
ReportWindowFieldFn g_window_field = nullptr;
// The accepted limits as ","-joined quoted values, read back by LimitsFromParm and
// ReportLastLimits.
std::string g_last_limits;
// The limits of the report being printed were answered by the INPUT script.
bool g_scripted_limits = false;

// Passed as the key bound whenever no upper limit is given.
constexpr std::string_view kNoBound = "\xFF";

// Only blanks are trimmed; an all-blank text gives an empty one.
std::string Trim(std::string_view t) {
  size_t a = t.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  size_t b = t.find_last_not_of(' ');
  return std::string(t.substr(a, b - a + 1));
}

// An empty side is dropped: ("A>1", "") gives "A>1", ("A", "B") gives "A&&B".
std::string JoinCond(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + "&&" + b;
}

// The ","-items of a text, split outside quotes and parentheses.
std::vector<std::string> Items(std::string_view text) {
  // An empty text has no items, but a trailing comma gives an empty last item: "a," gives "a" and
  // "".
  std::vector<std::string> out;
  if (text.empty()) return out;
  size_t from = 0;
  for (;;) {
    size_t at = StrFindTopLevel(text, from, ",");
    out.emplace_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) break;
    from = at + 1;
  }
  return out;
}

std::string Item(std::string_view text, size_t n) {
  std::vector<std::string> items = Items(text);
  // Items count from 1; a missing item reads as empty, so absent range parts become empty
  // conditions.
  return n >= 1 && n <= items.size() ? items[n - 1] : std::string();
}

std::string Unquote(std::string t) {
  t = Trim(t);
  // Quotes come off only when both ends carry the same one; "'a\"" stays as it is.
  if (t.size() >= 2 && (t.front() == '\'' || t.front() == '"') && t.back() == t.front()) return t.substr(1, t.size() - 2);
  return t;
}

std::string EvalText(std::string_view text) {
  ScratchScope scope;
  StrPair v = ExpEvalStr(StrOf(text));
  // A failed evaluation gives empty text.
  return v.ok() ? std::string(v.view()) : std::string();
}

std::string IfString(std::string_view text) {
  ScratchScope scope;
  StrPair v = ExpEvalIfString(StrOf(text));
  // Unlike EvalText, a failure gives back the text as written.
  return v.ok() ? std::string(v.view()) : std::string(text);
}

bool IsRaw(uint16_t n) {
  // These parameters are returned by ReportParm as stored, without macro expansion or evaluation.
  return n == kParmDocSets || n == kParmAcBound || n == kParmLimits || n == kParmProgMode;
}

// The number of a run of digits, or -1.
int Number(std::string_view t) {
  std::string s = Trim(t);
  // At most five digits, so std::stoi cannot overflow; "12" gives 12, while "-3" and "1 2" give
  // -1.
  if (s.empty() || s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoi(s);
}

Status AskDevice(std::string& text) {
  DeviceAsker ask = Out().config.device_asker;
  if (!ask) {
    // Without an asker the console is used.
    text = "CON " + text;
    return kOk;
  }
  Status s = ask(text);
  // An asker that answers with an empty device counts as cancelled.
  if (s == kOk && text.empty()) s = kStCancelled;
  return s;
}

// Reads AUXLOAD$'s definitions ("file;n,...") and pushes them, joined with
// ":", as one more parameter string.
Status OpenFiles(const std::string& auxload) {
  if (Trim(auxload).empty()) return kOk;
  std::string joined;
  for (const std::string& item : Items(auxload)) {
    std::string file = Trim(item.substr(0, item.find(';')));
    // The number after ";" is read by atoi (0 when there is no ";"); the same value is passed as
    // both line bounds.
    int n = item.find(';') == std::string::npos ? 0 : std::atoi(item.c_str() + item.find(';') + 1);
    uint16_t count = DefLinesEach(StrOf(file), static_cast<uint16_t>(n), n, [&](StrPair line) {
      if (!joined.empty()) joined += ':';
      joined.append(line.view());
      return Status{kOk};
    });
    // A definition file that cannot be read ends with a low-level failure naming it; nothing is
    // pushed then.
    if (count == kDefNone) return ErrIncident(kStLowFailure, StrOf(file), true);
  }
  if (joined.empty()) return kOk;
  // The caller (OpenAndRun) pops the stack back to its depth, so this string lasts one run.
  return DynStrPush(sl::kModuleParms, StrOf(joined));
}

// The header image of a report: pdf_<db>_<base>.png, pdf_<base>.png, or the
// first (in byte order) pdf_*.png whose "@" places match the base name, in
// the application folder; stored as list 9 element 3 when found.
void PdfHeaderImage(const std::string& tmpl) {
  namespace fs = std::filesystem;
  // The template path without folder or extension: "rep/sales.txt" gives "sales".
  std::string base = fs::path(tmpl).stem().string();
  std::string db;
  {
    StrPair login = DynStrGet(sl::kSettings, sl::kDatabaseLogin);
    // The database name is the unquoted second item of the login setting.
    if (login.ok()) db = Unquote(Item(login.view(), 2));
  }
  std::string folders;
  {
    StrPair f = DynStrGet(sl::kSettings, sl::kAppFolder);
    if (f.ok()) folders.assign(f.view());
  }
  // With no database both names are the same and that one is searched twice.
  for (const std::string& name : {"pdf_" + (db.empty() ? base : db + "_" + base) + ".png", "pdf_" + base + ".png"}) {
    ScratchScope scope;
    StrPair found = PathFindFile(StrOf(folders), StrOf(name));
    if (found.ok() && !found.empty()) {
      DynStrSet(sl::kWork, sl::kPdfHeaderImage, found);
      return;
    }
  }
  // The "@" search looks only in the first application folder, or the current directory when there
  // is none.
  std::string first = Trim(Item(folders, 1));
  fs::path dir = first.empty() ? fs::path(".") : fs::path(first);
  auto store = [&](const std::string& name) {
    ScratchScope scope;
    DynStrSet(sl::kWork, sl::kPdfHeaderImage, StrOf((dir / name).string()));
  };
  std::error_code ec;
  std::vector<std::string> names;
  // An error while listing the folder ends the listing; no image is stored for it.
  for (fs::directory_iterator it(dir, ec), e; !ec && it != e; it.increment(ec)) {
    std::string n = it->path().filename().string();
    // Longer than eight characters, so "pdf_.png" itself never matches.
    if (n.size() > 8 && n.compare(0, 4, "pdf_") == 0 && n.compare(n.size() - 4, 4, ".png") == 0) names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  std::string want = "pdf_" + base + ".png";
  for (const std::string& n : names) {
    if (n.size() != want.size()) continue;
    bool match = true;
    // Names of the same length only; "@" matches any character in its place, so "pdf_@@les.png"
    // matches the base "sales".
    for (size_t i = 0; i < n.size() && match; ++i) match = n[i] == '@' || n[i] == want[i];
    if (match) return store(n);
  }
}

struct RunTexts {
  std::string tmpl, range, condition, bound, progress;
};

// Range items are run, print, repeat and an extra body condition; with a current file the bound
// defaults to field 1 of its buffer and the repeat condition to "key not past bound+'z' and
// IER()<2", the bound quoted by StrQuote.
Status Prepare(ReportState& st, const RunTexts& t) {
  uint16_t file = ReportCurrentFile();
  st.bound = t.bound;
  if (st.bound.empty() && file) {
    ScratchScope scope;
    StrPair f = BufGetField(file, 1);
    if (f.ok()) st.bound.assign(f.view());
  }
  st.tmpl = t.tmpl;
  st.run_cond = Item(t.range, 1);
  st.print_cond = Item(t.range, 2);
  st.repeat_cond = Item(t.range, 3);
  if (st.repeat_cond.empty() && file) {
    ScratchScope scope;
    StrPair q = StrQuote(StrOf(st.bound));
    if (!q.ok()) return StrError(q);
    st.repeat_cond = "(IER()<2&&KEY$()<=" + std::string(q.view()) + "+'z')";
  }
  st.body_cond = JoinCond(t.condition, Item(t.range, 4));
  st.progress = t.progress;
  // An empty template name fails with catalogue message 0010, after the conditions above are set.
  if (Trim(st.tmpl).empty()) {
    ScratchScope scope;
    return ErrIncident(kStFileNotFound, MsgText("0010"), true);
  }
  PdfHeaderImage(st.tmpl);
  return kOk;
}

// Gives the same text Prepare builds, so RecordLoop can tell a defaulted repeat condition from one
// the range gave.
std::string DefaultRepeat(const ReportState& st) {
  ScratchScope scope;
  StrPair q = StrQuote(StrOf(st.bound));
  return q.ok() ? "(IER()<2&&KEY$()<=" + std::string(q.view()) + "+'z')" : std::string();
}

std::string CurrentKey(uint16_t file) {
  ScratchScope scope;
  // Key of buffer record 1 under the file's current key number; empty when it cannot be read.
  StrPair k = BufKeyValue(file, DataFileKeyNumber(file), BufRecord(file, 1));
  return k.ok() ? std::string(k.view()) : std::string();
}

Status Evaluate(const std::string& cond) { return ReportEvalCond(cond); }

Status RecordLoop(ReportState& st, const std::string& counter) {
  uint16_t page = st.device.page;
  uint16_t file = ReportCurrentFile();
  uint16_t key = file ? DataFileKeyNumber(file) : 0;
  // DataFileSearch's flags: 0x10 at first, 0x90 once the last record was passed without moving.
  uint16_t flags = 0x10;
  // No callback when nobody is told of the records: the search then skips
  // working out each record's key text.
  const DataFileProgressFn progress =
      ReportShowsProgress(st) ? DataFileProgressFn([&](StrPair) { return ReportProgress(st); }) : nullptr;
  const std::string default_repeat = DefaultRepeat(st);
  Status status = kOk;
  for (;;) {
    int copies = 0;
    if (!counter.empty()) {
      ScratchScope scope;
      // The counter is evaluated on each round and its negatives read as 0; it counts extra
      // copies, so the template prints copies+1 times.
      copies = std::max<int>(0, ExpEvalInt(StrOf(counter)));
    }
    Status s = kOk;
    std::string key_value;
    // With a print condition no search is made: the record stays and the condition alone decides.
    if (file && st.print_cond.empty()) {
      s = DataFileSearch(file, flags, StrOf(st.body_cond), StrOf(st.bound), progress);
      // A result of 0 or 1 is a found record; its key is kept to find it again for each extra
      // copy.
      if (s <= 1) key_value = CurrentKey(file);
    }
    if (s <= 1) {
      Status c = Evaluate(st.print_cond);
      if (c >= kStFirstError) return c;
      if (c == 1) {
        for (int k = 0; k <= copies; ++k) {
          // A failed scratch check ends the run as out of memory before the copy prints.
          if (ScratchCheck(36) != kOk) return kStOutOfMemory;
          // Each copy starts from the page the record started on.
          st.device.page = page;
          // The screen is cleared before each copy unless AUXSTAT has bit 1.
          if (!SysVarHas(kVarAuxStat, 1)) {
            ScratchScope scope;
            ExpExecute(StrOf("_#('CLS')"));
          }
          st.status = kOk;
          ReportPrintTemplate(st);
          if (st.status) return st.status;
          if (k < copies && file) {
            // Before another copy the same record is located again and searched from, so every
            // copy prints it.
            if (DataFileLocate(file, key, StrOf(key_value), 0) != kOk) return kStInternal;
            s = DataFileSearch(file, 0x10, StrOf(st.body_cond), StrOf(st.bound), progress);
          }
        }
      }
    } else if (s >= kStFirstWarning) {
      status = s;
    }
    // When printing ran past the last record under a default or absent repeat condition, the
    // record must have moved to a key matching the body condition; otherwise progress is reported
    // (a cancel there sets kRptCancelled) and later searches use 0x90.
    if (s == kOk && (st.flags & kRptPastLast) && (st.repeat_cond.empty() || st.repeat_cond == default_repeat)) {
      bool moved = file && CurrentKey(file) != key_value && Evaluate(st.body_cond) == 1 &&
                   DataFileCtrl(file).last_status == 0;
      if (!moved) {
        if (ReportProgress(st) == kStCancelled) st.flags |= kRptCancelled;
        flags = 0x90;
      }
    }
    // Bits 0x7800 of the state flags, a warning, or no repeat condition end the loop.
    if ((st.flags & 0x7800) || status >= kStFirstWarning || st.repeat_cond.empty()) break;
    // When records are searched, a search that found nothing ends the loop.
    if (s >= 2 && file && st.print_cond.empty()) break;
    Status r = Evaluate(st.repeat_cond);
    if (r >= kStFirstError) return r;
    // Only a repeat condition giving 1 starts another round.
    if (r != 1) break;
  }
  // A cancel wins over whatever status the loop held.
  if (st.flags & kRptCancelled) return kStCancelled;
  return status;
}

// Limits from LIMITS$; else, with flag 1, the raw text of field 1 or 2 of
// the current window; else the last accepted values.
std::string LimitsFromParm(int which, uint16_t flags) {
  std::string limits = ReportParm(kParmLimits);
  std::string v;
  if (!Trim(limits).empty()) {
    v = EvalText(Item(limits, static_cast<size_t>(which)));
  } else if (flags & 1) {
    if (g_window_field) v = g_window_field(which);
  } else {
    v = Unquote(Item(g_last_limits, static_cast<size_t>(which)));
  }
  while (!v.empty() && v.back() == ' ') v.pop_back();
  return v;
}

Status OpenAndRun(std::string device_text, const std::string& tmpl, const std::string& range, const std::string& cond,
                  const std::string& bound, DeviceRecord* device, bool ask) {
  // A device text with nothing left after its options are stripped is asked for, or the console
  // when asking is off; a caller's device skips this.
  if (!device && DeviceStripOptions(device_text).empty()) {
    if (ask) {
      if (Status s = AskDevice(device_text)) return s;
    } else {
      device_text = "CON " + device_text;
    }
  }
  // The parameter stack is popped back to this depth after the run, dropping AUXLOAD's string.
  uint16_t depth = DynStrCount(sl::kModuleParms);
  Status s = OpenFiles(ReportParm(kParmAuxLoad));
  if (s == kOk)
    s = ReportRun(device_text, tmpl, range, cond, bound.empty() ? kNoBound : std::string_view(bound), 0,
                  ReportParm(kParmProgMode), ReportParm(kParmCounter), device);
  DynStrPopTo(sl::kModuleParms, depth);
  return s;
}

Status PrintRange(const std::string& device_text, const std::string& tmpl, const std::string& range,
                  const std::string& filter, const std::string& cond, uint16_t flags, DeviceRecord* device,
                  bool ask) {
  // With UPSTAT bit 4 the caller's condition is used alone and no limits are located or searched.
  bool as_is = SysVarHas(kVarUpStat, 4);
  std::string full = as_is ? cond : JoinCond(filter, JoinCond(ReportParm(kParmCond), cond));
  uint16_t file = ReportCurrentFile();
  Status s = kOk;
  std::string to;
  if (file && !as_is) {
    std::string from = LimitsFromParm(1, flags);
    to = LimitsFromParm(2, flags);
    int key = Number(ReportParm(kParmIndex));
    // The lower limit is located under the INDEX$ key number, 1 when that is not a positive
    // number.
    s = DataFileLocate(file, static_cast<uint16_t>(key > 0 ? key : 1), StrOf(from), 2);
    if (s <= 1) {
      s = DataFileSearch(file, 0x10, StrOf(full), StrOf(to.empty() ? kNoBound : std::string_view(to)),
                         [](StrPair) { return Status{kOk}; });
      // A cancelled search turns into the undefined warning, which ends the report quietly below.
      if (s == kStCancelled) s = kStUndefinedWarning;
    }
  }
  // The flag is read and cleared before any return, so a later report never inherits it.
  const bool scripted = g_scripted_limits;
  g_scripted_limits = false;
  if (s <= 1) return OpenAndRun(device_text, tmpl, range, full, to, device, ask);
  if (s == kStUndefinedWarning) return kOk;
  if (s >= kStFirstError) return s;
  // A script that answered the limits holds the answers of the windows that
  // follow them (the device), which no window now takes: the report ends
  // with 127, which stops the script, rather than asking the limits again
  // and reading the next answer as limits.
  if (scripted) return kStNoData;
  MsgErrorBox(kStNoData);
  return kOk;
}

// Scripted limits take the form their fields would give them: each value
// stored by the type and width of its field in the form ("'Desde':'N5'"),
// then quoted again.
std::string FitToForm(const std::string& values, const std::string& form) {
  // Values past the form's fields are kept as given; a field "'Desde':'N5'" gives spec "N5", so
  // its value goes through FmtFieldFromText('N', value, 5) before being quoted again with single
  // quotes.
  std::vector<std::string> fields = Items(form), given = Items(values);
  std::string out;
  for (size_t i = 0; i < given.size(); ++i) {
    std::string v = Unquote(given[i]);
    if (i < fields.size()) {
      size_t colon = StrFindTopLevel(fields[i], 0, ":");
      std::string spec = colon == std::string::npos ? std::string() : Unquote(fields[i].substr(colon + 1));
      int width = spec.size() > 1 ? Number(spec.substr(1)) : -1;
      if (width > 0) {
        ScratchScope scope;
        StrPair f = FmtFieldFromText(spec[0], StrOf(v), width);
        if (f.ok()) v.assign(f.view());
      }
    }
    if (i) out += ',';
    out += "'" + v + "'";
  }
  return out;
}

// Asks the limits in the form (the installed asker, else the next INPUT
// line, journalled as a confirmed form would be); the accepted values are
// remembered as the last limits. 122 when cancelled.
Status AskLimitValues(const std::string& acbound, std::string& filter) {
  std::string values;
  Status s;
  if (g_limits) {
    ScratchScope scope;
    // The form's title: the catalogue's text of message 0081, else the
    // engine's own.
    s = g_limits(MsgText("0081").view(), acbound, values, filter);
  } else {
    ScratchScope scope;
    StrPair line = CmdInputNextLine();
    values.assign(line.ok() ? line.view() : std::string_view());
    // An empty or missing INPUT line counts as cancelling the form.
    s = values.empty() ? Status{kStCancelled} : Status{kOk};
    if (s == kOk) values = FitToForm(values, acbound);
  }
  if (s) return s;
  if (!g_limits) {
    // Scripted limits stand for a confirmed form: journalled, and the last
    // accepted values that _ACCEPT$(n) reads in the report's template.
    OutputJournal(values);
    ScratchScope scope;
    DynStrSet(sl::kWork, sl::kDialogValues, StrOf(values));
  }
  g_last_limits = values;
  // Marks the limits as scripted when the input handle bits are set; PrintRange reads and clears
  // it.
  g_scripted_limits = SysVarBits(kVarInHnd) != 0;
  return kOk;
}

// Asks the limits unless flag 2 is set or there is no form; then prints the
// range.
Status AskLimits(const std::string& device_text, const std::string& tmpl, const std::string& range,
                 const std::string& cond, uint16_t flags, DeviceRecord* device, bool ask, const std::string& acbound) {
  std::string filter;
  if (!acbound.empty() && !(flags & 2)) {
    const Status s = AskLimitValues(acbound, filter);
    // Cleared on both paths before printing, so the report's own windows never come back.
    ScriptSetAgain(false);  // only the limits come back; the report's own windows do not
    if (s) return s;
  }
  ScriptSetAgain(false);
  return PrintRange(device_text, tmpl, range, filter, cond, flags, device, ask);
}

// A failed macro expansion leaves ACBOUND$ as stored.
std::string ExpandedAcBound() {
  std::string acbound = ReportParm(kParmAcBound);
  if (!acbound.empty()) {
    ScratchScope scope;
    StrPair m = MacroExpand(StrOf(acbound), 0);
    if (m.ok()) acbound.assign(m.view());
  }
  return acbound;
}

// The report of the definition on top of the parameter stack.
Status PrintDef(uint16_t flags) {
  Status s = ReportPrint(ReportParm(kParmDevice), ReportParm(kParmDocName), ReportParm(kParmDocSets),
                         ReportParm(kParmOpen), "", flags, nullptr, true);
  // A cancelled report counts as done.
  return s == kStCancelled ? Status{kOk} : s;
}

// Makes current the file that the definition's open list makes current (its
// last item's file, by name or number).
void SelectOpenFile() {
  std::vector<std::string> items = Items(ReportParm(kParmOpen));
  if (items.empty()) return;
  // The file is the part before ";" of the last open item: "3;x" selects file 3, a name is looked
  // up, and an unknown name changes nothing.
  std::string name = Trim(items.back().substr(0, items.back().find(';')));
  int n = Number(name);
  ScratchScope scope;
  uint16_t f = n > 0 ? static_cast<uint16_t>(n) : DictFileByName(StrOf(name));
  if (f) DictSelectFile(f);
}

// The definition's limits asked first, its report printed once they are
// accepted (the form is not asked again); 122 when the form is cancelled.
Status PrintDefAfterLimits() {
  SelectOpenFile();
  std::string acbound = ExpandedAcBound();
  if (!acbound.empty()) {
    std::string filter;
    if (Status s = AskLimitValues(acbound, filter)) return s;
  }
  // Flag 2 keeps AskLimits from asking again and ends ReportPrint's loop after one report.
  return PrintDef(2);
}

// A report definition that cannot be read: its file is missing (164, the
// file named), or the file has no lines of that number (147).
Status NoDefinition(const std::string& file, int n) {
  ScratchScope scope;
  StrPair found = PathFindFile(DynStrGet(sl::kSettings, sl::kAppFolder), StrOf(file));
  if (!found.ok() || found.empty()) {
    static constexpr auto kMissing = Cp1252(": no está aquí ni en la carpeta de la aplicación");
    return ErrIncident(kStFileNotFound, StrOf(file + std::string(kMissing.view())), true);
  }
  static constexpr auto kNone = Cp1252(" no tiene la definición ");
  static constexpr auto kLines = Cp1252(" (ninguna línea empieza por ");
  // The definition number is shown with two digits: 5 gives "05".
  const std::string number = (n < 10 ? "0" : "") + std::to_string(n);
  return ErrIncident(kStSyntax,
                     StrOf(file + std::string(kNone.view()) + std::to_string(n) + std::string(kLines.view()) + number + ")"),
                     true);
}

}  // namespace

void OutputSetLimitsAsker(ReportLimitsAsker asker) { g_limits = asker; }
void OutputSetWindowFieldReader(ReportWindowFieldFn fn) { g_window_field = fn; }

std::string ReportLastLimits() { return g_last_limits; }

std::string ReportParm(uint16_t n) {
  std::string v;
  {
    ScratchScope scope;
    StrPair p = ParmGet(n);
    if (!p.ok()) return {};
    v.assign(p.view());
  }
  // Every other parameter is evaluated by IfString; COND$ is macro-expanded first.
  if (IsRaw(n)) return v;
  if (n == kParmCond) {
    ScratchScope scope;
    StrPair m = MacroExpand(StrOf(v), 0);
    if (m.ok()) v.assign(m.view());
  }
  v = IfString(v);
  if (n == kParmDevice) {
    // Commas become " /" options: "LPT1,COPIES=2" gives "LPT1 /COPIES=2"; the search steps past
    // the inserted "/".
    for (size_t at = v.find(','); at != std::string::npos; at = v.find(',', at + 2)) v.replace(at, 1, " /");
  }
  return v;
}

std::string ReportRangeKey(std::string_view text, int which, Status* status) {
  // Item 3 is the "FILE" key's value, and naming a known file selects it as current.
  if (which == 3) {
    ScratchScope scope;
    StrPair v = StrKeyGetMode(StrOf(text), StrOf("FILE"), kKeyUnquoted);
    std::string name = v.ok() ? std::string(v.view()) : std::string();
    if (!name.empty()) {
      uint16_t f = DictFileByName(StrOf(name));
      if (f) DictSelectFile(f);
    }
    return name;
  }
  if (which != 1 && which != 2) {
    // Only 1 (from) and 2 (to) are otherwise accepted.
    if (status) *status = kStDataError;
    return {};
  }
  std::vector<std::string> items = Items(text);
  // A "/FILE=" key is no part of the items.
  for (auto& item : items) {
    size_t k = item.find(" /FILE");
    if (k != std::string::npos) item.resize(k);
  }
  std::string from, to;
  // One item is only the upper limit; two give both: "A,B /FILE=X" gives "A" and "B".
  if (items.size() == 1) to = items[0];
  else if (items.size() >= 2) from = items[0], to = items[1];
  std::string& pick = which == 1 ? from : to;
  std::string trimmed = Trim(pick);
  if (trimmed.empty()) return {};
  std::string v = IfString(trimmed);
  // An item that evaluates to itself is kept trimmed as written.
  return v == trimmed ? trimmed : v;
}

Status ReportRun(std::string_view device_text, std::string_view tmpl, std::string_view range,
                 std::string_view condition, std::string_view key_bound, uint16_t input, std::string_view progress,
                 std::string_view counter, DeviceRecord* device) {
  {
    ScratchScope scope;
    DimDeclareSystem(StrOf("_#("));
  }
  // Compiled expressions are forgotten only when the outermost run starts; a run inside a run
  // keeps them.
  static int depth = 0;
  struct Depth {
    Depth() {
      if (depth++ == 0) ReportForgetCompiled();
    }
    ~Depth() { --depth; }
  } nesting;
  // AUX is zero during the run and restored at its end, whatever the status.
  int16_t aux = SysVarGet(kVarAux);
  SysVarSet(kVarAux, 0);
  DeviceBufferScope gather;
  ReportState st;
  st.input = input;
  Status status = Prepare(st, RunTexts{std::string(tmpl), std::string(range), std::string(condition),
                                       std::string(key_bound), std::string(progress)});
  if (status == kOk) {
    Status c = Evaluate(st.run_cond);
    if (c >= kStFirstError) status = c;
    else if (c != 1) status = kStNoData;
  }
  bool own = device == nullptr;
  if (status == kOk) {
    // Its own device is opened from the text; a caller's device is copied in and written back
    // after the run.
    st.device = own ? DeviceOpen(device_text) : *device;
    status = st.device.status;
    if (status == kOk) {
      uint16_t first = DynStrCount(sl::kReportLines);
      status = ReportLoadTemplate(st);
      if (status == kOk) {
        ReportProgress(st);
        status = RecordLoop(st, std::string(counter));
        // Statuses up to and including a cancel are reported as success.
        if (status <= kStCancelled) status = kOk;
      }
      // The template's lines are popped whether the run succeeded or not.
      DynStrPopTo(sl::kReportLines, first);
    }
    if (!own) {
      // The caller's device goes on writing after the run: what the run
      // gathered goes out now, and a failure is the report's.
      if (Status f = DeviceFlush(st.device); f && status == kOk) status = f;
      *device = st.device;
    } else if (status) {
      // Its own device is closed on failure and finished on success.
      DeviceClose(st.device);
    } else {
      status = DeviceFinish(st.device);
    }
  }
  // A report's own header image ends with its own device.
  if (own) DynStrSet(sl::kWork, sl::kPdfHeaderImage, StrPair{});
  // AUXSTAT bits 1, 2 and 4 are cleared after every run.
  SysVarSet(kVarAuxStat, static_cast<int16_t>(SysVarBits(kVarAuxStat) & ~(1 | 2 | 4)));
  SysVarSet(kVarAux, aux);
  return status;
}

Status ReportPrintFile(std::string_view device_text, std::string_view file, std::string_view tmpl) {
  DeviceBufferScope gather;
  DeviceRecord d = DeviceOpen(device_text);
  if (d.status) {
    Status s = d.status;
    DeviceClose(d);
    return s;
  }
  uint16_t stream;
  {
    ScratchScope scope;
    stream = StrmOpen(StrOf(file), kStrmNoUpdate);
  }
  Status status = kOk;
  if (stream != kStrmNone) {
    if (!Trim(tmpl).empty()) {
      ScratchScope scope;
      StrPair first = StrmReadLine(stream, kStrmHere, kStrmLine);
      if (first.ok()) {
        uint16_t depth = DynStrCount(sl::kReturnBuffer);
        // The file's first line goes on the return buffer and the stream is the run's input; the
        // range makes "0" the repeat condition.
        status = DynStrPush(sl::kReturnBuffer, first);
        if (status == kOk) status = ReportRun("", tmpl, ",,0", "", "", stream, "", "", &d);
        DynStrPopTo(sl::kReturnBuffer, depth);
      }
    } else {
      for (;;) {
        ScratchScope scope;
        StrPair line = StrmReadLine(stream, kStrmHere, kStrmLine);
        if (!line.ok()) break;
        // Without a template each line is copied to the device with CR LF.
        status = DeviceWrite(d, std::string(line.view()) + "\r\n");
        if (status) break;
      }
    }
    StrmClose(stream);
  }
  if (status) {
    DeviceClose(d);
    return status;
  }
  return DeviceFinish(d);
}

Status ReportOpenAndRun(std::string_view device_text, std::string_view tmpl, std::string_view range,
                        std::string_view condition, std::string_view key_bound, DeviceRecord* device, bool ask) {
  return OpenAndRun(std::string(device_text), std::string(tmpl), std::string(range), std::string(condition),
                    std::string(key_bound), device, ask);
}

Status ReportPrint(std::string_view device_text, std::string_view tmpl_text, std::string_view range,
                   std::string_view open, std::string_view condition, uint16_t flags, DeviceRecord* device,
                   bool ask_device) {
  std::string tmpl(tmpl_text);
  uint16_t proc = 0;
  bool loaded = false;
  // "template;procedure" loads the procedure for this print; it is unloaded before returning.
  size_t semi = tmpl.find(';');
  if (semi != std::string::npos) {
    std::string name = Trim(tmpl.substr(semi + 1));
    tmpl = Trim(tmpl.substr(0, semi));
    if (!name.empty()) {
      ScratchScope scope;
      uint16_t p = ExecLoadProc(StrOf(name));
      if (p >= kStFirstWarning) return p;
      proc = p;
      loaded = true;
    }
  }
  Status s = kOk;
  std::string open_state = Trim(open);
  if (!open_state.empty()) {
    ScratchScope scope;
    s = DataFileOpenState(StrOf(open_state));
    // An open state answering 2 counts as no data.
    if (s == 2) s = kStNoData;
  }
  if (s < 2) {
    // The limits come back after each report until they are cancelled; a
    // script that has ended cancels them from the second round on.
    for (bool again = false;; again = true) {
      std::string acbound = ExpandedAcBound();
      ScriptSetAgain(again);
      s = AskLimits(std::string(device_text), tmpl, std::string(range), std::string(condition), flags, device,
                    ask_device, acbound);
      ScriptSetAgain(false);
      // With a form and no flag 2, the report is printed again after each accepted round, until a
      // status above 2 ends it.
      if (s > 2 || acbound.empty() || (flags & 2)) break;
    }
  }
  if (!open_state.empty()) {
    ScratchScope scope;
    // A set open state is restored even when printing failed.
    DataFileOpenState(StrOf("RESTORE"));
  }
  if (loaded) ExecUnloadProc(proc);
  return s;
}

Status ReportMenuText(std::string_view text, uint16_t flags) {
  std::vector<std::string> items = Items(text);
  if (items.size() == 2) {
    std::string name = Trim(items[0]);
    int n = Number(items[1]);
    std::string ext = std::filesystem::path(name).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // "name,n" is definition n of name.PPN, the extension added when absent; names with another
    // extension fall through.
    if (n > 0 && (ext.empty() || ext == ".PPN")) {
      if (ext.empty()) name += ".PPN";
      Status pushed;
      {
        ScratchScope scope;
        pushed = ParmPushDef(StrOf(name), 1, n);
      }
      if (pushed != kOk) return NoDefinition(name, n);
      std::string set = ReportParm(kParmSet);
      Status s = kOk;
      if (!Trim(set).empty()) {
        ScratchScope scope;
        StrPair m = MacroExpand(StrOf(set), 0);
        s = m.ok() ? ExpExecute(m) : StrError(m);
      }
      // Flag 4 asks the limits first and prints once.
      if (s == kOk) s = (flags & 4) ? PrintDefAfterLimits() : PrintDef(flags);
      ParmPop();
      // Scripted limits of this definition never reach a later one.
      g_scripted_limits = false;
      return s == kStCancelled ? Status{kOk} : s;
    }
  }
  if (items.size() >= 5) {
    // A window-definition line: run as the AcceptRun verb runs it.
    ScratchScope scope;
    return AppVerbDispatch(AppVerbWord(kVerbAcceptRun, kOk), StrOf(text));
  }
  // Two items with a positive number but another extension are a syntax error.
  if (items.size() >= 2 && Number(items[1]) > 0) return ErrIncident(kStSyntax, StrOf(text), true);
  std::string t(text);
  std::replace(t.begin(), t.end(), ':', ',');
  // ":" counts as ",", so "PRN:REP.TXT /FILE=CLI" gives device "PRN", template "REP.TXT" and open
  // list "CLI"; with ReportMenuItem's flags 0, flags+1 is 1, so empty LIMITS$ takes the window
  // fields.
  Status s = ReportPrint(ReportRangeKey(t, 1), ReportRangeKey(t, 2), "", ReportRangeKey(t, 3), "",
                         static_cast<uint16_t>(flags + 1), nullptr, true);
  return s == kStCancelled ? Status{kOk} : s;
}

Status ReportMenuItem(std::string_view text) { return ReportMenuText(text, 0); }

}  // namespace eng
