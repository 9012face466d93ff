#include "ui/maint/maint_win.h"

#include <optional>
#include <string>

#include "core/files/def_lines.h"
#include "core/files/streams.h"
#include "core/messages/err_assert.h"
#include "core/messages/msg_box.h"
#include "core/messages/msg_catalog.h"
#include "core/start/hooks.h"
#include "core/store/dyn_strings.h"
#include "core/store/module_parms.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "core/text/str_items.h"
#include "data/dict/dict_query.h"
#include "data/dict/record_buffer.h"
#include "data/records/file_command.h"
#include "data/records/file_ctrl.h"
#include "data/records/open_state.h"
#include "data/rules/relup_rules.h"
#include "platform/winsys/win_core.h"
#include "ui/fields/combo_selector.h"
#include "ui/fields/field_controls.h"
#include "ui/fields/field_values.h"
#include "ui/fields/field_win.h"
#include "ui/maint/maint_find.h"
#include "ui/maint/maint_note.h"
#include "ui/maint/maint_win_cmd.h"
#include "ui/maint/maint_win_state.h"
#include "ui/screens/scanner.h"
#include "ui/screens/screen_actions.h"
#include "ui/screens/screen_dispatch.h"
#include "ui/screens/screen_open.h"
#include "ui/screens/screen_parms.h"
#include "ui/screens/screen_table.h"
#include "ui/screens/window_procs.h"
#include "ui/windows/action_codes.h"
#include "ui/windows/geom.h"
#include "ui/windows/ui_state.h"
#include "ui/windows/win_create.h"
#include "ui/windows/win_def.h"
#include "ui/windows/win_loop.h"
#include "ui/windows/win_stack.h"

namespace eng {

namespace {

constexpr Status kAnswerClosed = 4;
constexpr uint16_t kStoreEmpty = 1;
constexpr uint16_t kStoreShown = 6;
constexpr uint16_t kMoveFirst = 0x24;
constexpr uint16_t kNewBlank = 0x01;
// The flag word of a command that neither moves nor writes a record (IMP,
// MDE, DDE, PRN, TSL): in a maintenance window it clears the form.
constexpr uint16_t kCmdNoRecordMeaning = 0x00FF;
constexpr Status kFormComplete = 64;

enum MantClass : uint16_t {
  kClsFieldWindow = 18,
  kClsKeyIndex = 27,
  kClsLocate = 41,
  kClsSave = 42,
};

int KeyIndexOf(const ScreenWin& w) { return w.key_index ? w.key_index : 1; }

// The text shown in the key field being searched (the focused field of a
// one-field key), its buffer key put back to the record's, so that starting
// a new record does not take it for a changed key; empty otherwise.
std::string TypedOnKey() {
  plat::WinSystem* ws = UiWs();
  const ScreenWin w = ScreenWinCurrent();
  const FieldList keys = MantKeyFieldList(KeyIndexOf(w));
  if (!ws || w.state != kMantSearch || keys.size() != 1 || ws->Id(ws->Focus()) != kIdFieldBase + keys.front())
    return {};
  std::string text = ws->GetText(ws->Focus());
  if (text.find_first_not_of(' ') == std::string::npos) return {};
  if (const uint16_t file = ScreenCurrent().data_file) {
    ScratchScope scope;
    const std::string saved = BufKeyValue(file, 1, BufRecord(file, kBufSaved)).str();
    BufSetKeyFields(file, 1, StrOf(saved));
  }
  return text;
}

// Whether the window waits on the key with no record found: in the search
// with nothing in its key fields (just opened, cleared, or back from an end
// of the file), or with a key typed that was not found (the file stands
// between two keys or past the last). The file then stands on a record the
// form does not show (the open reads the first one, a search the one after
// the key typed), so a step from it would pass over that record.
bool NoRecordFound() {
  plat::WinSystem* ws = UiWs();
  const ScreenWin w = ScreenWinCurrent();
  if (!ws || w.state != kMantSearch) return false;
  if (const uint16_t file = ScreenCurrent().data_file; file && DictFileDefined(file)) {
    const Status position = DataFileCtrl(file).last_status;
    if (position == 1 || position == 2) return true;
  }
  for (uint16_t f : MantKeyFieldList(KeyIndexOf(w))) {
    const plat::Hwnd c = ws->FindChild(WinTop(), kIdFieldBase + static_cast<int>(f));
    if (!c || ws->GetText(c).find_first_not_of(' ') != std::string::npos) return false;
  }
  return true;
}

// Types the text into the focused field, as the user would.
void Retype(const std::string& text) {
  plat::WinSystem* ws = UiWs();
  if (!ws || ws->Id(ws->Focus()) <= kIdFieldBase) return;
  const plat::Hwnd focus = ws->Focus();
  ws->Send(focus, plat::kEmSetSel, 0, -1);
  for (char c : text) ws->Send(focus, plat::kWmChar, static_cast<uint8_t>(c), 0);
}

}  // namespace

std::string MantOpenStateText(StrPair open, uint16_t data_file) {
  ScratchScope scope;
  std::string text = open.ok() ? StrTrim(open, 3).str() : std::string();
  if (data_file == 0) return text;
  if (text.empty()) return std::to_string(data_file) + ";2";
  const uint16_t n = StrItemCount(StrOf(text), ',');
  StrPair last = StrTrim(StrItem(StrItem(StrOf(text), ',', n), ';', 1), 3);
  if (DictFileByName(last) == data_file) return text;
  return text + "," + std::to_string(data_file) + ";2";
}

Status MantDestroyOnError(plat::Hwnd window, Status status) {
  if (status >= kStFirstError) WinDestroy(window);
  return status;
}

Status MantWinRun(StrPair line, uint16_t flags) {
  const WinDefRecord r = WinDefParse(line);
  Status s = ScreenOpen(StrOf(r.file), StrOf(r.key), r.number, r.columns, r.rows, r.data_file, StrOf(r.entry));
  if (s) return s;
  s = ScreenSetWin(flags);
  const ScreenDesc d = ScreenCurrent();
  bool own_state = false;
  if (s == kOk && (flags & kMantFlagOwnFiles)) {
    std::string open;
    {
      ScratchScope scope;
      StrPair p = ScreenParmItem(kParmOpen, 0);
      open = MantOpenStateText(p, r.data_file);
    }
    const uint16_t depth = DynStrCount(kOpenStateStack);
    s = DataFileOpenState(StrOf(open));
    SysVarSet(kVarIer, static_cast<int16_t>(s));
    if (s >= kStFirstError) {
      // Only a state that was pushed is taken back: a list that did not
      // parse pushed none, and the caller's state stays as it is.
      if (DynStrCount(kOpenStateStack) > depth) DataFileOpenState(StrOf("RESTORE"));
    } else {
      own_state = true;
      if (s <= 2 && d.data_file) {
        ScratchScope scope;
        std::string relopt = ScreenParmItem(kParmRelOpt, 0).str();
        s = RelUpdLoad(d.data_file, StrOf(relopt));
      }
      if (s < kStFirstError) s = kOk;
    }
  }
  if (s == kOk) {
    s = MantRunSetItem(1);
    if (s < kStFirstError) {
      const uint8_t state = MantWinMode(flags);
      if (d.data_file && DictFileDefined(d.data_file) && (flags & 0x24) == kMantFlagFieldsByState) {
        DataFileSetKeyNumber(d.data_file, static_cast<uint16_t>(KeyIndexOf(ScreenWinCurrent())));
        s = MantWriteAndMove(d.data_file, state == kMantStateNew ? kNewBlank : kMoveFirst);
      }
      if (s < kStFirstError && (flags & kMantFlagShown)) {
        Status refresh = ScreenFieldsRefreshRange(kStoreShown, 1, -1);
        if (refresh) s = refresh;
      }
    }
  }
  if (s > kStDetailText) {
    // Nothing of the window stays behind: its rules, its open state, its record.
    RelUpdRelease(d.data_file, d.rule_mark);
    if (own_state) DataFileOpenState(StrOf("RESTORE"));
    ScreenClose(-1);
  }
  return (s == kStLowFailure || s >= kStFirstError) ? s : Status{kOk};
}

Status MantWinCreate(StrPair line, uint16_t flags, plat::Hwnd window, plat::WndProc proc) {
  const WinDefRecord r = WinDefParse(line);
  SysVarSet(kVarWMaxRow, static_cast<int16_t>(r.number10));
  if (window == plat::kNoWindow) {
    window = WinCreateKind(kMantWinKind, flags, StrOf(""), 0, r.columns ? r.columns : -1, r.rows ? r.rows : -1,
                           std::move(proc));
    if (window == plat::kNoWindow) return kStWindowsControl;
  }
  {
    ScratchScope scope;
    WinSetText(window, StrItem(MsgText("0022"), ',', (flags & kMantFlagFieldsByState) ? 1 : 2));
  }
  return MantDestroyOnError(window, MantWinRun(line, flags));
}

Status MantWindow(StrPair line, uint16_t default_flags) {
  const WinDefRecord r = WinDefParse(line);
  const uint16_t flags = r.number7 ? r.number7 : default_flags;
  WinGridSetMargins(0, 1, 1, -1);
  Status s = MantWinCreate(line, flags, plat::kNoWindow, &ScreenDialogProc);
  if (s) return s;
  ScreenActionSet(&MantActionWin, &MantKeyHandler, nullptr);
  MantToolbar(kMantToolbarFlags, StrOf(""));
  WinShowTop(-1);
  ErrAssert(ScreenWinGet(-1) != nullptr, "MantWindow");
  if (!ScreenWinGet(-1)) return kStScreenStruct;
  // A scanner the screen names starts polling for this window; the window
  // stays usable by keyboard when its port does not open.
  if (Status scan = ScanPortOpen(); scan >= kStFirstWarning) MsgErrorBox(scan);
  MantFieldSetState(MantWinMode(flags));
  MantEnableButtons(kMantStateCompute, StrOf(""));
  if (Ui().mant_opened) Ui().mant_opened();
  if (flags & kMantFlagDeletePan) {
    ScratchScope scope;
    StrPair path = WinDefFilePath(StrOf(r.file), kDefKindPan);
    if (path.empty()) return kStFileNotFound;
    return StrmRemoveFile(path);
  }
  return kOk;
}

void MantSetOpenedHook(void (*hook)()) { Ui().mant_opened = hook; }

Status MantWinClose(int n) {
  const ScreenDesc d = ScreenCurrent();
  Status s = RelUpdRelease(d.data_file, d.rule_mark);
  if (s == kOk && (d.control_flags & kMantFlagOwnFiles)) s = DataFileOpenState(StrOf("RESTORE"));
  if (s == kOk) s = ScreenClose(n);
  return s;
}

Status MantKeyAction(uint16_t code) {
  ScreenWin* w = ScreenWinGet(-1);
  if (!w) return kOk;
  const int f0 = w->current_field;
  uint8_t zone = 0;
  for (;;) {
    const ScreenWin before = ScreenWinCurrent();
    const Status r = ScreenKeyDefault(code, before);
    if (r == kFormComplete) return MantFieldSetState(MantFieldZone(kMantFormDone) | (before.state & kMantStateNew));
    const ScreenWin now = ScreenWinCurrent();
    zone = MantFieldZone(now.current_field);
    if (now.current_field == before.current_field || now.state != kMantEdit || (zone != 1 && zone != 2)) break;
  }
  if ((w = ScreenWinGet(-1)) != nullptr && w->state == kMantEdit && zone == kMantSearch) {
    w->current_field = static_cast<uint16_t>(f0);
    SysVarSet(kVarCurEdFld, static_cast<int16_t>(f0));
  }
  return kOk;
}

Status MantAction(uint16_t code) {
  const ScreenWin* wp = ScreenWinGet(-1);
  ErrAssert(wp != nullptr, "MantAction");
  if (!wp) return kStScreenStruct;
  const uint16_t cls = ActionClassOf(code);
  const uint16_t sub = ActionSubOf(code);
  uint16_t state = kMantStateCompute;
  Status result = kOk;
  std::string retype;
  MantNoteEndsWith(code);
  switch (cls) {
    case kClsFieldWindow:  // the scanner found the field's window condition true
      result = MantFieldWindowRun(-1);
      break;
    case kAcHelp:
      result = ScreenHelp(ScreenWinCurrent().current_field);
      break;
    case kAcSerialData:
    case kAcWedgeScan:
      result = ScanAction(code);
      break;
    case kAcCancel: {
      result = MantCancel(&MantCommand);
      if (result == kOk) ScreenFieldsRefreshRange(kStoreEmpty, 1, -1);
      if (const ScreenWin* w = ScreenWinGet(-1)) state = w->state;
      break;
    }
    case kAcCommand:
      if (sub == kCmdFnd) {
        // The form cancelled is the user's own choice: the window stays as
        // it was, without a box saying so.
        result = MantFindByFields();
        if (result == kOk) {
          state = kMantEdit;
        } else if (result == kStCancelled) {
          result = kOk;
        } else if (result < kStFirstWarning) {
          // Found nothing (it said so): the window waits on the key.
          result = kOk;
          state = kMantSearch;
        }
      } else if (sub == kCmdIns) {
        // A maintenance window's toolbar has no insert: its key (F9) starts
        // a new record as [Nuevo] does, so that one is added without the
        // mouse. A code typed on the key is the new record's: it is not a
        // change of a shown record's key, and it is typed into the new
        // record's key again rather than dropped.
        retype = TypedOnKey();
        state = MantRecordCommand(kCmdNew);
      } else if (sub == kMantFooterButton) {
        if (ScreenWinCurrent().state == kMantSearch) MantNextIndex();
        state = kMantSearch;
        ScreenFieldsRefreshRange(kStoreEmpty, 1, -1);
      } else if (DataFileCmdFlags(sub) == kCmdNoRecordMeaning && !MantDropAllowed()) {
        // A key without a record command here (F10, say) clears the form
        // back to the search: only after asking when that drops a change.
        state = ScreenWinCurrent().state;
      } else {
        // AvPag and RePag from a key with no record begin at the ends of the
        // file.
        uint16_t command = sub;
        if ((sub == kCmdNxt || sub == kCmdPrv) && NoRecordFound()) command = sub == kCmdNxt ? kCmdTop : kCmdBot;
        state = MantRecordCommand(command);
      }
      break;
    case kClsKeyIndex:
      // The cursor goes to the new key's first field: the index moves once.
      MantNextIndex();
      state = kMantSearch;
      break;
    case kAcCloseRequest:
      // The close box drops what was not saved as Esc does: asked first.
      if (!MantDropAllowed()) return kOk;
      MantWinClose(-1);
      return kAnswerClosed;
    case kAcFieldError:
      MsgErrorBox(kStBadData);
      break;
    case kClsLocate: {
      const int k = KeyIndexOf(ScreenWinCurrent());
      const std::string text = MantSearchKeyText(k);
      if (MantLocateShow(StrOf(text), k) != kOk) state = kMantSearch;
      break;
    }
    case kClsSave:
      state = MantRecordCommand(kCmdSve);
      break;
    case kAcFocusGained:
      result = ScreenApplyEntryValue(ScreenWinCurrent().current_field);
      break;
    default:
      if (ScreenFieldWindowDue(code)) {
        result = MantFieldWindowRun(-1);
        break;
      }
      if (MantKeyAction(code)) {
        if (const ScreenWin* w = ScreenWinGet(-1)) state = w->state;
      }
      break;
  }
  if (result == kOk) MantFieldSetState(state);
  if (result == kOk && !retype.empty()) Retype(retype);
  return result;
}

Status MantActionWin(uint16_t code) {
  const ScreenWin* wp = ScreenWinGet(-1);
  ErrAssert(wp != nullptr, "MantActionWin");
  if (!wp) return kStScreenStruct;
  if (code == kAcFirstFocus) {
    const FieldList keys = MantKeyFieldList(KeyIndexOf(*wp));
    if (!keys.empty()) ScreenFieldGoto(keys.front());
    ScreenFieldFocus(ScreenWinCurrent().current_field);
    return ScreenHasSelector() ? MovsSelectorCombo(kSelectorShow) : Status{kOk};
  }
  if (ScreenHasSelector()) {
    // The type selector under the begin field: a choice in its list, or Up
    // and Down on the begin field, picks the field's value; it goes with the
    // window.
    const bool on_begin = wp->current_field == ScreenCurrent().begin_field;
    if (code == kAcComboConfirmed || (on_begin && (code == kAcLineDown || code == kAcLineUp)))
      return MovsSelectorCombo(kSelectorShow);
    // Entering the begin field while searching keeps the search: the field
    // is part of the key the user is choosing (without this, a key that is
    // not found sends the cursor back here, and the begin field's own zone
    // would send it on to the next field, and so on without end).
    if (on_begin && code == kAcEntered && wp->state == kMantSearch) return MovsSelectorCombo(kSelectorShow);
    if (code == kAcCloseRequest) MovsSelectorCombo(kSelectorDestroy);
  }
  Status r = ScreenActionWinDefault(code);
  if (r != kStDataError) return r;
  r = MantAction(code);
  if (r) return r;
  return MantEnableButtons(kMantStateCompute, StrOf(""));
}

uint16_t MantKeyHandler(uint16_t began, uint16_t now, uint16_t code) { return MantKeyNext(began, now, code); }

Status MantMainVerb(StrPair argument) { return MantWindow(argument, kMantMainFlags); }

}  // namespace eng
