/*
 * Shows the application's title as a framed text logo in a centred, sunken static control that
 * fills the window's client area inside a margin, and refits it after resizes. The image is built
 * once and cached in the UI state together with the control's handle. MenuLogoFit uses both and
 * does nothing until MenuLogoShow has succeeded for that window.
 */
#include "ui/menus/menu_logo.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "platform/controls/ctl_static.h"
#include "platform/winsys/win_core.h"
#include "ui/windows/ui_state.h"

namespace eng {

namespace {

// The text form of the logo: the title in a frame of three lines.
std::string LogoImage() {
  const std::string title(DynStrGet(sl::kSettings, sl::kTitle).view());
  if (title.empty()) return {};
  // The rule is four wider than the title, covering the two blanks on each side: "Demo" gives a
  // rule of eight "=".
  const std::string rule(title.size() + 4, '=');
  return rule + "\r\n  " + title + "  \r\n" + rule;
}

// Blank lines above the image so that it sits in the middle of the rows.
std::string Centred(const std::string& image, int rows) {
  const int lines = static_cast<int>(std::count(image.begin(), image.end(), '\n')) + 1;
  std::string out;
  // Half the free rows go above the image: a 3-line image in 10 rows gets 3 blank lines. With
  // fewer rows than lines, none are added.
  for (int i = 0; i < (rows - lines) / 2; ++i) out += "\r\n";
  return out + image;
}

}  // namespace

Status MenuLogoShow(plat::Hwnd window) {
  plat::WinSystem* ws = UiWs();
  if (!ws || !ws->IsWindow(window)) return kStDataError;
  std::string& image = Ui().logo;
  if (image.empty()) image = LogoImage();
  // An empty title gives no logo and answers kStDataError, which the main window does not count as
  // a failure.
  if (image.empty()) return kStDataError;
  const plat::Rect client = ws->ClientRect(window);
  const plat::Rect r{kLogoMargin, kLogoMargin, std::max(0, client.w - 2 * kLogoMargin),
                     std::max(0, client.h - 2 * kLogoMargin)};
  // The children present before the logo are raised again afterwards, so the new control lies
  // beneath them.
  const std::vector<plat::Hwnd> before = ws->Rec(window)->children;
  const int rows = r.h / std::max(1, ws->metrics().cell_h);
  plat::Hwnd logo = plat::CreateStatic(*ws, window, 0, r, Centred(image, rows), plat::kSsCenter | plat::kSsSunken);
  if (!logo) return kStDataError;
  Ui().logo_control = logo;
  for (plat::Hwnd child : before) ws->BringChildToTop(child);
  return kOk;
}

void MenuLogoFit(plat::Hwnd window) {
  plat::WinSystem* ws = UiWs();
  const plat::Hwnd logo = Ui().logo_control;
  // Only the control made for this window is refitted; a destroyed logo, or one with another
  // parent, is left alone.
  if (!ws || !ws->IsWindow(logo) || ws->Parent(logo) != window || Ui().logo.empty()) return;
  const plat::Rect client = ws->ClientRect(window);
  const plat::Rect r{kLogoMargin, kLogoMargin, std::max(0, client.w - 2 * kLogoMargin),
                     std::max(0, client.h - 2 * kLogoMargin)};
  ws->Move(logo, r);
  ws->SetText(logo, Centred(Ui().logo, r.h / std::max(1, ws->metrics().cell_h)));
}

}  // namespace eng
