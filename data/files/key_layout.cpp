/*
 * Derives key lengths and key values from a key's byte ranges, maps 1-based key numbers to their
 * layouts, checks that every range fits the record, and compares keys with a search text or with
 * another record's key. All comparisons use memcmp over the parts in order, so bytes compare as
 * unsigned values and the first part decides first.
 */
#include "data/files/key_layout.h"

#include <cstring>

namespace eng {

namespace {
// Returned for any key number out of range: count 0 gives length 0 and an empty value.
const KeyLayout kNoKey{};
}

uint32_t KeyLayout::Length() const {
  uint32_t n = 0;
  // Counts above kKeyPartsMax stop at the array's end here; Valid rejects such a layout.
  for (uint16_t i = 0; i < count && i < kKeyPartsMax; ++i) n += parts[i].length;
  return n;
}

std::string KeyLayout::ValueOf(const char* record) const {
  std::string v;
  v.reserve(Length());
  for (uint16_t i = 0; i < count && i < kKeyPartsMax; ++i) v.append(record + parts[i].offset, parts[i].length);
  return v;
}

const KeyLayout& DataFileLayout::Key(uint16_t k) const {
  // Key 0 or one past keys.size() gets kNoKey, so a file without keys reads key 1 as the empty
  // key.
  if (k >= 1 && k <= keys.size()) return keys[k - 1];
  return kNoKey;
}

bool DataFileLayout::Valid() const {
  if (record_length == 0) return false;
  for (const KeyLayout& k : keys) {
    if (k.count > kKeyPartsMax) return false;
    for (uint16_t i = 0; i < k.count; ++i)
      if (uint32_t(k.parts[i].offset) + k.parts[i].length > record_length) return false;
  }
  return true;
}

int KeyCompareText(const KeyLayout& key, const char* record, std::string_view text) {
  const unsigned char* t = reinterpret_cast<const unsigned char*>(text.data());
  size_t left = text.size();
  for (uint16_t i = 0; i < key.count && left; ++i) {
    // Parts of lengths 3 and 5 with a 4-byte text: 3 bytes match part one, 1 byte part two,
    // nothing left, so 0 (a prefix matches).
    size_t n = key.parts[i].length < left ? key.parts[i].length : left;
    int c = std::memcmp(t, record + key.parts[i].offset, n);
    if (c) return c;
    t += n;
    left -= n;
  }
  return left ? 1 : 0;  // a text longer than the key value sorts after it
}

int KeyCompareRecords(const KeyLayout& key, const char* a, const char* b) {
  for (uint16_t i = 0; i < key.count; ++i) {
    int c = std::memcmp(a + key.parts[i].offset, b + key.parts[i].offset, key.parts[i].length);
    if (c) return c;
  }
  return 0;
}

}  // namespace eng
