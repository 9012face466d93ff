/*
 * Installs a screen window's handlers, gives action handlers their common exit answer, and keeps
 * the per-screen button attribute store. ScreenCloseOnExit may apply the RESTORE open state and
 * then close the current window record. ScreenWinAttribute reaches the screen's block from a
 * window through its window stack value.
 */
#include "ui/screens/screen_actions.h"

#include "core/messages/err_assert.h"
#include "data/records/open_state.h"
#include "ui/screens/screen_open.h"
#include "ui/screens/screen_table.h"
#include "ui/windows/action_codes.h"
#include "ui/windows/win_stack.h"

namespace eng {

namespace {

constexpr uint16_t kExitRestore = 0x10;
constexpr Status kAnswerClosed = 4;
constexpr Status kAnswerHandled = 24;

}  // namespace

void ScreenActionSet(ScreenActionHandler action, ScreenKeyHandler key, ScreenKeyFilter filter) {
  ScreenWin* w = ScreenWinGet(-1);
  ErrAssert(w != nullptr, "ScreenActionSet");
  if (!w || (w->flags & kWinNoHandlers)) return;
  w->action = action;
  w->key = key;
  w->filter = filter;
}

Status ScreenCloseOnExit(uint16_t action_class, Status status, uint16_t flags) {
  // Statuses of 122 and above pass through before any class is looked at.
  if (status > 121) return status;
  if (action_class == kAcCommand) return status;
  if (action_class != kAcCloseRequest) return kAnswerHandled;
  if (flags & kExitRestore) {
    Status s = DataFileOpenState(StrOf("RESTORE"));
    if (s) return s;
  }
  Status s = ScreenClose(-1);
  return s ? s : kAnswerClosed;
}

int ScreenWinAttribute(plat::Hwnd window, int id, int value) {
  const int record = WinStackValue(window);
  ScreenWin* w = record < 0 ? nullptr : ScreenWinGet(record);
  ScreenBlock* b = w ? ScreenBlockOf(w->screen) : nullptr;
  if (!b) return -1;
  for (size_t i = 0; i < b->attr_ids.size(); ++i) {
    if (b->attr_ids[i] != id) continue;
    // The read is cast through int16_t, so a stored 0xFFFF reads back as -1.
    if (value == -1) return static_cast<int16_t>(b->attr_values[i]);
    b->attr_values[i] = static_cast<uint16_t>(value);
    return value;
  }
  if (value == -1) return -1;
  // A new id takes the first entry whose id is 0. With every entry in use, -1 is returned and
  // nothing is stored.
  for (size_t i = 0; i < b->attr_ids.size(); ++i) {
    if (b->attr_ids[i] != 0) continue;
    b->attr_ids[i] = static_cast<uint16_t>(id);
    b->attr_values[i] = static_cast<uint16_t>(value);
    return value;
  }
  return -1;
}

}  // namespace eng
