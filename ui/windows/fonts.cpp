/*
 * Keeps the font table in the UI state and derives the character cell and window-system fonts from
 * it. FontRegister appends an entry, makes it current and sends the new cell size to the window
 * system. FontCellSize, FontSpecOf and FontApply read the table, and fall back to the stock system
 * font's metrics when no current entry has a height.
 */
#include "ui/windows/fonts.h"

#include <algorithm>
#include <cstring>

#include "ui/windows/ui_state.h"

namespace eng {

namespace {

// The screen font's metrics: the window system's stock font, or the
// metrics it would answer (height 21, average width 11) without one.
plat::TextMetrics ScreenMetrics() {
  plat::WinSystem* ws = UiWs();
  // Without a window system these metrics give a 12 x 24 cell once FontCellSize adds to them.
  if (!ws) return {21, 11};
  return ws->FontMetrics(plat::WinSystem::StockFontHandle(plat::kSystemFont));
}

}  // namespace

const FontTable& FontTableGet() { return Ui().fonts; }

GeomSize FontCellSize() {
  const FontTable& t = Ui().fonts;
  // A current entry whose height is 0 also falls back to the screen metrics.
  if (t.current >= 0 && t.entries[t.current].height != 0) {
    const FontEntry& e = t.entries[t.current];
    return {e.width, e.height};
  }
  plat::TextMetrics m = ScreenMetrics();
  // For example, average width 11 and height 21 give a 12 x 24 cell.
  return {m.avg_width + 1, m.height + 3};
}

void FontRegister(int height, int width, int weight, StrPair face) {
  FontTable& t = Ui().fonts;
  // Entries fill from 0 in order because current is always the last one registered; after entry 6,
  // later calls return without change.
  const int next = t.current + 1;
  if (next >= kFontEntries) return;
  // The cell is read before the new entry becomes current, so -1 takes the previous font's cell,
  // or the screen font's while the table is empty.
  const GeomSize cell = FontCellSize();
  FontEntry e;
  e.height = static_cast<uint16_t>(height == -1 ? cell.h : height);
  e.width = static_cast<uint16_t>(width == -1 ? cell.w : width);
  e.weight = static_cast<uint16_t>(weight == 0 ? 400 : weight == 1 ? 700 : weight);
  std::string_view f = face.view();
  // A face of 32 characters or more is skipped and stays empty; a shorter one always leaves a
  // terminating zero in the zeroed array.
  if (f.size() < sizeof e.face) std::memcpy(e.face, f.data(), f.size());
  t.entries[next] = e;
  t.current = static_cast<int16_t>(next);
  if (plat::WinSystem* ws = UiWs()) {
    // Recomputed after current changes, so the window system gets the new entry's cell.
    GeomSize c = FontCellSize();
    ws->SetCellSize(c.w, c.h);
  }
}

plat::FontSpec FontSpecOf(int entry) {
  plat::FontSpec s;
  if (entry < 0 || entry >= kFontEntries) return s;
  const FontEntry& e = Ui().fonts.entries[entry];
  // For example, width 12 gives (12 + 8) / 16 = 1, so a spec width of 11; width 24 gives 2, so 22;
  // width 4 gives 0, raised to 1.
  const int shrink = std::max((e.width + 8) / 16, 1);
  s.height = e.height - 3;
  s.width = e.width - shrink;
  s.weight = e.weight;
  // strnlen keeps the read inside the array even when the face fills it.
  s.face = std::string(e.face, strnlen(e.face, sizeof e.face));
  return s;
}

int FontCreate(int entry) {
  plat::WinSystem* ws = UiWs();
  if (!ws) return 0;
  return ws->FontCreate(FontSpecOf(entry));
}

Status FontApply(plat::Hwnd window, int mode) {
  // The mode is checked before the window system, so a bad mode fails even when no window system
  // is set.
  if (mode != kFontModeSystem && mode != kFontModeScreen) return kStDataError;
  plat::WinSystem* ws = UiWs();
  if (!ws) return kOk;
  int font = 0;
  if (mode == kFontModeSystem) {
    font = plat::WinSystem::StockFontHandle(plat::kSystemFont);
  } else if (Ui().fonts.current < 0) {
    font = plat::WinSystem::StockFontHandle(plat::kOemFixedFont);
  } else {
    // Makes a window-system font from the current entry on each call.
    font = FontCreate(Ui().fonts.current);
  }
  ws->SetFont(window, font);
  return kOk;
}

}  // namespace eng
