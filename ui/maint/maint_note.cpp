/*
 * Keeps one status-line note in the UI context, bound to the window on top when it is set. The
 * first lookup from that window fixes the window state it belongs to. A later lookup in another
 * state, or an action the user starts, clears it.
 */
#include "ui/maint/maint_note.h"

#include "ui/maint/maint_win_state.h"
#include "ui/windows/action_codes.h"
#include "ui/windows/ui_state.h"
#include "ui/windows/win_stack.h"

namespace eng {

namespace {

// The state is fixed only on the first MantNoteFor for the note's window.
constexpr int kNotShownYet = -1;

// The states the status line tells apart: 0-6 each, every new record one.
int Told(uint8_t state) { return state < kMantStateNew ? state : kMantStateNew; }

}  // namespace

void MantNoteSet(std::string_view text) {
  StatusNote& n = Ui().note;
  n.window = WinTop();
  n.text.assign(text);
  n.state = kNotShownYet;
}

std::string MantNoteFor(plat::Hwnd window, uint8_t state) {
  StatusNote& n = Ui().note;
  // A note asked for by another window is kept, not cleared.
  if (n.text.empty() || n.window != window) return {};
  if (n.state == kNotShownYet) n.state = Told(state);
  if (n.state != Told(state)) {
    MantNoteClear();
    return {};
  }
  return n.text;
}

void MantNoteClear() { Ui().note = StatusNote{}; }

void MantNoteEndsWith(uint16_t code) {
  // Only these classes (focus arriving, entry, combo confirmation) keep the note; every other
  // class clears it.
  switch (ActionClassOf(code)) {
    case kAcEntered:
    case kAcFocusGained:
    case kAcControlLeft:
    case kAcComboConfirmed:
    case kAcFirstFocus:
      return;
    default:
      MantNoteClear();
  }
}

}  // namespace eng
