/*
 * Moves the cursor through screen fields and routes window actions. ScreenActionDispatch is the
 * entry point for each action. It opens a DispatchScope, so a status is shown at most once per
 * outermost dispatch, and it commits control text into fields. It then runs the window's handler
 * through ScreenRunAction, which falls back to ScreenKeyDefault. ScreenFieldNext and
 * ScreenFieldGoto follow edit order, within the bounded range when the cursor is inside it, and
 * forward moves check ALARM$ through ScreenCheckCond. ScreenActionDefault and
 * ScreenActionWinDefault answer the classes a window's handler passes on.
 */
#include "ui/screens/screen_dispatch.h"

#include <algorithm>
#include <optional>
#include <string>

#include "core/expr/exp_eval.h"
#include "core/expr/macros.h"
#include "core/messages/err_names.h"
#include "core/messages/err_register.h"
#include "core/messages/msg_box.h"
#include "core/numbers/field_entry.h"
#include "core/numbers/field_format.h"
#include "core/start/help.h"
#include "core/start/hooks.h"
#include "core/store/module_parms.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "core/text/str_items.h"
#include "core/text/str_search.h"
#include "ui/fields/field_controls.h"
#include "ui/fields/field_values.h"
#include "ui/screens/screen_parms.h"
#include "ui/screens/screen_table.h"
#include "ui/windows/action_codes.h"
#include "ui/windows/ui_state.h"
#include "ui/windows/win_stack.h"

namespace eng {

namespace {

// kResultClose is a handler result bit that closes the top window; kResultNext is removed from
// handler results below warning level.
constexpr uint16_t kResultClose = 0x08;
constexpr uint16_t kResultNext = 0x02;
// The answer when Enter passes the last editable field or kAcToEnd finds nothing left to edit.
constexpr Status kFormComplete = 64;
// The store mode passed to ScreenFieldStore for values taken from the user.
constexpr uint16_t kStoreInput = 118;

int CurrentField() {
  ScreenWin* w = ScreenWinGet(-1);
  return w ? w->current_field : 0;
}

// A result of 0 or more from KeyIsNavigation means the last key was a navigation key.
bool LastKeyNavigates() { return KeyIsNavigation(static_cast<uint16_t>(SysVarGet(kVarLastKey))) >= 0; }

Status AcceptExit(uint16_t code) {
  UiAcceptExit& exit = Ui().accept_exit;
  // Without an installed accept-exit hook, the answer is 0.
  return exit ? exit(code) : kOk;
}

// The editable fields of a range in edit order (ties by number).
FieldList EditList(int first, int last) {
  FieldList out;
  for (int k = first; k <= last; ++k) {
    ScreenFieldDesc f = ScreenFieldGet(k);
    if (f.status == kOk && (f.flags & kFldEditable)) out.push_back(static_cast<uint16_t>(k));
  }
  // The stable sort keeps field-number order between equal orders. For example, orders 2, 1, 2 for
  // fields 1, 2, 3 give 2, 1, 3.
  std::stable_sort(out.begin(), out.end(),
                   [](uint16_t a, uint16_t b) { return ScreenFieldGet(a).order < ScreenFieldGet(b).order; });
  return out;
}

// Nested dispatches share the depth counter, so the shown list is cleared only when the outermost
// one starts.
struct DispatchScope {
  DispatchScope() {
    if (Ui().dispatch_depth++ == 0) Ui().shown.clear();
  }
  ~DispatchScope() { --Ui().dispatch_depth; }
};

}  // namespace

void ScreenShowOnce(Status status) {
  UiState& u = Ui();
  // Outside any dispatch, every call shows its box.
  if (u.dispatch_depth > 0) {
    if (std::find(u.shown.begin(), u.shown.end(), status) != u.shown.end()) return;
    u.shown.push_back(status);
  }
  MsgErrorBox(status);
}

Status ScreenCheckCond(StrPair text) {
  ScratchScope scope;
  Status s = ExpEvalCond(text);
  if (s == 1) return kOk;
  // Statuses from 2 up are errors of the condition itself and are registered with their own text.
  if (s >= 2) {
    ErrIncident(s, ErrText(s), false);
    return s;
  }
  // False: the reason is a text literal the condition begins with.
  StrPair t = StrTrim(text, 3);
  StrPair reason = StrOf("");
  if (t.len > 1 && StrIsQuote(t.ptr[0])) {
    const uint16_t close = StrFindCharFrom(t, 1, t.ptr[0], true);
    // For example, '"Falta código" AND X>0' that is false gives the reason "Falta código",
    // macro-expanded. A condition that is only a quoted literal gives no reason, because something
    // must follow the closing quote.
    if (close != kNotFound && close + 1 < t.len) reason = MacroExpand(StrMake(t.ptr + 1, close - 1), 0);
  }
  ErrIncident(kStBadData, reason.ok() ? reason : StrOf(""), false);
  return kStBadData;
}

Status ScreenCheckParm(uint16_t parameter, int n) {
  ScratchScope scope;
  return ScreenCheckCond(ScreenParmItem(parameter, n));
}

int ScreenFieldNext(int current, int step) {
  const ScreenDesc d = ScreenCurrent();
  const bool bounded = d.bounded_first && current >= d.bounded_first && current <= d.bounded_last;
  const FieldList list = bounded ? EditList(d.bounded_first, d.bounded_last) : EditList(1, d.field_count);
  if (list.empty()) return -1;
  int place = -1;
  // Current field 0 gives place -1, so a step of +1 lands on the first field in the list.
  if (current != 0) {
    auto it = std::find(list.begin(), list.end(), current);
    if (it == list.end()) return -1;
    place = static_cast<int>(it - list.begin());
  }
  int pos = place + step;
  if (pos < 0 || pos >= static_cast<int>(list.size())) {
    if (!bounded) return -1;
    pos = pos < 0 ? static_cast<int>(list.size()) - 1 : 0;
    // For example, a bounded list 5, 6, 7 with current 7 and step +1 wraps to 5 and sets the
    // wrapped bit.
    SysVarSet(kVarScrStat, static_cast<int16_t>(SysVarBits(kVarScrStat) | kScrStatWrapped));
  }
  return list[pos];
}

Status ScreenFieldGoto(int n) {
  Status s = kOk;
  ScreenWin* w = ScreenWinGet(-1);
  if (w && n != 0) {
    const int current = w->current_field;
    // The check reads the field's value: the text typed in its control is
    // taken first, however soon after it the key that leaves it came.
    if (current && current < n) ScreenFieldCommit(kIdFieldBase + current);
    // A refused move keeps current_field and runs the field-error action.
    if (current && current < n && (s = ScreenCheckParm(kParmAlarm, current)) != kOk) {
      ScreenRunAction(kAcFieldError);
    } else if ((w = ScreenWinGet(-1)) != nullptr) {
      w->current_field = static_cast<uint16_t>(n);
    }
  }
  SysVarSet(kVarCurEdFld, static_cast<int16_t>(n));
  return s;
}

void ScreenFieldSelectAll(int id) {
  const int n = id - kIdFieldBase;
  // An id outside the field range falls back to the current field.
  ScreenFieldGoto(n >= 1 && n <= kScreenMaxFields ? n : CurrentField());
  plat::WinSystem* ws = UiWs();
  ScreenFieldDesc f = ScreenFieldGet(id - kIdFieldBase);
  // The selection 0 to -1 selects all of the control's text.
  if (ws && f.control) ws->Send(f.control, plat::kEmSetSel, 0, -1);
}

void ScreenFieldFocus(int n) {
  // Field 0 is taken as field 1.
  if (n == 0) n = 1;
  plat::WinSystem* ws = UiWs();
  ScreenFieldDesc f = ScreenFieldGet(n);
  if (!ws || !f.control) return;
  if (ws->Focus() != f.control) ws->SetFocus(f.control);
  ScreenFieldSelectAll(kIdFieldBase + n);
}

Status ScreenFieldCommit(int id) {
  // With Esc as the last key, nothing typed is committed.
  if (id < 2000 || id > 2999 || SysVarGet(kVarLastKey) == kKeyEsc) return kOk;
  const int n = id - kIdFieldBase;
  ScreenFieldDesc f = ScreenFieldGet(n);
  if (f.status) return f.status;
  plat::WinSystem* ws = UiWs();
  if (!ws || !f.control) return kOk;
  ScratchScope scope;
  const std::string text = ws->GetText(f.control);
  // What the control shows for the stored value goes back unchanged (a text
  // field bound to a longer dictionary field, a letter-coded date).
  StrPair raw = ScreenFieldRaw(n);
  // A blank raw value always goes through the full commit below.
  if (raw.ok() && raw.view().find_first_not_of(' ') != std::string_view::npos &&
      text == ScreenFieldShown(f.type, raw.str(), f.display_len))
    return kOk;
  std::string typed = text;
  // Type F text goes to FmtFieldFromText without the entry check.
  if (f.type != 'F') {
    // Nothing typed is cut or changed silently: a text that does not read as
    // the field's value stays in the control, and the refusal says why.
    // A field without a length of its own takes any length.
    const int room = std::max(f.display_len, f.storage_len);
    // For example, display 10 and storage 40 give room 40. When both are 0, the limit is kMaxText.
    const FieldEntry entry = FmtFieldEntry(f.type, text, room > 0 ? room : int{kMaxText});
    if (!entry.ok) {
      const std::string note = ScreenDefSpan(f.name).str() + ": " + entry.reason;
      ErrIncident(kStBadData, StrOf(note), false);
      return kStBadData;
    }
    typed = entry.value;
  }
  StrPair stored = FmtFieldFromText(f.type, StrOf(typed), f.storage_len);
  if (!stored.ok()) {
    Status s = StrError(stored);
    if (s >= kStFirstError) return s;
    // A conversion failure below error level stores the typed text as it stands.
    stored = StrOf(typed);
  }
  return ScreenFieldStore(kStoreInput, n, stored);
}

Status ScreenFieldSetCtrl(int n, StrPair text, uint16_t flags) {
  plat::WinSystem* ws = UiWs();
  ScreenFieldDesc f = ScreenFieldGet(n);
  if (!ws || f.status || !ws->IsWindow(f.control)) return kStWindowsControl;
  ws->SetText(f.control, text.view());
  // With flag 0x10, bit 0 sets or clears the check state.
  if (flags & 0x10) ws->Send(f.control, plat::kBmSetCheck, (flags & 1) ? 1 : 0);
  return kOk;
}

Status ScreenFieldSetFocus(int id) {
  plat::WinSystem* ws = UiWs();
  if (!ws) return kOk;
  const int before = ScreenCounterGet(kCurWin);
  ws->SetFocus(ws->FindChild(WinTop(), id));
  // The answer is 32 when moving the focus changed the current window counter.
  return ScreenCounterGet(kCurWin) != before ? 32 : kOk;
}

int ScreenFieldWindowDue(uint16_t code) {
  ScreenWin* w = ScreenWinGet(-1);
  if (!w || code != kAcNextField || SysVarGet(kVarLastKey) != kKeyEnter) return 0;
  const int current = w->current_field;
  ScreenFieldDesc f = ScreenFieldGet(current);
  // A field's window opens once per Enter on it. field_window_field remembers the field, so the
  // next Enter moves on, and a next-field move clears it.
  if (f.status || !(f.flags & kFldWindow) || w->field_window_field == current) return 0;
  StrPair raw = ScreenFieldRaw(current);
  if (!raw.ok() || StrTrim(raw, 3).empty()) return 0;
  w->field_window_field = static_cast<uint16_t>(current);
  return 1;
}

uint32_t ScreenFieldWindowPos() {
  plat::WinSystem* ws = UiWs();
  if (!ws) return 0;
  ScreenFieldDesc f = ScreenFieldGet(CurrentField());
  plat::Point p = ws->MousePos();
  if (SysVarGet(kVarLastKey) != kKeyOther && f.status == kOk && ws->IsWindow(f.control)) {
    const plat::Rect r = ws->GetRect(f.control);
    p = ws->ClientToScreen(ws->Parent(f.control), {r.x + r.w, r.y + r.h});
  }
  // x goes into the high 16 bits and y into the low 16 bits. For example, (300, 200) gives
  // 0x012C00C8.
  return (static_cast<uint32_t>(static_cast<uint16_t>(p.x)) << 16) | static_cast<uint16_t>(p.y);
}

uint16_t CtlWaitKey() {
  plat::WinSystem* ws = UiWs();
  if (!ws) return 0xFFFF;
  plat::Msg m;
  // Other messages are translated and dispatched while waiting. 0xFFFF is returned when there is
  // no window system or the loop ends.
  while (ws->GetMessage(m)) {
    if (m.msg == plat::kWmKeyDown) return CtlVirtualKeyToCode(static_cast<uint8_t>(m.w));
    ws->TranslateMessage(m);
    ws->DispatchMessage(m);
  }
  return 0xFFFF;
}

Status ScreenKeyDefault(uint16_t code, const ScreenWin& window) {
  // Codes outside 1 to 32 answer 163, which callers treat as not handled.
  if (code < 1 || code > 32) return kStDataError;
  const int current = window.current_field;
  switch (code) {
    case kAcNextField:
    case kAcLineDown: {
      if (ScreenWin* w = ScreenWinGet(-1)) w->field_window_field = 0;
      const int next = ScreenFieldNext(current, +1);
      // Past the last field of a bounded range (a grid line) the cursor wraps
      // to the range's first field, on the next line: that is still a move
      // forward, and the field left must hold its check first; refused, the
      // cursor stays and the line is not left.
      if (next >= 0 && current && next <= current) {
        if (Status s = ScreenCheckParm(kParmAlarm, current)) {
          // The move did not happen, so the wrapped bit set by ScreenFieldNext is cleared.
          SysVarSet(kVarScrStat, static_cast<int16_t>(SysVarBits(kVarScrStat) & ~kScrStatWrapped));
          if (s == kStBadData) ScreenRunAction(kAcFieldError);
          return s;
        }
      }
      if (next >= 0) return ScreenFieldGoto(next);
      const ScreenDesc d = ScreenCurrent();
      const FieldList all = EditList(1, d.field_count);
      // A current field of 0 or one outside the edit list goes to 0 without a check.
      if (all.empty() || (current && std::find(all.begin(), all.end(), current) == all.end()) || current == 0)
        return ScreenFieldGoto(0);
      Status s = ScreenCheckParm(kParmAlarm, current);
      if (s == kStBadData) ScreenRunAction(kAcFieldError);
      // Past the last editable field its ALARM$ is checked, and a pass answers kFormComplete.
      return s ? s : kFormComplete;
    }
    case kAcPrevField:
    case kAcLineUp: {
      const int prev = ScreenFieldNext(current, -1);
      return prev >= 0 ? ScreenFieldGoto(prev) : kOk;
    }
    case kAcRestoreField: {
      ScratchScope scope;
      StrPair saved = ScreenFieldFromBuf(current, kWinSaved);
      if (!saved.ok()) return StrError(saved);
      std::string text = saved.str();
      return ScreenFieldStore(kStoreInput, current, StrOf(text));
    }
    case kAcToEnd: {
      const ScreenDesc d = ScreenCurrent();
      // Outside the edit state, kAcToEnd completes at once. In edit state it goes to the first
      // editable field after the bounded range.
      if (window.state != kStateEdit) return kFormComplete;
      const FieldList after = EditList(d.bounded_last + 1, d.field_count);
      if (after.empty()) return kFormComplete;
      return ScreenFieldGoto(after.front());
    }
    default:
      return kStDataError;
  }
}

Status ScreenRunAction(uint16_t code) {
  const ScreenWin w = ScreenWinCurrent();
  // The window record is copied once, so every round of the loop uses the same handlers.
  if (!w.action || (w.flags & kWinNoHandlers)) return ScreenKeyDefault(code, w);
  const uint8_t began = w.state;
  for (;;) {
    Status r = w.action(code);
    // A zero result (after bit 0x02 is removed) lets the key handler give a follow-up code from
    // the starting and current states. 0xFFFF ends the loop.
    if (r < kStFirstWarning) r &= static_cast<Status>(~kResultNext);
    if (r != 0 || !w.key) return r;
    const uint16_t next = w.key(began, ScreenWinCurrent().state, code);
    if (next == 0xFFFF) return r;
    code = next;
  }
}

Status ScreenHelp(int current) {
  // The application's field option menu, when it has one.
  if (std::optional<Status> r = HookCallFieldHelp(static_cast<uint16_t>(ScreenCounterGet(kCurWin)),
                                                  &ScreenFieldWindowPos))
    return *r;
  ScratchScope scope;
  StrPair file = ScreenParmItem(kParmHelp, 0);
  if (file.ok() && file.len != 0) {
    // For example, a HELP$ item "AYUDA.HLP" with current field 3 asks for entry "AYUDA.HLP,3". Any
    // failure falls through to the general help, and the answer is always 0.
    std::string entry = file.str() + "," + std::to_string(current);
    if (HelpShowEntry(StrOf(entry)) == kOk) return kOk;
  }
  // No help of the screen's own: the application's help, as F1 on the menu.
  HelpCommand(StrPair{});
  return kOk;
}

Status ScreenActionDefault(uint16_t code) {
  const uint16_t cls = ActionClassOf(code);
  const int current = CurrentField();
  switch (cls) {
    case kAcHelp:
      return ScreenHelp(current);
    case kAcCommand: {
      if (ActionSubOf(code) == 100) return AcceptExit(kActionOk);
      ScreenFieldDesc f = ScreenFieldGet(current);
      // A page key on a field with dependants recalculates them with bit 64 of kVarScrStat set for
      // the duration.
      if (KeyIsPage(static_cast<uint16_t>(SysVarGet(kVarLastKey))) >= 0 && f.status == kOk && f.dependants) {
        SysVarSet(kVarScrStat, static_cast<int16_t>(SysVarBits(kVarScrStat) | 64));
        ScreenFieldRecalc(116, current);
        SysVarSet(kVarScrStat, static_cast<int16_t>(SysVarBits(kVarScrStat) & ~64));
      }
      return kOk;
    }
    case kAcCloseRequest:
      // Unless the last key's move flags hold 0x02 or 0x40, the last key becomes Esc, which also
      // makes ScreenFieldCommit skip.
      if (!(KeyMoveFlags(static_cast<uint16_t>(SysVarGet(kVarLastKey))) & (0x02 | 0x40))) SysVarSet(kVarLastKey, kKeyEsc);
      return AcceptExit(code);
    case kAcCancel:
      return AcceptExit(code);
    case kAcFieldError:
      ScreenShowOnce(kStBadData);
      return kOk;
    case kAcFocusGained:
      return ScreenApplyEntryValue(current);
    default: {
      Status s = ScreenKeyDefault(code, ScreenWinCurrent());
      if (s == kFormComplete) return AcceptExit(kActionOk);
      if (s == kStBadData) ScreenShowOnce(kStBadData);
      // kFormComplete accepts the form. Not handled (kStDataError) becomes 0, so the window goes
      // on.
      return s == kStDataError ? kOk : s;
    }
  }
}

Status ScreenActionWinDefault(uint16_t code) {
  switch (code) {
    case kAcCloseWindow:
      if (plat::WinSystem* ws = UiWs()) ws->Post(WinTop(), plat::kWmClose);
      return kOk;
    case kAcFirstFocus: {
      const int first = ScreenFieldNext(0, +1);
      if (first > 0) {
        ScreenFieldGoto(first);
        ScreenFieldFocus(first);
      }
      return kOk;
    }
    default:
      return kStDataError;
  }
}

Status ScreenActionDispatch(plat::Hwnd sender, uint16_t code) {
  DispatchScope scope;
  plat::WinSystem* ws = UiWs();
  const int id = ws ? ws->Id(sender) : 0;
  Status r = kOk;
  if (code == kAcFocusGained) {
    // Id 0 means the window itself gained focus rather than one of its fields.
    if (id == 0) {
      r = ScreenRunAction(kAcFocusGained);
    } else {
      const ScreenWin w = ScreenWinCurrent();
      const int current = w.current_field;
      // The field being left is checked only when handlers are allowed, a field is current and the
      // focus went to a different field.
      if (!(w.flags == kWinNoHandlers || current == 0 || id == kIdFieldBase + current))
        r = ScreenCheckParm(kParmAlarm, current);
      if (r == kStBadData) {
        ScreenRunAction(kAcFieldError);
      } else if (r == kOk) {
        ScreenFieldDesc f = ScreenFieldGet(id - kIdFieldBase);
        if (f.status == kOk && f.order != kOrderReadOnly && f.control) {
          ScreenFieldSelectAll(id);
          r = ScreenRunAction(kAcEntered);
        }
      }
    }
  } else if (code == kAcControlLeft) {
    // A control of a window that no longer shows the current record commits nothing.
    const bool own = ws && ScreenWinCurrent().window == ws->TopLevelOf(sender);
    // A navigation key does not commit here; the action branch below commits for it.
    if (own && !LastKeyNavigates()) r = ScreenFieldCommit(id);
    // A field whose text is refused as a button of its window is pressed
    // keeps the focus: the user corrects the text there (told by the box
    // below) instead of typing into a button that no key leaves.
    if (own && r >= kStFirstWarning && ws->IsWindow(sender)) {
      const plat::Hwnd to = ws->Focus();
      const plat::Window* b = ws->Rec(to);
      if (b && b->kind == plat::WinKind::kButton && ws->TopLevelOf(to) == ws->TopLevelOf(sender)) {
        ScreenShowOnce(r);
        r = kOk;
        ws->SetFocus(sender);
      }
    }
  } else {
    // Other actions commit first only after a navigation key, and a failed commit stops the
    // action.
    if (LastKeyNavigates()) r = ScreenFieldCommit(id);
    if (r == kOk) {
      r = ScreenRunAction(code);
      if (r < kStFirstWarning && (r & kResultClose)) {
        if (ws) ws->Post(WinTop(), plat::kWmClose);
        // Mask 0xFFE3 clears bits 0x04, 0x08 and 0x10 from the answer once the close has been
        // posted.
        r &= 0xFFE3;
      }
    }
  }
  // Any status from kStFirstWarning up is shown, at most once per outermost dispatch.
  if (r >= kStFirstWarning) ScreenShowOnce(r);
  return r;
}

}  // namespace eng
