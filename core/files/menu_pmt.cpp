/*
 * Loads a PMT menu file into a line queue and reads it back as menu items measured by their
 * leading tabs. Open and Restart zero the level kept in the runtime context; SplitLine reads the
 * queue head without removing it, and Next pops first, so each level change is taken against the
 * item read before it.
 */
#include "core/files/menu_pmt.h"

#include "core/files/def_lines.h"
#include "core/store/dyn_strings.h"
#include "core/store/runtime.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "core/text/str_items.h"

namespace eng {

uint16_t MenuPmtOpen(StrPair name) {
  if (!name.ok()) return kDefNone;
  Core().menu_pmt.level = 0;
  ScratchScope scope;
  StrPair file = DefFileName(StrTrim(StrItem(name, ',', 1), 3), kDefKindPmt);
  if (!file.ok() || file.len == 0) return kDefNone;
  uint16_t n = DefLinesRead(file, 0, 0);
  return n == 0 ? kDefNone : n;
}

void MenuPmtRestart() { Core().menu_pmt.level = 0; }

MenuPmtItem MenuPmtSplitLine(uint16_t queue) {
  MenuPmtItem item;
  if (DynStrCount(queue) == 0) return item;
  StrPair line = DynStrTop(queue);
  uint16_t tabs = 0;
  while (tabs < line.len && line.ptr[tabs] == '\t') ++tabs;
  item.present = true;
  item.level = tabs;
  uint16_t& previous = Core().menu_pmt.level;
  item.level_change = int32_t(tabs) - int32_t(previous);
  // Storing the level makes the next change relative to this item; reading one head twice gives 0
  // the second time.
  previous = tabs;
  item.text = ScratchPair(StrPair{line.ptr + tabs, static_cast<uint16_t>(line.len - tabs)});
  item.has_command = item.text.ok() && StrItemCount(item.text, ',') > 1;
  return item;
}

MenuPmtItem MenuPmtNext(uint16_t queue) {
  if (DynStrCount(queue) != 0) DynStrPop(queue);
  return MenuPmtSplitLine(queue);
}

}  // namespace eng
