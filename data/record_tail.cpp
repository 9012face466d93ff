/*
 * Moves a record file's partial tail to a side file. RecordTailMove reads the bytes past the last
 * whole record, writes them to the first free side name, syncs that file, and only then truncates
 * and syncs the record file. RecordTailMoveAt first opens and exclusively locks the file by name.
 */
#include "data/record_tail.h"

#include <vector>

#include "data/data_file_store.h"

namespace eng {

Status RecordTailMove(BlockFile& records, uint16_t record_length, std::string* side) {
  side->clear();
  const int64_t size = records.Size();
  if (size < 0) return kStLowFailure;
  const int64_t tail = RecordTailBytes(size, record_length);
  if (tail == 0) return kOk;
  std::vector<char> bytes(size_t(tail), '\0');
  if (!records.ReadAt(size - tail, bytes.data(), bytes.size())) return kStLowFailure;
  // A side file of its own: an earlier one is never written over.
  std::string name;
  Status s = kStFileExists;
  // Tries ".tail", ".tail1" and onward up to ".tail999", moving on only while the name already
  // exists.
  for (int i = 0; s == kStFileExists && i < 1000; ++i) {
    name = records.Path() + ".tail" + (i ? std::to_string(i) : std::string());
    s = BlockFileCreateNew(name, bytes.data(), bytes.size());
  }
  if (s) return kStLowFailure;
  BlockFile copy;
  // An unsynced side file is removed, and the record file keeps its tail.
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
  if (Status s = f.Open(records_path, true, false)) return s == kStFileNotFound ? s : Status{kStLowFailure};
  if (Status s = DataLockFile(f, BlockLock::kExclusive)) return s;
  return RecordTailMove(f, record_length, side);
}

}  // namespace eng
