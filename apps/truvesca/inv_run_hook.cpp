/*
 * Reads the invoicing window's definition from the step parameter contexts, turns it into the
 * InvRunWindow callbacks, runs InvRun and reports the outcome in a message box. InvRunFromWindow
 * first saves the parameter context and the current file and reads the definition once
 * (ReadDefinition). It then runs BEGIN's SET$ itself, so that the series it sets can be read from
 * the invoice buffer. Each lambda selects its step context and current file before evaluating
 * anything, and each captures the local RunDefinition by reference, so the callbacks are only
 * usable while InvRunFromWindow runs. FD$ sits on stack 36 for the run, and the context and
 * current file are restored on every return.
 */
#include "apps/truvesca/inv_run_hook.h"

#include <string>

#include "apps/truvesca/inv_parms.h"
#include "apps/truvesca/inv_run.h"
#include "apps/truvesca/truvesca_head.h"
#include "core/expr/exp_eval.h"
#include "core/expr/macros.h"
#include "core/messages/err_names.h"
#include "core/messages/err_register.h"
#include "core/messages/msg_box.h"
#include "core/store/dyn_strings.h"
#include "core/store/module_parms.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/text/cp1252.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "core/text/str_items.h"
#include "data/dict/dict_query.h"
#include "data/dict/record_buffer.h"
#include "data/records/file_ctrl.h"
#include "data/rules/relup_rules.h"
#include "output/reports/report_runner.h"
#include "ui/fields/field_texts.h"
#include "ui/fields/field_values.h"
#include "ui/menus/progress_win.h"
#include "ui/screens/screen_actions.h"
#include "ui/screens/screen_table.h"

namespace eng::truvesca {

namespace {

// The hook action class, taken from the low byte of the action, that starts a run; every other
// class goes straight to ScreenCloseOnExit.
constexpr uint16_t kClassConfirm = 25;
// Refresh word applied, before BEGIN, to the window fields from FD$ item 7 onwards.
constexpr uint16_t kRefreshClear = 17;
// Store mode show_number uses to write each number tried into the window's number field.
constexpr uint16_t kStoreInput = 118;
// Refresh word SCREENUP applies to the fields UPDFIELDS$ names.
constexpr uint16_t kRefreshValue = 116;
constexpr const char* kConfirmTemplate = "kvInvSel.pdc";
// ConfirmNote reads the pressed button from _CurEdFld: 1 is Skip and 2 is Confirm, the positions
// after Cancel; any other value, including the 0 left by a viewer closed without a button,
// cancels.
constexpr const char* kConfirmButtons = "Cancel,Skip,Confirm";
constexpr uint16_t kProgressWidth = 40;
// The stack the run keeps its field names on (FD$, macro-expanded) from
// BEGIN to END, so that the steps' statements can read them with _$(36).
constexpr uint16_t kRunFieldsStack = 36;
// What the end of a run says beside the status's own text.
inline constexpr auto kNothingToInvoice = Cp1252("ningún albarán abierto que facturar en el intervalo");
// Noun put after the note count in InvRunTell: singular for exactly one note, plural otherwise.
inline constexpr auto kNoteWord = Cp1252(" albarán");
inline constexpr auto kNotesWord = Cp1252(" albaranes");

// Selects the step's parameter context (0: the plain names).
void Step(uint16_t step) {
  ScratchScope scope;
  ParmCtxSet(step, StrOf(kInvStepNames));
}

// Raw text of parameter n in the step's context; Expanded below returns the same parameter
// macro-expanded with the given flags.
std::string Parm(uint16_t step, uint16_t n) {
  Step(step);
  return InvParmText(n);
}

std::string Expanded(uint16_t step, uint16_t n, int flags = 0) {
  Step(step);
  return InvParmExpanded(n, flags);
}

std::string Item(const std::string& list, uint16_t n) {
  ScratchScope scope;
  return StrTrim(StrItem(StrOf(list), ',', n), 3).str();
}

// The window field of that name; 0 when the window has none.
uint16_t WindowField(const std::string& name) {
  // A blank name returns 0 without a lookup; when several fields match, the first one is used.
  if (InvBlank(name)) return 0;
  ScratchScope scope;
  FieldList nums = ScreenFieldNums(StrOf(name));
  return nums.empty() ? 0 : nums.front();
}

// A missing field and a failed read both give an empty text, so callers cannot tell them apart.
std::string WindowValue(uint16_t field) {
  if (!field) return {};
  ScratchScope scope;
  StrPair v = ScreenFieldRaw(field);
  return v.ok() ? StrTrim(v, 3).str() : std::string();
}

// A blank expression or a failed evaluation gives an empty text, which InvRun takes as an open key
// bound.
std::string EvalText(const std::string& expression) {
  if (InvBlank(expression)) return {};
  ScratchScope scope;
  StrPair v = ExpEvalStr(StrOf(expression));
  return v.ok() ? v.str() : std::string();
}

// A file named by a step's TARGET$; 0 for none, 163 when it names no file.
Status TargetFile(uint16_t step, uint16_t* file) {
  // Leaves *file at 0 and returns kOk for a blank TARGET$, so REG and PAY can be absent; only a
  // name that matches no file fails.
  const std::string name = Expanded(step, kParmTarget);
  *file = 0;
  if (InvBlank(name)) return kOk;
  ScratchScope scope;
  *file = DictFileByName(StrOf(name));
  return *file ? Status{kOk} : Status{kStDataError};
}

// What the window gives the run, read once before it starts.
struct RunDefinition {
  InvRunFiles files;
  uint16_t number_field = 0;   // window field showing the number
  uint16_t confirm_field = 0;  // window field switching the confirmation on
  uint16_t refresh_from = 0;
  std::string note_condition;  // filled terms of RD_COND$ and USR_COND$
  std::string device, document;
  std::string slots, test;  // the texts the run's slot list and test point at
};

Status ReadDefinition(RunDefinition* d, InvRunWindow* w) {
  InvRunFiles& f = d->files;
  // The notes file is required: a blank BEGIN.TARGET$ fails just as an unknown name does.
  if (Status s = TargetFile(kInvBegin, &f.notes)) return s;
  if (!f.notes) return kStDataError;
  if (Status s = TargetFile(kInvReg, &f.registry)) return s;
  if (Status s = TargetFile(kInvPay, &f.payments)) return s;
  // The invoice file is always the module's first file, never a step's TARGET$.
  f.invoices = AppModuleFile(1);

  const std::string fd = Expanded(0, kParmFd);
  d->number_field = WindowField(Item(fd, 3));
  d->confirm_field = WindowField(Item(fd, 6));
  d->refresh_from = WindowField(Item(fd, 7));
  {
    ScratchScope scope;
    f.inv_number = DictFindField(f.invoices, StrOf(Item(fd, 8)));
    f.inv_series = DictFindField(f.invoices, StrOf(Item(fd, 9)));
    f.note_invoice = DictFindField(f.notes, StrOf(Item(fd, 8)));
    f.note_customer = DictFindField(f.notes, StrOf(Item(fd, 10)));
  }
  // Both 0 and 0xFFFF count as a field that was not found.
  for (uint16_t field : {f.inv_number, f.inv_series, f.note_invoice, f.note_customer})
    if (field == 0 || field == 0xFFFF) return kStDataError;

  w->from = EvalText(Item(fd, 4));
  w->to = EvalText(Item(fd, 5));
  w->number = WindowValue(d->number_field);
  // Confirmation is on only when FD$ item 6 names a window field whose value reads as a non-zero
  // integer.
  w->confirm = d->confirm_field && StrToInt(StrOf(WindowValue(d->confirm_field))) != 0;

  // Joins the filled terms of both conditions: joined texts A and B give "(A)&&(B)"; one that is
  // empty is left out, so A alone gives "(A)" and both empty give a blank condition that takes
  // every note.
  std::string terms;
  for (uint16_t parm : {kParmRdCond, kParmUsrCond}) {
    const std::string raw = Expanded(0, parm);
    ScratchScope scope;
    StrPair joined = ScreenJoinFilledTerms(StrOf(raw), kInvOpAnd);
    if (!joined.ok()) return StrError(joined);
    if (joined.empty()) continue;
    if (!terms.empty()) terms += "&&";
    terms += "(" + joined.str() + ")";
  }
  d->note_condition = terms;

  {
    ScratchScope scope;
    const std::string relopt = Parm(0, kParmRelOpt);
    // RELOPT% becomes the slot list for the current screen's rule mark; a failure leaves no slots
    // rather than stopping the run.
    StrPair slots = DataFileLineExpr(StrOf(relopt), ScreenCurrent().rule_mark);
    d->slots = slots.ok() ? slots.str() : std::string();
  }
  d->test = Parm(0, kParmIk1);
  d->device = Expanded(0, kParmDevice);
  d->document = Expanded(0, kParmDoc);
  if (InvBlank(d->document)) d->document = kConfirmTemplate;
  return kOk;
}

// Prints the note in the notes buffer for the user to take or skip it.
Status ConfirmNote(const RunDefinition& d) {
  const uint16_t notes = d.files.notes;
  ScratchScope scope;
  StrPair kept = DynStrGet(sl::kSettings, sl::kButtonCaptions);
  const std::string captions = kept.ok() ? kept.str() : std::string();
  DataFileSaved saved;
  // The notes file's position is saved here and put back after the report, so the run's walk over
  // the notes continues at this note.
  if (Status s = DataFileCtrlSave(notes, saved)) return s;
  StrPair kv = BufFileKeyValue(notes, 1);
  const std::string key = kv.ok() ? kv.str() : std::string();
  SysVarSet(kVarCurFil, int16_t(notes));
  // Cleared so that a viewer closed without a button leaves 0, which cancels.
  SysVarSet(kVarCurEdFld, 0);
  DynStrSet(sl::kSettings, sl::kButtonCaptions, StrOf(kConfirmButtons));
  Status s = ReportRun(d.device, d.document, "", "", key, 0, "", "", nullptr);
  const int16_t button = SysVarGet(kVarCurEdFld);
  DynStrSet(sl::kSettings, sl::kButtonCaptions, StrOf(captions));
  DataFileCtrlSave(notes, saved);
  // Afterwards the current file is the invoice file, not whatever it was before the call.
  SysVarSet(kVarCurFil, int16_t(d.files.invoices));
  // A warning or error from the report runner is returned before the button is looked at.
  if (s >= kStFirstWarning) return s;
  switch (button) {
    case 1:
      return kOk;  // skip
    case 2:
      return 1;  // take
    default:
      return kStCancelled;
  }
}

}  // namespace

Status InvRunFromWindow(InvRunResult* result) {
  std::string context;
  {
    ScratchScope scope;
    StrPair saved = ParmCtxSave();
    if (saved.ok()) context = saved.str();
  }
  const int16_t current = SysVarGet(kVarCurFil);
  RunDefinition d;
  InvRunWindow w;
  Status s = ReadDefinition(&d, &w);
  // The refresh happens only when the definition was read and FD$ item 7 names a field; only an
  // error from it stops the run, a warning does not.
  if (!s && d.refresh_from) {
    Status r = ScreenFieldsRefreshRange(kRefreshClear, d.refresh_from, -1);
    if (r >= kStFirstError) s = r;
  }
  // BEGIN runs before the run itself so that its statements can set the
  // invoice series the numbers are taken in.
  if (!s) {
    SysVarSet(kVarCurFil, int16_t(d.files.invoices));
    s = InvExecute(Expanded(kInvBegin, kParmSet));
  }
  if (!s) {
    ScratchScope scope;
    // Read after BEGIN so that a series its SET$ stored in the invoice buffer is the one numbers
    // are taken in.
    StrPair series = BufFieldText(d.files.invoices, d.files.inv_series, kBufCurrent);
    w.series = series.ok() ? StrTrim(series, 3).str() : std::string();
  }
  // A failure before the run restores state and returns before stack 36 is touched.
  if (s) {
    ScratchScope scope;
    ParmCtxRestore(StrOf(context));
    SysVarSet(kVarCurFil, current);
    return s;
  }

  const InvRunFiles& f = d.files;
  w.slot_list = StrOf(d.slots);
  w.test = StrOf(d.test);
  bool begun = false;
  w.step = [&](InvStep step) -> Status {
    // InvRun's own first BEGIN call is swallowed because BEGIN's SET$ already ran above; a later
    // BEGIN call runs it again.
    if (step == kInvBegin && !begun) {
      begun = true;
      return kOk;
    }
    SysVarSet(kVarCurFil, int16_t(f.invoices));
    // Each step's SET$ runs first; FOOT and REG then also run their WR_EXP$.
    if (Status r = InvExecute(Expanded(step, kParmSet))) return r;
    switch (step) {
      case kInvFoot:
      case kInvReg:
        return InvExecute(Expanded(step, kParmWrExp));
      case kInvScreenUp: {
        const std::string names = Expanded(step, kParmUpdFields);
        if (InvBlank(names)) return kOk;
        ScratchScope scope;
        // Warnings from the refresh are dropped; only errors reach InvRun.
        Status r = ScreenFieldsRefresh(kRefreshValue, ScreenFieldNums(StrOf(names)));
        return r >= kStFirstError ? r : Status{kOk};
      }
      default:
        return kOk;
    }
  };
  w.customer_ok = [&]() -> bool {
    if (InvBlank(d.note_condition)) return true;
    SysVarSet(kVarCurFil, int16_t(f.notes));
    ScratchScope scope;
    // Only a result of exactly 1 takes the note; 0 or an evaluation error leaves it out.
    return ExpEvalCond(StrOf(d.note_condition)) == 1;
  };
  w.group = [&]() -> std::string {
    SysVarSet(kVarCurFil, int16_t(f.notes));
    // The group condition compares the note's values as texts, so its
    // bracketed expressions are expanded inside quotes too.
    return Expanded(kInvCustomer, kParmRdCond, kMacroInQuotes);
  };
  w.confirm_note = [&]() -> Status { return ConfirmNote(d); };
  w.fill_line = [&](uint16_t) -> Status {
    SysVarSet(kVarCurFil, int16_t(f.invoices));
    if (Status r = InvExecute(Expanded(kInvInvoice, kParmRdExp))) return r;
    return InvExecute(Expanded(kInvInvoice, kParmWrExp));
  };
  w.next_payment = [&](bool* more) -> Status {
    SysVarSet(kVarCurFil, int16_t(f.payments));
    const std::string condition = Expanded(kInvPay, kParmEotExp);
    *more = false;
    // A blank EOT_EXP$ means no payment records at all; an error from the condition is returned as
    // is.
    if (InvBlank(condition)) return kOk;
    Status c;
    {
      ScratchScope scope;
      c = ExpEvalCond(StrOf(condition));
    }
    if (c >= kStFirstError) return c;
    *more = c == 1;
    return *more ? InvExecute(Expanded(kInvPay, kParmWrExp)) : Status{kOk};
  };
  w.show_number = [&](const std::string& number) {
    if (!d.number_field) return;
    ScratchScope scope;
    ScreenFieldStore(kStoreInput, d.number_field, StrOf(number));
  };
  // With confirmation the viewer shows each note and is where the user
  // cancels: the progress window stays away, since the viewer takes its
  // size from the window it opens over.
  const bool progress_window = !w.confirm;
  // Captures the flag by value: with confirmation on, no bar is drawn, but ProgPump still runs and
  // can cancel.
  w.progress = [progress_window]() -> Status {
    if (progress_window) ProgBarStep(0, 1);
    return ProgPump();
  };

  // The depth before the push, so DynStrPopTo restores it even if the steps' statements pushed
  // more.
  const uint16_t stacked = DynStrCount(kRunFieldsStack);
  {
    ScratchScope scope;
    s = DynStrPush(kRunFieldsStack, StrOf(Expanded(0, kParmFd)));
  }
  InvRunResult made;
  // A null result still needs somewhere to count into, so a local one is used.
  if (!result) result = &made;
  if (!s) {
    if (progress_window) ProgOpen(kProgressWidth, 0);
    s = InvRun(f, w, result);
    ProgClose();
  }
  DynStrPopTo(kRunFieldsStack, stacked);
  {
    ScratchScope scope;
    ParmCtxRestore(StrOf(context));
  }
  SysVarSet(kVarCurFil, current);
  return s;
}

void InvRunTell(Status s, const InvRunResult& result) {
  // Checked first: a run that succeeded without making an invoice says why instead of reporting
  // zero counts.
  if (s == kOk && result.invoices == 0) {
    ErrIncident(kStNoData, kNothingToInvoice.pair(), false);
    MsgStopBox(kStNoData);
    return;
  }
  if (s != kOk) {
    // The run's own refusals (a reversed range) carry their reason.
    if (s < kStFirstWarning) MsgStopBox(s);
    else MsgErrorBox(s);
    return;
  }
  ScratchScope scope;
  std::string text(ErrText(kOk).view());
  // With 3 invoices from 7 notes the box reads the success text followed by ": 3 facturas, 7
  // albaranes".
  text += ": " + std::to_string(result.invoices) + (result.invoices == 1 ? " factura, " : " facturas, ") +
          std::to_string(result.notes);
  text += result.notes == 1 ? kNoteWord.view() : kNotesWord.view();
  MsgBox(StrOf(text), StrPair{}, 1);
}

Status InvRunHook(uint16_t action) {
  // Only the low byte selects the class: action 0x0119 gives 25 and starts a run.
  const uint16_t cls = action & 0xFF;
  Status s = kOk;
  if (cls == kClassConfirm) {
    InvRunResult result;
    s = InvRunFromWindow(&result);
    InvRunTell(s, result);
  }
  // Every class, confirmed or not, is answered through ScreenCloseOnExit with flag 0x10.
  return ScreenCloseOnExit(cls, s, 0x10);
}

}  // namespace eng::truvesca
