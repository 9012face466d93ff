#include "data/files/record_tail.h"

#include <algorithm>
#include <vector>

#include "data/files/data_file_store.h"
#include "data/files/key_layout.h"

namespace eng {

namespace {

// Whether the bytes are (the start of) room made ahead of appends: ESC, then
// blanks.
bool IsRoom(const char* p, size_t n) {
  if (n == 0 || p[0] != kRecordDeleted) return false;
  for (size_t i = 1; i < n; ++i)
    if (p[i] != ' ') return false;
  return true;
}

}  // namespace

int64_t RecordRoomStart(BlockFile& records, uint16_t record_length) {
  int64_t end = records.Size();
  if (end < 0 || record_length == 0) return end;
  const int64_t tail = RecordTailBytes(end, record_length);
  std::vector<char> bytes;
  if (tail) {
    bytes.resize(size_t(tail));
    if (!records.ReadAt(end - tail, bytes.data(), bytes.size()) || !IsRoom(bytes.data(), bytes.size())) return end;
    end -= tail;
  }
  // Back over whole records of room, a batch at a time.
  const int64_t batch = std::max<int64_t>(1, 65536 / record_length);
  while (end > 0) {
    const int64_t n = std::min(batch, end / record_length);
    bytes.resize(size_t(n * record_length));
    if (!records.ReadAt(end - n * record_length, bytes.data(), bytes.size())) return end;
    for (int64_t i = n; i-- > 0;) {
      if (!IsRoom(bytes.data() + i * record_length, record_length)) return end;
      end -= record_length;
    }
  }
  return end;
}

Status RecordTailMove(BlockFile& records, uint16_t record_length, std::string* side) {
  side->clear();
  int64_t size = records.Size();
  if (size < 0) return kStLowFailure;
  // Room a writer made ahead of its appends and did not live to cut off.
  const int64_t room = RecordRoomStart(records, record_length);
  if (room >= 0 && room < size) {
    if (!records.Truncate(room) || !records.Sync()) return kStLowFailure;
    size = room;
  }
  const int64_t tail = RecordTailBytes(size, record_length);
  if (tail == 0) return kOk;
  std::vector<char> bytes(size_t(tail), '\0');
  if (!records.ReadAt(size - tail, bytes.data(), bytes.size())) return kStLowFailure;
  // A side file of its own: an earlier one is never written over.
  std::string name;
  Status s = kStFileExists;
  for (int i = 0; s == kStFileExists && i < 1000; ++i) {
    name = records.Path() + ".tail" + (i ? std::to_string(i) : std::string());
    s = BlockFileCreateNew(name, bytes.data(), bytes.size());
  }
  if (s) return kStLowFailure;
  BlockFile copy;
  if (copy.Open(name, true, false) != kOk || !copy.Sync()) {
    BlockFileRemove(name);
    return kStLowFailure;
  }
  copy.Close();
  if (!records.Truncate(size - tail) || !records.Sync()) return kStLowFailure;
  *side = name;
  return kOk;
}

Status RecordTailMoveAt(std::string_view records_path, uint16_t record_length, std::string* side) {
  side->clear();
  BlockFile f;
  if (!BlockFileExists(records_path)) return kStFileNotFound;
  if (Status s = DataHoldFile(f, std::string(records_path), false)) return s;
  return RecordTailMove(f, record_length, side);
}

}  // namespace eng
