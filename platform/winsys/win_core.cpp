/*
 * Keeps every window in a table of reusable slots reached through generation-checked handles, and
 * builds creation, destruction, links, visibility, geometry, scroll bars, menus, timers and the
 * stall report on it. Rec is the gate for every operation: a handle whose slot was freed answers
 * null, so calls on it do nothing. Code that goes on after sending a message asks Rec again, since
 * a handler may destroy the window. With the terminal desk on, DeskFit, DeskRelay and DeskAnchor
 * rewrite top-level rectangles and the main window's controls on create, move, SetMenu and
 * work-area changes.
 */
#include "platform/winsys/win_core.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/controls/ctl_menu.h"
#include "platform/winsys/win_dump.h"

namespace plat {

namespace {

// A handle packs the slot number (index + 1) in its low 16 bits and the slot's generation in its
// high 16: index 4 at generation 3 is 0x00030005, and slot number 0 never names a slot.
uint32_t SlotOf(Hwnd h) { return h & 0xFFFFu; }
uint16_t GenOf(Hwnd h) { return static_cast<uint16_t>(h >> 16); }
Hwnd MakeHwnd(size_t index, uint16_t gen) {
  return (static_cast<uint32_t>(gen) << 16) | static_cast<uint32_t>(index + 1);
}

// The input device of a window system that was given none: the monotonic
// clock and no input at all.
class NoInputFrontEnd : public FrontEnd {
 public:
  // The steady clock never goes back, so due times computed from it stay in order when the wall
  // clock is set.
  uint64_t NowMs() override {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
  }
  bool Poll(InputEvent&) override { return false; }
  bool Wait(uint64_t) override { return false; }
};

}  // namespace

WinSystem::WinSystem(FrontEnd* front_end, Metrics metrics) : metrics_(metrics) { SetFrontEnd(front_end); }

WinSystem::~WinSystem() = default;

// A given front end is only pointed to, so it must outlive its use; null installs the built-in
// one, made once and reused.
void WinSystem::SetFrontEnd(FrontEnd* front_end) {
  if (front_end) {
    front_end_ = front_end;
    return;
  }
  if (!own_front_end_) own_front_end_ = std::make_unique<NoInputFrontEnd>();
  front_end_ = own_front_end_.get();
}

void WinSystem::SetCellSize(int cell_w, int cell_h) {
  if (cell_w > 0) metrics_.cell_w = cell_w;
  if (cell_h > 0) metrics_.cell_h = cell_h;
}

void WinSystem::SetWorkArea(int cols, int rows) {
  if (cols > 0) metrics_.cols = cols;
  if (rows > 0) metrics_.rows = rows;
  DeskRelay();
}

void WinSystem::SetKeyRow(Hwnd h, KeyRow row) {
  // Only a live top-level window keeps a row; for a control or a dead handle nothing happens, and
  // KeyRowOf finds a control's row through its top-level window.
  if (Window* w = Rec(h); w && w->kind == WinKind::kTop) w->key_row = std::move(row);
}

void WinSystem::SetLegend(Hwnd h, std::string_view text) {
  // The whole text becomes the key of one rank-0 hint, which KeyRowText never drops; an empty text
  // clears the row.
  SetKeyRow(h, text.empty() ? KeyRow{} : KeyRow{KeyHint{std::string(text), {}, 0}});
}

const KeyRow& WinSystem::KeyRowOf(Hwnd h) const {
  static const KeyRow kNone;
  const Window* w = Rec(TopLevelOf(h));
  return w ? w->key_row : kNone;
}

// A blank on each side: 80 columns give the row 78 cells; under 2 columns the negative count is
// treated as 0 by KeyRowText.
std::string WinSystem::LegendOf(Hwnd h) const { return KeyRowText(KeyRowOf(h), metrics_.cols - 2); }

void WinSystem::SetMinimumArea(int cols, int rows, std::string notice) {
  min_cols_ = std::max(cols, 0);
  min_rows_ = std::max(rows, 0);
  small_notice_ = std::move(notice);
}

bool WinSystem::AreaTooSmall() const {
  return desk_ && (metrics_.cols < min_cols_ || metrics_.rows < min_rows_);
}

void WinSystem::SetTerminalDesk(bool on) {
  desk_ = on;
  DeskRelay();
}

namespace {

bool IsDeskWindow(const Window& w) { return w.kind == WinKind::kTop && w.menu != 0 && w.owner == kNoWindow; }

}  // namespace

Rect WinSystem::DeskFit(Hwnd h, Rect r) const {
  const Window* w = Rec(h);
  if (!desk_ || !w || w->kind != WinKind::kTop) return r;
  const Rect area = WorkArea();
  if (IsDeskWindow(*w) || w->maximized) return area;
  int top = 0;
  // The lowest main window in the stack (z_order_ runs bottom to top) sets the top limit one cell
  // below its own top, its menu row; without a live one the limit stays 0.
  for (Hwnd z : z_order_) {
    const Window* d = Rec(z);
    if (d && z != h && !d->dying && IsDeskWindow(*d)) {
      top = d->rect.y + metrics_.cell_h;
      break;
    }
  }
  // A position left to the system centres the window over its owner, or over the work area without
  // a live owner; the clamping below may still move it.
  if (w->default_x || w->default_y) {
    const Window* o = Rec(w->owner);
    const Rect over = o ? o->rect : area;
    if (w->default_x) r.x = over.x + (over.w - r.w) / 2;
    if (w->default_y) r.y = over.y + (over.h - r.h) / 2;
  }
  // The last row is the legend's when the window fits above it.
  const int bottom = r.h <= area.h - metrics_.cell_h - top ? area.h - metrics_.cell_h : area.h;
  // With a work area 576 high, cells 24 high and top 24, a window 480 high fits above the legend
  // (480 <= 528), so y stays in [24, 72]; one 540 high gets bottom 576 and y in [24, 36].
  r.x = std::max(0, std::min(r.x, area.w - r.w));
  r.y = std::max(top, std::min(r.y, bottom - r.h));
  return r;
}

void WinSystem::DeskRelay() {
  if (!desk_) return;
  // The main window first, so that the others fit below its menu bar.
  std::vector<Hwnd> order;
  for (Hwnd z : z_order_)
    if (const Window* w = Rec(z); w && IsDeskWindow(*w)) order.push_back(z);
  for (Hwnd z : z_order_)
    if (const Window* w = Rec(z); w && !IsDeskWindow(*w)) order.push_back(z);
  for (Hwnd z : order) {
    const Window* w = Rec(z);
    if (!w || w->dying) continue;
    // Each window is fitted from where it was asked to be, so that one
    // pushed aside by a small terminal goes back when the terminal grows.
    const Rect fit = DeskFit(z, IsDeskWindow(*w) ? w->rect : w->design);
    if (fit == w->rect) continue;
    // The client area before the move is the one the main window's controls were laid in;
    // DeskRelayChildren maps them from it to the new one.
    const Rect before = ClientRect(z);
    MoveAs(z, fit);
    // Rec is asked again because the MOVE and SIZE handlers may have destroyed the window.
    if (Rec(z) && IsDeskWindow(*Rec(z))) DeskRelayChildren(z, before, ClientRect(z));
  }
}

// A control of the main window laid for one client area, in another: one in
// its last three rows (the footer) keeps its distance to the bottom, one as
// wide as the area (the logo) takes the new width.
Rect WinSystem::DeskAnchor(Rect r, Rect before, Rect after) const {
  const int cw = metrics_.cell_w, ch = metrics_.cell_h;
  // Cells 24 high, client area from 480 to 528 high: a control at y 420, 24 high, lies in the last
  // three rows (420 >= 408, 444 <= 492) and moves to y 468.
  if (r.y >= before.h - 3 * ch && r.y + r.h <= before.h + ch / 2) r.y += after.h - before.h;
  // A control within a cell of both side edges is as wide as the area; its width changes as the
  // area's does, never below 0.
  if (r.x <= cw && r.x + r.w >= before.w - cw && r.x + r.w <= before.w + cw) r.w = std::max(0, r.w + after.w - before.w);
  return r;
}

void WinSystem::DeskRelayChildren(Hwnd h, Rect before, Rect after) {
  // Children answers a copy, so handlers of the moves may change the list without upsetting the
  // loop.
  for (Hwnd c : Children(h)) {
    const Window* cw = Rec(c);
    if (!cw) continue;
    const Rect r = DeskAnchor(cw->rect, before, after);
    if (!(r == cw->rect)) MoveAs(c, r);
  }
}

// ---------------------------------------------------------------- the table

const Window* WinSystem::Rec(Hwnd h) const {
  // A freed slot's generation has been raised, so a handle kept from before answers null even once
  // the slot is reused.
  uint32_t slot = SlotOf(h);
  if (slot == 0 || slot > slots_.size()) return nullptr;
  const Window& w = slots_[slot - 1];
  if (!w.used || w.gen != GenOf(h)) return nullptr;
  return &w;
}

Window* WinSystem::Rec(Hwnd h) { return const_cast<Window*>(static_cast<const WinSystem*>(this)->Rec(h)); }

std::string_view KindName(WinKind kind) {
  switch (kind) {
    case WinKind::kTop: return "window";
    case WinKind::kEdit: return "edit";
    case WinKind::kButton: return "button";
    case WinKind::kCheckBox: return "checkbox";
    case WinKind::kStatic: return "static";
    case WinKind::kBitmapButton: return "bitmapbutton";
    case WinKind::kOwnerDrawButton: return "ownerdraw";
    case WinKind::kListBox: return "listbox";
    case WinKind::kComboBox: return "combobox";
    case WinKind::kListView: return "listview";
    case WinKind::kProgress: return "progress";
  }
  return "?";
}

Hwnd WinSystem::Create(const CreateParams& p) {
  const bool child = p.kind != WinKind::kTop;
  if (child && !Rec(p.parent)) return kNoWindow;
  if (child && Rec(p.parent)->dying) return kNoWindow;
  if (p.kind == WinKind::kBitmapButton && !front_end_->SupportsImages()) return kNoWindow;
  // The owner is taken up to its top-level window, so naming a control makes that control's window
  // the owner; controls get no owner.
  Hwnd owner = child ? kNoWindow : TopLevelOf(p.owner);

  size_t index = slots_.size();
  // The first free slot is reused unless its generation is 0xFFFF, which retires it; else the
  // table grows, to at most 0xFFFF slots so the slot number fits 16 bits.
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (!slots_[i].used && slots_[i].gen != 0xFFFF) {
      index = i;
      break;
    }
  }
  if (index == slots_.size()) {
    if (slots_.size() >= 0xFFFF) return kNoWindow;
    slots_.emplace_back();
  }
  Window& w = slots_[index];
  uint16_t gen = w.gen;
  w = Window{};
  w.gen = gen;
  w.used = true;
  w.kind = p.kind;
  w.class_name = p.class_name.empty() ? std::string(KindName(p.kind)) : std::string(p.class_name);
  w.text = std::string(p.text);
  w.style = p.style;
  w.parent = child ? p.parent : kNoWindow;
  w.owner = owner;
  w.id = p.id;
  w.visible = (p.style & kWsVisible) != 0;
  w.enabled = (p.style & kWsDisabled) == 0;
  w.image = std::string(p.image);
  // A control left to defaults gets an empty rectangle at 0, 0; a top-level window takes the work
  // area's size.
  if (child) {
    w.rect = {p.x == kUseDefault ? 0 : p.x, p.y == kUseDefault ? 0 : p.y, p.w == kUseDefault ? 0 : p.w,
              p.h == kUseDefault ? 0 : p.h};
    w.proc = ClassProc(p.kind);
  } else {
    w.rect = {p.x == kUseDefault ? 0 : p.x, p.y == kUseDefault ? 0 : p.y,
              p.w == kUseDefault ? metrics_.work_w() : p.w, p.h == kUseDefault ? metrics_.work_h() : p.h};
    w.default_x = p.x == kUseDefault;
    w.default_y = p.y == kUseDefault;
    // design keeps the rectangle asked for, which DeskRelay fits again after each change of the
    // work area.
    w.design = w.rect;
    w.proc = p.proc ? p.proc : WndProc(&WinSystem::DefProc);
    w.hbar.shown = (p.style & kWsHScroll) != 0;
    w.vbar.shown = (p.style & kWsVScroll) != 0;
  }
  Hwnd h = MakeHwnd(index, gen);
  if (child) {
    Window* parent = Rec(p.parent);
    parent->children.push_back(h);
    if (desk_ && IsDeskWindow(*parent)) {
      // The main window covers the terminal; its controls are laid for the
      // size it was made with.
      const int frame = FrameTop(p.parent);
      const Rect design{0, 0, parent->design.w, parent->design.h - frame};
      Rec(h)->rect = DeskAnchor(Rec(h)->rect, design, ClientRect(p.parent));
    }
  } else {
    z_order_.push_back(h);
    w.rect = DeskFit(h, w.rect);
  }
  // A CREATE handler may destroy the window, in which case no handle is returned.
  Send(h, kWmCreate);
  return Rec(h) ? h : kNoWindow;
}

void WinSystem::CollectSubtree(Hwnd h, std::vector<Hwnd>& out) const {
  const Window* w = Rec(h);
  if (!w) return;
  out.push_back(h);
  for (Hwnd c : w->children) CollectSubtree(c, out);
}

void WinSystem::Destroy(Hwnd h) {
  Window* w = Rec(h);
  if (!w || w->dying) return;
  if (w->kind == WinKind::kTop) {
    // Owned windows are listed first and destroyed afterwards, since each Destroy edits z_order_.
    std::vector<Hwnd> owned;
    for (Hwnd z : z_order_) {
      const Window* o = Rec(z);
      if (o && o->owner == h) owned.push_back(z);
    }
    for (Hwnd o : owned) Destroy(o);
  }
  // A DESTROY handler of an owned window may have destroyed this one meanwhile.
  w = Rec(h);
  if (!w || w->dying) return;

  std::vector<Hwnd> tree;
  CollectSubtree(h, tree);
  auto in_tree = [&](Hwnd x) { return x != kNoWindow && std::find(tree.begin(), tree.end(), x) != tree.end(); };
  if (in_tree(focus_)) {
    // The focused control learns that it loses the focus while it still works.
    Hwnd old = focus_;
    focus_ = kNoWindow;
    Window* f = Rec(old);
    if (f && f->focus_told) {
      f->focus_told = false;
      Send(old, kWmKillFocus, 0);
    }
    w = Rec(h);
    if (!w || w->dying) return;
  }
  if (in_tree(active_)) active_ = kNoWindow;
  // The whole tree is dying and hidden before any DESTROY goes out, so handlers see it gone:
  // FindChild skips it, Show and Destroy do nothing.
  for (Hwnd t : tree) {
    if (Window* x = Rec(t)) {
      x->dying = true;
      x->visible = false;
    }
  }
  for (Hwnd t : tree) {
    // A DESTROY handler may destroy an ancestor, which reaches this window again.
    Window* x = Rec(t);
    if (!x || x->destroy_sent) continue;
    x->destroy_sent = true;
    Send(t, kWmDestroy);
  }

  // Detach and free.
  if (Window* x = Rec(h)) {
    // Only the root leaves its parent's list; the lists inside the tree go with their freed
    // records.
    if (Window* parent = Rec(x->parent)) {
      auto& ch = parent->children;
      ch.erase(std::remove(ch.begin(), ch.end(), h), ch.end());
    }
  }
  z_order_.erase(std::remove_if(z_order_.begin(), z_order_.end(), in_tree), z_order_.end());
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return in_tree(t.h); }),
                timers_.end());
  if (in_tree(focus_)) focus_ = kNoWindow;
  if (in_tree(active_)) active_ = kNoWindow;
  for (Hwnd t : tree) FreeSlot(t);
}

void WinSystem::FreeSlot(Hwnd h) {
  Window* w = Rec(h);
  if (!w) return;
  uint16_t gen = w->gen;
  *w = Window{};
  w->gen = static_cast<uint16_t>(gen + 1);  // 0xFFFF retires the slot for good
}

WndProc WinSystem::SetProc(Hwnd h, WndProc proc) {
  Window* w = Rec(h);
  if (!w) return {};
  WndProc prev = std::move(w->proc);
  w->proc = std::move(proc);
  return prev;
}

// Every message answers 0; a menu bar click hands w to MenuBarItemAt with the window's menu and,
// when that finds an item (>= 0), tracks it with MenuTrack.
int64_t WinSystem::DefProc(WinSystem& ws, Hwnd h, uint32_t msg, uint64_t w, int64_t) {
  if (msg == kWmClose) {
    ws.Destroy(h);
  } else if (msg == kWmMenuBarClick) {
    int item = MenuBarItemAt(ws, ws.GetMenu(h), static_cast<int>(w));
    if (item >= 0) MenuTrack(ws, h, item);
  }
  return 0;
}

Hwnd WinSystem::Parent(Hwnd h) const {
  const Window* w = Rec(h);
  return w ? w->parent : kNoWindow;
}

Hwnd WinSystem::Owner(Hwnd h) const {
  const Window* w = Rec(h);
  return w ? w->owner : kNoWindow;
}

Hwnd WinSystem::TopLevelOf(Hwnd h) const {
  const Window* w = Rec(h);
  while (w && w->parent != kNoWindow) {
    h = w->parent;
    w = Rec(h);
  }
  return w ? h : kNoWindow;
}

bool WinSystem::IsDescendant(Hwnd ancestor, Hwnd h) const {
  if (ancestor == kNoWindow) return false;
  for (const Window* w = Rec(h); w; w = Rec(h)) {
    if (h == ancestor) return true;
    h = w->parent;
  }
  return false;
}

std::vector<Hwnd> WinSystem::Children(Hwnd h) const {
  const Window* w = Rec(h);
  return w ? w->children : std::vector<Hwnd>{};
}

// Direct children are checked first, skipping dying ones, then each child's subtree in order, so a
// direct child beats a deeper match in an earlier subtree.
Hwnd WinSystem::FindChild(Hwnd parent, int id) const {
  const Window* w = Rec(parent);
  if (!w) return kNoWindow;
  for (Hwnd c : w->children) {
    const Window* x = Rec(c);
    if (x && !x->dying && x->id == id) return c;
  }
  for (Hwnd c : w->children) {
    if (Hwnd found = FindChild(c, id)) return found;
  }
  return kNoWindow;
}

int WinSystem::Id(Hwnd h) const {
  const Window* w = Rec(h);
  return w ? w->id : 0;
}

void WinSystem::BringChildToTop(Hwnd child) {
  Window* w = Rec(child);
  if (!w) return;
  Window* parent = Rec(w->parent);
  if (!parent) return;
  auto& ch = parent->children;
  ch.erase(std::remove(ch.begin(), ch.end(), child), ch.end());
  ch.push_back(child);
}

void WinSystem::SetText(Hwnd h, std::string_view text) {
  Window* w = Rec(h);
  if (!w) return;
  w->text.assign(text.data(), text.size());
  Send(h, kWmSetText);
}

std::string WinSystem::GetText(Hwnd h) const {
  const Window* w = Rec(h);
  return w ? w->text : std::string();
}

// ---------------------------------------------------------------- state

void WinSystem::Enable(Hwnd h, bool enable) {
  Window* w = Rec(h);
  // No change sends no ENABLE; disabling drops a focus in the window or below before the message
  // goes out.
  if (!w || w->enabled == enable) return;
  w->enabled = enable;
  if (!enable && IsDescendant(h, focus_)) SetFocus(kNoWindow);
  Send(h, kWmEnable, enable ? 1 : 0);
}

bool WinSystem::IsEnabled(Hwnd h) const {
  const Window* w = Rec(h);
  return w && w->enabled;
}

bool WinSystem::EnabledChain(Hwnd h) const {
  // Walks to the root: a disabled or dying window on the way, or a chain broken by a dead parent,
  // answers false.
  for (const Window* w = Rec(h); w; w = Rec(w->parent)) {
    if (!w->enabled || w->dying) return false;
    if (w->parent == kNoWindow) return true;
  }
  return false;
}

bool WinSystem::IsShown(Hwnd h) const {
  for (const Window* w = Rec(h); w; w = Rec(w->parent)) {
    if (!w->visible) return false;
    if (w->parent == kNoWindow) return true;
  }
  return false;
}

bool WinSystem::AcceptsInput(Hwnd h) const { return IsShown(h) && EnabledChain(h); }

bool WinSystem::IsVisible(Hwnd h) const {
  const Window* w = Rec(h);
  return w && w->visible;
}

void WinSystem::Show(Hwnd h, ShowCmd cmd) {
  Window* w = Rec(h);
  if (!w || w->dying) return;
  // Hiding clears the focus inside the window and its activation before SHOW (w = 0) goes out;
  // hiding a hidden window sends nothing.
  if (cmd == ShowCmd::kHide) {
    if (!w->visible) return;
    w->visible = false;
    if (IsDescendant(h, focus_)) SetFocus(kNoWindow);
    if (active_ == h) active_ = kNoWindow;
    Send(h, kWmShow, 0);
    return;
  }
  if (cmd == ShowCmd::kMaximize && w->kind == WinKind::kTop) {
    // Maximizing sets the rectangle directly and sends SIZE only, no MOVE; the record is fetched
    // again as the SIZE handler may destroy it.
    w->maximized = true;
    w->rect = WorkArea();
    Send(h, kWmSize);
    w = Rec(h);
    if (!w) return;
  }
  bool was = w->visible;
  w->visible = true;
  if (!was) Send(h, kWmShow, 1);
  // Only top-level windows are activated, and not for kShowNoActivate; Rec is asked again since
  // the SHOW handler may have destroyed the window.
  if (cmd != ShowCmd::kShowNoActivate && Rec(h) && Rec(h)->kind == WinKind::kTop) Activate(h);
}

void WinSystem::Move(Hwnd h, Rect r) {
  Window* w = Rec(h);
  if (!w) return;
  // A top-level window's request is kept as its design before DeskFit changes it, so a later relay
  // starts from it.
  if (w->kind == WinKind::kTop) w->design = r;
  r = DeskFit(h, r);
  if (desk_ && w->kind != WinKind::kTop) {
    // A control of the main window: laid for the size the window was made with.
    const Window* parent = Rec(w->parent);
    if (parent && IsDeskWindow(*parent))
      r = DeskAnchor(r, {0, 0, parent->design.w, parent->design.h - FrameTop(w->parent)}, ClientRect(w->parent));
  }
  MoveAs(h, r);
}

void WinSystem::MoveAs(Hwnd h, Rect r) {
  Window* w = Rec(h);
  if (!w) return;
  bool moved = r.x != w->rect.x || r.y != w->rect.y;
  bool sized = r.w != w->rect.w || r.h != w->rect.h;
  w->rect = r;
  if (moved) Send(h, kWmMove);
  if (sized) Send(h, kWmSize);
}

Rect WinSystem::GetRect(Hwnd h) const {
  const Window* w = Rec(h);
  return w ? w->rect : Rect{};
}

int WinSystem::FrameTop(Hwnd h) const {
  const Window* w = Rec(h);
  if (!w || w->kind != WinKind::kTop) return 0;
  return FrameAdjust(w->style, w->menu != 0).y;
}

Rect WinSystem::FrameAdjust(uint32_t style, bool has_menu) const {
  bool frame = has_menu || (style & kWsCaption) != 0;
  return {0, frame ? metrics_.cell_h : 0, 0, frame ? metrics_.cell_h : 0};
}

Rect WinSystem::ClientRect(Hwnd h) const {
  const Window* w = Rec(h);
  if (!w) return {};
  int cw = w->rect.w;
  // A top-level window 480 by 360 with a caption and a vertical bar, in 24-pixel cells with
  // 12-pixel bars, has a client area of 468 by 336.
  int ch = w->rect.h - FrameTop(h);
  if (w->kind == WinKind::kTop) {
    if (w->vbar.shown) cw -= metrics_.scroll_bar;
    if (w->hbar.shown) ch -= metrics_.scroll_bar;
  }
  return {0, 0, std::max(0, cw), std::max(0, ch)};
}

Point WinSystem::ClientToScreen(Hwnd h, Point p) const {
  // Each level adds its origin and its frame row; controls add no frame, a top-level window its
  // caption or menu row.
  for (const Window* w = Rec(h); w; w = Rec(h)) {
    p.x += w->rect.x;
    p.y += w->rect.y + FrameTop(h);
    h = w->parent;
  }
  return p;
}

// ---------------------------------------------------------------- scroll bars

void WinSystem::ShowScrollBar(Hwnd h, int bar, bool show) {
  Window* w = Rec(h);
  if (!w) return;
  (bar == kSbVert ? w->vbar : w->hbar).shown = show;
}

// A bar other than kSbVert is the horizontal one. min 0, max -5, pos 3 gives max 0 and pos 0, with
// track following pos.
void WinSystem::SetScrollInfo(Hwnd h, int bar, int min, int max, int page, int pos) {
  Window* w = Rec(h);
  if (!w) return;
  ScrollInfo& s = bar == kSbVert ? w->vbar : w->hbar;
  s.min = min;
  s.max = std::max(min, max);
  s.page = std::max(0, page);
  s.pos = std::clamp(pos, s.min, s.max);
  s.track = s.pos;
}

void WinSystem::SetScrollPos(Hwnd h, int bar, int pos) {
  Window* w = Rec(h);
  if (!w) return;
  ScrollInfo& s = bar == kSbVert ? w->vbar : w->hbar;
  s.pos = std::clamp(pos, s.min, s.max);
  s.track = s.pos;
}

ScrollInfo WinSystem::GetScrollInfo(Hwnd h, int bar) const {
  const Window* w = Rec(h);
  if (!w) return {};
  return bar == kSbVert ? w->vbar : w->hbar;
}

void WinSystem::ScrollChildren(Hwnd h, int dx, int dy) {
  for (Hwnd c : Children(h)) {
    if (Window* x = Rec(c)) {
      x->rect.x += dx;
      x->rect.y += dy;
    }
  }
}

// ---------------------------------------------------------------- menus

int WinSystem::MenuCreate() {
  menus_.push_back(Menu{true, {}});
  return kMenuBase + static_cast<int>(menus_.size()) - 1;
}

const Menu* WinSystem::MenuRec(int menu) const {
  int i = menu - kMenuBase;
  if (i < 0 || i >= static_cast<int>(menus_.size()) || !menus_[i].used) return nullptr;
  return &menus_[i];
}

bool WinSystem::MenuAppend(int menu, std::string_view text, int id) {
  if (!MenuRec(menu)) return false;
  menus_[menu - kMenuBase].items.push_back(MenuItem{std::string(text), id, 0, true});
  return true;
}

bool WinSystem::MenuAppendPopup(int menu, std::string_view text, int popup) {
  if (!MenuRec(menu) || !MenuRec(popup) || popup == menu) return false;
  // A popup item stores the popup's handle as its id, and FindMenuItem skips popup items; a menu
  // cannot hold itself, and longer cycles are cut there by depth.
  menus_[menu - kMenuBase].items.push_back(MenuItem{std::string(text), popup, popup, true});
  return true;
}

bool WinSystem::MenuEnableItem(int menu, int id, bool enable) {
  if (!MenuRec(menu)) return false;
  if (MenuItem* item = const_cast<MenuItem*>(FindMenuItem(menu, id))) {
    item->enabled = enable;
    return true;
  }
  return false;
}

const MenuItem* WinSystem::FindMenuItem(int menu, int id) const {
  // Popups may not contain themselves, but a cycle through others is cut by depth.
  struct Finder {
    const WinSystem& ws;
    const MenuItem* Find(int m, int id, int depth) const {
      const Menu* rec = ws.MenuRec(m);
      if (!rec || depth > 8) return nullptr;
      for (const MenuItem& it : rec->items) {
        if (it.popup == 0 && it.id == id) return &it;
        if (it.popup != 0) {
          if (const MenuItem* f = Find(it.popup, id, depth + 1)) return f;
        }
      }
      return nullptr;
    }
  };
  return Finder{*this}.Find(menu, id, 0);
}

void WinSystem::SetMenu(Hwnd h, int menu) {
  Window* w = Rec(h);
  if (!w || w->kind != WinKind::kTop) return;
  w->menu = MenuRec(menu) ? menu : 0;
  // On the terminal desk the main window covers the terminal, the others
  // stay below its menu bar.
  DeskRelay();
}

int WinSystem::GetMenu(Hwnd h) const {
  const Window* w = Rec(h);
  return w ? w->menu : 0;
}

// ---------------------------------------------------------------- timers

uint64_t WinSystem::Now() const { return front_end_->NowMs(); }

bool WinSystem::SetTimer(Hwnd h, int id, uint32_t ms, TimerCallback cb) {
  if (h != kNoWindow && !Rec(h)) return false;
  // Periods under 10 ms become 10, and a timer with the same window and id is replaced.
  if (ms < 10) ms = 10;
  KillTimer(h, id);
  timers_.push_back(Timer{h, id, ms, Now() + ms, std::move(cb)});
  return true;
}

void WinSystem::KillTimer(Hwnd h, int id) {
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                               [&](const Timer& t) { return t.h == h && t.id == id; }),
                timers_.end());
}

bool WinSystem::DueTimer(Msg& m) {
  if (timers_.empty()) return false;
  uint64_t now = Now();
  Timer* best = nullptr;
  for (Timer& t : timers_) {
    if (t.due <= now && (!best || t.due < best->due)) best = &t;
  }
  if (!best) return false;
  // The next due time counts from now: a 100 ms timer due at 1000, fetched at 1250, is next due at
  // 1350, so a late timer fires once, not per missed period.
  best->due = now + best->ms;
  m = Msg{best->h, kWmTimer, static_cast<uint64_t>(best->id), 0};
  return true;
}

uint64_t WinSystem::NextDeadline() const {
  uint64_t d = kNoDeadline;
  for (const Timer& t : timers_) d = std::min(d, t.due);
  return d;
}

// ---------------------------------------------------------------- stalls

std::string WinSystem::StallReport(std::string_view why) const {
  std::string out = "window system stopped: ";
  out.append(why);
  out += "\n";
  out += DumpWindows(*this);
  return out;
}

WinSystem::StallHandler ExitOnStall(int status) {
  return [status](WinSystem&, const std::string& report) {
    std::fwrite(report.data(), 1, report.size(), stderr);
    std::fflush(stderr);
    std::exit(status);
  };
}

void WinSystem::Stall(std::string_view why) {
  // stalled() already holds inside the handler and after it returns; without a handler the report
  // goes to standard error and the process aborts.
  stalled_ = true;
  std::string report = StallReport(why);
  if (stall_) {
    stall_(*this, report);
    return;
  }
  std::fwrite(report.data(), 1, report.size(), stderr);
  std::fflush(stderr);
  std::abort();
}

}  // namespace plat
