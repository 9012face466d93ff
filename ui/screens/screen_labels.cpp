/*
 * Makes screen labels as static text controls and turns the label lines of a field definition into
 * labels or the screen caption. ScreenLabelLine reads the row and column digits, then either sets
 * the caption or calls ScreenLabelDraw, which places the label on the top window through
 * ScreenLabelCreate.
 */
#include "ui/screens/screen_labels.h"

#include "core/text/scratch_arena.h"
#include "core/text/str_build.h"
#include "core/text/str_case.h"
#include "platform/controls/ctl_static.h"
#include "ui/windows/caption.h"
#include "ui/windows/fonts.h"
#include "ui/windows/geom.h"
#include "ui/windows/ui_state.h"
#include "ui/windows/win_stack.h"

namespace eng {

namespace {

constexpr uint16_t kLabelText = 5;
constexpr uint16_t kCaptionText = 8;

}  // namespace

plat::Hwnd ScreenLabelCreate(plat::Hwnd window, int row, int column, StrPair text) {
  plat::WinSystem* ws = UiWs();
  if (!ws || !ws->IsWindow(window)) return plat::kNoWindow;
  // Each cell gets its own id: with 80 grid columns, row 2 column 5 gives 4000 + 160 + 5 = 4165.
  const int id = kIdLabelBase + row * WinGridGet().columns + column;
  // Destroying the old control first makes redrawing a cell replace its label.
  if (plat::Hwnd old = ws->FindChild(window, id)) ws->Destroy(old);
  const GeomSize cell = FontCellSize();
  const plat::Rect r{GeomColToX(column), GeomRowToY(row), cell.w * static_cast<int>(text.len), cell.h};
  plat::Hwnd h = plat::CreateStatic(*ws, window, id, r, text.view(), plat::kSsRight);
  if (h) FontApply(h, kFontModeScreen);
  return h;
}

Status ScreenLabelDraw(int row, int column, StrPair text) {
  return ScreenLabelCreate(WinTop(), row, column, text) ? kOk : kStLowFailure;
}

Status ScreenLabelLine(StrPair line) {
  if (line.len < 1 || line.at(0) != '0') return kOk;
  ScratchScope scope;
  const int row = StrToInt(StrSub(line, 1, 2));
  const int column = StrToInt(StrSub(line, 3, 2));
  StrPair text = line.len > kLabelText ? StrSub(line, kLabelText, line.len - kLabelText) : StrOf("");
  if (row == 1 && column == 1 && text.len > 0 && text.at(0) == '<') {
    StrPair caption = line.len > kCaptionText ? StrSub(line, kCaptionText, line.len - kCaptionText) : StrOf("");
    ScreenCaptionSet(caption);
    return kOk;
  }
  if (text.empty()) return kOk;
  // A label that cannot be made does not fail the line.
  ScreenLabelDraw(row, column, text);
  return kOk;
}

}  // namespace eng
