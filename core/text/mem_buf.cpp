/*
 * Implements two bounded buffers that each record a sticky status on overflow, after which they
 * refuse further writes. MemBuf appends bytes up to a fixed capacity, and MemBlockRec writes at a
 * chosen position or at its end. MemBlockWrite is a stateless bounds-checked copy into a caller's
 * span.
 */
#include "core/text/mem_buf.h"

#include <cstring>

#include "core/text/scratch_arena.h"

namespace eng {

// The first parameter is unused. The vector is zero-filled to full capacity here, so appends only
// write inside it and never reallocate.
MemBuf MemBufNew(uint16_t, uint16_t capacity) {
  MemBuf b;
  b.bytes.assign(capacity, 0);
  b.capacity = capacity;
  return b;
}

char* MemBufAppend(uint16_t, MemBuf& buf, const void* bytes, size_t n, bool align) {
  if (buf.status) return nullptr;
  // Padding is added to the used count, not to n: with used 5 and align, the bytes go at 8, and
  // bytes 5-7 are not written.
  size_t at = align ? MemRoundUp4(buf.used) : buf.used;
  // With capacity 16, used 10 and n 8, the end would be 18 > 16, so the status is set.
  if (at + n > buf.capacity) {
    buf.status = kStDataOutBound;
    return nullptr;
  }
  char* p = buf.bytes.data() + at;
  // A null source only reserves the span, and the bytes there keep whatever they held.
  if (bytes && n) std::memmove(p, bytes, n);
  buf.used = static_cast<uint16_t>(at + n);
  return p;
}

Status MemBufResize(MemBuf& buf, uint16_t capacity) {
  // Growth is zero-filled. A shrink below the used count cuts the count, so text() stays inside
  // the vector. The status is left as it was.
  buf.bytes.resize(capacity, 0);
  buf.capacity = capacity;
  if (buf.used > capacity) buf.used = capacity;
  return kOk;
}

MemBlockRec MemBlockRecNew(uint16_t, uint16_t capacity) {
  MemBlockRec r;
  r.bytes.assign(capacity, 0);
  r.capacity = capacity;
  return r;
}

void MemBlockRecFree(MemBlockRec& rec) { rec = MemBlockRec{}; }

StrPair MemBlockRecWrite(MemBlockRec& rec, const void* bytes, uint16_t n, uint16_t position) {
  if (rec.status) return StrPair{};
  // Writing below the current length overwrites bytes there and leaves the length unchanged.
  size_t pos = position == 0xFFFF ? rec.length : position;
  if (pos + n > rec.capacity) {
    rec.status = kStStrConcat;
    return StrPair{};
  }
  char* p = rec.bytes.data() + pos;
  if (n) std::memmove(p, bytes, n);
  if (pos + n > rec.length) rec.length = static_cast<uint16_t>(pos + n);
  return StrPair{p, n};
}

Status MemBlockWrite(std::span<char> block, size_t offset, const void* bytes, size_t n) {
  // Offset is checked against the size first, so size minus offset cannot wrap and offset plus n
  // is never formed.
  if (offset > block.size() || n > block.size() - offset) return kStDataOutBound;
  if (n) std::memmove(block.data() + offset, bytes, n);
  return kOk;
}

}  // namespace eng
