/*
 * Builds a window caption and puts it on the top window of the window stack. The caption joins the
 * given text or the title setting, today's date, the database name from the login setting and the
 * current folder's name. It is assembled in a std::string and returned through the scratch arena.
 */
#include "ui/windows/caption.h"

#include <string>

#include "core/files/folders.h"
#include "core/files/os_services.h"
#include "core/numbers/date_text.h"
#include "core/numbers/dates.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_items.h"
#include "ui/windows/ui_state.h"
#include "ui/windows/win_stack.h"

namespace eng {

StrPair ScreenCaptionText(StrPair text) {
  ScratchScope scope;
  // An empty text falls back to the title setting.
  StrPair title = text.empty() ? DynStrGet(sl::kSettings, sl::kTitle) : text;
  StrPair date = FmtDate(DateText(DateToday()), 1);
  // The database name is item 2 of the comma-separated login setting.
  StrPair db = StrItem(DynStrGet(sl::kSettings, sl::kDatabaseLogin), ',', 2);
  StrPair folder = PathSplit(SysCurrentDir(), 4 | 8);
  std::string out = " " + std::string(title.view()) + "  |  " + std::string(date.view()) + "  |  " +
                    std::string(db.view()) + " " + std::string(folder.view()) + " |  " + kCaptionAddress +
                    "  ";
  return scope.Keep(StrOf(out));
}

void ScreenCaptionSet(StrPair text) {
  plat::WinSystem* ws = UiWs();
  plat::Hwnd top = WinTop();
  // Without a window system or with an empty window stack there is no window to title, so nothing
  // happens.
  if (!ws || !top) return;
  // This scope bounds the scratch text ScreenCaptionText returns until SetText has used it.
  ScratchScope scope;
  ws->SetText(top, ScreenCaptionText(text).view());
}

}  // namespace eng
