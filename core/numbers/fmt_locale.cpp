/*
 * Parses locale texts into FmtLocale and serves the locale in force. FmtCurrentLocale rereads the
 * settings string on each call, but reparses only when that text differs from the copy cached in
 * the runtime's FmtState. Before FmtSetLocale it returns the built-in plain locale.
 */
#include "core/numbers/fmt_locale.h"

#include "core/store/dyn_strings.h"
#include "core/store/runtime.h"
#include "core/store/string_lists.h"
#include "core/text/str_case.h"
#include "core/text/str_items.h"
#include "core/text/str_search.h"

namespace eng {

namespace {

// Item n of the comma list, unquoted; a missing item gives the empty string.
std::string ItemText(StrPair list, uint16_t n) {
  StrPair item = StrItem(list, ',', n);
  if (!item.ok()) return std::string();
  return StrUnquote(item).str();
}

}  // namespace

FmtLocale FmtLocaleParse(StrPair text) {
  FmtLocale loc;
  if (!text.ok()) return loc;
  uint16_t nul = StrFindNul(text);
  std::string_view part = text.view();
  // Only the text before the first NUL is parsed.
  if (nul != kNotFound) part = part.substr(0, nul);
  // A text shorter than point and separator keeps every default.
  if (part.size() < 2) return loc;
  loc.point = part[0];
  loc.separator = part[1];
  StrPair items = StrOf(part.substr(2));
  if (StrItemCount(items, ',') >= 1) {
    std::string chars = ItemText(items, 1);
    if (!chars.empty()) loc.number_chars = chars;
  }
  if (StrItemCount(items, ',') >= 2) {
    std::string letters = ItemText(items, 2);
    // Fewer than three letters keep the default, since FmtFieldFromText maps positions 0 to 2.
    if (letters.size() >= 3) loc.logical_letters = letters;
  }
  if (StrItemCount(items, ',') >= 3) {
    std::string words = ItemText(items, 3);
    StrPair w = StrOf(words);
    if (StrItemCount(w, ',') >= 3)
      for (uint16_t i = 0; i < 3; ++i) loc.logical_words[i] = StrItem(w, ',', i + 1).str();
  }
  return loc;
}

const FmtLocale& FmtPlainLocale() {
  static const FmtLocale plain = FmtLocaleParse(StrOf(kFmtDefaultLocale));
  return plain;
}

void FmtSetLocale() { Core().fmt.locale_set = true; }

const FmtLocale& FmtCurrentLocale() {
  FmtState& st = Core().fmt;
  if (!st.locale_set) return FmtPlainLocale();
  StrPair text = DynStrGet(sl::kSettings, sl::kLocaleText);
  std::string_view v = text.ok() ? text.view() : std::string_view();
  // An empty or failed settings text gives the plain locale; the returned reference is overwritten
  // by a later call that sees different text.
  if (!st.cache_valid || st.cached_text != v) {
    st.cached_text.assign(v);
    st.cached = v.empty() ? FmtPlainLocale() : FmtLocaleParse(StrOf(st.cached_text));
    st.cache_valid = true;
  }
  return st.cached;
}

}  // namespace eng
