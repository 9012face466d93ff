/*
 * Looks up the value of a NAME:value or NAME=value item in a key text and returns it raw,
 * unquoted, normalised or as a copy, and joins a name and a value into NAME=value. Locate builds
 * the pattern name plus mark, finds it, keeps only a match that begins an item, and cuts the value
 * up to the next separator. StrKeyLocate tries ":" before "=", and every getter builds on it.
 */
#include "core/text/str_keys.h"

#include <string>

#include "core/text/scratch_arena.h"
#include "core/text/str_build.h"
#include "core/text/str_case.h"
#include "core/text/str_emit.h"

namespace eng {

namespace {

constexpr StrPair kKeyEnds{": &/", 4};

// Position 0 always begins an item, so a name at the very start needs no separator before it.
bool StartsItem(StrPair text, uint16_t pos, bool plain) {
  if (pos == 0) return true;
  char c = text.ptr[pos - 1];
  if (plain) return c == '\0';
  return c == ':' || c == ' ' || c == '&' || c == '/';
}

// The pattern is a local string, but the returned span holds offsets into text only, so nothing
// points into the pattern after return.
StrSpan Locate(StrPair text, StrPair name, char mark, bool plain) {
  std::string pattern(name.view());
  pattern += mark;
  StrPair pat = StrMake(pattern.data(), pattern.size());
  if (!pat.ok()) return {};
  uint32_t from = 0;
  while (from < text.len) {
    uint16_t p = StrFindFrom(text, static_cast<uint16_t>(from), pat, plain);
    if (p == kNotFound) return {};
    if (StartsItem(text, p, plain)) {
      uint32_t start = uint32_t(p) + pat.len;
      // For text "A:=5" and name "A": the match is at 0, start is 2, text[2] is "=", so start
      // becomes 3; no separator follows, giving the span (3, 1).
      if (mark == ':' && start < text.len && text.ptr[start] == '=') ++start;
      // Outside plain mode the separator search keeps the quote rule, so a ":" inside quotes does
      // not end the value; an unclosed quote makes the value run to the end.
      uint16_t e = start < text.len ? (plain ? StrFindByteFrom(text, static_cast<uint16_t>(start), '\0')
                                             : StrFindAnyFrom(text, static_cast<uint16_t>(start), kKeyEnds, false))
                                    : kNotFound;
      uint32_t end = e == kNotFound ? text.len : e;
      return StrSpan{static_cast<uint16_t>(start), static_cast<uint16_t>(end - start)};
    }
    // A match that does not begin an item, such as "XA:" for name "A", is skipped by searching
    // again one byte further on.
    from = uint32_t(p) + 1;
  }
  return {};
}

}  // namespace

StrSpan StrKeyLocate(StrPair text, StrPair name, int flags) {
  if (!text.ok() || !name.ok() || name.len == 0) return {};
  bool plain = flags & kKeyPlain;
  StrSpan s = Locate(text, name, ':', plain);
  if (!s.found()) s = Locate(text, name, '=', plain);
  return s;
}

StrPair StrKeyFind(StrPair text, StrPair name) {
  StrSpan s = StrKeyLocate(text, name, 0);
  if (!s.found()) return StrFail(kStLowFailure);
  StrPair v{text.ptr + s.pos, s.len};
  // Quotes are removed only when the name has no "%".
  if (StrFindChar(name, '%', true) == kNotFound) v = StrUnquote(v);
  return StrCopy(v);
}

StrPair StrKeyGetMode(StrPair text, StrPair name, int flags) {
  if (!text.ok()) return text;
  StrSpan s = StrKeyLocate(text, name, flags);
  // An absent name gives an empty text, not a failure pair.
  if (!s.found()) return StrPair{};
  StrPair v{text.ptr + s.pos, s.len};
  // Flag value 2 falls to the default and gives the raw value; the plain bit 4 is masked off here.
  switch (flags & 3) {
    case kKeyUnquoted: return StrUnquote(v);
    case kKeyNormalised: return StrNormValue(v);
    default: return v;
  }
}

StrPair StrKeyGet(StrPair text, StrPair name) { return StrKeyGetMode(text, name, kKeyNormalised); }

StrPair StrJoinKeyValue(StrPair name, StrPair value) {
  if (!name.ok()) return name;
  if (!value.ok()) return value;
  if (name.len == 0 || value.len == 0) return StrFail(kStDataError);
  std::string s(name.view());
  s += '=';
  s.append(value.view());
  return StrEmit(s);
}

}  // namespace eng
