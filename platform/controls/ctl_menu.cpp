/*
 * Lays out, paints and runs a top-level window's menu bar and the popup windows of its items.
 * Hit-testing and painting share MenuBarItemCol, so a click maps to the item drawn under it.
 * MenuTrack walks the bar items: an item without a popup posts its command at once, and an item
 * with a popup runs RunPopup below it, where Left and Right report back through bar_step to move
 * to the neighbouring item. RunPopup creates a framed popup window whose procedure shares a
 * Tracking record with a local message loop that runs until the record is done; nested popups
 * recurse through the same function. When the loop ends, the window is destroyed, a quit is posted
 * again, and activation or focus returns to the owner.
 */
#include "platform/controls/ctl_menu.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/winsys/compositor.h"
#include "platform/winsys/win_core.h"
#include "platform/winsys/win_keys.h"
#include "platform/winsys/win_layout.h"

namespace plat {

namespace {

constexpr int kMenuFrame = 1;  // cells of frame on each side of a drop-down

}  // namespace

// Starts at column 1 and adds each earlier item's text length plus a two-cell gap; texts "File"
// and "Edit" put item 2 at 1 + 6 + 6 = 13. An unknown menu gives 1, and an i past the end gives
// the column after the last item.
int MenuBarItemCol(const WinSystem& ws, int menu, size_t i) {
  const Menu* m = ws.MenuRec(menu);
  int col = 1;
  if (!m) return col;
  for (size_t k = 0; k < i && k < m->items.size(); ++k) col += static_cast<int>(m->items[k].text.size()) + 2;
  return col;
}

// Each item's hit span covers only its text, so the two gap columns between items give -1. Each
// item's column is recomputed from the start, so the scan is quadratic in the item count.
int MenuBarItemAt(const WinSystem& ws, int menu, int col) {
  const Menu* m = ws.MenuRec(menu);
  if (!m) return -1;
  for (size_t i = 0; i < m->items.size(); ++i) {
    int start = MenuBarItemCol(ws, menu, i);
    if (col >= start && col < start + static_cast<int>(m->items[i].text.size())) return static_cast<int>(i);
  }
  return -1;
}

void PaintMenuBar(const WinSystem& ws, int menu, CellGrid& grid, const CellRect& row, const CellRect& clip) {
  const Menu* m = ws.MenuRec(menu);
  if (!m) return;
  for (size_t i = 0; i < m->items.size(); ++i) {
    // Disabled items are reverse and dim, and enabled ones are reverse only; columns are offset
    // from row.col.
    uint8_t attr = m->items[i].enabled ? kAttrReverse : (kAttrReverse | kAttrDim);
    grid.Text(row.col + MenuBarItemCol(ws, menu, i), row.row, m->items[i].text, attr, clip);
  }
}

namespace {

// Shared by RunPopup's message loop and its window procedure: done ends the loop, picked becomes
// the return value (0 for no pick), and popup_menu is looked up again on each message.
struct Tracking {
  bool done = false;
  int picked = 0;
  int popup_menu = 0;
  int* bar_step = nullptr;  // a bar item's popup: where Left and Right move
  bool nested_open = false;  // a nested popup has the input meanwhile
};

// Declared here because MenuTrack and the procedure's nested picks call it before its definition.
int RunPopup(WinSystem& ws, Hwnd top, int popup_menu, int col, int row, int* bar_step);

// Tries offsets 1..n in the step's direction; the double modulo keeps negative sums in range, so
// with n = 3, hot_line 0 and step -1 it tries 2 first. If no item is enabled, hot_line is left as
// it was.
void MoveHot(WinSystem& ws, Hwnd h, const Menu& menu, int step) {
  Window* w = ws.Rec(h);
  int n = static_cast<int>(menu.items.size());
  for (int k = 1; k <= n; ++k) {
    int i = ((w->hot_line + step * k) % n + n) % n;
    if (menu.items[i].enabled) {
      w->hot_line = i;
      return;
    }
  }
}

}  // namespace

int MenuTrack(WinSystem& ws, Hwnd top, int item) {
  const Menu* bar = ws.MenuRec(ws.GetMenu(top));
  // Gives 0 for a window without a menu, an item out of range, or a window that does not accept
  // input.
  if (!bar || item < 0 || item >= static_cast<int>(bar->items.size()) || !ws.AcceptsInput(top)) return 0;
  const int count = static_cast<int>(bar->items.size());
  // Left and Right in a bar item's popup move to the neighbouring bar item.
  for (int moves = 0; moves <= 4 * count; ++moves) {
    // Looked up again on each pass because a popup's message loop may change or remove the menu in
    // the meantime.
    bar = ws.MenuRec(ws.GetMenu(top));
    if (!bar || !ws.AcceptsInput(top)) return 0;
    const MenuItem entry = bar->items[static_cast<size_t>(item)];
    // A disabled item ends tracking, even when Left or Right reached it.
    if (!entry.enabled) return 0;
    // Reaching an item without a popup through Left or Right also posts that item's command.
    if (entry.popup == 0) {
      ws.Post(top, kWmCommand, MakeCommandW(entry.id, kCmdClicked), 0);
      return entry.id;
    }
    const Menu* popup = ws.MenuRec(entry.popup);
    if (!popup || popup->items.empty()) return 0;
    CellRect wc = WindowCells(ws, top);
    // The items' texts under the bar item's, the frame left of them.
    const int col = wc.col + MenuBarItemCol(ws, ws.GetMenu(top), static_cast<size_t>(item)) - 1 - kMenuFrame;
    int step = 0;
    const int picked = RunPopup(ws, top, entry.popup, col, wc.row + 1, &step);
    if (picked) {
      ws.Post(top, kWmCommand, MakeCommandW(picked, kCmdClicked), 0);
      return picked;
    }
    // The popup was dismissed without Left or Right.
    if (step == 0) return 0;
    // Wraps around the bar; item 0 with step -1 and count 3 gives 2.
    item = ((item + step) % count + count) % count;
  }
  return 0;
}

int PopupMenuTrack(WinSystem& ws, Hwnd owner, int menu, Point screen_px) {
  const int cw = ws.metrics().cell_w, ch = ws.metrics().cell_h;
  // Pixels become cells by integer division; the owner's top-level window owns the popup.
  return MenuPopupRun(ws, ws.TopLevelOf(owner), menu, screen_px.x / cw, screen_px.y / ch);
}

int MenuPopupRows(const WinSystem& ws, int menu) {
  const Menu* m = ws.MenuRec(menu);
  // An unknown menu still gives the two frame rows.
  return (m ? static_cast<int>(m->items.size()) : 0) + 2 * kMenuFrame;
}

int MenuPopupRun(WinSystem& ws, Hwnd top, int popup_menu, int col, int row) {
  // With no bar_step, Left closes this popup, and Right only opens a nested popup on the hot line.
  return RunPopup(ws, top, popup_menu, col, row, nullptr);
}

namespace {

int RunPopup(WinSystem& ws, Hwnd top, int popup_menu, int col, int row, int* bar_step) {
  const Menu* popup = ws.MenuRec(popup_menu);
  if (!popup || popup->items.empty()) return 0;
  // The window procedure keeps a copy of this pointer, so the record lives as long as either the
  // procedure or this call needs it.
  auto state = std::make_shared<Tracking>();
  state->popup_menu = popup_menu;
  state->bar_step = bar_step;
  const Hwnd saved_focus = ws.Focus();
  const int cw = ws.metrics().cell_w, ch = ws.metrics().cell_h;
  size_t widest = 0;
  bool nested = false;
  for (const MenuItem& it : popup->items) {
    widest = std::max(widest, it.text.size());
    nested = nested || it.popup != 0;
  }

  CreateParams p;
  p.kind = WinKind::kTop;
  p.class_name = kMenuPopupClass;
  // Framed (a cell all round), so that it stands apart from what is below.
  p.style = kWsPopup | kWsBorder;
  p.owner = top;
  // Inside the work area: moved left and up when it would pass the edges.
  const int cols = static_cast<int>(widest + (nested ? 3 : 2)) + 2 * kMenuFrame;
  const int rows = MenuPopupRows(ws, popup_menu);
  // Moved left and up to fit the screen; a popup wider than the screen goes to column 0.
  col = std::max(0, std::min(col, ws.metrics().cols - cols));
  row = std::max(0, std::min(row, ws.metrics().rows - rows));
  p.x = col * cw;
  p.y = row * ch;
  p.w = cols * cw;
  p.h = rows * ch;
  p.proc = [state](WinSystem& ws2, Hwnd h, uint32_t msg, uint64_t w, int64_t l) -> int64_t {
    const Menu* menu = ws2.MenuRec(state->popup_menu);
    Window* rec = ws2.Rec(h);
    if (!menu || !rec) return 0;
    auto pick = [&](int line) {
      // Out-of-range lines (frame rows, or hot_line -1) and disabled items are ignored, and the
      // popup stays open.
      if (line < 0 || line >= static_cast<int>(menu->items.size())) return;
      const MenuItem it = menu->items[static_cast<size_t>(line)];
      if (!it.enabled) return;
      if (it.popup != 0) {
        // A nested popup opens beside its line; its pick is this popup's pick.
        rec->hot_line = line;
        const CellRect at = WindowCells(ws2, h);
        // Stops this popup's deactivation from dismissing it while the nested popup holds the
        // input.
        state->nested_open = true;
        // The nested popup opens at this popup's right edge, on the row of its line, and is owned
        // by this popup.
        const int sub = RunPopup(ws2, h, it.popup, at.col + at.cols, at.row + kMenuFrame + line, nullptr);
        state->nested_open = false;
        // A dismissed nested popup leaves this popup open.
        if (sub == 0) return;
        state->picked = sub;
        state->done = true;
        return;
      }
      state->picked = it.id;
      state->done = true;
    };
    switch (msg) {
      case kWmKeyDown:
        // Right first opens a nested popup on the hot line; only otherwise do Left and Right step
        // the bar (bar popups) or Left close this popup (other popups).
        if (w == kVkUp) MoveHot(ws2, h, *menu, -1);
        else if (w == kVkDown) MoveHot(ws2, h, *menu, 1);
        else if (w == kVkReturn) pick(rec->hot_line);
        else if (w == kVkEscape) state->done = true;
        else if (w == kVkRight && rec->hot_line >= 0 && menu->items[static_cast<size_t>(rec->hot_line)].popup != 0)
          pick(rec->hot_line);
        else if ((w == kVkLeft || w == kVkRight) && state->bar_step) {
          *state->bar_step = w == kVkLeft ? -1 : 1;
          // picked stays 0, so MenuTrack sees the step instead of a pick.
          state->done = true;
        } else if (w == kVkLeft && !state->bar_step) state->done = true;
        return 0;
      case kWmLButtonDown: {
        // The frame's cells pick nothing.
        const Point at = PointFromL(l);
        const int cw2 = ws2.metrics().cell_w, ch2 = ws2.metrics().cell_h;
        // Pixel x becomes an inner column; the frame columns fall outside the check below, and
        // frame rows fall outside pick's range check.
        const int col2 = at.x / cw2 - kMenuFrame;
        if (col2 >= 0 && col2 < static_cast<int>(ws2.GetRect(h).w / cw2) - 2 * kMenuFrame)
          pick(at.y / ch2 - kMenuFrame);
        return 0;
      }
      case kWmCommand: {  // a scripted pick by id
        int line = -1;
        for (size_t i = 0; i < menu->items.size(); ++i)
          if (menu->items[i].id == CommandId(w) && menu->items[i].popup == 0) line = static_cast<int>(i);
        if (line < 0 || !menu->items[static_cast<size_t>(line)].enabled) {
          ws2.Stall("the script picks menu item " + std::to_string(CommandId(w)) + ", which the open menu does not offer");
          return 0;
        }
        pick(line);
        return 0;
      }
      case kWmActivate:
        // A zero w means activation was lost (e.g. a click elsewhere), which dismisses the popup
        // unless a nested popup took it.
        if (w == 0 && !state->nested_open) state->done = true;
        return 0;
      case kWmClose:
        state->done = true;
        return 0;
      default:
        return WinSystem::DefProc(ws2, h, msg, w, l);
    }
  };
  Hwnd h = ws.Create(p);
  if (!h) return 0;
  // The bar-move entry is listed only when bar_step is set.
  KeyRow keys{{"Arriba/Abajo", "opci\xF3n"}};
  if (bar_step) keys.push_back({"Izq./Der.", "otro men\xFA"});
  keys.push_back({"Enter", "elegir"});
  keys.push_back({"Esc", "cerrar"});
  ws.SetKeyRow(h, std::move(keys));
  Window* rec = ws.Rec(h);
  for (const MenuItem& it : popup->items) {
    std::string line = " " + it.text;
    // A nested popup's line ends in a mark at the right edge.
    if (it.popup != 0) line += std::string(widest + 1 - it.text.size(), ' ') + ">";
    rec->lines.push_back(line);
  }
  // Starting from -1, MoveHot forward tries index 0 first, so the first enabled item is
  // highlighted; with none enabled it stays -1.
  rec->hot_line = -1;
  MoveHot(ws, h, *popup, 1);
  ws.Show(h, ShowCmd::kShow);

  Msg m;
  bool quit = false;
  while (!state->done && ws.IsWindow(h)) {
    // On quit, the quit code in m.w is posted again after the popup is gone, so the outer loop
    // ends too, unless the system has stalled.
    if (!ws.GetMessage(m)) {
      quit = true;
      break;
    }
    ws.TranslateMessage(m);
    ws.DispatchMessage(m);
  }
  ws.Destroy(h);
  if (quit && !ws.stalled()) ws.PostQuit(static_cast<int>(static_cast<int64_t>(m.w)));
  // Reactivates top with its saved focus when nothing is active; when top is still active, only
  // the focus is restored.
  if (ws.IsWindow(top) && ws.AcceptsInput(top) && ws.Active() == kNoWindow) ws.Activate(top, saved_focus);
  else if (ws.IsWindow(top) && ws.Active() == top && ws.IsWindow(saved_focus)) ws.SetFocus(saved_focus);
  return state->picked;
}

}  // namespace

}  // namespace plat
