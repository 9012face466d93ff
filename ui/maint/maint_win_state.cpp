/*
 * Tracks where a maintenance window's form stands and shows that state on screen. A state is the
 * zone the cursor is in (header, begin field, key, edit, bounded rows or form done), with bit 8
 * added while a new record is being entered. MantFieldSetState works the state out from the
 * current field and keeps the cursor among the key fields or the edit fields. MantEnableButtons
 * then turns that state into toolbar enabling, the footer key index, the status line and the
 * enabling of field controls. It picks its masks by the toolbar kind that MantToolbar stored on
 * the screen, so MantToolbar has to run first.
 */
#include "ui/maint/maint_win_state.h"

#include <algorithm>
#include <array>

#include "core/expr/macros.h"
#include "core/messages/msg_catalog.h"
#include "core/store/dyn_strings.h"
#include "core/store/module_parms.h"
#include "core/store/string_lists.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "core/text/str_items.h"
#include "data/dict/dict_query.h"
#include "data/records/file_command.h"
#include "data/records/file_ctrl.h"
#include "platform/winsys/win_core.h"
#include "ui/documents/movs_win.h"
#include "ui/fields/ctl_dialog.h"
#include "ui/fields/field_texts.h"
#include "ui/maint/maint_note.h"
#include "ui/screens/screen_dispatch.h"
#include "ui/screens/screen_parms.h"
#include "ui/screens/screen_table.h"
#include "ui/windows/fonts.h"
#include "ui/windows/geom.h"
#include "ui/windows/ui_state.h"
#include "ui/windows/win_stack.h"

namespace eng {

namespace {

// Added to a zone to mark a new record, so the search zone of a new record is 2 | 8 = 10.
constexpr uint8_t kStateNewBit = 8;

bool Contains(const FieldList& list, int f) { return std::find(list.begin(), list.end(), f) != list.end(); }

// The window's key index, at least 1.
int KeyIndex(const ScreenWin& w) { return w.key_index ? w.key_index : 1; }

// One toolbar layout: the eight comma-separated verbs and a mask for each. Bit s of a mask set
// means the verb is disabled in state s. A mask of 0 leaves the button as it is.
struct KindMasks {
  int kind;
  const char* verbs;
  std::array<uint16_t, 8> masks;
};

// SVE of a maintenance window is on in a new record whose key or fields are
// being typed (10, 11), as Enter there stores it; the button cannot do
// nothing while the keys save.
constexpr std::array<KindMasks, 3> kKinds = {{
    // FND is never disabled: its key (F6) opens the search in every state.
    {1, "NEW,TOP,PRV,NXT,BOT,FND,SVE,DEL", {0, 0, 0, 0, 0, 0, 0x03F4, 0}},
    {2, "NEW,FND,SVE,INS,DEL,IMP,DDE,PRN", {0, 0x0038, 0x0007, 0x002F, 0x002F, 0x002F, 0x0007, 0}},
    // SVE as in a document window: on while lines are edited, where its key
    // (Ctrl+Fin) saves too.
    {4, "NEW,NLS,BLS,SVE,INS,DEL,IMP,MDE", {0, 0x002F, 0x002F, 0x0007, 0x002F, 0x002F, 0x0007, 0}},
}};

// Returns null for a kind that has no layout, such as the 3 stored when flags has both bits 1 and
// 2; MantToolbarEnable then changes nothing.
const KindMasks* KindOf(int kind) {
  for (const KindMasks& k : kKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

// True when the parameter's first item is blank after trimming.
bool ParmEmpty(uint16_t parameter) {
  ScratchScope scope;
  return StrTrim(ScreenParmItem(parameter, 0), 3).empty();
}

}  // namespace

// Lists, in key-part order, the first screen field bound to each part of the key. A part with no
// field on the screen is skipped, so the list can be shorter than the key. The list is empty
// without a defined data file or when the dictionary answers an error.
FieldList MantKeyFieldList(int key) {
  FieldList out;
  const ScreenDesc d = ScreenCurrent();
  if (!d.data_file || !DictFileDefined(d.data_file)) return out;
  const DictKeyFieldList parts = DictKeyFields(d.data_file, static_cast<uint16_t>(key));
  if (parts.status) return out;
  for (uint16_t p = 0; p < parts.count; ++p) {
    for (int k = 1; k <= d.field_count; ++k) {
      const ScreenFieldDesc f = ScreenFieldGet(k);
      if (f.status == kOk && f.file == d.data_file && f.file_field == parts.field[p]) {
        out.push_back(static_cast<uint16_t>(k));
        break;
      }
    }
  }
  return out;
}

// Lists the editable fields that belong neither to key 1 nor to the given key.
FieldList MantEditFields(int key) {
  const FieldList k1 = MantKeyFieldList(1);
  const FieldList kn = MantKeyFieldList(key);
  FieldList out;
  for (uint16_t f : ScreenFieldList(kFldEditable, 1, 0xFFFF))
    if (!Contains(k1, f) && !Contains(kn, f)) out.push_back(f);
  return out;
}

// The checks run in order, so the header test wins over the bounded ranges and the key test. For a
// key field, fields 1 to the begin field are copied from the current to the saved copy, which is a
// side effect of this query.
uint8_t MantFieldZone(int field) {
  const ScreenDesc d = ScreenCurrent();
  const ScreenWin w = ScreenWinCurrent();
  const int b = d.begin_field;
  // A screen without a begin field has no header zone.
  if (b != 0 && field != kMantFormDone && field < b) return 0;
  if (b != 0 && field == b) return 1;
  if (field == kMantFormDone) return kMantComplete;
  if (d.bounded_last != 0 && field > d.bounded_last) return 5;
  if (d.bounded_first != 0 && field >= d.bounded_first && field <= d.bounded_last) return 4;
  if (Contains(MantKeyFieldList(KeyIndex(w)), field)) {
    if (b != 0) ScreenCopyFields(0, 1, b, -1, kWinCurrent, kWinSaved);
    return kMantSearch;
  }
  return kMantEdit;
}

// With the compute state, the zone of the current field keeps the new-record bit of the old state.
// For example, a key field while a new record is open gives 10. Asking for zone 0 or 1 while in
// edit stays in edit. Returns 1 only when the stored state changed.
int MantFieldSetState(uint16_t state) {
  ScreenWin* w = ScreenWinGet(-1);
  if (!w) return 0;
  if (state == kMantStateCompute) state = MantFieldZone(w->current_field) | (w->state & kStateNewBit);
  FieldList list;
  bool has_list = false;
  if ((state == 0 || state == 1) && w->state == kMantEdit) state = kMantEdit;
  if (state == 0 || state == 1 || state == kMantEdit) {
    list = MantEditFields(KeyIndex(*w));
    has_list = true;
  } else if (state == kMantSearch) {
    list = MantKeyFieldList(KeyIndex(*w));
    std::sort(list.begin(), list.end());
    has_list = true;
  } else if (state == kMantStateNew) {
    const int first = ScreenFieldNext(0, +1);
    if (first > 0) ScreenFieldGoto(first);
  }
  int changed = 0;
  if ((w = ScreenWinGet(-1)) != nullptr && w->state != state) {
    w->state = static_cast<uint8_t>(state);
    changed = 1;
  }
  // The cursor moves to the first field of the zone's list when it stands outside that list.
  if (has_list && !list.empty() && w && !Contains(list, w->current_field)) ScreenFieldGoto(list.front());
  return changed;
}

// A data file with no record under the cursor (last status not 0) opens as a new record, whatever
// the flags say.
uint8_t MantWinMode(uint16_t flags) {
  const ScreenDesc d = ScreenCurrent();
  if (d.data_file && DictFileDefined(d.data_file) && DataFileCtrl(d.data_file).last_status != 0)
    return kMantStateNew;
  return (flags & kMantFlagShown) ? kMantEdit : kMantSearch;
}

// For kind 2, a mask of 0x00FF disables the verb in states 0 to 7 and leaves it on in the
// new-record states 8 to 15. It is used for a search with no fast find, a save or delete past the
// end, an import with no loader and a print with no document.
uint16_t MantToolbarMask(int kind, int i) {
  const KindMasks* k = KindOf(kind);
  if (!k || i < 1 || i > 8) return 0;
  uint16_t mask = k->masks[i - 1];
  if (kind == 2) {
    const ScreenDesc d = ScreenCurrent();
    const bool past_end = d.data_file && DictFileDefined(d.data_file) && DataFileCtrl(d.data_file).last_status == 2;
    if (i == 2 && ParmEmpty(kParmFastFind)) mask = 0x00FF;
    // Past the end of the file there is no stored document to save or void;
    // a new document being entered (one not loaded from the file) is saved
    // whatever its number, the one after the last stored included.
    const ScreenWin* w = ScreenWinGet(-1);
    const bool entering_new = w && !(w->flags & kMovsExists);
    if (i == 3 && past_end && !entering_new) mask = 0x00FF;
    if (i == 7 && past_end) mask = 0x00FF;
    if (i == 6 && ParmEmpty(kParmLoadImport)) mask = 0x00FF;
    if (i == 8 && ParmEmpty(kParmDoc)) mask = 0x00FF;
  }
  return mask;
}

const char* MantToolbarSet(uint16_t flags) {
  if (flags & 1) return kKinds[0].verbs;
  if (flags & 2) return kKinds[1].verbs;
  return kKinds[2].verbs;
}

// The verb's number is its place in kToolbarVerbs. States from 16 up find no bit in a 16-bit mask,
// so every verb with a mask is enabled in them.
void MantToolbarEnable(uint8_t state, int kind) {
  const KindMasks* k = KindOf(kind);
  if (!k) return;
  for (int i = 1; i <= 8; ++i) {
    const uint16_t mask = MantToolbarMask(kind, i);
    if (mask == 0) continue;
    ScratchScope scope;
    const uint16_t verb = DataFileCmdIndex(StrItem(StrOf(k->verbs), ',', static_cast<uint16_t>(i)), StrOf(kToolbarVerbs));
    CtlToolbarEnable(verb, (mask & (1u << (state % 32))) == 0);
  }
}

// Captions stored in the settings come first. A kind-1 toolbar in a grid of 30 columns or fewer
// uses the short symbol set.
std::string MantToolbarCaptions(uint16_t flags) {
  ScratchScope scope;
  StrPair own = DynStrGet(sl::kSettings, sl::kButtonCaptions);
  if (own.ok() && !own.empty()) return own.str();
  if (flags & 1) {
    if (WinGridGet().columns <= 30) return "/ / /,<<,<,>,>>,?,[x],X";
    return MsgText("0028").str();
  }
  if (flags & 4) return MsgText("0030").str();
  return MsgText("0029").str();
}

// The kind (low four bits of flags) is stored even when no top window exists and the call fails.
Status MantToolbar(uint16_t flags, StrPair shown) {
  if (ScreenDesc* d = ScreenGet(ScreenCounterGet(kCurScreen))) d->toolbar_kind = static_cast<uint8_t>(flags & 0x0F);
  const plat::Hwnd top = WinTop();
  if (!top) return kStWindowsControl;
  const std::string captions = MantToolbarCaptions(flags);
  CtlToolbarCreate(top, flags, StrOf(MantToolbarSet(flags)), StrOf(captions), FontCellSize().h, shown);
  CtlDialogFooter(top, kFooterButton | kFooterStatus2);
  return kOk;
}

// A text of exactly four characters is tried as a message code and replaced only when the lookup
// gives something else. The result is macro-expanded and wrapped as " [text]"; blank gives "".
std::string MantStatusPart(StrPair text) {
  if (!text.ok() || text.empty()) return "";
  ScratchScope scope;
  std::string t = text.str();
  if (t.size() == 4) {
    StrPair m = MsgLookup(StrOf(t));
    if (m.ok() && m.view() != t) t = m.str();
  }
  StrPair e = MacroExpand(StrOf(t), 0);
  if (!e.ok() || e.empty()) return "";
  return " [" + e.str() + "]";
}

// State s takes item s + 1 of message 0027, and states past the complete state share item 8. The
// extra text and STATMSG follow, each in brackets.
std::string MantStatusText(uint8_t state, StrPair extra) {
  ScratchScope scope;
  const uint16_t item = state <= kMantComplete ? state + 1 : 8;
  std::string out = StrItem(MsgText("0027"), ',', item).str();
  out += MantStatusPart(extra);
  StrPair statmsg = ScreenParmItem(kParmStatMsg, 0);
  std::string stat = statmsg.ok() ? statmsg.str() : "";
  out += MantStatusPart(StrOf(stat));
  return out;
}

// The compute state keeps the stored state. The work uses a copy of the window taken after that
// assignment.
Status MantEnableButtons(uint16_t state, StrPair text) {
  ScreenWin* w = ScreenWinGet(-1);
  if (!w) return kStScreenStruct;
  if (state != kMantStateCompute) w->state = static_cast<uint8_t>(state);
  const ScreenWin win = *w;
  const ScreenDesc d = ScreenCurrent();
  MantToolbarEnable(win.state, d.toolbar_kind);
  plat::WinSystem* ws = UiWs();
  // The key index goes on the footer button, for example "[ 2 ]", only on screens without bounded
  // rows.
  if (ws && d.bounded_first == 0) {
    if (plat::Hwnd b = ws->FindChild(win.window, kIdFooterButton))
      ws->SetText(b, "[ " + std::to_string(KeyIndex(win)) + " ]");
  }
  if (ws) {
    // What the last command did takes the place of the window's own text
    // while it is news.
    const std::string note = MantNoteFor(win.window, win.state);
    if (plat::Hwnd s = ws->FindChild(win.window, kIdStatus2))
      ws->SetText(s, MantStatusText(win.state, note.empty() ? text : StrOf(note)));
  }
  if (ws && (d.control_flags & kMantFlagFieldsByState)) {
    const FieldList keys = MantKeyFieldList(win.state == kMantSearch ? KeyIndex(win) : 1);
    for (int k = 1; k <= d.field_count; ++k) {
      const ScreenFieldDesc f = ScreenFieldGet(k);
      if (f.status || f.order == kOrderReadOnly || !f.control) continue;
      const bool in_key = Contains(keys, k);
      bool enable;
      if (d.bounded_first != 0) {
        // In bounded screens, the header, begin and key fields stay open up to and including the
        // search state. With begin field 3 and two key fields, fields 1 to 5 are enabled.
        if (win.state <= kMantSearch) enable = k <= d.begin_field + static_cast<int>(keys.size());
        else if (win.state == 4) enable = true;
        else enable = !in_key;
      } else if (win.state == kMantSearch) {
        enable = in_key;
      } else if (win.state & kStateNewBit) {
        enable = true;
      } else {
        enable = !in_key;
      }
      // A control is enabled or disabled only when its state differs.
      if (ws->IsEnabled(f.control) != enable) ws->Enable(f.control, enable);
    }
  }
  ScreenFieldFocus(win.current_field);
  return kOk;
}

// Maps the state reached to a key code to run next, or 0xFFFF for none. A code never maps to
// itself, so the same code is not sent again.
uint16_t MantKeyNext(uint16_t began, uint16_t now, uint16_t code) {
  uint16_t next = 0xFFFF;
  if (now == kMantSearch && code == 2) next = 27;
  else if (now == kMantEdit && began == kMantSearch && code < 256) next = 41;
  else if (now == kMantComplete || now == kMantComplete + kStateNewBit) next = 42;
  return next == code ? 0xFFFF : next;
}

}  // namespace eng
