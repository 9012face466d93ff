/*
 * Turns the messages of screen windows and their field controls into action codes for
 * ScreenActionDispatch. The window procedures chain: ScreenDialogProc hands on to
 * ScreenMantWinProc, which, like ScreenMainWinProc, ends in ScreenWinProcDefault and then the
 * system's default procedure. A field control is subclassed by swapping in a lambda that keeps the
 * control's previous procedure in a shared slot and forwards whatever it does not consume.
 * EditProc and WedgeAppend share the wedge-scan flag and buffer in Ui(). Focus handling ties each
 * window to its window record through the window's stack value.
 */
#include "ui/screens/window_procs.h"

#include <algorithm>
#include <memory>
#include <string>

#include "core/messages/err_register.h"
#include "core/numbers/field_format.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "platform/winsys/win_keys.h"
#include "ui/documents/movs_line.h"
#include "ui/fields/ctl_dialog.h"
#include "ui/menus/main_status.h"
#include "ui/menus/menu_logo.h"
#include "ui/screens/screen_dispatch.h"
#include "ui/screens/screen_labels.h"
#include "ui/screens/screen_open.h"
#include "ui/screens/screen_table.h"
#include "ui/windows/action_codes.h"
#include "ui/windows/fonts.h"
#include "ui/windows/geom.h"
#include "ui/windows/ui_state.h"
#include "ui/windows/win_create.h"
#include "ui/windows/win_stack.h"

namespace eng {

namespace {

constexpr uint16_t kStatusBadData = kStBadData;
constexpr const char* kUnmappedCharText = "Car\xE1" "cter no admitido";

// Calls the control's own procedure, kept in the slot that ScreenCtrlSubclass fills.
int64_t Chain(const std::shared_ptr<plat::WndProc>& prev, plat::WinSystem& ws, plat::Hwnd h, uint32_t msg,
              uint64_t w, int64_t l) {
  return (*prev)(ws, h, msg, w, l);
}

uint16_t EditKeyCode(plat::WinSystem& ws, uint8_t vk) {
  // Only Shift and Ctrl count, so Alt is ignored; Ctrl+Shift+Tab carries both bits and falls
  // through to the plain mapping.
  const uint8_t mods = ws.CurrentMods() & (plat::kModShift | plat::kModCtrl);
  if (vk == plat::kVkTab && mods == plat::kModShift) return kKeyShiftTab;
  if (vk == plat::kVkEnd && mods == plat::kModCtrl) return kKeyCtrlEnd;
  return CtlVirtualKeyToCode(vk);
}

int64_t EditProc(const std::shared_ptr<plat::WndProc>& prev, plat::WinSystem& ws, plat::Hwnd h, uint32_t msg,
                 uint64_t w, int64_t l) {
  switch (msg) {
    case plat::kWmSetFocus:
      // Returning 0 withholds the message from the control when the focus handler answers bad
      // data.
      if (ScreenActionDispatch(h, kAcFocusGained) == kStatusBadData) return 0;
      break;
    case plat::kWmKillFocus:
      ScreenActionDispatch(h, kAcControlLeft);
      break;
    case plat::kWmKeyDown: {
      const uint8_t vk = static_cast<uint8_t>(w);
      if (vk == plat::kVkUnmappedChar) {
        // A character code page 1252 cannot hold is refused: one box, and
        // the field keeps its text.
        ErrIncident(kStBadData, StrOf(kUnmappedCharText), false);
        ScreenShowOnce(kStBadData);
        return 0;
      }
      // A bare Shift or Ctrl press, and every key during a wedge scan, reaches the control without
      // touching _LASTKEY.
      if (vk == plat::kVkShift || vk == plat::kVkControl || Ui().wedge_scanning) break;
      const uint16_t code = EditKeyCode(ws, vk);
      // _LASTKEY is written before the action is looked up, so keys without an action are still
      // recorded.
      SysVarSet(kVarLastKey, static_cast<int16_t>(code));
      if (code == kKeyOther) break;
      const uint16_t action = ScreenKeyToAction(code);
      if (action == 0) break;
      ScreenActionDispatch(h, action);
      // The key is consumed: the control never sees a key that has an action.
      return 0;
    }
    case plat::kWmChar: {
      const uint8_t c = static_cast<uint8_t>(w);
      // Character 29 only opens the scan and clears the buffer; the message itself still goes on
      // to the control below.
      if (!Ui().wedge_scanning && c == 29) {
        Ui().wedge_scanning = true;
        Ui().wedge.clear();
        break;
      }
      // During a scan each character is collected. The control character that ends the scan
      // dispatches the scan action, even when the scan was too long to be kept.
      if (Ui().wedge_scanning && WedgeAppend(c)) {
        Ui().wedge_scanning = false;
        ScreenActionDispatch(h, kAcWedgeScan);
      }
      break;
    }
    case plat::kMsgScanReady:
      ScreenActionDispatch(h, kAcScanReady);
      return 0;
    default:
      break;
  }
  // Other messages are simply forwarded, while key messages are also watched for a change of text.
  if (msg != plat::kWmChar && msg != plat::kWmKeyDown) return Chain(prev, ws, h, msg, w, l);
  // A key the control takes itself: when it changed the text, the user typed
  // on the field.
  const std::string before = ws.GetText(h);
  const int64_t r = Chain(prev, ws, h, msg, w, l);
  // The window is checked again because handling the key may have destroyed it.
  if (ws.IsWindow(h) && ws.GetText(h) != before) MovsLineTyped(h);
  return r;
}

int64_t CheckBoxProc(const std::shared_ptr<plat::WndProc>& prev, plat::WinSystem& ws, plat::Hwnd h, uint32_t msg,
                     uint64_t w, int64_t l) {
  switch (msg) {
    case plat::kWmKillFocus:
      ScreenActionDispatch(h, kAcControlLeft);
      break;
    case plat::kWmKeyDown: {
      const uint8_t vk = static_cast<uint8_t>(w);
      // These keys, Shift+Tab included through EditKeyCode, are consumed whether or not their code
      // has an action.
      if (vk == plat::kVkReturn || vk == plat::kVkTab || vk == plat::kVkEscape) {
        const uint16_t code = EditKeyCode(ws, vk);
        SysVarSet(kVarLastKey, static_cast<int16_t>(code));
        if (uint16_t action = ScreenKeyToAction(code)) ScreenActionDispatch(h, action);
        return 0;
      }
      if (vk == plat::kVkSpace) {
        // Space toggles on the press, and its release is swallowed below, so the box changes once
        // per press.
        CtlCheckToggle(h);
        return 0;
      }
      break;
    }
    case plat::kWmKeyUp:
      if (static_cast<uint8_t>(w) == plat::kVkSpace) return 0;  // the toggle happened on the press
      break;
    case plat::kWmLButtonDown: {
      // The click is forwarded first and the box is then toggled; the button release is swallowed,
      // so the control's own release handling never runs.
      int64_t r = Chain(prev, ws, h, msg, w, l);  // takes the focus
      CtlCheckToggle(h);
      return r;
    }
    case plat::kWmLButtonUp:
      return 0;
    default:
      break;
  }
  return Chain(prev, ws, h, msg, w, l);
}

int64_t ComboButtonProc(const std::shared_ptr<plat::WndProc>& prev, plat::WinSystem& ws, plat::Hwnd h,
                        uint32_t msg, uint64_t w, int64_t l) {
  if (msg == plat::kWmKeyDown && static_cast<uint8_t>(w) == plat::kVkReturn) {
    // Enter becomes a click on Ok, sent as a command to the control's parent.
    ws.Send(ws.Parent(h), plat::kWmCommand, plat::MakeCommandW(kIdOk, plat::kCmdClicked));
    return 0;
  }
  if (msg == plat::kWmKeyDown && static_cast<uint8_t>(w) == plat::kVkEscape) {
    // Esc dispatches whatever action the Esc key code maps to, and is consumed even when that
    // action is 0.
    ScreenActionDispatch(h, ScreenKeyToAction(kKeyEsc));
    return 0;
  }
  return Chain(prev, ws, h, msg, w, l);
}

}  // namespace

void ScreenWinFocusSelect(plat::Hwnd window) {
  // A negative stack value means the window has no window record yet. The window is raised only
  // when ScreenWinSelect confirms the selection by returning the same number.
  const int value = WinStackValue(window);
  if (value < 0) return;
  if (ScreenWinSelect(value) == value) WinStackPush(window, value);
}

int ScreenWinFirstFocus(plat::Hwnd window) {
  if (WinStackValue(window) != -1) return 0;
  // With no current window the counter is -1, so the window stays unmarked and its next focus
  // counts as the first again.
  WinStackSetValue(window, ScreenCounterGet(kCurWin));
  return 1;
}

int64_t ScreenWinProcDefault(plat::WinSystem& ws, plat::Hwnd h, uint32_t msg, uint64_t w, int64_t l) {
  switch (msg) {
    case plat::kWmSetFocus:
      // Selection comes first, so the dispatch acts on this window's record. On a first focus the
      // value is still -1, so selection does nothing, and ScreenWinFirstFocus then stores the
      // current record.
      ScreenWinFocusSelect(h);
      ScreenActionDispatch(h, ScreenWinFirstFocus(h) ? kAcFirstFocus : kAcFocusGained);
      break;
    case plat::kWmKeyDown:
      // The close is sent to the window's own procedure, so it passes through that procedure's
      // close handling.
      if (static_cast<uint8_t>(w) == plat::kVkEscape) ws.Send(h, plat::kWmClose);
      break;
    case plat::kMsgSerialData:
      // The byte rides in the high part of the action word: byte 5 with action 23 gives 5 x 256 +
      // 23 = 1303.
      ScreenActionDispatch(h, static_cast<uint16_t>(w * 256 + kAcSerialData));
      break;
    default:
      break;
  }
  return plat::WinSystem::DefProc(ws, h, msg, w, l);
}

int64_t ScreenMantWinProc(plat::WinSystem& ws, plat::Hwnd h, uint32_t msg, uint64_t w, int64_t l) {
  switch (msg) {
    case plat::kWmClose:
      // A result of 0 refuses the close, and the message stops here.
      if (ScreenActionDispatch(h, kAcCloseRequest) == 0) return 0;
      return plat::WinSystem::DefProc(ws, h, msg, w, l);
    case plat::kWmCommand:
      if (plat::CommandCode(w) == plat::kCmdClicked) {
        const uint16_t code = ScreenCommandToAction(plat::CommandId(w));
        // Buttons whose id has no action are ignored.
        if (code != kActionNone) ScreenActionDispatch(h, code);
      }
      break;
    case plat::kWmHScroll:
    case plat::kWmVScroll:
      // The scroll code is the low 16 bits of w.
      ScreenScroll(h, msg, static_cast<int>(w & 0xFFFF));
      break;
    default:
      break;
  }
  return ScreenWinProcDefault(ws, h, msg, w, l);
}

int64_t ScreenDialogProc(plat::WinSystem& ws, plat::Hwnd h, uint32_t msg, uint64_t w, int64_t l) {
  if (msg == plat::kWmCommand && plat::CommandCode(w) == plat::kCmdDblClick) {
    // The Ok click is sent to this same window, so it comes back through this procedure and on to
    // ScreenMantWinProc as a clicked command.
    ws.Send(h, plat::kWmCommand, plat::MakeCommandW(kIdOk, plat::kCmdClicked));
  } else if (msg == plat::kWmCommand && plat::CommandCode(w) == plat::kCmdSelEndOk) {
    // _LASTKEY is set to 4 before the dispatch, so the handler does not see an earlier key.
    SysVarSet(kVarLastKey, kKeyOther);
    ScreenActionDispatch(h, kAcComboConfirmed);
  }
  return ScreenMantWinProc(ws, h, msg, w, l);
}

namespace {

// The menu screen's labels (its footer, "F10: menú" in the samples) name the
// main window's keys. While a window with a caption of its own is in front,
// its keys apply (its legend says them), so the labels are hidden rather
// than read as that window's keys; a menu that drops down keeps them.
void MainLabelsFollowActivation(plat::WinSystem& ws, plat::Hwnd main, bool active, plat::Hwnd other) {
  const plat::Window* front = ws.Rec(other);
  // With no window record for the other window, the labels stay shown.
  const bool show = active || !front || !(front->style & plat::kWsCaption);
  for (plat::Hwnd child : ws.Children(main)) {
    const plat::Window* c = ws.Rec(child);
    // Labels are static children whose id is at or above the label id base, and the second status
    // child follows the same rule. A child's visibility changes only when it differs from the
    // target, and it is shown without being activated.
    const bool label = c && c->kind == plat::WinKind::kStatic && ws.Id(child) >= kIdLabelBase;
    if ((label || ws.Id(child) == kIdStatus2) && ws.IsVisible(child) != show)
      ws.Show(child, show ? plat::ShowCmd::kShowNoActivate : plat::ShowCmd::kHide);
  }
}

}  // namespace

int64_t ScreenMainWinProc(plat::WinSystem& ws, plat::Hwnd h, uint32_t msg, uint64_t w, int64_t l) {
  if (msg == plat::kWmActivate) {
    // A non-zero w means the main window is being activated; l is the other window in the change.
    MainLabelsFollowActivation(ws, h, w != 0, static_cast<plat::Hwnd>(l));
  } else if (msg == plat::kWmClose) {
    // Only the result's low byte decides, and 0 keeps the main window open.
    if ((ScreenActionDispatch(h, kAcMainClose) & 0xFF) == 0) return 0;
  } else if (msg == plat::kWmCommand && plat::CommandCode(w) == plat::kCmdClicked) {
    const int id = plat::CommandId(w);
    // Ids 1500 to 1699 are menu items: id 1503 dispatches the menu action with 3.
    if (id >= 1500 && id <= 1699) ScreenActionDispatch(h, ActionWord(kAcMenu, static_cast<uint16_t>(id - 1500)));
  } else if (msg == plat::kWmSize) {
    // The terminal changed size: the grid may fit now, or no longer.
    WinScrollBarsNeeded(h, GeomGridSize(-1, -1), WinClientSize(h));
    MenuLogoFit(h);
    MainStatusFit(h);
  } else if (msg == plat::kWmKeyDown && static_cast<uint8_t>(w) == plat::kVkF1) {
    // F1 on the menu: the application's help.
    ScreenActionDispatch(h, kAcHelp);
    return 0;
  }
  return ScreenWinProcDefault(ws, h, msg, w, l);
}

void ScreenCtrlSubclass(plat::Hwnd control, int type) {
  plat::WinSystem* ws = UiWs();
  // The control keeps its own procedure when there is no window system, when the control no longer
  // exists, or when the compat variable has the no-subclass bit.
  if (!ws || !ws->IsWindow(control) || SysVarHas(kVarCompat, kCompatNoSubclass)) return;
  // The lambda and this function share the slot, which is filled only after SetProc returns the
  // previous procedure. Capturing the shared pointer keeps the slot alive as long as the new
  // procedure.
  auto prev = std::make_shared<plat::WndProc>();
  plat::WndProc proc;
  switch (type) {
    case kSubEdit:
      proc = [prev](plat::WinSystem& s, plat::Hwnd h, uint32_t m, uint64_t w, int64_t l) {
        return EditProc(prev, s, h, m, w, l);
      };
      break;
    case kSubComboOrButton:
      proc = [prev](plat::WinSystem& s, plat::Hwnd h, uint32_t m, uint64_t w, int64_t l) {
        return ComboButtonProc(prev, s, h, m, w, l);
      };
      break;
    case kSubCheckBox:
      proc = [prev](plat::WinSystem& s, plat::Hwnd h, uint32_t m, uint64_t w, int64_t l) {
        return CheckBoxProc(prev, s, h, m, w, l);
      };
      break;
    default:
      // An unknown type leaves the control untouched.
      return;
  }
  *prev = ws->SetProc(control, std::move(proc));
}

void CtlCheckToggle(plat::Hwnd box) {
  plat::WinSystem* ws = UiWs();
  if (!ws) return;
  // Only the low four bits of the check state count. A cleared box gets an empty text, and a set
  // box gets the 'L' format of "1".
  const bool checked = (ws->Send(box, plat::kBmGetCheck) & 0x0F) != 0;
  if (checked) {
    ws->Send(box, plat::kBmSetCheck, 0);
    ws->SetText(box, "");
  } else {
    ws->Send(box, plat::kBmSetCheck, 1);
    ScratchScope scope;
    ws->SetText(box, FmtFieldToText('L', StrOf("1"), 1).view());
  }
}

int WedgeAppend(uint8_t character) {
  std::string& text = Ui().wedge;
  // Printable characters are kept; the control character that ends the scan is not stored.
  if (character >= 32) {
    text.push_back(static_cast<char>(character));
    return 0;
  }
  // A scan longer than a code can be is dropped whole, never cut short.
  if (text.size() <= kWedgeMax) DynStrPush(sl::kReturnBuffer, StrOf(text));
  // The buffer is emptied either way. With kWedgeMax 20, a 20-character scan is pushed and a
  // 21-character one is lost.
  text.clear();
  return 1;
}

void ScreenScroll(plat::Hwnd window, uint32_t msg, int code) {
  plat::WinSystem* ws = UiWs();
  if (!ws) return;
  const int bar = msg == plat::kWmVScroll ? plat::kSbVert : plat::kSbHorz;
  const plat::ScrollInfo info = ws->GetScrollInfo(window, bar);
  const GeomSize cell = FontCellSize();
  // A line moves 2 units and a page one font cell: the cell's height vertically and its width
  // horizontally.
  const int page = bar == plat::kSbVert ? cell.h : cell.w;
  int pos = info.pos;
  switch (code) {
    case plat::kSbLineUp: pos -= 2; break;
    case plat::kSbLineDown: pos += 2; break;
    case plat::kSbPageUp: pos -= page; break;
    case plat::kSbPageDown: pos += page; break;
    case plat::kSbThumbTrack: pos = info.track; break;
    case plat::kSbTop: pos = info.min; break;
    case plat::kSbBottom: pos = info.max; break;
    // Any other scroll code changes nothing.
    default: return;
  }
  // std::max keeps the upper bound from falling below the lower one, as std::clamp requires.
  // Example: with min 0, max 100 and pos 99, a line down gives 101, which is clamped to 100 for a
  // delta of 1.
  pos = std::clamp(pos, info.min, std::max(info.min, info.max));
  const int delta = pos - info.pos;
  if (delta == 0) return;
  // The children move against the position: scrolling down by 1 moves them up by 1.
  if (bar == plat::kSbVert) ws->ScrollChildren(window, 0, -delta);
  else ws->ScrollChildren(window, -delta, 0);
  ws->SetScrollPos(window, bar, pos);
}

}  // namespace eng
