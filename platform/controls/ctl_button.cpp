/*
 * Implements push buttons, check boxes, bitmap and owner-drawn buttons on per-window fields of the
 * Window record: ButtonProc sets capture, check, pushed and value, and PaintButton draws from
 * those same fields into the cell grid. A click needs a press and a matching release: left button
 * down or Space down sets capture, and the release that finds capture set clears it and has Click
 * send kWmCommand with kCmdClicked to the parent. CreateButton and CreateBitmapButton make child
 * windows that are always visible and tab stops.
 */
#include "platform/controls/ctl_button.h"

#include <algorithm>
#include <string>

#include "platform/winsys/compositor.h"
#include "platform/winsys/label_fit.h"
#include "platform/winsys/win_core.h"
#include "platform/winsys/win_keys.h"
#include "platform/winsys/win_layout.h"

namespace plat {

namespace {

// Packs the button's id and kCmdClicked into wp and its own handle into lp; a handle with no
// record sends nothing.
void Click(WinSystem& ws, Hwnd h) {
  const Window* w = ws.Rec(h);
  if (!w) return;
  ws.Send(w->parent, kWmCommand, MakeCommandW(w->id, kCmdClicked), static_cast<int64_t>(h));
}

}  // namespace

int64_t ButtonProc(WinSystem& ws, Hwnd h, uint32_t msg, uint64_t wp, int64_t lp) {
  Window* w = ws.Rec(h);
  if (!w) return 0;
  switch (msg) {
    case kWmLButtonDown:
      ws.SetFocus(h);
      // The record is looked up again after SetFocus instead of reusing w, so capture is only set
      // while the window still has a record.
      if (Window* x = ws.Rec(h)) x->capture = true;
      return 0;
    case kWmLButtonUp: {
      // A release with no press on this button before it is ignored, so dragging onto the button
      // does not click it.
      if (!w->capture) return 0;
      w->capture = false;
      Point p = PointFromL(lp);
      Rect client = ws.ClientRect(h);
      // Inside as computed in pixels, or inside the cells the button is drawn
      // in: a button whose pixels do not fill its cells is still clicked
      // where it shows.
      const Point sp = ws.ClientToScreen(h, p);
      const int cw = ws.metrics().cell_w, ch = ws.metrics().cell_h;
      // Negative screen coordinates are excluded because integer division rounds toward zero: x -5
      // with cell_w 8 would give cell 0. With x 15 the cell is 1.
      const bool in_cells = sp.x >= 0 && sp.y >= 0 && WindowCells(ws, h).Contains(sp.x / cw, sp.y / ch);
      // The max with 1 lets a zero-sized client area still count its origin as inside.
      if (in_cells || (p.x >= 0 && p.y >= 0 && p.x < std::max(client.w, 1) && p.y < std::max(client.h, 1)))
        Click(ws, h);
      return 0;
    }
    case kWmKeyDown:
      // Space down only arms the button; the click comes with the matching key up.
      if (wp == kVkSpace) w->capture = true;
      return 0;
    case kWmKeyUp:
      if (wp == kVkSpace && w->capture) {
        w->capture = false;
        Click(ws, h);
      }
      return 0;
    case kWmKillFocus:
      // Losing the focus disarms the button, so a later release or Space up sends no click.
      w->capture = false;
      return 0;
    case kBmSetCheck:
      w->check = static_cast<int>(wp);
      return 0;
    case kBmGetCheck:
      return w->check;
    case kBmSetState:
      w->pushed = wp != 0;
      return 0;
    case kBmGetState:
      return w->pushed ? 1 : 0;
    case kBmSetValue:
      w->value = static_cast<int>(static_cast<int64_t>(wp));
      return 0;
    default:
      return WinSystem::DefProc(ws, h, msg, wp, lp);
  }
}

void PaintButton(const WinSystem& ws, Hwnd h, CellGrid& grid, const CellRect& cells, const CellRect& clip) {
  const Window* w = ws.Rec(h);
  if (!w) return;
  // The focused button is drawn like a pushed one, so that it stands out
  // from its neighbours on any terminal (bold alone hardly shows).
  uint8_t attr = kAttrNormal;
  if (w->pushed || w->capture || ws.Focus() == h) attr = kAttrReverse;
  // Dim overrides reverse: a disabled button is dim even when pushed, captured or focused.
  if (!w->enabled) attr = kAttrDim;
  grid.Fill(cells, ' ', attr, clip);
  if (w->kind == WinKind::kCheckBox) {
    // Only the low four bits of check decide the mark, so any value with them all zero shows
    // unchecked.
    std::string s = (w->check & 0x0F) ? "[X]" : "[ ]";
    if (!w->text.empty()) s += " " + w->text;
    grid.Text(cells.col, cells.row, s, attr, clip);
    return;
  }
  std::string label = w->text;
  if (label.empty() && w->kind == WinKind::kBitmapButton) label = w->image;
  // A label that brings its own brackets ("[ 1 ]") is not bracketed again.
  const bool bracketed = label.size() >= 2 && label.front() == '[' && label.back() == ']';
  // The label's own brackets are removed here; the frame drawn below puts brackets back when there
  // is room.
  if (bracketed) label = label.substr(1, label.size() - 2);
  int inner = cells.cols;
  int left = cells.col;
  // Brackets need at least three columns so one is left for the label; a narrower button uses
  // every column for the label.
  if (cells.cols >= 3) {
    grid.Put(cells.col, cells.row, '[', attr, clip);
    grid.Put(cells.col + cells.cols - 1, cells.row, ']', attr, clip);
    inner -= 2;
    left += 1;
  }
  label = FitButtonLabel(label, std::max(0, inner));
  // Centres the fitted label between the brackets: inner 10 and label 4 give start left + 3. The
  // clip keeps the text off the bracket columns.
  int start = left + (inner - static_cast<int>(label.size())) / 2;
  grid.Text(start, cells.row, label, attr, Intersect(clip, {left, cells.row, inner, 1}));
}

Hwnd CreateButton(WinSystem& ws, Hwnd parent, int id, Rect r, std::string_view text, WinKind kind,
                  uint32_t style) {
  // kWsVisible and kWsTabStop are always added to the caller's style.
  CreateParams p = ChildParams(kind, parent, id, r, style | kWsVisible | kWsTabStop);
  p.text = text;
  return ws.Create(p);
}

Hwnd CreateBitmapButton(WinSystem& ws, Hwnd parent, int id, Rect r, std::string_view image,
                        std::string_view text) {
  CreateParams p = ChildParams(WinKind::kBitmapButton, parent, id, r, kWsVisible | kWsTabStop);
  p.text = text;
  p.image = image;
  return ws.Create(p);
}

}  // namespace plat
