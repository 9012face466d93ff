// Sending, posting, fetching and dispatching messages; input routing.
#include <algorithm>

#include "platform/controls/ctl_menu.h"
#include "platform/winsys/win_core.h"
#include "platform/winsys/win_keys.h"
#include "platform/winsys/win_layout.h"

namespace plat {

// Calls the window procedure directly and at once, without going through the queue. A handle with
// no live record answers 0, and a window without a procedure of its own gets DefProc.
int64_t WinSystem::Send(Hwnd h, uint32_t msg, uint64_t w, int64_t l) {
  Window* rec = Rec(h);
  if (!rec) return 0;
  // A copy: the procedure may replace itself or destroy its window meanwhile.
  WndProc proc = rec->proc;
  if (!proc) return DefProc(*this, h, msg, w, l);
  return proc(*this, h, msg, w, l);
}

// A message for kNoWindow is accepted, as the quit message uses. A handle whose window is gone is
// refused with false, so nothing is queued for it.
bool WinSystem::Post(Hwnd h, uint32_t msg, uint64_t w, int64_t l) {
  if (h != kNoWindow && !Rec(h)) return false;
  posted_.push_back(Msg{h, msg, w, l});
  return true;
}

void WinSystem::PostQuit(int code) { posted_.push_back(Msg{kNoWindow, kWmQuit, static_cast<uint64_t>(code), 0}); }

// On a quit this still fills m, so RunLoop can read the exit code from m.w after its loop ends.
bool WinSystem::GetMessage(Msg& m) {
  if (!Fetch(m, true)) return false;
  return m.msg != kWmQuit;
}

bool WinSystem::PeekMessage(Msg& m) { return Fetch(m, false); }

// Sources are tried in a fixed order: a stall first (a quit whose w is -1 cast to unsigned), then
// posted messages first in first out, then input, then due timers. Only when all are empty does a
// blocking fetch wait on the front end until the next timer deadline. A wait that reports nothing
// can ever arrive calls Stall, and the next pass returns the quit.
bool WinSystem::Fetch(Msg& m, bool block) {
  for (;;) {
    if (stalled_) {
      m = Msg{kNoWindow, kWmQuit, static_cast<uint64_t>(-1), 0};
      return true;
    }
    if (!posted_.empty()) {
      m = posted_.front();
      posted_.pop_front();
      return true;
    }
    Take t = TakeInput(m);
    if (t == Take::kMessage) return true;
    // Input was used up but made no message, so the queue is tried again; a non-blocking peek must
    // not report empty while more input may be waiting.
    if (t == Take::kDropped) continue;
    if (DueTimer(m)) return true;
    if (!block) return false;
    ++waits_;
    if (!front_end_->Wait(NextDeadline())) Stall("a window waits for input and none can come");
  }
}

// A front-end event is polled only once input_ is empty. The follow-ups of a click are pushed to
// the front of input_, so they come out before any newer event.
WinSystem::Take WinSystem::TakeInput(Msg& m) {
  if (input_.empty()) {
    InputEvent ev;
    if (!front_end_->Poll(ev)) return Take::kNone;
    ExpandInput(ev);
    if (input_.empty()) return Take::kDropped;
  }
  RawInput raw = input_.front();
  input_.pop_front();
  return RouteRaw(raw, m) ? Take::kMessage : Take::kDropped;
}

// Drains every pending front-end event. Esc without Ctrl or Alt, and Ctrl+C, are swallowed and
// make the result true. Any other event is expanded into input_, so it is still delivered later
// and in its order.
bool WinSystem::TakeInterruptKey() {
  bool asked = false;
  InputEvent ev;
  while (front_end_->Poll(ev)) {
    const bool esc = ev.type == InputEvent::Type::kKey && ev.vk == kVkEscape && !(ev.mods & (kModCtrl | kModAlt));
    const bool ctrl_c = ev.type == InputEvent::Type::kKey && ev.vk == 'C' && (ev.mods & kModCtrl);
    if (esc || ctrl_c) {
      asked = true;
      continue;
    }
    ExpandInput(ev);
  }
  return asked;
}

void WinSystem::ExpandInput(const InputEvent& ev) {
  // Non-key events are stored unresolved: their target is found only when they are taken, against
  // the windows as they are by then.
  if (ev.type != InputEvent::Type::kKey) {
    RawInput raw;
    raw.unresolved = true;
    raw.ev = ev;
    input_.push_back(raw);
    return;
  }
  auto key = [&](uint32_t msg, uint8_t vk, uint8_t mods, int typed) {
    RawInput raw;
    raw.msg = msg;
    raw.w = vk;
    raw.l = MakeKeyL(mods, typed);
    raw.mods = mods;
    raw.key = true;
    input_.push_back(raw);
  };
  // Modifiers are pressed around the key, as a keyboard does.
  uint8_t held = 0;
  if (ev.mods & kModCtrl) key(kWmKeyDown, kVkControl, held |= kModCtrl, -1);
  if (ev.mods & kModShift) key(kWmKeyDown, kVkShift, held |= kModShift, -1);
  if (ev.mods & kModAlt) held |= kModAlt;
  key(kWmKeyDown, ev.vk, ev.mods, ev.typed);
  key(kWmKeyUp, ev.vk, ev.mods, ev.typed);
  held &= static_cast<uint8_t>(~kModAlt);
  if (ev.mods & kModShift) key(kWmKeyUp, kVkShift, held &= static_cast<uint8_t>(~kModShift), -1);
  if (ev.mods & kModCtrl) key(kWmKeyUp, kVkControl, held &= static_cast<uint8_t>(~kModCtrl), -1);
}

bool WinSystem::RouteRaw(const RawInput& raw, Msg& m) {
  if (raw.unresolved) return RouteClick(raw, m);
  if (raw.key) {
    // F10 opens the active window's menu bar at its first item before any
    // control sees the key.
    if (raw.msg == kWmKeyDown && raw.w == kVkF10 && GetMenu(active_) && AcceptsInput(active_)) {
      const Menu* bar = MenuRec(GetMenu(active_));
      if (bar && !bar->items.empty()) {
        m = Msg{active_, kWmMenuBarClick, static_cast<uint64_t>(MenuBarItemCol(*this, GetMenu(active_), 0)), 0};
        return true;
      }
    }
    // Keys go to the focus window, or to the active window when nothing has the focus.
    Hwnd t = focus_ != kNoWindow ? focus_ : active_;
    if (!Rec(t) || !AcceptsInput(t)) return false;
    // mods_ is updated only for a key that is delivered, so KeyIsDown reflects the key being
    // handled.
    mods_ = raw.mods;
    m = Msg{t, raw.msg, raw.w, raw.l};
    return true;
  }
  // The rest of a click: to the window pressed, if it still takes input.
  if (!Rec(raw.target) || !AcceptsInput(raw.target)) return false;
  m = Msg{raw.target, raw.msg, raw.w, raw.l};
  return true;
}

bool WinSystem::RouteClick(const RawInput& raw, Msg& m) {
  const InputEvent& ev = raw.ev;
  using T = InputEvent::Type;
  if (ev.type == T::kUnknown) {
    Stall("the script names a key that does not exist");
    return false;
  }
  // A scripted close becomes CLOSE to the active window, as if its close box had been clicked.
  if (ev.type == T::kClose) {
    if (!AcceptsInput(active_)) {
      Stall("the script closes the active window, but none is active");
      return false;
    }
    m = Msg{active_, kWmClose, 0, 0};
    return true;
  }
  if (ev.type == T::kAnswer) {
    const Window* box = Rec(active_);
    if (!box || box->class_name != kMsgBoxClass) {
      Stall("the script answers a message box, but none is open");
      return false;
    }
    m = Msg{active_, kMbAnswer, static_cast<uint64_t>(ev.answer), 0};
    return true;
  }
  if (ev.type == T::kMenuPick) {
    // An open popup menu takes the pick itself.
    const Window* act = Rec(active_);
    if (act && act->class_name == "Menu" && AcceptsInput(active_)) {
      m = Msg{active_, kWmCommand, MakeCommandW(ev.id, kCmdClicked), 0};
      return true;
    }
    // Stalls when the active window's menu has no item with this id, or the item is disabled.
    const MenuItem* item = AcceptsInput(active_) ? FindMenuItem(GetMenu(active_), ev.id) : nullptr;
    if (!item || !item->enabled) {
      Stall("the script picks menu item " + std::to_string(ev.id) + ", which the active window does not offer");
      return false;
    }
    m = Msg{active_, kWmCommand, MakeCommandW(ev.id, kCmdClicked), 0};
    return true;
  }

  if (ev.type == T::kMove || ev.type == T::kRelease) return RoutePointer(raw, m);

  Hwnd target = kNoWindow;
  HitArea area = HitArea::kClient;
  Point screen = ev.point;
  if (ev.by_id) {
    // Looks in the active window first, then in each top-level window in reverse z_order_. The
    // first shown child with the id is taken.
    auto shown_with_id = [&](Hwnd top) -> Hwnd {
      Hwnd c = FindChild(top, ev.id);
      return (c && IsShown(c)) ? c : kNoWindow;
    };
    target = shown_with_id(active_);
    for (auto it = z_order_.rbegin(); !target && it != z_order_.rend(); ++it) target = shown_with_id(*it);
    if (!target) {
      Stall("the script clicks id " + std::to_string(ev.id) + ", but no shown window has it");
      return false;
    }
    CellRect c = WindowCells(*this, target);
    // Aims at the centre of the target's first cell. Example: with 12 by 24 cells and the target
    // at column 5, row 3, screen is (66, 84).
    screen = {c.col * metrics_.cell_w + metrics_.cell_w / 2, c.row * metrics_.cell_h + metrics_.cell_h / 2};
  } else {
    Hit hit = HitTest(screen);
    target = hit.h;
    area = hit.area;
  }
  mouse_ = screen;
  mods_ = ev.mods;
  // A new press forgets any earlier pressed target.
  if (ev.type == T::kPress) pressed_ = kNoWindow;
  if (!Rec(target) || !AcceptsInput(target)) return false;
  Hwnd top = TopLevelOf(target);
  if (top != active_ || !IsDescendant(top, focus_)) Activate(top);
  // Checked again because Activate sends messages that may destroy or disable the target.
  if (!Rec(target) || !AcceptsInput(target)) return false;

  // A second click on the same cell soon after the first comes as a double
  // click; on the frame (close box, menu row, scroll bars) it is one more
  // click, not nothing: a close box clicked again right after its question
  // was answered No must ask again, not be lost.
  const bool click = ev.type == T::kClick || ev.type == T::kDblClick;
  switch (area) {
    case HitArea::kNone:
    case HitArea::kCaption:
      return false;
    case HitArea::kCloseBox:
      if (!click) return false;
      m = Msg{top, kWmClose, 0, 0};
      return true;
    case HitArea::kMenuRow: {
      if (!click) return false;
      CellRect wc = WindowCells(*this, top);
      // Column relative to the window's outer left edge, clamped at 0. Example: x 130 with
      // 12-pixel cells is cell 10; a window at column 4 gets w = 6.
      int col = screen.x / metrics_.cell_w - wc.col;
      m = Msg{top, kWmMenuBarClick, static_cast<uint64_t>(std::max(0, col)), 0};
      return true;
    }
    case HitArea::kVScroll:
    case HitArea::kHScroll: {
      if (!click && ev.type != T::kPress) return false;
      bool vert = area == HitArea::kVScroll;
      CellRect cc = ClientCells(*this, top);
      const ScrollInfo s = GetScrollInfo(top, vert ? kSbVert : kSbHorz);
      // Cell 0 and cell len-1 are the arrows. Example: len 10 with the thumb at 4: cell 0 is
      // LineUp, 9 LineDown, 2 PageUp, 6 PageDown. A press on 4 starts a drag; a click on 4 sends
      // nothing.
      int cell = vert ? screen.y / metrics_.cell_h - cc.row : screen.x / metrics_.cell_w - cc.col;
      int len = vert ? cc.rows : cc.cols;
      int thumb = ScrollThumbCell(s, len);
      uint16_t code;
      if (cell <= 0) code = kSbLineUp;
      else if (cell >= len - 1) code = kSbLineDown;
      else if (cell < thumb) code = kSbPageUp;
      else if (cell > thumb) code = kSbPageDown;
      else if (ev.type == T::kPress) {
        // Pressed on the thumb: the drag follows the pointer until the release.
        drag_ = ThumbDrag{top, vert, cell, thumb, s.pos};
        Window* tw = Rec(top);
        (vert ? tw->vbar : tw->hbar).track = s.pos;
        return false;
      } else {
        return false;
      }
      m = Msg{top, vert ? kWmVScroll : kWmHScroll, code, 0};
      return true;
    }
    case HitArea::kClient:
      break;
  }
  Point origin = ClientToScreen(target, {0, 0});
  int64_t at = MakePointL(screen.x - origin.x, screen.y - origin.y);
  // Follow-ups keep the same target and point and skip hit testing. RouteRaw drops them if the
  // target no longer takes input.
  auto follow = [&](uint32_t msg) {
    RawInput r;
    r.msg = msg;
    r.w = ev.mods;
    r.l = at;
    r.target = target;
    return r;
  };
  if (ev.type == T::kRightClick) {
    m = Msg{target, kWmRButtonDown, ev.mods, at};
    // Down now, the matching up next from the front of input_.
    input_.push_front(follow(kWmRButtonUp));
    return true;
  }
  m = Msg{target, kWmLButtonDown, ev.mods, at};
  if (ev.type == T::kPress) {
    pressed_ = target;  // the release goes here, wherever it happens
    return true;
  }
  // Pushed to the front in reverse, so the order after the down is UP, DBLCLK, UP.
  if (ev.type == T::kDblClick) {
    input_.push_front(follow(kWmLButtonUp));
    input_.push_front(follow(kWmLButtonDblClk));
    input_.push_front(follow(kWmLButtonUp));
  } else {
    input_.push_front(follow(kWmLButtonUp));
  }
  return true;
}

namespace {

// Rounds toward minus infinity, so a pointer above or left of the screen gets a negative cell:
// FloorDiv(-1, 24) is -1, where -1 / 24 is 0.
int FloorDiv(int v, int d) { return v >= 0 ? v / d : -((-v + d - 1) / d); }

}  // namespace

bool WinSystem::RoutePointer(const RawInput& raw, Msg& m) {
  const InputEvent& ev = raw.ev;
  const bool release = ev.type == InputEvent::Type::kRelease;
  mouse_ = ev.point;
  mods_ = ev.mods;
  if (drag_.top != kNoWindow) return TrackThumb(ev.point, release, m);
  if (!release) return false;  // moves matter only while a thumb is dragged
  // The release goes to the window pressed, wherever the pointer is. Clearing pressed_ gives each
  // press at most one release, with a point relative to the client that may lie outside it or be
  // negative.
  Hwnd target = pressed_;
  pressed_ = kNoWindow;
  if (!Rec(target) || !AcceptsInput(target)) return false;
  Point origin = ClientToScreen(target, {0, 0});
  m = Msg{target, kWmLButtonUp, ev.mods, MakePointL(ev.point.x - origin.x, ev.point.y - origin.y)};
  return true;
}

bool WinSystem::TrackThumb(Point screen, bool release, Msg& m) {
  // A copy, since a release resets drag_ at once.
  const ThumbDrag d = drag_;
  if (release) drag_ = ThumbDrag{};
  Window* w = Rec(d.top);
  if (!w || !AcceptsInput(d.top) || !(d.vert ? w->vbar : w->hbar).shown) {
    // The window or its bar went away under the drag.
    drag_ = ThumbDrag{};
    return false;
  }
  ScrollInfo& bar = d.vert ? w->vbar : w->hbar;
  CellRect cc = ClientCells(*this, d.top);
  int len = d.vert ? cc.rows : cc.cols;
  int cell = d.vert ? FloorDiv(screen.y, metrics_.cell_h) - cc.row : FloorDiv(screen.x, metrics_.cell_w) - cc.col;
  // The thumb keeps its offset from where it was grabbed. Example: grabbed at cell 4 with the
  // thumb at 4, a pointer now at cell 7 asks for thumb cell 7, and the lowest position drawn there
  // is used.
  int pos = ScrollPosForThumbCell(bar, len, d.grab_thumb + cell - d.grab_cell);
  bar.track = pos;
  const uint32_t msg = d.vert ? kWmVScroll : kWmHScroll;
  auto follow = [&](uint16_t code) {
    RawInput r;
    r.msg = msg;
    r.w = code;
    r.l = pos;
    r.target = d.top;
    return r;
  };
  if (!release) {
    // d.track is the last position sent (at first the bar's pos), so a move that changes nothing
    // sends nothing.
    if (pos == d.track) return false;
    drag_.track = pos;
    m = Msg{d.top, msg, kSbThumbTrack, pos};
    return true;
  }
  // The release: a last THUMBTRACK when the thumb moved since the previous
  // one, then THUMBPOSITION and ENDSCROLL.
  input_.push_front(follow(kSbEndScroll));
  if (pos != d.track) {
    input_.push_front(follow(kSbThumbPosition));
    m = Msg{d.top, msg, kSbThumbTrack, pos};
  } else {
    m = Msg{d.top, msg, kSbThumbPosition, pos};
  }
  return true;
}

void WinSystem::TranslateMessage(const Msg& m) {
  if (m.msg != kWmKeyDown) return;
  int ch = CharForKey(static_cast<uint8_t>(m.w), KeyMods(m.l), KeyTyped(m.l));
  // Posted, so the CHAR comes after the KEYDOWN is dispatched and after messages already queued; a
  // negative CharForKey means the key types nothing.
  if (ch >= 0) Post(m.hwnd, kWmChar, static_cast<uint64_t>(ch));
}

int64_t WinSystem::DispatchMessage(const Msg& m) {
  ++dispatched_;
  if (m.msg == kWmTimer) {
    for (const Timer& t : timers_) {
      if (t.h == m.hwnd && t.id == static_cast<int>(m.w) && t.cb) {
        // Copied because the callback may change timers_; the loop returns right after it and does
        // not touch the vector again.
        TimerCallback cb = t.cb;
        cb(*this, m.hwnd, t.id);
        return 0;
      }
    }
  }
  // Other messages for no window, including timers without a callback, are dropped.
  if (m.hwnd == kNoWindow) return 0;
  return Send(m.hwnd, m.msg, m.w, m.l);
}

int WinSystem::RunLoop() {
  Msg m;
  while (GetMessage(m)) {
    TranslateMessage(m);
    DispatchMessage(m);
  }
  // The quit's w goes back through int64_t, so PostQuit(-2) gives -2; a stall gives -1.
  return stalled_ ? -1 : static_cast<int>(static_cast<int64_t>(m.w));
}

// Runs without waiting. It is true when a quit was taken (consumed, not queued again) or when no
// top-level window is left in z_order_.
bool WinSystem::Pump() {
  Msg m;
  while (PeekMessage(m)) {
    if (m.msg == kWmQuit) return true;
    TranslateMessage(m);
    DispatchMessage(m);
  }
  return z_order_.empty();
}

// Timers, the thumb drag and the pressed window are left as they are.
void WinSystem::DiscardPending() {
  posted_.clear();
  input_.clear();
}

// A stall still yields a quit from Fetch.
void WinSystem::DropQuit() {
  std::erase_if(posted_, [](const Msg& m) { return m.msg == kWmQuit; });
}

// Only the three modifiers, taken from the last routed key or pointer event; any other key reads
// as up.
bool WinSystem::KeyIsDown(uint8_t vk) const {
  switch (vk) {
    case kVkShift: return (mods_ & kModShift) != 0;
    case kVkControl: return (mods_ & kModCtrl) != 0;
    case kVkAlt: return (mods_ & kModAlt) != 0;
    default: return false;
  }
}

}  // namespace plat
