/*
 * Splits, queries and rebuilds lists of items joined by a separator. Every search goes through
 * NextSep, which passes the start offset to StrFindCharFrom and asks for a plain search only for
 * the NUL separator. The item functions walk from offset 0, one separator at a time. Queries
 * return views into the list, while edits build a std::string and emit it as the newest scratch
 * entry. StrSplit and StrArrayNew keep a pair array in one scratch entry, and the merge and range
 * helpers combine the item queries.
 */
#include "core/text/str_items.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "core/text/str_emit.h"

namespace eng {

namespace {

uint16_t NextSep(StrPair list, uint32_t from, char sep) {
  // from equals len after a trailing separator; finding nothing there gives the final empty item.
  if (from >= list.len) return kNotFound;
  return StrFindCharFrom(list, static_cast<uint16_t>(from), sep, sep == '\0');
}

StrPair At(StrPair list, StrSpan s) {
  if (!s.found()) return StrPair{};
  return StrPair{list.ptr + s.pos, s.len};
}

StrPair Emit(const std::string& s) { return StrEmit(s); }

// Leading blanks, a sign and digits, saturating at the 64-bit range.
int64_t ReadInt64(std::string_view v) {
  size_t i = 0;
  while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
  bool neg = false;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) neg = v[i++] == '-';
  uint64_t n = 0;
  constexpr uint64_t kCap = uint64_t(INT64_MAX) + 1;
  while (i < v.size() && v[i] >= '0' && v[i] <= '9') {
    n = n * 10 + unsigned(v[i++] - '0');
    if (n > kCap) n = kCap;
  }
  if (neg) return n >= kCap ? INT64_MIN : -int64_t(n);
  return n >= kCap ? INT64_MAX : int64_t(n);
}

}  // namespace

StrSpan StrItemSpan(StrPair list, char sep, uint16_t n) {
  if (!list.ok() || n == 0 || list.len == 0) return {};
  uint32_t start = 0;
  // Skips n - 1 separators: for item 3 of "a,bb,c" start goes 0, 2, 5, and the end is the length
  // 6, giving the span (5, 1).
  for (uint32_t i = 1; i < n; ++i) {
    uint16_t p = NextSep(list, start, sep);
    if (p == kNotFound) return {};
    start = uint32_t(p) + 1;
  }
  uint16_t e = NextSep(list, start, sep);
  uint32_t end = e == kNotFound ? list.len : e;
  return StrSpan{static_cast<uint16_t>(start), static_cast<uint16_t>(end - start)};
}

StrPair StrItem(StrPair list, char sep, uint16_t n) {
  if (!list.ok()) return list;
  return At(list, StrItemSpan(list, sep, n));
}

uint16_t StrItemCount(StrPair list, char sep) {
  if (!list.ok() || list.len == 0) return 0;
  // Items are one more than the separators: "a,,b" has 3 items and "a," has 2.
  uint32_t count = 1, start = 0;
  for (;;) {
    uint16_t p = NextSep(list, start, sep);
    if (p == kNotFound) break;
    ++count;
    start = uint32_t(p) + 1;
  }
  // 65,535 bytes hold at most 65,536 items; the count saturates.
  return static_cast<uint16_t>(count > 0xFFFF ? 0xFFFF : count);
}

uint16_t StrItemEnd(StrPair list, char sep) {
  if (!list.ok()) return 0;
  uint16_t p = NextSep(list, 0, sep);
  return p == kNotFound ? list.len : p;
}

StrPair StrItemRest(StrPair list, char sep) {
  if (!list.ok()) return list;
  uint16_t p = NextSep(list, 0, sep);
  if (p == kNotFound) return StrPair{};
  return StrPair{list.ptr + p + 1, static_cast<uint16_t>(list.len - p - 1)};
}

int16_t StrItemInt(StrPair list, char sep, uint16_t n) {
  ScratchScope scope;
  return StrToInt(StrNormValue(StrItem(list, sep, n)));
}

uint16_t StrItemIndex(StrPair list, StrPair value, char sep) {
  if (!list.ok() || !value.ok() || value.len > list.len) return 0;
  uint16_t count = StrItemCount(list, sep);
  uint32_t start = 0;
  for (uint32_t i = 1; i <= count; ++i) {
    uint16_t p = NextSep(list, start, sep);
    uint32_t end = p == kNotFound ? list.len : p;
    // A whole item must match byte for byte: "b" matches the item "b" but not "bb".
    if (end - start == value.len && std::memcmp(list.ptr + start, value.ptr, value.len) == 0)
      return static_cast<uint16_t>(i);
    if (p == kNotFound) break;
    start = end + 1;
  }
  return 0;
}

uint16_t StrItemMaxLen(StrPair list, char sep, int mode) {
  if (!list.ok() || list.len == 0) return 0;
  // Starting at 0xFFFF for the minimum lets the first item replace it. Items are measured after
  // StrUnquote, so "'ab'" counts 2.
  uint16_t best = mode == 1 ? 0xFFFF : 0;
  uint32_t start = 0;
  for (;;) {
    uint16_t p = NextSep(list, start, sep);
    uint32_t end = p == kNotFound ? list.len : p;
    uint16_t len = StrUnquote(StrPair{list.ptr + start, static_cast<uint16_t>(end - start)}).len;
    if (mode == 1 ? len < best : len > best) best = len;
    if (p == kNotFound) break;
    start = end + 1;
  }
  return best;
}

StrPair StrItemSetPair(StrPair list, StrPair text, char sep, int32_t n) {
  if (!list.ok()) return list;
  if (!text.ok()) return text;
  uint16_t count = StrItemCount(list, sep);
  std::string out(list.view());
  if (n < 0) {
    int32_t k = -n;
    // A missing item still yields a fresh copy, so the result is always the newest scratch entry.
    if (k > count) return StrEmit(list.view());
    StrSpan s = StrItemSpan(list, sep, static_cast<uint16_t>(k));
    // A single item has no separator to remove, so the list becomes empty.
    if (count == 1) out.clear();
    else if (k < count) out.erase(s.pos, size_t(s.len) + 1);  // the item and the separator after it
    else out.erase(s.pos - 1u, size_t(s.len) + 1);            // the last item and the separator before it
  } else if (n == 0 || n > count) {
    // Missing items are created empty; n = 0 adds one new last item.
    uint32_t seps = n == 0 ? (count ? 1u : 0u) : uint32_t(n) - count - (count ? 0u : 1u);
    // With the list "a" and n 3, two separators give "a,,x"; with an empty list and n 2, one gives
    // ",x". A longer result still fails later in StrEmit.
    if (seps > kMaxText) return StrFail(kStStringTooLong);
    out.append(seps, sep);
    out.append(text.view());
  } else {
    StrSpan s = StrItemSpan(list, sep, static_cast<uint16_t>(n));
    out.replace(s.pos, s.len, text.view());
  }
  return Emit(out);
}

Status StrItemSet(StrPair list, StrPair text, char sep, int32_t n) {
  return StrError(StrItemSetPair(list, text, sep, n));
}

PairArray StrSplit(StrPair list, char sep) {
  if (!list.ok()) return {};
  uint16_t count = StrItemCount(list, sep);
  PairArray a = StrArrayNew(count);
  if (!a.items) return a;
  uint32_t start = 0;
  // count comes from StrItemCount over the same search, so each pass finds exactly one item's end;
  // the last item runs to the length.
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t p = NextSep(list, start, sep);
    uint32_t end = p == kNotFound ? list.len : p;
    a.items[i] = StrPair{list.ptr + start, static_cast<uint16_t>(end - start)};
    start = end + 1;
  }
  return a;
}

PairArray StrArrayNew(uint16_t n) {
  // Entries start on 4-byte boundaries; the pairs need their own alignment.
  constexpr size_t kAlign = alignof(StrPair);
  // kAlign spare bytes leave room to round the start up by as much as kAlign - 1. An array over
  // kMaxText bytes yields null items.
  size_t bytes = size_t(n) * sizeof(StrPair) + kAlign;
  if (bytes > kMaxText) return {};
  Status s;
  char* raw = StrEmitReserve(bytes, &s);
  if (!raw) return {};
  uintptr_t a = (reinterpret_cast<uintptr_t>(raw) + kAlign - 1) & ~uintptr_t(kAlign - 1);
  StrPair* items = reinterpret_cast<StrPair*>(a);
  // Each pair is constructed empty in the reserved bytes before use.
  for (uint32_t i = 0; i < n; ++i) new (items + i) StrPair{};
  return PairArray{n, items};
}

void StrArraySet(PairArray a, uint16_t i, StrPair p) {
  if (a.items && i < a.count) a.items[i] = p;
}

StrPair StrArrayGet(PairArray a, uint16_t n) {
  if (!a.items || n == 0 || n > a.count) return StrPair{};
  return a.items[n - 1];
}

StrPair StrListMerge(StrPair first, char sep1, StrPair second, char sep2, int flags, StrPair joiner) {
  if (!first.ok()) return first;
  if (!second.ok()) return second;
  if (!joiner.ok()) return joiner;
  std::string out;
  if (!(flags & 1)) out.assign(first.view());
  uint16_t count = StrItemCount(second, sep2);
  for (uint32_t i = 1; i <= count; ++i) {
    StrPair item = StrItem(second, sep2, static_cast<uint16_t>(i));
    // Membership is tested against the first list as given, not the growing output, so repeated
    // items of the second list are all added.
    bool contained = StrItemIndex(first, item, sep1) != 0;
    if (contained != bool(flags & 2)) continue;
    // The joiner goes only between items, so an empty start adds no leading joiner.
    if (!out.empty()) out.append(joiner.view());
    out.append(item.view());
    if (out.size() > kMaxText) return StrFail(kStStringTooLong);
  }
  return Emit(out);
}

StrPair StrListUnion(StrPair first, StrPair second) {
  return StrListMerge(first, ',', second, ',', 0, StrPair{",", 1});
}

StrPair StrListMinus(StrPair first, StrPair second) {
  // The lists swap places under flag 1: the minus of "a,b,c" and "b" starts empty and adds "a" and
  // "c", giving "a,c".
  return StrListMerge(second, ',', first, ',', 1, StrPair{",", 1});
}

bool StrInRange(StrPair range, int64_t value) {
  if (!range.ok() || range.len == 0) return false;
  uint16_t a = StrFindChar(range, '-', true);
  uint16_t b = StrFindLastChar(range, '-', true);
  std::string_view v = range.view();
  // For "10-99" the bounds are 10 and 99. A text with no "-", such as "7", gives both bounds, so
  // only 7 matches.
  int64_t lo = ReadInt64(a == kNotFound ? v : v.substr(0, a));
  int64_t hi = ReadInt64(b == kNotFound ? v : v.substr(b + 1u));
  return value >= lo && value <= hi;
}

uint16_t StrRangeIndex(StrPair list, int64_t value) {
  uint16_t count = StrItemCount(list, ',');
  for (uint32_t i = 1; i <= count; ++i)
    if (StrInRange(StrItem(list, ',', static_cast<uint16_t>(i)), value)) return static_cast<uint16_t>(i);
  return 0;
}

}  // namespace eng
