#include "apps/pelmora/ac_close.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "apps/pelmora/ac_balance.h"
#include "apps/pelmora/ac_layout.h"
#include "apps/pelmora/ac_post.h"
#include "apps/pelmora/ac_regen.h"
#include "apps/pelmora/ac_text.h"
#include "core/expr/exp_eval.h"
#include "core/expr/exp_parm_file.h"
#include "core/messages/err_names.h"
#include "core/messages/err_register.h"
#include "core/messages/log.h"
#include "core/messages/msg_catalog.h"
#include "core/store/dyn_strings.h"
#include "core/store/module_parms.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "data/dict/record_buffer.h"
#include "data/records/file_ctrl.h"
#include "data/records/hooked_write.h"
#include "data/records/record_layer.h"
#include "data/rules/relup_rules.h"
#include "data/trans/trans_parms.h"
#include "data/trans/trans_run.h"

namespace eng::pelmora {

namespace {

constexpr const char* kCloseContexts = "AMOR,STOCK,TAX,LOWI,RESET,CLOSE,OPEN,REGEN";
constexpr int kCloseSteps = 8;
constexpr std::array<const char*, kCloseSteps> kSwitches = {"_AMOR", "_EXIS", "_TASA", "_PEGA",
                                                           "_CIER", "_CIER", "_APER", "1"};
constexpr std::array<const char*, kCloseSteps> kLogFormats = {
    "\r\nStep#1. Amortization %s", "\r\nStep#2. Stocks %s",      "\r\nStep#3. Taxes %s",
    "\r\nStep#4. Loss & Profits %s", "\r\nStep#5. Reset Accounts %s", "\r\nStep#6. Close Year %s",
    "\r\nStep#7. Open Year %s",    "\r\nStep#8. Set account balances %s"};
constexpr std::array<const char*, 3> kProcedures = {"PLAMORT.PRC", "PLSTOCK.PRC", "PLTAXES.PRC"};
enum Step { kAmor = 1, kStock, kTax, kLowi, kReset, kClose, kOpen, kRegen };

constexpr const char* kInProgressMsg = "0016";
// A step whose switch the form left off was not chosen: nobody cancelled it.
constexpr const char* kNotChosen = "no elegido";
constexpr const char* kDoneMsg = "0005";
constexpr const char* kUndefinedMsg = "0010";
constexpr uint16_t kTransAllKnown = 0xFFFF;
constexpr uint16_t kTransRewriteAll = kTransImport | kTransUpdate | kTransBatch;  // 259

// Appends a step's line to the close's log: the format with the text in
// parentheses in place of its "%s".
void LogStep(int k, const std::string& text) {
  std::string line = kLogFormats[static_cast<size_t>(k - 1)];
  line.replace(line.find("%s"), 2, "(" + text + ")");
  ScratchScope scope;
  LogAppendLine(LogPath(), StrOf(line));
}

std::string Message(const char* number) {
  ScratchScope scope;
  return MsgText(number).str();
}

// Every occurrence of a mark replaced.
void ReplaceAll(std::string& text, std::string_view mark, std::string_view value) {
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
    text.replace(at, mark.size(), value);
}

// One close: its books, its year and the journal's rules.
class CloseRun {
 public:
  CloseRun(const AcBooks& b, DateYmd start, DateYmd end, DateYmd next, const AcProgress& progress)
      : b_(b), start_(start), end_(end), next_(next), steps_{progress} {}

  // The journal's rules, loaded for the close when they are not (and
  // released by Release): the lines written go into the accumulations.
  Status LoadRules() {
    rule_mark_ = RelUpdBase(b_.journal);
    if (rule_mark_ != 0xFFFF) return kOk;
    rule_mark_ = DynStrCount(sl::kRelUpdateRules);
    loaded_ = true;
    if (Status s = AcRulesOn(b_)) return s;
    return kOk;
  }
  void Release() {
    if (loaded_) RelUpdRelease(b_.journal, rule_mark_);
  }

  // Before step k: 1 when it is to run, 0 when its switch is off, or the
  // failure of its SET$.
  Status Before(int k) {
    SysVarSet(kVarAux, static_cast<int16_t>(k));
    bool on;
    {
      ScratchScope scope;
      on = ExpEvalCond(StrFromC(kSwitches[static_cast<size_t>(k - 1)])) == 1;
    }
    if (!on) {
      LogStep(k, kNotChosen);
      return 0;
    }
    const std::string set = AcParm(kParmSet);
    if (!AcTrim(set).empty()) {
      ScratchScope scope;
      if (Status s = ExpExecute(StrOf(set)); s >= kStFirstError) return s;
    }
    LogStep(k, Message(kInProgressMsg));
    return 1;
  }

  // After step k: its line with the status's name; the status.
  static Status After(int k, Status status) {
    std::string name;
    if (status == kOk) {
      name = Message(kDoneMsg);
    } else {
      ScratchScope scope;
      name = ErrName(status).str();
    }
    LogStep(k, name);
    return status;
  }

  Status Run(int k) {
    switch (k) {
      case kAmor:
      case kStock:
      case kTax: {
        ScratchScope scope;
        return ExpLoadParmFile(StrFromC(kProcedures[static_cast<size_t>(k - 1)]), 1);
      }
      case kLowi: return Regularise();
      case kReset: return ResetChart();
      case kClose: return CloseAccounts();
      case kOpen: return OpenAccounts();
      case kRegen: return AcSetBalances(b_, next_, DateShift(end_, 1, kDateYear), steps_.progress);
      default: return kOk;
    }
  }

 private:
  // The slot list of the step's RELOPT%.
  std::string Slots() const {
    ScratchScope scope;
    StrPair slots = DataFileLineExpr(StrOf(AcParm(kParmRelOpt)), rule_mark_);
    return slots.ok() ? slots.str() : std::string();
  }

  // One journal line from the step's WR_EXP$: 0 written, 127 when its
  // condition was false (nothing to write), or a failure.
  Status WriteLine(const std::string& account, const char* description, DecValue amount) {
    std::string line = AcParm(kParmWrExp);
    if (AcTrim(line).empty()) {
      ScratchScope scope;
      return ErrIncident(kStDataError, StrOf("WR_EXP$ " + Message(kUndefinedMsg)), false);
    }
    std::string amount_text;
    {
      ScratchScope scope;
      StrPair t = DecToText(amount);
      amount_text = t.ok() && t.len ? t.str() : "0";
    }
    ReplaceAll(line, "%AMNT%", amount_text);
    ReplaceAll(line, "%DESC%", description);
    ReplaceAll(line, "%ACCT%", account);
    // A line starts from a blank record: what the searches read before
    // must not reach the fields the template leaves alone.
    if (Status s = DataFileMove(b_.journal, 1); s != 3) return s >= kStFirstError ? s : Status{kStDataError};
    const std::string slots = Slots();
    ScratchScope scope;
    Status s = DataFileWriteStep(b_.journal, StrOf(line), StrOf(slots));
    if (s == kOk) LogTrace(BufRecord(b_.journal, kBufCurrent), kTraceLog);
    return s;
  }

  // The account's balance of the year cancelled; its amount added to the
  // total when a line was written.
  Status CloseAccount(const std::string& account, const char* description, DecValue* total) {
    AcBalance r = AcRangeBalance(b_, account, start_, end_, "", kDiaryAll);
    if (r.status) return r.status;
    const DecValue balance = r.debit - r.credit;
    Status s = WriteLine(account, description, balance);
    if (s == kOk) *total += balance;
    if (s == kStNoData) s = kOk;
    if (s == kOk) s = steps_.Step();
    return s;
  }

  // The accounts of a group ("code;mode" item) with movements in the year.
  Status CloseGroup(const std::string& item, DecValue* total) {
    const std::string group = AcTrim(item.substr(0, item.find(';')));
    if (group.empty()) return kOk;
    std::string account = AcPadCode(group, '0', b_.code_len);
    for (int mode = 3;; mode = 2) {
      account = AcNextAccount(b_, account, start_, end_, mode);
      if (account.empty() || account.compare(0, group.size(), group) != 0) return kOk;
      if (Status s = CloseAccount(account, "_CPTG$", total)) return s;
    }
  }

  // A layout line's accounts, then its total to the result account.
  Status CloseList(const std::string& list) {
    DecValue total = 0;
    for (const std::string& item : AcSplit(list, ','))
      if (Status s = CloseGroup(item, &total)) return s;
    if (total == 0) return kOk;
    Status s = WriteLine(AcVarText("_CTAP$"), "_CPTG$", -total);
    return s == kStNoData ? Status{kOk} : s;
  }

  Status Regularise() {
    Status st = kOk;
    const std::string names = AcLayoutNames(AcVarNumber("_EABR") != 0 ? 2 : 4, &st);
    if (st) return st;
    // The account lists are read while the layout is on top of the
    // parameter stack; the lines are written with the window's parameters
    // on top again.
    std::vector<std::string> lists;
    for (const std::string& name : AcSplit(names, ',')) lists.push_back(AcLayoutAccounts(name));
    ParmPop();
    for (const std::string& list : lists)
      if (Status s = CloseList(list)) return s;
    return kOk;
  }

  // Every chart record rewritten after WR_EXP$ ran on it, in batch mode.
  Status ResetChart() {
    TransParmsClear();
    if (Status s = TransParmSet(kTpWrExp, AcParm(kParmWrExp))) return s;
    const int16_t current = SysVarGet(kVarCurFil);
    SysVarSet(kVarCurFil, static_cast<int16_t>(b_.chart));
    // The transaction takes the chart for itself and closes it; the later
    // steps' lines update it through the rules: it opens again as it was.
    const AcFileState chart(b_.chart);
    Status s = TransRun("", kTransAllKnown, kTransRewriteAll,
                        [this](uint32_t, StrPair) -> Status { return steps_.Step(); }, nullptr);
    SysVarSet(kVarCurFil, current);
    if (Status o = chart.Reopen(); o && s < kStFirstError) s = o;
    return s >= kStFirstError || s == kStCancelled ? s : Status{kOk};
  }

  Status CloseAccounts() {
    DecValue total = 0;
    std::string account = AcPadCode("", '0', b_.code_len);
    for (;;) {
      account = AcNextAccount(b_, account, start_, end_, 2);
      if (account.empty()) return kOk;
      if (Status s = CloseAccount(account, "_CPTC$", &total)) return s;
    }
  }

  // Each chart record whose RD_COND$ holds gets a line of RD_EXP$'s amount.
  Status OpenAccounts() {
    const std::string condition = AcParm(kParmRdCond), amount = AcParm(kParmRdExp);
    std::vector<std::pair<std::string, DecValue>> lines;
    Status s = AcWalk(b_.chart, 1, "", "\xff", [&]() -> Status {
      ScratchScope scope;
      const Status holds = AcTrim(condition).empty() ? Status{1} : ExpEvalCond(StrOf(condition));
      if (holds >= kStFirstError) return holds;
      if (holds == 1) lines.emplace_back(AcFieldText(b_.chart, b_.c_code), ExpEvalNum(StrOf(amount)));
      return kOk;
    });
    if (s) return s;
    bool written = false;
    for (const auto& [code, value] : lines) {
      Status w = WriteLine(code, "_CPT1$", value);
      if (w == kStNoData) continue;
      if (w) return w;
      written = true;
      if (Status p = steps_.Step()) return p;
    }
    return written ? Status{kOk} : Status{kStNoData};
  }

  const AcBooks& b_;
  DateYmd start_, end_, next_;
  AcSteps steps_;
  uint16_t rule_mark_ = 0xFFFF;
  bool loaded_ = false;
};

}  // namespace

Status AcCloseYear(const AcBooks& b, const AcProgress& progress) {
  AcProcessContext context;
  const DateYmd start = AcVarDate("FAPE$"), end = AcVarDate("_FINI$"), next = AcVarDate("_FFIN$");
  if (start == 0 || end == 0 || next == 0 || end < start || next <= end) return kStDataError;
  if (Status s = AcEntriesBalance(b, AcDateText(start), AcDateText(end))) return s;
  {
    ScratchScope scope;
    LogSetPath(StrFromC(kAcCloseLog));
    ExpExecute(StrOf("DSC1#=0"));
  }
  context.Select(0, kCloseContexts);
  // The steps' statements work on the journal.
  const int16_t current = SysVarGet(kVarCurFil);
  SysVarSet(kVarCurFil, static_cast<int16_t>(b.journal));
  CloseRun run(b, start, end, next, progress);
  Status status = run.LoadRules();
  for (int k = 1; k <= kCloseSteps && status == kOk; ++k) {
    const Status before = run.Before(k);
    if (before == 1) status = CloseRun::After(k, run.Run(k));
    else if (before != 0) status = before;
  }
  run.Release();
  SysVarSet(kVarCurFil, current);
  if (status) return status;
  context.Select(0, "");
  return AcSetYearOpening(next);
}

}  // namespace eng::pelmora
