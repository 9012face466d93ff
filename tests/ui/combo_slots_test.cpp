// Combo boxes by slot: their size from the items and the cell, the table of
// 80 slots (full, freed, and freed with a destroyed parent), the selection
// and the engine's key procedure on them.
#include <string>

#include "platform/controls/ctl_combo.h"
#include "platform/winsys/win_keys.h"
#include "platform/winsys/win_messages.h"
#include "tests/ui/ui_fixture.h"
#include "ui/fields/combo_slots.h"
#include "ui/windows/fonts.h"

namespace eng::test {
namespace {

class ComboSlotsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The sizes in the cases below are counted in 12 pixels across and 24 down, the two sizes
    // registered with FontRegister on the next line.
    Ui().base_grid = {80, 24, 0, 0, 0, 0};
    FontRegister(24, 12, 400, StrOf("Lucida Console"));
    // Every combo in these tests is a child of this window unless the test names another.
    parent = WinCreateKind(5, 0, StrOf("Combo"), 0, 60, 20, {});
    WinShowTop(-1);
  }
  plat::Hwnd parent = plat::kNoWindow;
};

TEST_F(ComboSlotsTest, SizeFollowsTheLongestItemAndTheStyle) {
  struct Case {
    const char* items;
    bool editable;
    plat::Rect rect;
    int count;
  } cases[] = {
      // Width: 3 cells of 12 + 20 (+ 20 editable); rows: one per item, five when editable.
      {"a,bb,ccc", false, {30, 48, 56, 72}, 3},
      {"a,bb,ccc", true, {30, 48, 76, 120}, 3},
      {"'Uno','Dos'", false, {30, 48, 56, 48}, 2},
  };
  for (const Case& c : cases) {
    // ComboCreate's second argument becomes the rect's y and its third becomes x, so 48 and 30
    // give {30, 48}. For "'Uno','Dos'" the longest unquoted item has 3 characters, so the width is
    // 3 × 12 + 20 = 56, and two items make it 48 high.
    const uint16_t slot = ComboCreate(parent, 48, 30, StrOf(c.items), c.editable);
    ASSERT_NE(slot, kComboNone) << c.items;
    const plat::Hwnd h = ComboHandle(slot);
    // A combo's control id is kIdComboBase plus its slot.
    EXPECT_EQ(d.ws().Id(h), kIdComboBase + slot);
    const plat::Rect r = d.ws().GetRect(h);
    EXPECT_EQ(r.x, c.rect.x) << c.items;
    EXPECT_EQ(r.y, c.rect.y) << c.items;
    EXPECT_EQ(r.w, c.rect.w) << c.items << (c.editable ? " editable" : "");
    EXPECT_EQ(r.h, c.rect.h) << c.items << (c.editable ? " editable" : "");
    EXPECT_EQ(plat::ComboCount(d.ws(), h), c.count);
    // Each case frees its slot before the next case creates a combo.
    ComboDestroy(slot);
  }
  const uint16_t slot = ComboCreate(parent, 0, 0, StrOf("'Uno','Dos'"), false);
  EXPECT_EQ(plat::ComboItem(d.ws(), ComboHandle(slot), 1), "Dos") << "items are shown unquoted";
}

TEST_F(ComboSlotsTest, EightySlotsThenNoneAndAFreedSlotIsTakenAgain) {
  // Slots are handed out lowest first, so the i-th create gets slot i.
  for (uint16_t i = 0; i < kComboSlots; ++i) ASSERT_EQ(ComboCreate(parent, 0, 0, StrOf("a,b"), false), i);
  EXPECT_EQ(ComboCreate(parent, 0, 0, StrOf("a,b"), false), kComboNone) << "an 81st combo box";
  const size_t children = d.ws().Children(parent).size();
  ComboDestroy(7);
  EXPECT_EQ(d.ws().Children(parent).size(), children - 1);
  EXPECT_EQ(ComboHandle(7), plat::kNoWindow);
  // A free slot has no handle and reads selection -1, the same value a combo with nothing chosen
  // reads.
  EXPECT_EQ(ComboGetSel(7), -1);
  ComboSetSel(7, 1);  // a free slot: nothing happens
  // The freed slot 7 is now the lowest free one, so the next create takes it.
  EXPECT_EQ(ComboCreate(parent, 0, 0, StrOf("a,b"), false), 7);
}

TEST_F(ComboSlotsTest, SlotsOfADestroyedWindowAreFreeAgain) {
  const plat::Hwnd other = WinCreateKind(5, 0, StrOf("Other"), 0, 40, 10, {});
  for (uint16_t i = 0; i < kComboSlots; ++i) ASSERT_NE(ComboCreate(other, 0, 0, StrOf("a"), false), kComboNone);
  // Destroying the parent frees all 80 slots its combos held without any ComboDestroy call, so
  // slot 0 is free again.
  WinDestroy(other);
  EXPECT_EQ(ComboCreate(parent, 0, 0, StrOf("a"), false), 0);
  EXPECT_EQ(ComboCreate(plat::kNoWindow, 0, 0, StrOf("a"), false), kComboNone) << "no parent, no combo";
}

TEST_F(ComboSlotsTest, SelectionAndEnterPressesOk) {
  const uint16_t slot = ComboCreate(parent, 0, 0, StrOf("a,b,c"), false);
  // A new combo starts with no selection.
  EXPECT_EQ(ComboGetSel(slot), -1);
  ComboSetSel(slot, 2);
  EXPECT_EQ(ComboGetSel(slot), 2);
  ComboSetFocus(slot);
  EXPECT_EQ(d.ws().Focus(), ComboHandle(slot));
  int ok_pressed = 0;
  // The parent's procedure counts WM_COMMAND messages with kIdOk and passes every message on to
  // DefProc. Enter on the combo is therefore seen to reach the parent as exactly one Ok press.
  d.ws().SetProc(parent, [&](plat::WinSystem& ws, plat::Hwnd h, uint32_t m, uint64_t w, int64_t l) -> int64_t {
    if (m == plat::kWmCommand && plat::CommandId(w) == kIdOk) ++ok_pressed;
    return plat::WinSystem::DefProc(ws, h, m, w, l);
  });
  d.ws().Send(ComboHandle(slot), plat::kWmKeyDown, plat::kVkReturn);
  EXPECT_EQ(ok_pressed, 1);
}

}  // namespace
}  // namespace eng::test
