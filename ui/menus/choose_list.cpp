/*
 * Shows a modal window holding a list box of the comma list's unquoted items and returns the
 * 1-based item chosen, or 0. The window procedure writes the choice through a shared value it
 * captures, which stays alive after the procedure's calls and is read once the modal loop returns.
 * The grid size is overridden only while the window and list are made, then restored.
 */
#include "ui/menus/choose_list.h"

#include <algorithm>
#include <memory>

#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "core/text/str_items.h"
#include "platform/controls/ctl_list.h"
#include "platform/winsys/win_keys.h"
#include "ui/windows/fonts.h"
#include "ui/windows/geom.h"
#include "ui/windows/key_rows.h"
#include "ui/windows/ui_state.h"
#include "ui/windows/win_create.h"
#include "ui/windows/win_loop.h"

namespace eng {

namespace {

constexpr int kChooserKind = 5;
// At most this many rows are sized for; every item is still added to the list.
constexpr int kMaxRows = 20;

}  // namespace

uint16_t ChooseFromList(StrPair title, StrPair choices) {
  plat::WinSystem* ws = UiWs();
  if (!ws) return 0;
  ScratchScope scope;
  const uint16_t count = StrItemCount(choices, ',');
  if (count == 0) return 0;
  int widest = 12;
  // Widths start at 12 columns: items "a,bb" give 12, an item of 30 characters gives 30.
  for (uint16_t i = 1; i <= count; ++i) widest = std::max<int>(widest, StrItem(choices, ',', i).len);
  const int rows = std::min<int>(count, kMaxRows);
  auto choice = std::make_shared<uint16_t>(0);
  plat::WndProc proc = [choice](plat::WinSystem& w, plat::Hwnd h, uint32_t msg, uint64_t wp, int64_t lp) -> int64_t {
    plat::Hwnd list = w.FindChild(h, kIdChooserList);
    auto choose = [&] {
      const int sel = plat::ListBoxGetSel(w, list);
      // The list's selection is 0-based: selection 2 answers 3, and no selection leaves 0.
      if (sel >= 0) *choice = static_cast<uint16_t>(sel + 1);
      w.Destroy(h);
    };
    if (msg == plat::kWmVKeyToItem) {
      const int vk = plat::CommandId(wp);
      if (vk == plat::kVkReturn) {
        choose();
        // -2 marks the key handled; -1 below leaves other keys to the list box.
        return -2;
      }
      if (vk == plat::kVkEscape) {
        w.Destroy(h);
        return -2;
      }
      return -1;
    }
    if (msg == plat::kWmCommand && plat::CommandId(wp) == kIdChooserList &&
        plat::CommandCode(wp) == plat::kCmdDblClick) {
      choose();
      return 0;
    }
    return plat::WinSystem::DefProc(w, h, msg, wp, lp);
  };
  const ScreenGrid saved = WinGridOverride();
  // Two spare columns and rows leave room around the list, which starts at column 2, row 2.
  WinGridSetSize(widest + 2, rows + 2, false);
  plat::Hwnd h = WinCreateKind(kChooserKind, 0, title, 0, -1, -1, proc);
  if (!h) {
    // The saved override is put back on failure too, so later windows are not made at the
    // chooser's size.
    Ui().override_grid = saved;
    return 0;
  }
  WinSetKeys(h, WinKeys::kList);
  const plat::Rect r{GeomColToX(2), GeomRowToY(2), GeomColsToWidth(widest), GeomRowsToHeight(rows)};
  plat::Hwnd list = plat::CreateListBox(*ws, h, kIdChooserList, r, plat::kLbsNotify | plat::kLbsWantKeys);
  for (uint16_t i = 1; i <= count; ++i) plat::ListBoxAdd(*ws, list, StrUnquote(StrItem(choices, ',', i)).view());
  plat::ListBoxSetSel(*ws, list, 0);
  Ui().override_grid = saved;
  WinShowTop(-1);
  ws->SetFocus(list);
  WinModalLoop(h);
  // The loop can end with the window still standing; it is destroyed so that it is gone on return.
  if (ws->IsWindow(h)) ws->Destroy(h);
  return *choice;
}

}  // namespace eng
