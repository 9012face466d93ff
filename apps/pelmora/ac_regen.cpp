#include "apps/pelmora/ac_regen.h"

#include <map>
#include <string>
#include <vector>

#include "apps/pelmora/ac_balance.h"
#include "apps/pelmora/ac_dates.h"
#include "apps/pelmora/ac_post.h"
#include "apps/pelmora/ac_rel_cache.h"
#include "apps/pelmora/ac_text.h"
#include "core/expr/exp_eval.h"
#include "core/store/dyn_strings.h"
#include "core/store/module_parms.h"
#include "core/store/string_lists.h"
#include "core/text/scratch_arena.h"
#include "data/dict/record_buffer.h"
#include "data/records/hooked_write.h"
#include "data/records/record_layer.h"
#include "data/rules/related_records.h"
#include "data/rules/relup_rules.h"
#include "data/rules/selection_set.h"

namespace eng::pelmora {

namespace {

constexpr const char* kRegenContexts = "RESETBAL,REGENBAL,FITACC";
enum RegenStep : uint16_t { kResetBal = 1, kRegenBal, kFitAcc };
constexpr const char* kUncloseContexts = "UNCLOSE,UNOPEN,REGEN";
enum UncloseStep : uint16_t { kUnclose = 1, kUnopen, kRegen };

bool Blank(const std::string& text) { return AcTrim(text).empty(); }

// 1 when the condition holds on the current records (an empty one always
// does), 0 when not, or its failure.
Status Holds(const std::string& condition) {
  if (Blank(condition)) return 1;
  ScratchScope scope;
  return ExpEvalCond(StrOf(condition));
}

// The slot list of RELOPT% in the context selected, for the journal's rules
// loaded at `mark`.
std::string JournalSlots(uint16_t mark) {
  ScratchScope scope;
  StrPair slots = DataFileLineExpr(StrOf(AcParm(kParmRelOpt)), mark);
  return slots.ok() ? slots.str() : std::string();
}

// The journal's rules loaded (they stay for the caller); the list count they
// were loaded at.
Status JournalRules(const AcBooks& b, uint16_t* mark) {
  *mark = RelUpdBase(b.journal);
  if (*mark == 0xFFFF) *mark = DynStrCount(sl::kRelUpdateRules);
  return AcRulesOn(b);
}

// The period records of the months from `from` to `to` that satisfy COND$.
Status ResetPeriods(const AcBooks& b, DateYmd from, DateYmd to, AcSteps& steps) {
  const std::string condition = AcParm(kParmCond);
  // Key 2 of the period file begins with the date: collect the keys first,
  // then delete record by record.
  std::vector<std::string> keys;
  Status s = AcWalk(b.period, 2, AcDateText(from), AcDateText(to), [&]() -> Status {
    const Status holds = Holds(condition);
    if (holds >= kStFirstError) return holds;
    if (holds == 1) keys.push_back(AcKeyText(b.period, 1));
    return kOk;
  });
  if (s) return s;
  for (const std::string& k : keys) {
    ScratchScope scope;
    if (DataFileLocate(b.period, 1, StrOf(k), 0) != kOk) continue;
    if (Status d = DataFileDelete(b.period, 0)) return d;
    if (Status p = steps.Step()) return p;
  }
  return kOk;
}

// Every journal line of the days through the journal's rules (+1 pass). A
// slot list usually gives the same rule text for every line: each text is
// read once, and the records the rules update are written once at the end
// (ac_rel_cache.h).
Status RepostJournal(const AcBooks& b, DateYmd from, DateYmd to, AcSteps& steps) {
  uint16_t mark = 0;
  if (Status s = JournalRules(b, &mark)) return s;
  const std::string slots = JournalSlots(mark);
  AcRelCacheScope kept;
  std::map<std::string, AcRelRulePass> passes;
  // The pass of the previous line: the next line usually has the same text.
  const std::pair<const std::string, AcRelRulePass>* last = nullptr;
  // Without a slot list the text is slot 0's alone, whatever the line.
  const bool same_text = AcTrim(slots).empty();
  std::string fixed_text;
  if (same_text) {
    ScratchScope scope;
    StrPair text = RelRuleText(b.journal, StrOf(slots));
    if (!text.ok()) return StrError(text);
    fixed_text.assign(text.view());
  }
  Status s = AcWalk(b.journal, 1, AcDateText(from), AcDateText(to), [&]() -> Status {
    {
      ScratchScope scope;
      StrPair text = same_text ? StrOf(fixed_text) : RelRuleText(b.journal, StrOf(slots));
      if (!text.ok()) return StrError(text);
      if (!last || last->first != text.view()) {
        std::string rules = text.str();
        auto pass = passes.find(rules);
        if (pass == passes.end()) pass = passes.emplace(rules, AcRelRulePass(rules)).first;
        last = &*pass;
      }
    }
    if (Status r = last->second.Run(b.journal)) return r;
    return steps.Step();
  });
  return s ? s : kept.Flush();
}

// SET$ executed on every chart record with a full-length code, which is
// then rewritten.
Status FitAccounts(const AcBooks& b, AcSteps& steps) {
  const std::string set = AcParm(kParmSet);
  if (Blank(set)) return kOk;
  std::vector<std::string> codes;
  Status s = AcWalk(b.chart, 1, "", "\xff", [&]() -> Status {
    std::string key = AcKeyText(b.chart, 1);
    if (key.size() == b.code_len && key.back() != ' ') codes.push_back(std::move(key));
    return kOk;
  });
  if (s) return s;
  for (const std::string& code : codes) {
    ScratchScope scope;
    if (DataFileLocate(b.chart, 1, StrOf(code), 0) != kOk) continue;
    if (Status w = DataFileRelFollow(b.chart, StrOf(set), 0); w >= kStFirstError) return w;
    if (Status p = steps.Step()) return p;
  }
  return kOk;
}

// Writes the totals of a range into the account's chart record (created
// when missing).
Status StoreTotals(const AcBooks& b, const std::string& account, const AcBalance& r) {
  {
    ScratchScope scope;
    Status s = DataFileReadByKeyText(b.chart, 1, StrOf(account));
    if (s >= kStFirstError) return s;
  }
  if (Status s = AcSetFieldAmount(b.chart, b.c_debit, r.debit)) return s;
  if (Status s = AcSetFieldAmount(b.chart, b.c_credit, r.credit)) return s;
  Status s = DataFileUpdateRecord(b.chart);
  return s >= kStFirstError ? s : kOk;
}

// The journal lines of a day that satisfy the condition, deleted through
// the journal's rules with the slot list.
Status DeleteDayLines(const AcBooks& b, DateYmd day, const std::string& condition, const std::string& slots,
                      AcSteps& steps) {
  std::vector<std::string> keys;
  const std::string d = AcDateText(day);
  Status s = AcWalk(b.journal, 1, d, d, [&]() -> Status {
    const Status holds = Holds(condition);
    if (holds >= kStFirstError) return holds;
    if (holds == 1) keys.push_back(AcKeyText(b.journal, 1));
    return kOk;
  });
  if (s) return s;
  for (const std::string& k : keys) {
    ScratchScope scope;
    if (DataFileLocate(b.journal, 1, StrOf(k), 0) != kOk) continue;
    if (Status del = DataFileWriteHooked(kWriteDelete, b.journal, StrOf(slots), StrPair{}); del >= kStFirstError)
      return del;
    if (Status p = steps.Step()) return p;
  }
  return kOk;
}

}  // namespace

Status AcRegenBalances(const AcBooks& b, DateYmd from, DateYmd to, const AcProgress& progress) {
  if (from == 0 || to == 0 || from > to) return kStDataError;
  AcProcessContext context;
  context.Select(kResetBal, kRegenContexts);
  AcSteps steps{progress};
  const DateYmd first = AcMonthEdge(from, 2), last = AcMonthEdge(to, 3);
  if (Status s = ResetPeriods(b, first, last, steps)) return s;
  context.Select(kRegenBal, "");
  if (Status s = RepostJournal(b, first, last, steps)) return s;
  context.Select(kFitAcc, "");
  return FitAccounts(b, steps);
}

Status AcSetBalances(const AcBooks& b, DateYmd from, DateYmd to, const AcProgress& progress) {
  AcSteps steps{progress};
  std::string account = AcPadCode("", '0', b.code_len);
  for (;;) {
    account = AcNextAccount(b, account, from, to, 2);
    if (account.empty()) return kOk;
    AcBalance r = AcRangeBalance(b, account, from, to, "", kDiaryAll);
    if (r.status) return r.status;
    if (Status s = StoreTotals(b, account, r)) return s;
    if (Status s = steps.Step()) return s;
  }
}

Status AcUncloseYear(const AcBooks& b, DateYmd closing, const AcProgress& progress) {
  if (closing == 0) return kStDataError;
  AcProcessContext context;
  context.Select(0, kUncloseContexts);
  AcSteps steps{progress};
  uint16_t mark = 0;
  if (Status s = JournalRules(b, &mark)) return s;
  const DateYmd opening = DateShift(closing, 1, kDateDay);
  for (const auto& [step, day] : {std::pair{kUnclose, closing}, std::pair{kUnopen, opening}}) {
    context.Select(step, "");
    const std::string condition = AcParm(kParmRdCond);
    if (Blank(condition)) continue;
    if (Status s = DeleteDayLines(b, day, condition, JournalSlots(mark), steps)) return s;
  }
  const DateYmd start = DateShift(opening, -1, kDateYear);
  if (Status s = AcSetYearOpening(start)) return s;
  context.Select(kRegen, "");
  if (const std::string set = AcParm(kParmSet); !Blank(set)) {
    ScratchScope scope;
    if (Status s = ExpExecute(StrOf(set)); s >= kStFirstError) return s;
  }
  // The month of the opening is regenerated too: its period records lose
  // what the opening lines had put into them.
  return AcRegenBalances(b, start, AcMonthEdge(opening, 3), progress);
}

}  // namespace eng::pelmora
