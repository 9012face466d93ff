// The key index of a file opened shared: keeping the memory of each open in
// step with the index file and the record file, under the change lock the
// store holds (see key_index.h).
#include <algorithm>
#include <cstring>
#include <random>
#include <unordered_map>

#include "core/messages/err_register.h"
#include "data/files/key_index.h"

namespace eng {

namespace {

constexpr char kLogMagic[8] = {'I', 'X', 'L', 'O', 'G', 0, 0, 1};
constexpr int64_t kLogHeadSize = 24;  // magic, generation, entry count
// Entries the file is made to reach past the one written, when a change
// finds no room known: the next ones are stored through the mapping.
constexpr size_t kLogRoomAhead = 64;

uint64_t ReadLe(const char* p, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | uint8_t(p[i]);
  return v;
}

void PutLe(char* p, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = char((v >> (8 * i)) & 0xFF);
}

// A generation no other rewrite of any process has used: drawn from the
// system's random source each time (rewrites are rare), as a generator
// seeded once would be copied into every process forked after it and give
// them all the same generations.
uint64_t NewGeneration() {
  std::random_device source;
  uint64_t g;
  do g = uint64_t(source()) << 32 | source();
  while (g == 0);
  return g;
}

}  // namespace

int64_t DataFileIndex::BaseSize() const {
  return 8 + 4 * int64_t(FreeCount()) + 4 * int64_t(LiveCount()) * int64_t(arrays_.size());
}

// The log header of the index file as it is now, and where it stands; no log
// (generation 0) when the file has none right after its arrays.
bool DataFileIndex::ReadLogHead(LogHead* head, int64_t* at) {
  *head = LogHead{};
  *at = -1;
  char h[kLogHeadSize];
  if (seen_.generation != 0 && log_at_ >= 0 && file_.ReadAt(log_at_, h, sizeof h) &&
      std::memcmp(h, kLogMagic, 8) == 0 && ReadLe(h + 8, 8) == seen_.generation) {
    // The header of the generation the memory follows, where it was: the
    // arrays before it are the ones it was written after (every rewrite of
    // them writes a new generation, and cuts the file after its own header),
    // so the counts at the start need not be read.
    head->generation = seen_.generation;
    head->entries = ReadLe(h + 16, 8);
    *at = log_at_;
    return true;
  }
  char counts[8];
  if (!file_.ReadAt(0, counts, 8)) return true;  // an empty index
  int64_t f = int32_t(ReadLe(counts, 4)), n = int32_t(ReadLe(counts + 4, 4));
  if (f < 0 || n < 0) return false;
  int64_t base = 8 + 4 * f + 4 * n * int64_t(arrays_.size());
  if (!file_.ReadAt(base, h, sizeof h) || std::memcmp(h, kLogMagic, 8) != 0) return true;
  head->generation = ReadLe(h + 8, 8);
  head->entries = ReadLe(h + 16, 8);
  *at = base;
  return true;
}

bool DataFileIndex::SeenCurrent() {
  LogHead head;
  int64_t at;
  return ReadLogHead(&head, &at) && head.generation == seen_.generation && head.entries == seen_.entries;
}

Status DataFileIndex::SyncShared() {
  if (!shared_ || !file_.IsOpen()) return kOk;
  if (Deferred()) ApplyDeferred();
  LogHead head;
  int64_t at;
  if (!ReadLogHead(&head, &at)) return ReloadShared(head);
  if (head.generation == seen_.generation && head.entries == seen_.entries) return kOk;
  const uint64_t size = 8 + uint64_t(records_->RecordLength());
  if (!unlogged_ && head.generation != 0 && head.generation == seen_.generation && head.entries > seen_.entries &&
      head.entries - seen_.entries < (uint64_t(1) << 24)) {
    // Only entries were added since: replay those. They are read through
    // the mapping where the file reaches by the size last seen (that size
    // holds while the generation does, and nobody cuts the file under the
    // change lock), else with a read.
    const int64_t from = at + kLogHeadSize + int64_t(seen_.entries * size);
    const size_t n = size_t((head.entries - seen_.entries) * size);
    const char* entries = file_.View(from, n);
    if (!entries) {
      log_bytes_.resize(n);
      if (file_.ReadAt(from, log_bytes_.data(), n)) entries = log_bytes_.data();
    }
    if (entries) {
      // While the arrays wait (DeferArrays), only what needs the files is
      // done here.
      Status s = Capture(entries, head.entries - seen_.entries);
      if (!defer_) {
        Status a = ApplyTaken();
        if (!s) s = a;
      }
      unsaved_ += int64_t(head.entries - seen_.entries);
      seen_ = head;
      log_at_ = at;
      changed_ = true;
      return s;
    }
  }
  return ReloadShared(head);
}

// Loads the whole index file again, with its log.
Status DataFileIndex::ReloadShared(LogHead) {
  const uint32_t cursor = cursor_;
  int64_t size = file_.Size();
  std::string bytes(size_t(size < 0 ? 0 : size), '\0');
  Status s = kStDiskIo;
  if (size >= 0 && file_.ReadAt(0, bytes.data(), bytes.size())) s = LoadShared(bytes);
  records_->Count();  // the arrays may list records added since the size was last asked
  if (s) {
    // A file that cannot be read as an index: the memory is made from the
    // record file, and the file rewritten from it at the next change.
    s = Rebuild();
    unlogged_ = true;
  }
  cursor_ = cursor;
  return s;
}

Status DataFileIndex::LoadShared(std::string_view bytes) {
  Status s = Load(bytes);
  seen_ = LogHead{};
  log_at_ = -1;
  unlogged_ = false;
  if (s) return s;
  const int64_t base = BaseSize();
  if (int64_t(bytes.size()) < base + kLogHeadSize || std::memcmp(bytes.data() + base, kLogMagic, 8) != 0)
    return kOk;
  LogHead head;
  head.generation = ReadLe(bytes.data() + base + 8, 8);
  head.entries = ReadLe(bytes.data() + base + 16, 8);
  const uint64_t size = 8 + uint64_t(records_->RecordLength());
  const uint64_t room = (uint64_t(bytes.size()) - uint64_t(base + kLogHeadSize)) / size;
  if (head.entries > room) return kStDiskIo;
  if (head.entries) {
    s = Replay(bytes.data() + base + kLogHeadSize, head.entries);
    changed_ = true;
  }
  seen_ = head;
  log_at_ = base;
  return s;
}

// Applies changes another open made: every record they touched leaves the
// arrays where its key changed (found by the value the memory knew), then
// comes back at the place of its key now, in the order of its last change,
// so equal keys stand as the other open's arrays have them.
Status DataFileIndex::Replay(const char* entries, uint64_t count) {
  Status s = Capture(entries, count);
  Status a = ApplyTaken();
  return s ? s : a;
}

// The part of a replay that reads the files: the free list follows the
// entries, and each touched record is kept as the memory knew it (from its
// first entry) and as it is now (read from the record file), so that the
// arrays can follow later without reading either again.
Status DataFileIndex::Capture(const char* entries, uint64_t count) {
  if (Deferred()) ApplyDeferred();
  const uint16_t length = records_->RecordLength();
  const size_t size = 8 + size_t(length);
  std::unordered_map<int32_t, size_t> where;
  for (uint64_t i = 0; i < count; ++i) {
    const char* e = entries + i * size;
    const int32_t op = int32_t(ReadLe(e, 4)), r = int32_t(ReadLe(e + 4, 4));
    if (op == kLogAdd) {
      records_->Reached(r);
      auto it = std::find(free_.rbegin(), free_.rend(), r);
      if (it != free_.rend()) free_.erase(std::next(it).base());
    } else if (op == kLogDelete) {
      free_.push_back(r);
    }
    // A few entries (the usual take-up between two changes) are matched by
    // a look along the list, many through the map.
    size_t t = taken_.size();
    if (count <= 16) {
      for (size_t k = 0; k < taken_.size(); ++k)
        if (taken_[k].r == r) t = k;
    } else {
      t = where.emplace(r, taken_.size()).first->second;
    }
    if (t == taken_.size()) {
      Taken n;
      n.r = r;
      if (op != kLogAdd) n.old.assign(e + 8, length);
      taken_.push_back(std::move(n));
    }
    taken_[t].last = i;
  }
  Status err = kOk;
  for (Taken& t : taken_) {
    const char* rec = records_->Has(t.r) ? records_->View(t.r, &err) : nullptr;
    if (rec && rec[0] != kRecordDeleted) t.now.assign(rec, length);
  }
  return err;
}

// The part of a replay that changes the arrays, from what Capture kept.
Status DataFileIndex::ApplyTaken() {
  io_error_ = kOk;
  if (taken_.empty()) return kOk;
  // keep[t * K + a]: record t keeps its place in array a (same key value).
  const size_t k = arrays_.size();
  std::vector<char> keep(taken_.size() * k, 0);
  for (size_t t = 0; t < taken_.size(); ++t) {
    const Taken& x = taken_[t];
    if (x.old.empty()) continue;
    for (size_t a = 0; a < k; ++a) {
      const KeyLayout& key = layout_->Key(uint16_t(a + 1));
      if (!x.now.empty() && KeyCompareRecords(key, x.old.data(), x.now.data()) == 0) {
        keep[t * k + a] = 1;
        continue;
      }
      uint32_t at = PositionOf(uint16_t(a + 1), x.r, x.old.data());
      if (at < arrays_[a].size()) arrays_[a].erase(at);
    }
  }
  std::vector<size_t> order(taken_.size());
  for (size_t t = 0; t < order.size(); ++t) order[t] = t;
  std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return taken_[x].last < taken_[y].last; });
  for (size_t t : order) {
    const Taken& x = taken_[t];
    if (x.now.empty()) continue;
    OverrideScope o(override_r_, override_bytes_, x.r, x.now.data());
    for (size_t a = 0; a < k; ++a) {
      if (keep[t * k + a]) continue;
      KeyValueInto(layout_->Key(uint16_t(a + 1)), x.now.data(), change_text_);
      uint32_t pos = change_text_.empty() ? arrays_[a].size() : UpperBound(a, change_text_);
      arrays_[a].insert(pos, x.r, change_text_.data());
    }
  }
  taken_.clear();
  ResetRoom();
  return io_error_;
}

// Writes the arrays whole in place, and a fresh empty log after them when
// others are to follow the changes; the file ends there.
Status DataFileIndex::WriteBaseShared(bool with_log) {
  if (Deferred()) ApplyDeferred();
  std::string bytes = Serialize();
  const int64_t base = int64_t(bytes.size());
  LogHead head;
  if (with_log) {
    head.generation = NewGeneration();
    char h[kLogHeadSize];
    std::memcpy(h, kLogMagic, 8);
    PutLe(h + 8, head.generation, 8);
    PutLe(h + 16, 0, 8);
    bytes.append(h, sizeof h);
  }
  if (!file_.WriteAt(0, bytes.data(), bytes.size()) || !file_.Truncate(int64_t(bytes.size())))
    return ErrRecord(kModDataFile, kStDiskIo);
  seen_ = head;
  log_at_ = with_log ? base : -1;
  unlogged_ = false;
  changed_ = false;
  unsaved_ = 0;
  return kOk;
}

Status DataFileIndex::Logged(LogOp op, int32_t r, const char* old) {
  if (!shared_) return kOk;
  if (!logging_) {
    unlogged_ = true;
    return kOk;
  }
  const uint64_t limit = std::max<uint64_t>(64, uint64_t(LiveCount()) / 8);
  if (unlogged_ || seen_.generation == 0 || log_at_ < 0 || seen_.entries + 1 > limit)
    return WriteBaseShared(true);  // the memory holds this change already
  const uint16_t length = records_->RecordLength();
  const int64_t size = 8 + int64_t(length);
  std::string& e = log_bytes_;
  e.assign(size_t(size), '\0');
  PutLe(e.data(), uint32_t(op), 4);
  PutLe(e.data() + 4, uint32_t(r), 4);
  if (old) std::memcpy(e.data() + 8, old, length);
  char count[8];
  PutLe(count, seen_.entries + 1, 8);
  // The entry first, then the count that makes it part of the log. Where
  // the file reaches past the entry by the size last seen, the entry is
  // stored through the file's shared mapping (in the system's cache at
  // once, as a write is); else it is written with room for the next
  // entries after it, so that they can be stored so. The size last seen
  // holds: the header read at log_at_ under this change lock is of the
  // generation that size was seen in, and nobody cuts the file without
  // starting a log of a new generation (whose take-up asks the size again).
  // Under the lock everything after the last counted entry is free. The
  // count is stored through the mapping too.
  const int64_t pos = log_at_ + kLogHeadSize + int64_t(seen_.entries) * size;
  if (char* p = file_.WriteView(pos, size_t(size))) {
    std::memcpy(p, e.data(), e.size());
  } else {
    e.resize(size_t(size) * kLogRoomAhead, '\0');
    if (!file_.WriteAt(pos, e.data(), e.size())) return ErrRecord(kModDataFile, kStDiskIo);
  }
  if (char* c = file_.WriteView(log_at_ + 16, 8)) std::memcpy(c, count, 8);
  else if (!file_.WriteAt(log_at_ + 16, count, 8)) return ErrRecord(kModDataFile, kStDiskIo);
  ++seen_.entries;
  return kOk;
}

Status DataFileIndex::CloseShared(bool alone) {
  Status s = kOk;
  if (alone) {
    if (seen_.generation != 0 || unlogged_) changed_ = true;  // no log left behind
    shared_ = false;  // the last open: saved whole, as when held exclusively
    return Close();
  }
  // The others go on: the file keeps the whole index (what its log held
  // folded in), with a fresh log that tells them it was rewritten.
  if (unlogged_ || seen_.entries > 0) s = WriteBaseShared(true);
  file_.Close();
  return s;
}

}  // namespace eng
