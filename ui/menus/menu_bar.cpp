/*
 * Builds a window-system menu bar from menu lines delivered by a MenuReader, whose three function
 * pointers open the source, give the first line and give each next line. MenuBarCreate keeps a
 * stack of open pop-ups with the bar at its bottom. It appends items to the innermost pop-up and
 * folds finished pop-ups into their parents as the indentation falls. MenuBarBuild picks the
 * reader by which menu file exists, and falls back to lines already on the line queue.
 */
#include "ui/menus/menu_bar.h"

#include <string>
#include <vector>

#include "core/files/def_lines.h"
#include "core/files/streams.h"
#include "core/messages/msg_box.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "core/text/str_items.h"
#include "ui/menus/menu_ppn.h"
#include "ui/windows/ui_state.h"
#include "ui/windows/win_loop.h"

namespace eng {

namespace {

constexpr uint16_t kNone = 0xFFFF;

struct OpenPopup {
  int menu = 0;
  uint16_t entries = 0;  // the level of its entries
  std::string title;
};

MenuPmtItem PmtFirst() { return MenuPmtSplitLine(sl::kLineQueue); }
MenuPmtItem PmtNext() { return MenuPmtNext(sl::kLineQueue); }
MenuPmtItem PpnFirst() { return MenuPmtSplitLine(kMenuPpnQueue); }
MenuPmtItem PpnNext() { return MenuPmtNext(kMenuPpnQueue); }
// This is the open step for lines that are already queued: it restarts the reader and fails with
// 0xFFFF when the queue is empty.
uint16_t QueuedOpen(StrPair) {
  MenuPmtRestart();
  return DynStrCount(sl::kLineQueue) ? 0 : kNone;
}

// Whether the first ","-item of the name with the kind's extension opens.
bool Exists(StrPair name, uint16_t kind) {
  ScratchScope scope;
  // Only the trimmed first ","-item names the file, so "MAIN,x" looks for MAIN with the kind's
  // extension.
  StrPair file = DefFileName(StrTrim(StrItem(name, ',', 1), 3), kind);
  if (!file.ok() || file.empty()) return false;
  const uint16_t stream = DefFileOpen(file);
  // A stream number at or past kStreams means the open failed.
  if (stream >= kStreams) return false;
  StrmClose(stream);
  return true;
}

}  // namespace

MenuReader MenuPmtReader() { return MenuReader{&MenuPmtOpen, &PmtFirst, &PmtNext}; }
MenuReader MenuPpnReader() { return MenuReader{&MenuPpnReaderStart, &PpnFirst, &PpnNext}; }

int MenuBarCreate(StrPair name, const MenuReader& reader) {
  plat::WinSystem* ws = UiWs();
  if (!reader.open || !reader.first || !reader.next) return 0;
  if (reader.open(name) == kNone) return 0;
  std::vector<OpenPopup> open;
  if (ws) open.push_back(OpenPopup{ws->MenuCreate(), 0, std::string()});
  // Pops the innermost pop-up and appends it to its new innermost parent under its title. Every
  // call is guarded by a size above 1, so the bar itself is never popped.
  auto close_innermost = [&] {
    OpenPopup popup = open.back();
    open.pop_back();
    ScratchScope scope;
    WinMenuAppend(open.back().menu, popup.menu, StrOf(popup.title), StrPair{});
  };
  int next_id = kMenuFirstItem;
  Status status = kOk;
  for (MenuPmtItem item = reader.first(); item.present && !open.empty(); item = reader.next()) {
    ScratchScope scope;
    if (Status s = ScratchCheck(kMenuScratchNeeded)) {
      status = s;
      break;
    }
    StrPair text = StrTrimSet(item.text, 2, StrOf(" \r"));
    // Pop-ups whose entries lie deeper than this line are complete; the bar stays.
    while (open.size() > 1 && open.back().entries > item.level) close_innermost();
    if (item.has_command) {
      // Once ids pass 1699, each further item is dropped with kStDataOutBound, but reading goes on
      // so that later lines still close their pop-ups.
      if (next_id > kMenuLastItem) {
        status = kStDataOutBound;
        continue;
      }
      const std::string title(StrItem(text, ',', 1).view());
      const std::string command(StrItemRest(text, ',').view());
      WinMenuAppend(open.back().menu, next_id++, StrOf(title), StrOf(command));
    } else {
      // The entries sit one level below the pop-up's line. A level-0 title takes level-1 items,
      // and the next level-0 line closes it because 1 > 0.
      open.push_back(OpenPopup{ws->MenuCreate(), static_cast<uint16_t>(item.level + 1), std::string(text.view())});
    }
  }
  // Lines left behind by a stopped build belong to no later menu.
  while (reader.next().present) {
  }
  while (open.size() > 1) close_innermost();
  // A status met on the way is shown once, after the bar is complete, and the partly built bar is
  // still returned.
  if (status) MsgErrorBox(status);
  return open.empty() ? 0 : open.front().menu;
}

int MenuBarBuild(StrPair name) {
  if (!name.ok()) return 0;
  // When both files exist, the PMT file wins.
  if (Exists(name, kDefKindPmt)) return MenuBarCreate(name, MenuPmtReader());
  if (Exists(name, kDefKindPpn)) return MenuBarCreate(name, MenuPpnReader());
  if (DynStrCount(sl::kLineQueue)) return MenuBarCreate(name, MenuReader{&QueuedOpen, &PmtFirst, &PmtNext});
  return 0;
}

}  // namespace eng
