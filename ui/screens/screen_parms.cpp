/*
 * Reads name=value parameters and ";"-separated entries from the current screen's definition text,
 * and turns found spans into text positions with the length in the high 16 bits and the offset in
 * the low 16 bits. Counter 0 is the current screen throughout, so the text, the fields and the
 * parameters all come from the same block. ScreenParmItemPos builds on ScreenParmSpan, and
 * ScreenDefEntryItem relies on PlainName to decide where an entry's name begins.
 */
#include "ui/screens/screen_parms.h"

#include "core/expr/macros.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "core/text/str_items.h"
#include "core/text/str_keys.h"
#include "ui/screens/screen_table.h"
#include "ui/windows/ui_state.h"
#include "ui/windows/win_def.h"

namespace eng {

namespace {

// Decides whether the last ";"-item of an entry is a name to split off; a blank or any other sign
// inside it makes it false.
bool PlainName(StrPair t) {
  if (t.empty()) return false;
  for (char c : t.view()) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '$' || c == '%' || c == '#';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

StrSpan ScreenParmSpan(StrPair text, StrPair name) {
  StrSpan s = StrKeyLocate(text, name, kKeyRaw);
  if (!s.found()) return s;
  // A value shorter than 2 cannot hold a pair of quotes, and the quotes are dropped only when the
  // last character is the same quote as the first.
  if (s.len >= 2) {
    const char a = text.ptr[s.pos];
    if (StrIsQuote(a) && text.ptr[s.pos + s.len - 1] == a) {
      ++s.pos;
      s.len = static_cast<uint16_t>(s.len - 2);
    }
  }
  return s;
}

TextPos ScreenParmItemPos(StrPair text, StrPair name, uint16_t n) {
  StrSpan v = ScreenParmSpan(text, name);
  if (!v.found()) return 0;
  // Example: in K='a, b' the value is a, b at offset 3; its item " b" lies at 2 within it, so once
  // the blank is skipped the result is offset 6 with length 1, (1 << 16) | 6.
  StrSpan item = StrItemSpan(StrMake(text.ptr + v.pos, v.len), ',', n);
  if (!item.found()) return 0;
  // Blanks around an item are not part of it.
  uint16_t pos = static_cast<uint16_t>(v.pos + item.pos), len = item.len;
  while (len && (text.ptr[pos] == ' ' || text.ptr[pos] == '\t')) ++pos, --len;
  while (len && (text.ptr[pos + len - 1] == ' ' || text.ptr[pos + len - 1] == '\t')) --len;
  // An item made only of blanks ends with length 0 and is reported as absent, like a missing one.
  return len ? (uint32_t(len) << 16) | pos : 0;
}

std::string ScreenParmText(uint16_t parameter, int item) {
  ScratchScope scope;
  StrPair v = ScreenParmItem(parameter, item);
  return v.ok() ? v.str() : std::string();
}

StrPair ScreenParmItem(uint16_t parameter, int item) {
  return ParmItemIn(parameter, item, ScreenDefText(ScreenCounterGet(0)));
}

StrPair ScreenParmItemExpanded(uint16_t parameter, int item) {
  ScratchScope scope;
  StrPair v = ScreenParmItem(parameter, item);
  return scope.Keep(MacroExpand(v, 0));
}

StrPair ScreenDefValue(StrPair name) { return StrKeyGetMode(ScreenDefText(ScreenCounterGet(0)), name, kKeyRaw); }

StrPair ScreenDefEntryItem(StrPair entry, int n) {
  const uint16_t count = StrItemCount(entry, ';');
  // The item count is also the number of the last item, so -1 reads it.
  if (n == -1) return StrUnquote(StrTrim(StrItem(entry, ';', count), 3));
  if (n == 0) {
    StrPair last = StrTrim(StrItem(entry, ';', count), 3);
    // A single item, or a last item with blanks or other signs, leaves the entry whole.
    if (count < 2 || !PlainName(last)) return entry;
    StrSpan s = StrItemSpan(entry, ';', count);
    // The separator before the last item is dropped too: for a;b;NAME the last item starts at 4,
    // so the result is the first 3 characters, a;b.
    return StrMake(entry.ptr, s.pos ? s.pos - 1 : 0);
  }
  return StrUnquote(StrTrim(StrItem(entry, ';', static_cast<uint16_t>(n)), 3));
}

StrPair ScreenFieldWindowsEntries(StrPair item) {
  const StrPair t = StrTrim(item, 3);
  const std::string_view v = t.view();
  // find(v[0], 1) is the next occurrence of the opening quote, and it must be the last character;
  // 'x,y' loses its quotes, but in 'a';'b' the quote is found at 2, so the text is only trimmed.
  if (v.size() < 2 || (v[0] != '\'' && v[0] != '"') || v.find(v[0], 1) != v.size() - 1) return t;
  return StrUnquote(t);
}

Status ScreenEntryPush(StrPair text) {
  if (text.empty()) return kOk;
  return DynStrPush(sl::kScreens, text);
}

uint16_t ScreenFieldFind(StrPair name) {
  ScreenBlock* b = ScreenBlockOf(ScreenCounterGet(0));
  if (!b || name.empty()) return 0;
  const int screen = ScreenCounterGet(0);
  // Names are compared exactly as the definition text spells them, with no case folding; with
  // duplicate names the first field wins.
  for (size_t i = 0; i < b->fields.size(); ++i)
    if (ScreenDefSpanOf(screen, b->fields[i].name).view() == name.view()) return static_cast<uint16_t>(i + 1);
  return 0;
}

}  // namespace eng
