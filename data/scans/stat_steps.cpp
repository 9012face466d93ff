/*
 * Runs statistic steps. StatStepsStatement opens the definition's window through the installed
 * screen services, then reads the target file and the step list from the parameters. StatSteps may
 * first define a temporary structure, then opens the accumulation file and runs each listed
 * command, sending Perform items to StatStep. StatStep loads the source's relational rules and
 * calls StatAccumulate with bounds, search terms and condition taken under the source's parameter
 * context. g_screen is shared state set by StatSetScreenServices, and it must be set before the
 * statement can run.
 */
#include "data/scans/stat_steps.h"

#include <string>

#include "core/expr/exp_eval.h"
#include "core/messages/err_register.h"
#include "core/messages/msg_box.h"
#include "core/start/app_verbs.h"
#include "core/store/dyn_strings.h"
#include "core/store/module_parms.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "core/text/str_items.h"
#include "data/dict/dict_define.h"
#include "data/dict/dict_query.h"
#include "data/records/file_ctrl.h"
#include "data/records/record_layer.h"
#include "data/records/struct_scope.h"
#include "data/rules/relup_rules.h"
#include "data/scans/stat_scan.h"

namespace eng {

namespace {

// Any member may be null. Callers check each one: a missing open makes the statement fail, a
// missing field_text gives an empty bound, and a missing close is skipped.
StatScreenServices g_screen;
// Its count is read before a step loads rules and is handed to RelUpdRelease afterwards.
constexpr uint16_t kRulesList = 7;
constexpr uint16_t kScrStatSteps = 2;

// Read-modify-write that keeps the other bits. For example, with now 0x5 and bits 0x2, on gives
// 0x7, and off applied to 0x7 gives 0x5.
void SetBits(SysVar v, uint16_t bits, bool on) {
  uint16_t now = SysVarBits(v);
  SysVarSet(v, int16_t(on ? (now | bits) : (now & ~bits)));
}

std::string Parm(uint16_t n) {
  ScratchScope scope;
  return ParmGet(n).str();
}

// The RD_COND$ terms joined with "&&", empty terms skipped.
std::string SearchTerms() {
  ScratchScope scope;
  StrPair terms = ParmGet(kParmRdCond);
  std::string out;
  const uint16_t n = StrItemCount(terms, ',');
  for (uint16_t i = 1; i <= n; ++i) {
    StrPair t = StrItem(terms, ',', i);
    // Blank or empty terms are dropped, so "x>1,,y<2" gives "x>1&&y<2".
    if (t.view().find_first_not_of(' ') == std::string_view::npos) continue;
    if (!out.empty()) out += "&&";
    out += t.str();
  }
  return out;
}

}  // namespace

void StatSetScreenServices(const StatScreenServices& services) { g_screen = services; }

// An n of 1 picks item 1 and any other n picks item 2. A failed evaluation gives an empty bound,
// not an error.
std::string StatBoundValue(int n) {
  ScratchScope scope;
  StrPair limits = ParmGet(kParmLimits);
  if (limits.empty()) return g_screen.field_text ? g_screen.field_text(n == 1 ? 1 : 2) : std::string();
  StrPair v = ExpEvalStr(StrItem(limits, ',', n == 1 ? 1 : 2));
  return v.ok() ? v.str() : std::string();
}

Status StatLoadStruct() {
  ScratchScope scope;
  // Items in quotes may hold commas of their own (the field list).
  StrPair s = ParmGet(kParmStruct);
  return StructScopeDefine(StrUnquote(StrItem(s, ',', 1)), StrUnquote(StrItem(s, ',', 2)),
                           StrUnquote(StrItem(s, ',', 3)));
}

Status StatStep(uint16_t file, StrPair step) {
  std::string ctx, options;
  uint16_t source = 0;
  {
    ScratchScope scope;
    source = DictFileNumber(uint16_t(ExpEvalInt(StrItem(step, ',', 1))));
    options = StrItemRest(step, ',').str();
    // The caller's context is saved before item 1 is set to the source's name, so the restore at
    // the end puts it back on every path.
    ctx = ParmCtxSave().str();
    ParmCtxSet(1, DictFileName(source));
  }
  // Semicolons stand for commas that would otherwise split the step text. For example, "3,a;b"
  // gives options "a,b".
  for (char& c : options)
    if (c == ';') c = ',';
  // Zero open_flags means the source is closed, so this step opens it and must close it again.
  const bool opened = DataFileCtrl(source).open_flags == 0;
  Status s = kOk;
  if (opened) {
    s = DataFileOpen(source, kOpenReadOnly);
    // Open statuses up to kStEndOfData count as success.
    if (s <= kStEndOfData) s = kOk;
  }
  const uint16_t count = DynStrCount(kRulesList);
  // Each later stage runs only while s is still zero.
  if (!s) s = RelUpdLoadLocal(source, StrPair{});
  if (!s) {
    ScratchScope scope;
    std::string rule = RelRuleText(source, StrOf("'" + options + "'")).str();
    if (rule.empty()) {
      s = ErrIncident(kStDataError, StrOf("No hay RELOPT definido"), false);
    } else {
      // StatBoundValue(1) gives the lower bound and StatBoundValue(0) the upper.
      const std::string from = StatBoundValue(1), to = StatBoundValue(0), search = SearchTerms(),
                        cond = Parm(kParmCond);
      const uint16_t key = uint16_t(ExpEvalInt(StrOf(Parm(kParmIndex))));
      s = StatAccumulate(source, file, key, StrOf(from), StrOf(to), StrOf(search), StrOf(cond), StrOf(rule),
                         StrPair{}, 1);
    }
  }
  // Cleanup runs whatever s is. The file is closed only if this step opened it.
  RelUpdRelease(source, count);
  if (opened) DataFileClose(source);
  ParmCtxRestore(StrOf(ctx));
  return s;
}

Status StatSteps(uint16_t file, StrPair steps) {
  const std::string list = steps.str();
  const uint16_t previous = DictFileNumber(0);
  // A number past the dictionary's count asks for a temporary structure. Once it is defined, the
  // new last file becomes the target.
  const bool temporary = file > DictFileCount();
  Status s = kOk;
  if (temporary) {
    const uint16_t depth = DictScopeDepth();
    s = StatLoadStruct();
    if (s) {
      if (DictScopeDepth() > depth) StructScopeRestore();  // a definition that failed half way
      return s;
    }
    file = DictFileCount();
  }
  SetBits(kVarUpStat, kUpStatScan, true);
  Status opened = StatVirtualFile(file, kOpenExclusive);
  // Only kStEndOfData runs the steps. A status above it is returned, and one below leaves s at kOk
  // with nothing run.
  if (opened == kStEndOfData) {
    // Setting s here keeps the loop from starting.
    if (list.empty()) s = kStDataError;
    const uint16_t n = StrItemCount(StrOf(list), ',');
    for (uint16_t i = 1; i <= n && s == kOk; ++i) {
      ScratchScope scope;
      StrPair command = ExpEvalStr(StrItem(StrOf(list), ',', i));
      if (!command.ok()) {
        s = StrError(command);
        break;
      }
      AppCommand c = AppParseVerb(command);
      const std::string rest = c.rest.str();
      // Perform items run as one StatStep. Any other verb is dispatched as an ordinary command.
      if (AppVerbOf(c.verb_and_status) == kVerbPerform) s = StatStep(file, StrOf(rest));
      else s = AppVerbDispatch(c.verb_and_status, StrOf(rest));
    }
  } else if (opened > kStEndOfData) {
    s = opened;
  }
  // The file is closed whenever the open did not fail.
  if (opened <= kStEndOfData) StatVirtualFile(file, 0);
  SetBits(kVarUpStat, kUpStatScan, false);
  if (temporary) StructScopeRestore();
  DictSelectFile(previous);
  if (s) MsgErrorBox(s);
  return s;
}

Status StatStepsStatement(StrPair definition) {
  // Without an open service the statement fails before touching any state.
  if (!g_screen.open) return kStNotAvailable;
  SetBits(kVarScrStat, kScrStatSteps, true);
  // When the open fails, close is not called.
  if (Status s = g_screen.open(definition)) return s;
  uint16_t file = 0;
  std::string steps;
  {
    ScratchScope scope;
    file = uint16_t(ExpEvalInt(StrItem(ParmGet(kParmReset), ',', 1)));
    steps = ParmGet(kParmSteps).str();
  }
  Status s = StatSteps(file, StrOf(steps));
  if (g_screen.close) g_screen.close();
  return s;
}

}  // namespace eng
