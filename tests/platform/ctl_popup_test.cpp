// Popup menus at a point: the chosen command comes back to the caller and
// nothing is posted.
#include "platform/controls/ctl_menu.h"
#include "platform/winsys/compositor.h"
#include "tests/platform/win_fixture.h"

namespace plat::test {
namespace {

class PopupMenuTest : public WinTest {
 protected:
  Hwnd form = kNoWindow;
  Hwnd edit = kNoWindow;
  int menu = 0;
  std::string seen;  // what the popup showed, captured while it was open

  void SetUp() override {
    form = Top("Form", {0, 0, 480, 264});
    edit = Edit(form, 2000, "edit", {12, 24, 120, 24});
    menu = ws.MenuCreate();
    ws.MenuAppend(menu, "Copiar", 1700);
    ws.MenuAppend(menu, "Pegar", 1701);
    ws.MenuAppend(menu, "Borrar", 1702);
    ws.MenuEnableItem(menu, 1701, false);
    ws.Show(form, ShowCmd::kShow);
    ws.Activate(form, edit);
    log.clear();
  }

  int Track(Point at) {
    return PopupMenuTrack(ws, edit, menu, at);
  }
};

TEST_F(PopupMenuTest, KeysChooseSkippingDisabledItems) {
  d.Run("key Down\nkey Enter\n");  // from Copiar, Down skips the disabled Pegar
  EXPECT_EQ(Track({120, 48}), 1702);
  EXPECT_EQ(ws.Focus(), edit);  // the focus is back where it was
  ws.Pump();
  EXPECT_EQ(Log().find("COMMAND"), std::string::npos) << Log();  // nothing posted or sent
}

TEST_F(PopupMenuTest, EscAndAClickOutsideDismiss) {
  d.Run("key Esc\n");
  EXPECT_EQ(Track({0, 0}), 0);
  d.Run("click cell=30,8\n");  // on the form, outside the popup
  EXPECT_EQ(Track({0, 0}), 0);
  EXPECT_EQ(ws.Focus(), edit);
}

TEST_F(PopupMenuTest, ClickAndScriptedPickChoose) {
  // The popup's top-left cell is the point's cell: (10, 2), its frame; the
  // items from (11, 3), the second one Pegar (disabled).
  d.Run("click cell=12,3\n");
  EXPECT_EQ(Track({120, 48}), 1700);
  d.Run("click cell=12,4\nclick cell=10,3\nclick cell=12,2\nmenu id=1702\n");  // a disabled row, the frame
  EXPECT_EQ(Track({120, 48}), 1702);
}

TEST_F(PopupMenuTest, ScriptPickingAnItemTheMenuLacksStopsTheRun) {
  std::string report;
  ws.SetStallHandler([&](WinSystem&, const std::string& r) { report = r; });
  d.Run("menu id=1701\n");  // disabled
  EXPECT_EQ(Track({120, 48}), 0);
  EXPECT_NE(report.find("1701"), std::string::npos);
}

TEST_F(PopupMenuTest, NearTheEdgesItStaysInsideTheWorkArea) {
  // A timer looks at the popup while it is open, then the script dismisses it.
  Rect seen_rect;
  ws.SetTimer(form, 1, 10, [&](WinSystem& s, Hwnd, int) {
    s.KillTimer(form, 1);
    seen_rect = s.GetRect(s.Active());
    seen = Compose(s).Snapshot();
  });
  d.Run("wait 20ms\nkey Esc\n");
  EXPECT_EQ(Track({959, 599}), 0);
  // 10 columns (the longest text, a blank each side and the frame) by 5 rows
  // (the items and the frame), in the corner of 80 x 25.
  EXPECT_EQ(seen_rect, (Rect{70 * 12, 20 * 24, 10 * 12, 5 * 24}));
  EXPECT_NE(seen.find("  Copiar"), std::string::npos) << seen;
}

}  // namespace
}  // namespace plat::test
