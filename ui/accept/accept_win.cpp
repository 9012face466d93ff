/*
 * Runs accept forms as windows. It builds the form window and screen from a definition, loads the
 * initial values, feeds a scripted answer or runs the modal loop, then collects the values and
 * filter into work strings and the journal. RunCore drives AcceptWinCreate (AcceptWinSelect, then
 * AcceptFieldsLoad), the modal loop, and AcceptWinCollect, which closes the form's record.
 * AcceptWinExit handles Ok, cancel and close actions through the lists in AcceptState, keyed by
 * window block, so a window's first ending and its journaling happen once per run. AcceptRunLine
 * routes an AcceptRun command either to AcceptWinRunDef (a form read from definition-file
 * parameters, then handed to a hook) or to the installed hook window runner.
 */
#include "ui/accept/accept_win.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/expr/exp_eval.h"
#include "core/files/def_lines.h"
#include "core/files/script_io.h"
#include "core/messages/err_register.h"
#include "core/start/app_verbs.h"
#include "core/start/hooks.h"
#include "core/store/dyn_strings.h"
#include "core/store/module_parms.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "core/text/str_items.h"
#include "ui/accept/accept_def.h"
#include "ui/accept/script_io.h"
#include "ui/fields/ctl_dialog.h"
#include "ui/fields/field_controls.h"
#include "ui/fields/field_texts.h"
#include "ui/fields/field_values.h"
#include "ui/screens/screen_actions.h"
#include "ui/screens/screen_build.h"
#include "ui/screens/screen_checks.h"
#include "ui/screens/screen_dispatch.h"
#include "ui/screens/screen_labels.h"
#include "ui/screens/screen_open.h"
#include "ui/screens/screen_parms.h"
#include "ui/screens/screen_table.h"
#include "ui/screens/window_procs.h"
#include "ui/windows/action_codes.h"
#include "ui/windows/fonts.h"
#include "ui/windows/key_rows.h"
#include "ui/windows/ui_state.h"
#include "ui/windows/win_create.h"
#include "ui/windows/win_def.h"
#include "ui/windows/win_loop.h"
#include "ui/windows/win_stack.h"

namespace eng {

namespace {

constexpr int kKindDialog = 5;
constexpr uint16_t kStateFields = 2;
constexpr uint16_t kStoreInput = 118;
constexpr uint16_t kAuxStatEmptyDate = 64;
// Smallest width of a fitted form, in grid columns.
constexpr uint16_t kFitMinColumns = 25;
// Flags AcceptRunVerb uses when item 7 of its argument is 0.
constexpr uint16_t kHookWinFlags = 82;
constexpr uint16_t kPpnFormat = 1;
constexpr uint16_t kAnswerClose = 4;
constexpr uint16_t kAnswerEnd = 24;
constexpr uint16_t kOkRows = 2;

// Shorthand for the accept part of the UI runtime context shared by every function here.
AcceptState& A() { return Ui().accept; }

bool Has(const std::vector<uint32_t>& v, uint32_t b) { return std::find(v.begin(), v.end(), b) != v.end(); }
// Removes every occurrence of b, not only the first.
void Drop(std::vector<uint32_t>& v, uint32_t b) { v.erase(std::remove(v.begin(), v.end(), b), v.end()); }

// Results keep their texts as scratch entries above the caller's mark.
AcceptResult MakeResult(uint32_t key, const std::string& values, const std::string& filter, Status status) {
  // The values and filter are scratch entries that live only as long as the caller's scope.
  // AcceptRunTexts and AcceptLastValue copy them out before their scopes end.
  AcceptResult r;
  r.exit_key = key;
  r.values = ScratchText(values);
  r.filter = ScratchText(filter);
  r.status = status;
  return r;
}

// Destroys a window this form made and the record it left behind.
void Abandon(plat::Hwnd made, int records_before) {
  // The top record is closed only when the record count grew past records_before, so a failure
  // before the form's record existed leaves the caller's record open. A null made means the form
  // used its parent's window and there is nothing to destroy.
  if (ScreenCounterGet(kWinCount) > records_before) ScreenClose(-1);
  if (made) WinDestroy(made);
}

AcceptResult RunCore(StrPair title, StrPair definition, bool force_collect) {
  const std::string def = definition.ok() ? definition.str() : std::string();
  const plat::Hwnd top = WinTop();
  // The current edit field is saved here, and done restores it on every return, because the form's
  // own fields move it.
  const int16_t cured = SysVarGet(kVarCurEdFld);
  std::string line;
  // The script decides: at its end nobody answers, a line is an answer to apply, and otherwise the
  // user answers.
  const ScriptInput script = ScriptWindowAnswer(&line);
  auto done = [&](AcceptResult r) {
    SysVarSet(kVarCurEdFld, cured);
    return r;
  };
  if (script == kScriptEnd) {
    // Nobody is left to answer: the form counts as cancelled.
    SysVarSet(kVarLastKey, kKeyEsc);
    return done(MakeResult(kKeyEsc, "", "", kStCancelled));
  }
  Status s = AcceptWinCreate(title, StrOf(def), kAcceptFit, plat::kNoWindow, nullptr);
  if (s != kOk) return done(MakeResult(0, "", "", s));
  // Marking the form as collected stops its Ok exit from journaling its fields; AcceptWinCollect
  // journals the values instead.
  AcceptMarkCollected();
  const int record = ScreenCounterGet(kCurWin);
  const plat::Hwnd form = WinTop();
  bool answered = false;
  // A scripted line is stored into the fields and then confirmed as if Ok were pressed. If Ok is
  // refused, the modal loop runs so that the user can correct the field.
  if (script == kScriptLine) {
    s = ScriptStoreLine(StrOf(line));
    if (s != kOk) {
      // A line that does not fit the form: nothing is kept.
      Abandon(form, record);
      return done(MakeResult(0, "", "", s));
    }
    Status ok = AcceptWinExit(kActionOk);
    if (ok < kStFirstWarning) {
      if (plat::WinSystem* ws = UiWs()) ws->Send(form, plat::kWmClose);
      answered = true;
    }
  }
  if (!answered) WinModalLoop(form);
  if (top) WinActivate(top);
  // Only 16 bits of the last key count. With force_collect false and key 0, the result is Ok with
  // empty texts and nothing is collected.
  const uint32_t key = static_cast<uint16_t>(SysVarGet(kVarLastKey));
  AcceptResult r = MakeResult(key, "", "", kOk);
  if (force_collect || key != 0) {
    // The form's record must be current, because the collection counts and reads the current
    // screen's fields.
    ScreenWinSelect(record);
    r = AcceptWinCollect(StrOf(def), key, record);
  }
  return done(r);
}

}  // namespace

bool AcceptKeyConfirms(uint32_t key) {
  // Only these keys confirm a form; Esc and any other key make the collection report cancellation.
  return key == kKeyEnter || key == kKeyTab || key == kKeyDown || key == kKeyPgDn || key == kKeyCtrlEnd;
}

void AcceptMarkCollected() {
  // The top window record's block is marked; with no record, nothing is marked.
  if (ScreenWin* w = ScreenWinGet(-1)) A().collected.push_back(w->block);
}

AcceptResult AcceptWinRun(StrPair title, StrPair definition) { return RunCore(title, definition, true); }

// The texts are copied before the scratch scope that holds them ends; null pointers skip the copy.
Status AcceptRunTexts(StrPair title, StrPair definition, std::string* values, std::string* filter) {
  ScratchScope scope;
  AcceptResult r = AcceptWinRun(title, definition);
  if (values) *values = r.values.ok() ? r.values.str() : std::string();
  if (filter) *filter = r.filter.ok() ? r.filter.str() : std::string();
  return r.status;
}

Status AcceptWinRunThen(StrPair title, StrPair definition, AcceptCallback callback) {
  // The definition is copied so that it outlives the run's scratch scope. It is pushed to the
  // pending-accept list before the callback runs.
  const std::string def = definition.ok() ? definition.str() : std::string();
  Status status;
  uint32_t key;
  {
    ScratchScope scope;
    AcceptResult r = RunCore(title, StrOf(def), false);
    status = r.status;
    key = r.exit_key;
  }
  // The callback runs for Ok and for cancel, receiving the exit key. Any other status returns
  // without calling it.
  if ((status == kOk || status == kStCancelled) && callback) {
    if (Status s = DynStrPush(sl::kPendingAccept, StrOf(def))) return s;
    return callback(key);
  }
  return status;
}

AcceptResult AcceptCollectClosed(StrPair definition) {
  // The form's record follows the current one; when the form was the only
  // window, its record is still the current one, its window gone.
  int record = ScreenCounterGet(kCurWin) + 1;
  if (record >= ScreenCounterGet(kWinCount)) {
    ScreenWin* w = ScreenWinGet(-1);
    // The current record is used only when its window's stack value is -1; any other case is a
    // screen structure error.
    if (!w || WinStackValue(w->window) != -1) return MakeResult(0, "", "", kStScreenStruct);
    record = ScreenCounterGet(kCurWin);
  }
  ScreenWinSelect(record);
  return AcceptWinCollect(definition, static_cast<uint16_t>(SysVarGet(kVarLastKey)), record);
}

Status AcceptWinCreate(StrPair title, StrPair definition, uint16_t flags, plat::Hwnd parent,
                       ScreenActionHandler handler) {
  const std::string def = definition.ok() ? definition.str() : std::string();
  const std::string caption = title.ok() ? title.str() : std::string();
  plat::WinSystem* ws = UiWs();
  // The margins are set before the record count is read and the window is made, so the grid
  // applies to this form.
  WinGridSetMargins(2, 2, -1, -1);
  // A form in a window of its own keeps a row below its fields for the Ok
  // button, which stands half a row above the bottom edge: without it the
  // button would cover the last field.
  if (!parent && WinGridGet().bottom < kOkRows) WinGridSetMargins(-1, -1, kOkRows, -1);
  // A negative count is taken as 0 so that Abandon's comparison still works.
  const int records_before = ScreenCounterGet(kWinCount) < 0 ? 0 : ScreenCounterGet(kWinCount);
  plat::Hwnd made = plat::kNoWindow;
  if (!parent) {
    // A null parent gives the form a dialog window of its own; otherwise its fields are built into
    // the current top window.
    made = WinCreateKind(kKindDialog, 0, StrOf(""), 0, -1, -1, &ScreenDialogProc);
    // No window system, or a window stack full: the form names itself.
    if (!made) return ErrIncident(kStWindowsControl, StrOf("ventana de formulario " + caption), false);
    if (!caption.empty()) WinSetText(made, StrOf(caption));
  }
  Status s = AcceptWinSelect(StrOf(def), flags);
  if (s == kOk) {
    if (ScreenWin* w = ScreenWinGet(-1)) w->state = kStateFields;
    s = ScreenSetWin(0);
  }
  if (s == kOk) s = AcceptFieldsLoad(StrOf(def));
  // Statuses between kOk and kStFirstWarning let the form go on. Anything at or above it destroys
  // the window and the record made here.
  if (s != kOk && s >= kStFirstWarning) {
    Abandon(made, records_before);
    return s;
  }
  // Without a handler, the form's actions go to AcceptWinAction.
  ScreenActionSet(handler ? handler : &AcceptWinAction, nullptr, nullptr);
  if (made && ws) {
    const GeomSize client = GeomGridSize(-1, -1);
    const GeomSize outer = WinOuterSize(client, kKindDialog, false);
    WinTopSetPos(-1, -1, outer.w, outer.h);
  }
  const plat::Hwnd form = made ? made : WinTop();
  // The Ok button is added only when the form does not already have one.
  if (ws && form && !ws->FindChild(form, kIdOk)) CtlAddOkButton(form);
  // Enter accepts a form of one field and moves on in any other.
  WinSetKeys(form, WinFormKeys(static_cast<int>(ScreenFieldList(kFldEditable, 1, 0xFFFF).size())));
  if (flags & kAcceptFit) WinGridSetSize(0, 0, false);
  // The last key starts as kKeyOther so that a key left over from before is not read as this
  // form's exit key.
  SysVarSet(kVarLastKey, kKeyOther);
  return kOk;
}

Status AcceptWinSelect(StrPair definition, uint16_t flags) {
  const AcceptDef def = AcceptDefParse(definition);
  // The options are pushed as module parameters for the whole build, and the Pop guard pops them
  // on every return, including every failure after the push.
  if (Status s = DynStrPush(sl::kModuleParms, StrOf(def.options))) return s;
  struct Pop {
    ~Pop() { ParmPop(); }
  } pop;
  const bool grid = flags & kAcceptGrid;
  std::vector<AcceptLabel> labels;
  // In a form without a grid, the widest label length (at least 1) is the column of every field.
  // Each label is drawn so that it ends just before its field: with widest 8, "Kgs:" starts at
  // column 4.
  size_t widest = 1;
  for (size_t i = 1; i <= def.items.size(); ++i) {
    labels.push_back(AcceptItemLabel(def, i));
    widest = std::max(widest, labels.back().shown.size());
  }
  std::vector<ScreenFieldDesc> fields;
  uint16_t next_column = 1;
  for (size_t i = 1; i <= def.items.size(); ++i) {
    const AcceptItem& item = def.items[i - 1];
    const AcceptLabel& label = labels[i - 1];
    uint16_t row = static_cast<uint16_t>(i);
    // In a grid, fields run left to right, each one column after the previous field's width: a
    // field at column 1 of width 5 puts the next at column 7.
    uint16_t column = grid ? next_column : static_cast<uint16_t>(widest);
    // A placed label puts its field right after the label text, so "{3,10}Name:" gives row 3,
    // column 15. The item's /ROW= and /COL= then override both.
    if (label.placed) {
      row = label.row;
      column = static_cast<uint16_t>(label.column + label.shown.size());
    }
    if (item.row) row = item.row;
    if (item.column) column = item.column;
    ScreenFieldDesc f = ScreenFieldFromAcceptItem(item, row, column);
    // The first invalid field reference stops the form before any screen is built.
    if (f.status != kOk) return f.status;
    next_column = static_cast<uint16_t>(column + f.width + 1);
    fields.push_back(f);
  }
  ScreenDesc tmpl;
  if (grid && !fields.empty()) {
    tmpl.bounded_first = 1;
    tmpl.bounded_last = static_cast<uint16_t>(fields.size());
  }
  const std::string key = AcceptFormKey(def);
  if (Status s = ScreenBuild(tmpl, fields, StrOf(key))) return s;
  const int screen = ScreenCounterGet(kCurScreen);
  ScreenWin w;
  w.screen = static_cast<uint16_t>(screen);
  w.window = WinTop();
  const GeomSize cell = FontCellSize();
  w.cell_w = static_cast<uint16_t>(cell.w);
  w.cell_h = static_cast<uint16_t>(cell.h);
  if (Status s = ScreenWinNew(w)) return s;
  if (flags & kAcceptFit) {
    int width = 0;
    // The fitted width is the furthest field end, or the caption plus 4, whichever is larger. It
    // is raised to at least kFitMinColumns and limited to the grid columns right of the left
    // margin.
    for (const ScreenFieldDesc& f : fields) width = std::max(width, f.column + f.storage_len);
    // Wide enough for its caption, the close box beside it, where the
    // terminal allows: a title cut to a stub does not say what the form is.
    if (plat::WinSystem* ws = UiWs()) width = std::max(width, static_cast<int>(ws->GetText(WinTop()).size()) + 4);
    const ScreenGrid g = WinGridGet();
    width = std::min(std::max(width, int(kFitMinColumns)), int(g.columns) - int(g.left));
    // The height is the last field's row, not the highest row.
    const int rows = fields.empty() ? 1 : fields.back().row;
    WinGridSetSize(width, rows, false);
  }
  ScreenDesc* d = ScreenGet(screen);
  if (!d) return ErrIncident(kStScreenStruct, StrOf("AcceptWinSelect"), false);
  ++d->use_count;
  // A grid form draws no labels.
  if (!grid) {
    for (size_t i = 0; i < fields.size(); ++i) {
      const AcceptLabel& l = labels[i];
      if (l.shown.empty()) continue;
      ScratchScope scope;
      if (l.placed)
        ScreenLabelDraw(l.row, l.column, StrOf(l.shown));
      else
        ScreenLabelDraw(fields[i].row, int(fields[i].column) - int(l.shown.size()), StrOf(l.shown));
    }
  }
  AcceptLastKeySet(StrOf(key));
  return kOk;
}

Status AcceptFieldsLoad(StrPair definition) {
  const AcceptDef def = AcceptDefParse(definition);
  // The aux-stat bit is set only while the initial values are stored; it is restored afterwards
  // even when a store fails.
  const uint16_t aux = SysVarBits(kVarAuxStat);
  SysVarSet(kVarAuxStat, static_cast<int16_t>(aux | kAuxStatEmptyDate));
  Status s = kOk;
  const int fields = ScreenCurrent().field_count;
  for (int n = 1; n <= fields && s == kOk; ++n) {
    ScratchScope scope;
    const std::string initial = n <= int(def.items.size()) ? def.items[n - 1].Part(4) : std::string();
    // An item's part 4 is evaluated as its initial value. A field without one, including any field
    // beyond the items, takes AcceptLastValue for its number.
    StrPair value = initial.empty() ? AcceptLastValue(n) : ExpEvalStr(StrOf(initial));
    s = value.ok() ? ScreenFieldStore(kStoreInput, n, value) : StrError(value);
  }
  SysVarSet(kVarAuxStat, static_cast<int16_t>(aux));
  return s;
}

AcceptResult AcceptWinCollect(StrPair definition, uint32_t exit_key, int window_record) {
  const AcceptDef def = AcceptDefParse(definition);
  // A key that does not confirm gives cancellation without reading any field.
  const bool confirmed = AcceptKeyConfirms(exit_key);
  AcceptCollected c;
  c.status = confirmed ? Status{kOk} : Status{kStCancelled};
  if (confirmed) {
    // The condition work string is cleared first, so a failed collection does not leave an earlier
    // filter behind.
    DynStrSet(sl::kWork, sl::kAcceptCondition, StrOf(""));
    std::vector<std::string> raw;
    const int fields = ScreenCurrent().field_count;
    for (int n = 1; n <= fields; ++n) {
      ScratchScope scope;
      StrPair r = ScreenFieldRaw(n);
      raw.push_back(r.ok() ? r.str() : std::string());
    }
    c = AcceptCollectValues(def, raw);
    // Assignments run only after a successful collection. Each one below kStFirstWarning is
    // accepted; the first failure stops the rest.
    for (const AcceptAssignment& a : c.assignments) {
      if (c.status != kOk) break;
      ScratchScope scope;
      Status s = ExpAssignValue(StrOf(a.name), StrOf(a.value), true);
      if (s >= kStFirstWarning) c.status = s;
    }
  }
  // The record's block leaves both lists before the record itself is closed.
  if (ScreenWin* w = ScreenWinGet(window_record)) {
    Drop(A().collected, w->block);
    Drop(A().ended, w->block);
  }
  ScreenClose(window_record);
  // Ctrl+End is reported to the caller and to the last-key variable as Enter.
  if (exit_key == kKeyCtrlEnd) {
    exit_key = kKeyEnter;
    SysVarSet(kVarLastKey, kKeyEnter);
  }
  if (c.status != kOk) return MakeResult(exit_key, "", "", c.status);
  // Only a successful collection sets the values and filter work strings and journals the values
  // line.
  DynStrSet(sl::kWork, kAcceptValues, StrOf(c.values));
  DynStrSet(sl::kWork, sl::kAcceptCondition, StrOf(c.filter));
  {
    ScratchScope scope;
    ScriptJournalLine(StrOf(c.values));
  }
  return MakeResult(exit_key, c.values, c.filter, kOk);
}

Status AcceptWinExit(uint16_t code) {
  const uint16_t cls = ActionClassOf(code);
  ScreenWin* w = ScreenWinGet(-1);
  // A form is confirmed only with every field holding its check: Enter
  // checks them one by one, Ctrl+End and Ok all of them here; refused, the
  // form stays with the cursor on the field to correct.
  if (code == kActionOk && w)
    if (Status c = ScreenCheckFields(0, 0)) return c;
  const uint32_t block = w ? w->block : 0;
  // Only the first ending action of a window journals a cancellation or runs ON_CANCEL$. A close
  // that follows an Ok or a cancel finds the block already in the list.
  const bool first = w && !Has(A().ended, block);
  if (w && first) A().ended.push_back(block);
  // A close request answers kAnswerClose and any other action answers kAnswerEnd, unless the
  // window's filter replaces the answer.
  Status answer = cls == kAcCloseRequest ? Status{kAnswerClose} : Status{kAnswerEnd};
  Status status = kOk;
  if ((cls == kAcCancel || cls == kAcCloseRequest) && first) {
    // A cancelled form is a blank line in the journal: its replay leaves it
    // to the user, or cancels it when nobody is there.
    ScriptJournalAnswer("");
    ScratchScope scope;
    StrPair text = ScreenParmItem(kParmOnCancel, 0);
    if (text.ok() && !text.empty()) status = ExpExecute(text);
  }
  if (code == kActionOk) {
    SysVarSet(kVarLastKey, kKeyEnter);
    {
      ScratchScope scope;
      // ON_CONFIRM$ is evaluated and its text saved as a record; either failure becomes the
      // status.
      StrPair text = ScreenParmItem(kParmOnConfirm, 0);
      if (text.ok() && !text.empty()) {
        StrPair v = ExpEvalStr(text);
        status = v.ok() ? ScreenSaveRecord(v, true) : StrError(v);
      }
    }
    // A window whose caller does not collect it journals its own fields, unless its status is at
    // or above kStFirstWarning. On its first Ok it is only recorded as journaled; on each later Ok
    // its stored AcceptRun command is journaled first.
    if (w && !Has(A().collected, block) && status < kStFirstWarning) {
      const auto command = A().commands.find(block);
      if (!Has(A().journaled, block)) {
        A().journaled.push_back(block);
      } else if (command != A().commands.end()) {
        ScratchScope scope;
        ScriptJournalLine(StrOf(command->second));
      }
      ScriptJournalFields();
    }
  }
  if (w) {
    const ScreenWin now = ScreenWinCurrent();
    // Only the low byte of the code reaches the filter.
    if (now.filter && !(now.flags & kWinNoHandlers)) answer = now.filter(static_cast<uint16_t>(code & 0xFF));
  }
  // A nonzero status from ON_CANCEL$ or ON_CONFIRM$ wins over the answer.
  return status ? status : answer;
}

Status AcceptWinAction(uint16_t code) {
  // kStDataError from the window default means the code was not handled, so it goes on to the
  // screen default.
  Status s = ScreenActionWinDefault(code);
  if (s == kStDataError) {
    s = ScreenActionDefault(code);
    // Below kStFirstWarning, bit 0x10 is cleared. A resulting 0 puts the focus back on the current
    // field.
    if (s < kStFirstWarning) s &= static_cast<Status>(~0x10);
    if (s == 0) {
      const int current = ScreenWinCurrent().current_field;
      if (current) ScreenFieldFocus(current);
    }
  }
  return s;
}

Status AcceptWinRunDef(StrPair line, uint16_t hook) {
  const WinDefRecord r = WinDefParse(line);
  {
    ScratchScope scope;
    // The parameter file comes from the window definition's path; when that is empty, it comes
    // from the default name for the file.
    StrPair path = WinDefFilePath(StrOf(r.file), kDefKindPpn);
    if (path.empty()) path = DefFileName(StrOf(r.file), kDefKindPpn);
    if (Status s = ParmPushDef(path, kPpnFormat, r.number)) return s;
  }
  struct Pop {
    ~Pop() { ParmPop(); }
  } pop;
  std::string bound, title;
  {
    ScratchScope scope;
    bound = ParmItem(kParmAcBound, 0).str();
    title = ParmItem(kParmWinName, 0).str();
  }
  // ACBOUND$ holds the form's definition, and WINNAME is its title.
  if (bound.empty()) return ErrIncident(kStDataError, StrOf("ACBOUND$"), false);
  ScratchScope scope;
  AcceptResult result = AcceptWinRun(StrOf(title), StrOf(bound));
  // A form that returns no values, cancelled or failed, ends with its status and calls no hook.
  if (!result.values.ok() || result.values.empty()) return result.status;
  int slot = hook;
  // The selector kAcceptHookSelector takes its slot from ACCEPT_PRC%; a slot of 0 is an error.
  if (hook == kAcceptHookSelector) slot = ParmItemInt(kParmAcceptPrc, 0);
  if (slot == 0) return ErrIncident(kStDataError, StrOf("ACCEPT_PRC%"), false);
  std::optional<Status> s = HookCallAccept(slot, result);
  // A hook that gives no status counts as success.
  return s ? *s : kOk;
}

Status AcceptRunLine(StrPair line, uint16_t flags, uint16_t selector) {
  std::string text = line.ok() ? line.str() : std::string();
  ScratchScope scope;
  StrPair t = StrOf(text);
  const uint16_t items = StrItemCount(t, ',');
  const int item7 = StrToInt(StrTrim(StrItem(t, ',', 7), 3));
  // A line with fewer than 4 items, or with item 7 equal to 8, is a definition-file form; any
  // other line goes to the hook window runner.
  if (items < 4 || item7 == 8) return AcceptWinRunDef(t, selector);
  if (!A().hook_win_run) return ErrIncident(kStNotAvailable, StrOf("AcceptRun"), false);
  // Explicit flags win; otherwise item 7 is used as the flags.
  Status s = A().hook_win_run(t, flags ? flags : static_cast<uint16_t>(item7), selector);
  if (s == kOk) {
    // The command is kept by the new window's block so that AcceptWinExit can journal it again
    // when the window is confirmed a second time.
    if (ScreenWin* w = ScreenWinGet(-1)) A().commands[w->block] = "AcceptRun " + text;
    s = ScriptReplayInput(WinTop());
  }
  return s;
}

Status AcceptRunVerb(StrPair argument) {
  ScratchScope scope;
  const int item7 = argument.ok() ? StrToInt(StrTrim(StrItem(argument, ',', 7), 3)) : 0;
  // Item 7 of the argument gives the flags, or kHookWinFlags when it is 0; the hook selector is
  // always kAcceptHookSelector.
  return AcceptRunLine(argument, item7 ? static_cast<uint16_t>(item7) : kHookWinFlags, kAcceptHookSelector);
}

void AcceptSetHookWinRunner(AcceptHookWinRunFn fn) { A().hook_win_run = fn; }

void AcceptInstall() {
  // Window exits reach AcceptWinExit through the UI context, and the AcceptRun verb reaches
  // AcceptRunVerb.
  Ui().accept_exit = [](uint16_t code) { return AcceptWinExit(code); };
  AppVerbServiceSet(kVerbAcceptRun, &AcceptRunVerb);
}

}  // namespace eng
