#include "ui/maint/maint_win_cmd.h"

#include <algorithm>
#include <optional>
#include <string>

#include "core/expr/exp_eval.h"
#include "core/expr/macros.h"
#include "core/messages/msg_box.h"
#include "core/messages/msg_catalog.h"
#include "core/store/module_parms.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "core/text/str_items.h"
#include "data/dict/dict_query.h"
#include "data/dict/record_buffer.h"
#include "data/records/file_command.h"
#include "data/records/file_ctrl.h"
#include "data/records/hooked_write.h"
#include "data/records/record_layer.h"
#include "data/rules/relup_rules.h"
#include "platform/controls/ctl_edit.h"
#include "platform/winsys/win_core.h"
#include "ui/fields/field_controls.h"
#include "ui/fields/field_texts.h"
#include "ui/fields/field_values.h"
#include "ui/maint/maint_note.h"
#include "ui/maint/maint_win_state.h"
#include "ui/screens/screen_checks.h"
#include "ui/screens/screen_parms.h"
#include "ui/screens/screen_table.h"
#include "ui/windows/ui_state.h"
#include "ui/windows/win_stack.h"

namespace eng {

namespace {

constexpr Status kBetweenKeys = 1;  // a locate between two keys
constexpr uint16_t kDelFlags = 0x0642;
constexpr uint16_t kWritePart = 0x0F00;
constexpr uint16_t kWriteOp = 0x0700;
constexpr uint16_t kMoveBits = 0x30;
constexpr uint16_t kNewRecord = 0x01;
constexpr uint16_t kStoreInput = 118;
constexpr uint16_t kStoreEmpty = 1;
constexpr uint16_t kStoreMoved = 230;

uint16_t ScreenFile() { return ScreenCurrent().data_file; }

Status LastStatus(uint16_t file) { return file && DictFileDefined(file) ? DataFileCtrl(file).last_status : 2; }

std::string ParmText(uint16_t parameter, int item) { return ScreenParmText(parameter, item); }

// The status's item of message 0023; a status whose item is empty (3, 4 and
// those past the list) shows no box: a box without a text tells nothing.
void WarnItem(Status r) {
  ScratchScope scope;
  StrPair text = StrItem(MsgText("0023"), ',', static_cast<uint16_t>(r));
  if (!text.ok() || StrTrim(text, 3).empty()) return;
  MsgBox(text, StrOf(""), 1);
}

Status RefreshKeyFields(uint16_t word, int key) {
  return ScreenFieldsRefresh(word, MantKeyFieldList(key));
}

// Whether the record the buffer holds still stands on disk as it was read:
// another program may have changed or deleted it since.
bool ChangedElsewhere(uint16_t file) {
  DataFileSlot& slot = DataFileSlotOf(file);
  if (slot.ctrl.recno < 0 || !slot.store.IsOpen()) return false;
  std::string disk;
  if (slot.store.Read(slot.ctrl.recno, &disk) != kOk) return true;
  StrPair saved = BufRecord(file, kBufSaved);
  return !saved.ok() || disk != saved.view();
}

// A new record whose key 1 is blank although something else was typed: the
// hooked write would skip it as empty and drop the typing without a word.
bool KeyBlankWithData(uint16_t file) {
  ScratchScope scope;
  if (!StrTrim(BufFileKeyValue(file, 1), 3).empty()) return false;
  StrPair rec = BufRecord(file, kBufCurrent);
  return rec.ok() && !StrTrim(rec, 3).empty() && rec.at(0) != kRecordDeleted;
}

// The record operation (add, rewrite, delete) the last MantSaveRecord wrote
// to the file; 0 when it wrote nothing (an unchanged record, an empty one,
// a refusal). Read right after the command that ran it.
uint16_t g_written = 0;
// Whether the last MantSaveRecord's add was refused because a record with
// its key exists: the box then says so ("Clave Repetida", item 6 of message
// 0023) rather than item 5 ("Clave incorrecta"), which a blank key shows.
bool g_key_taken = false;
constexpr Status kKeyTakenItem = 6;

// A new record (no record read before the save) that the write refused.
bool RefusedNewRecord(Status position, Status result) {
  return position != kOk && result >= kStDuplicate && result < kStFirstWarning;
}

}  // namespace

bool MantKeyBegins(StrPair key, StrPair text) {
  if (!key.ok() || !text.ok()) return false;
  std::string_view typed = text.view();
  typed.remove_suffix(typed.size() - std::min(typed.size(), typed.find_last_not_of(' ') + 1));
  return !typed.empty() && key.view().starts_with(typed);
}

uint16_t MantVoidModeFlags(uint16_t flags, uint16_t void_mode) {
  const uint16_t vetoed = flags & ~void_mode;
  if ((vetoed & kWriteOp) != (flags & kWriteOp)) return vetoed & ~kWritePart;
  return vetoed;
}

Status MantScopeCheck(uint16_t file, Status status, uint16_t* move_flags) {
  if (status != kOk) return status;
  ScratchScope scope;
  StrPair scope_text = ScreenIndexKeyText(1);
  if (!scope_text.ok() || scope_text.empty()) return status;
  const std::string want = scope_text.str();
  const std::string key = BufFileKeyValue(file, 1).str();
  if (key.compare(0, want.size(), want) == 0) return status;
  const uint16_t move = move_flags ? (*move_flags & 0x34) : 0;
  if (move == 0) return 1;
  if (*move_flags & 0x20) {
    const uint16_t step = move == 0x24 ? 0x10 : 0x14;
    *move_flags = static_cast<uint16_t>((*move_flags & ~0x34) | step);
    return kStUndefinedWarning;
  }
  return DataFileKeyNumber(file) == 1 ? kStEndOfData : Status{kStUndefinedWarning};
}

Status MantRunSetItem(int n) {
  ScratchScope scope;
  StrPair set = ScreenParmItemExpanded(kParmSet, 0);
  if (!set.ok() || StrTrim(set, 3).empty()) return kOk;
  const std::string all = set.str();
  const uint16_t count = StrItemCount(StrOf(all), ',');
  const uint16_t which = count == 1 ? 1 : static_cast<uint16_t>(n);
  const std::string item = StrItem(StrOf(all), ',', which).str();
  if (StrTrim(StrOf(item), 3).empty()) return kOk;
  if (n == 1) {
    StrPair value = ExpEvalStr(StrOf(item));
    if (!value.ok()) return StrError(value);
    return ScreenSaveRecord(value, false);
  }
  return ExpExecute(StrOf(item));
}

Status MantSaveRecord(uint16_t file, uint16_t flags, Status position) {
  Status s = kOk;
  g_written = 0;
  g_key_taken = false;
  if ((position == 2 || position == 3) && (flags & kPassOld)) {
    if (flags & kPassNew) flags &= static_cast<uint16_t>(~kPassOld);
    else s = kStDuplicate;
  }
  if (s == kOk && (flags & 0xFF00)) {
    const bool rewrite = (flags & (kPassNew | kPassOld)) == (kPassNew | kPassOld);
    const bool unchanged = rewrite && BufChanged(file) == 0;
    if (!unchanged) {
      if ((flags & kPassOld) && position == 0 && ChangedElsewhere(file)) {
        s = kMantChangedElsewhere;
      } else if ((flags & kWriteOp) == kWriteAdd && KeyBlankWithData(file)) {
        s = kStDuplicate;
      } else {
        ScratchScope scope;
        const ScreenDesc d = ScreenCurrent();
        const std::string relopt = ParmText(kParmRelOpt, 0);
        const std::string slots = DataFileLineExpr(StrOf(relopt), d.rule_mark).str();
        const std::string test = ParmText(kParmIk1, 1);
        // An empty record the write skips is no record written.
        const bool empty = (flags & kWriteCheckEmpty) && DataFileIsBlankRecord(file, StrOf(test)) == 1;
        s = DataFileWriteHooked(flags, file, StrOf(slots), StrOf(test));
        if (s == kOk && !empty) g_written = flags & kWriteOp;
        g_key_taken = s == kStDuplicate && (flags & kWriteOp) == kWriteAdd;
      }
    }
  }
  s = DataFileReopen(file, s);
  if (s == kOk) {
    const std::string saved = ParmText(kParmSaved, 0);
    if (!StrTrim(StrOf(saved), 3).empty()) s = ExpExecute(StrOf(saved));
  }
  return s;
}

Status MantWriteAndMove(uint16_t file, uint16_t flags) {
  const Status position = LastStatus(file);
  Status r = MantSaveRecord(file, flags, position);
  // A new record the file refused (its key exists, or is blank) stays as it
  // was typed, so that the user corrects it instead of typing it again.
  if (RefusedNewRecord(position, r)) return r;
  if (r < kStFirstWarning) {
    if (r >= kStDuplicate) {
      DataFileMove(file, flags & kNewRecord);
    } else if (flags == 0) {
      r = LastStatus(file);
    } else if (flags & 0xFF) {
      uint16_t move = flags & 0xFF;
      do {
        const Status moved = DataFileMove(file, move);
        SysVarSet(kVarIer, static_cast<int16_t>(moved));
        r = MantScopeCheck(file, moved, &move);
      } while (r == kStUndefinedWarning);
    } else {
      BufCopyPart(file, 1);
      SysVarSet(kVarIer, 0);
    }
  }
  if ((flags & kNewRecord) && r < kStFirstError) {
    Status set = MantRunSetItem(2);
    if (set >= kStFirstError) r = set;
  }
  if (r < kStDuplicate) return (flags & kMoveBits) ? r : Status{kOk};
  return r;
}

Status MantCommandRun(uint16_t flags) {
  const Status position = LastStatus(ScreenFile());
  g_written = 0;
  Status r = MantWriteAndMove(ScreenFile(), flags);
  if (r > 0 && r < kStFirstWarning) WarnItem(r == kStDuplicate && g_key_taken ? kKeyTakenItem : r);
  else if (r >= kStFirstError) MsgErrorBox(r);
  // What was written is told in the status line (a move past the end after
  // the write still wrote it).
  if (g_written && r < kStDuplicate) MantNoteSet(g_written == kWriteDelete ? kMantNoteDeleted : kMantNoteSaved);
  if (RefusedNewRecord(position, r)) return r;
  if (r < kStFirstError) {
    const uint16_t word = (r == kOk && (flags & kMoveBits)) ? kStoreMoved : kStoreEmpty;
    Status s = ScreenFieldsRefreshRange(word, 1, -1);
    if (s) r = s;
  }
  return r;
}

Status MantCommand(uint16_t flags) {
  const uint16_t file = ScreenFile();
  if (flags == kDelFlags) {
    ScratchScope scope;
    if (!MsgAskYesNo(MsgText("0025"))) return kStCancelled;
  } else if (file && LastStatus(file) < 2) {
    ScratchScope scope;
    const std::string saved = BufKeyValue(file, 1, BufRecord(file, kBufSaved)).str();
    const std::string now = BufFileKeyValue(file, 1).str();
    if (saved != now) {
      MsgBox(MsgText("0024"), StrOf(""), 0);
      // The typed key is put back to the key of the record read, so that the
      // next command works on that record again.
      BufSetKeyFields(file, 1, StrOf(saved));
      RefreshKeyFields(kStoreInput, DataFileKeyNumber(file));
      flags = 0;
    }
  }
  const int count = ScreenCurrent().field_count;
  Status s = ScreenCopyFields(0, 1, count, -1, kWinCurrent, kWinSaved);
  if (s) return s;
  return MantCommandRun(flags);
}

// Whether a command with these flags writes the record the window shows:
// an add or a rewrite, of a record being added or changed.
static bool WritesShownRecord(uint16_t file, const ScreenWin& w, uint16_t flags) {
  const uint16_t op = flags & kWriteOp;
  if (op == 0 || op == kWriteDelete || w.state <= kMantSearch) return false;
  return (w.state & kMantStateNew) || (file && BufChanged(file) == 1) || MantTypedUnstored();
}

uint16_t MantRecordCommand(uint16_t n) {
  const uint16_t file = ScreenFile();
  const ScreenWin w = ScreenWinCurrent();
  if (n == kCmdSve && LastStatus(file) != 0) n = kCmdNew;
  // Delete only what the window shows.
  if (n == kCmdDel && !(w.state >= 3 && w.state <= 5)) return w.state;
  uint16_t void_mode = 0;
  {
    ScratchScope scope;
    StrPair v = ScreenParmItem(kParmVoidMode, 0);
    if (v.ok() && !StrTrim(v, 3).empty()) void_mode = static_cast<uint16_t>(ExpEvalInt(v));
  }
  uint16_t flags = MantVoidModeFlags(DataFileCmdFlags(n), void_mode);
  const Status position = LastStatus(file);
  if (!(w.state & kMantStateNew) && (position == 2 || position == 3)) flags &= static_cast<uint16_t>(~kWritePart);
  if (ScreenPageRecalc(w.current_field) != kStUndefinedWarning) return kMantStateCompute;
  // A command that writes the record shown (Ctrl+End, a page key, New)
  // passes the form's field checks first, as Enter through the form does;
  // refused, the form stays as typed with the cursor on the field to correct.
  if (WritesShownRecord(file, w, flags) && ScreenCheckFields(0, 0) != kOk) return kMantStateCompute;
  const Status s = MantCommand(flags);
  if (s == kOk && (flags & kMoveBits)) return kMantEdit;
  return n == kCmdNew ? kMantStateNew : kMantSearch;
}

std::string MantSearchKeyText(int key) {
  ScratchScope scope;
  StrPair ik = ScreenIndexKeyText(key);
  if (ik.ok() && !ik.empty()) return ik.str();
  const FieldList fields = MantKeyFieldList(key);
  std::string text = ScreenFieldsPack(fields).str();
  if (key > 1 && fields.size() < 2) text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

Status MantLocate(StrPair text, int key) {
  const uint16_t file = ScreenFile();
  Status s = DataFileLocate(file, static_cast<uint16_t>(key), text, 0);
  if (s != kOk && s < kStFirstError) s = DataFileLocate(file, static_cast<uint16_t>(key), text, 2);
  // Between keys the record read is the first one after the text typed: when
  // its key begins with that text (a name typed in part), it is the one
  // looked for.
  if (s == kBetweenKeys && MantKeyBegins(BufFileKeyValue(file, static_cast<uint16_t>(key)), text)) s = kOk;
  s = MantScopeCheck(file, s, nullptr);
  SysVarSet(kVarIer, static_cast<int16_t>(s));
  return s;
}

Status MantLocateShow(StrPair text, int key) {
  {
    ScratchScope scope;
    if (StrTrim(text, 3).empty()) {
      MantNextIndex();
      return kStEndOfData;
    }
  }
  const Status s = MantLocate(text, key);
  if (s != kOk) {
    // The key typed stays in its fields for the user to correct; the record
    // the locate read is not shown.
    if (s < kStFirstWarning) WarnItem(s);
    else MsgErrorBox(s);
    return s;
  }
  ScreenFieldsRefreshRange(kStoreInput, 1, -1);
  return kOk;
}

void MantNextIndex() {
  ScreenWin* w = ScreenWinGet(-1);
  if (!w) return;
  const uint16_t file = w->data_file;
  const uint16_t keys = file && DictFileDefined(file) ? DictKeyCount(file) : 1;
  uint16_t k = static_cast<uint16_t>(w->key_index + 1);
  if (k > keys || k < 1) k = 1;
  w->key_index = k;
  if (file && DictFileDefined(file)) DataFileSetKeyNumber(file, k);
}

// Text typed into the focused field of the top window and not stored yet
// (Esc stores nothing) is a change as much as a changed record.
bool MantTypedUnstored() {
  plat::WinSystem* ws = UiWs();
  if (!ws) return false;
  const plat::Hwnd focus = ws->Focus();
  const int id = ws->Id(focus);
  return id > kIdFieldBase && id < kIdFieldBase + 1000 && ws->TopLevelOf(focus) == WinTop() &&
         plat::EditModified(*ws, focus);
}

bool MantUnsaved(std::optional<bool> known) {
  const ScreenWin* w = ScreenWinGet(-1);
  if (!w) return false;
  // While the key is looked for only text typed there counts (the blank
  // record's defaults are not the user's).
  if (w->state <= kMantSearch) return MantTypedUnstored();
  const ScreenDesc d = ScreenCurrent();
  if (known) return *known;
  // A window whose flags say so asks whenever it leaves a record it shows.
  if (d.control_flags & kMantFlagAlwaysAsk) return true;
  return (d.data_file && BufChanged(d.data_file) == 1) || MantTypedUnstored();
}

bool MantDropAllowed(std::optional<bool> known) {
  if (!MantUnsaved(known)) return true;
  ScratchScope scope;
  return MsgAskYesNo(MsgText("0018"));
}

Status MantCancel(MantSaveFn save, std::optional<bool> known) {
  ScreenWin* w = ScreenWinGet(-1);
  if (!w) return kStScreenStruct;
  const ScreenDesc d = ScreenCurrent();
  const uint16_t file = d.data_file;
  if (MantUnsaved(known)) {
    ScratchScope scope;
    if (!MsgAskYesNo(MsgText("0018"))) return 1;
    if ((w = ScreenWinGet(-1)) == nullptr) return kStScreenStruct;
    if (save && w->state > kMantSearch) save(kNewRecord);
    // The typed text is given up: the close that follows does not ask again.
    if (plat::WinSystem* ws = UiWs(); ws && MantTypedUnstored()) ws->SetText(ws->Focus(), ws->GetText(ws->Focus()));
  }
  if ((w = ScreenWinGet(-1)) == nullptr) return kStScreenStruct;
  // From the search, Esc goes back to the header fields before the begin
  // field; a screen with none there (no begin field, or the first field
  // begins) closes instead.
  if (!file || w->state < kMantSearch || (w->state == kMantSearch && d.begin_field <= 1)) return 8;
  w->state = w->state == kMantSearch ? 0 : kMantSearch;
  return kOk;
}

}  // namespace eng
