/*
 * Progress bar control: range and position live in the window record's progress state, and
 * painting fills the control dim, then overlays the covered cells that ProgressCovered computes.
 * Its procedure only defers to the default one.
 */
#include "platform/controls/ctl_progress.h"

#include <algorithm>

#include "platform/winsys/compositor.h"
#include "platform/winsys/win_core.h"

namespace plat {

namespace {

// RecOf with kProgress; callers treat null as a window that is not a progress bar.
Window* Bar(WinSystem& ws, Hwnd h) {
  return ws.RecOf(h, WinKind::kProgress);
}
const Window* Bar(const WinSystem& ws, Hwnd h) {
  return ws.RecOf(h, WinKind::kProgress);
}

}  // namespace

int64_t ProgressProc(WinSystem& ws, Hwnd h, uint32_t msg, uint64_t w, int64_t l) {
  return WinSystem::DefProc(ws, h, msg, w, l);
}

bool ProgressSetRange(WinSystem& ws, Hwnd h, int min, int max) {
  Window* w = Bar(ws, h);
  // min > max is accepted; such a range then shows nothing covered.
  if (!w || min < 0 || max > 65535) return false;
  w->progress.min = min;
  w->progress.max = max;
  return true;
}

int ProgressSetPos(WinSystem& ws, Hwnd h, int pos) {
  Window* w = Bar(ws, h);
  if (!w) return 0;
  int old = w->progress.pos;
  // Stored unclamped; only ProgressCovered clamps it.
  w->progress.pos = pos;
  return old;
}

int ProgressPos(const WinSystem& ws, Hwnd h) {
  const Window* w = Bar(ws, h);
  return w ? w->progress.pos : 0;
}

int ProgressCovered(const WinSystem& ws, Hwnd h, int cells) {
  const Window* w = Bar(ws, h);
  if (!w || cells <= 0) return 0;
  const ProgressState& p = w->progress;
  if (p.max <= p.min) return 0;
  // Range 0..200, pos 50 and 20 cells give 50 * 20 / 200 = 5; pos 300 is held at 200 and gives 20.
  // The 64-bit pos keeps the product from overflowing.
  const int64_t pos = std::clamp(p.pos, p.min, p.max) - p.min;
  return static_cast<int>(pos * cells / (p.max - p.min));
}

void PaintProgress(const WinSystem& ws, Hwnd h, CellGrid& grid, const CellRect& cells, const CellRect& clip) {
  if (!Bar(ws, h)) return;
  // The whole control is dimmed first, then the covered cells from the left are overlaid in
  // reverse.
  grid.Fill(cells, ' ', kAttrDim, clip);
  const int covered = ProgressCovered(ws, h, cells.cols);
  grid.Fill({cells.col, cells.row, covered, cells.rows}, ' ', kAttrReverse, clip);
}

Hwnd CreateProgress(WinSystem& ws, Hwnd parent, int id, Rect r) {
  return ws.Create(ChildParams(WinKind::kProgress, parent, id, r, kWsVisible));
}

}  // namespace plat
