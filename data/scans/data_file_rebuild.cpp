/*
 * Rebuilds one data file in four ordered steps driven by a Rebuild object: hold the old record
 * file under an exclusive lock (moving a partial trailing record aside and writing the lock
 * marker), copy each non-deleted record in batches to a fresh file beside it, build and sync a new
 * index over that copy, then rename the new record file and then the new index over the old ones.
 * The Rebuild owns the fresh names until each rename succeeds; its destructor removes any new file
 * still named and the marker it wrote, so an early return at any step leaves the old pair in
 * place.
 */
#include "data/scans/data_file_rebuild.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/files/block_file.h"
#include "core/files/folders.h"
#include "core/files/os_services.h"
#include "core/files/staged_file.h"
#include "core/messages/err_register.h"
#include "core/text/scratch_arena.h"
#include "data/dict/dict_file_path.h"
#include "data/dict/dict_layout.h"
#include "data/dict/dict_query.h"
#include "data/files/data_file_path.h"
#include "data/files/data_file_store.h"
#include "data/files/lock_marker.h"
#include "data/files/record_tail.h"
#include "data/records/file_ctrl.h"
#include "data/records/record_layer.h"

namespace eng {

namespace {

// Records read per batch; the input buffer holds this many records, e.g. 4096 records of 100 bytes
// is 409600 bytes.
constexpr int64_t kBatchRecords = 4096;

// The work of one rebuild; owns the new files until they replace the old.
class Rebuild {
 public:
  Rebuild(const DataFileNames& names, const DataFileLayout& layout, const DataRebuildFn& callback)
      : callback_(callback), names_(names), layout_(layout) {}

  // Replace clears each name once its rename succeeds, so only files not yet moved into place are
  // removed here; the marker is removed only if Hold wrote it.
  ~Rebuild() {
    if (!new_records_.empty()) BlockFileRemove(new_records_);
    if (!new_index_.empty()) BlockFileRemove(new_index_);
    if (wrote_marker_) LockMarkerRemove(names_.marker);
  }

  Status Run() {
    // A zero record length would make CopyLive divide by zero.
    if (!layout_.Valid() || layout_.record_length == 0) return kStDataOutBound;
    // The steps run strictly in order, and each one returns at its first non-zero status.
    if (Status s = Hold()) return s;
    if (Status s = CopyLive()) return s;
    if (Status s = BuildIndex()) return s;
    return Replace();
  }

 private:
  // The old record file (made when missing), locked exclusively, and the marker.
  Status Hold() {
    if (Status s = DataHoldFile(old_, names_.records, true)) return s;
    // A partial record at the end moves to a side file: the rebuild keeps
    // whole records only, and no byte of the tail is destroyed.
    std::string side;
    if (Status s = RecordTailMove(old_, layout_.record_length, &side))
      return ErrIncident(s, StrOf(names_.records), false);
    // An empty marker name, the no-marker case of DataFileRebuildPair, skips the marker entirely.
    if (names_.marker.empty()) return kOk;
    LockMarkerClearStale(names_.marker, old_.Path());
    if (Status s = LockMarkerWrite(names_.marker)) return s;
    wrote_marker_ = true;
    return kOk;
  }

  // Registers the status with key 1 of the given record as incident text, then returns the status
  // unchanged; the scratch scope frees the key's text.
  Status Fail(Status s, const char* record) {
    if (record) {
      ScratchScope scope;
      ErrIncident(s, StrOf(layout_.Key(1).ValueOf(record)), false);
    }
    return s;
  }

  // The live records, in record order, to a new record file.
  Status CopyLive() {
    const int64_t size = old_.Size();
    if (size < 0) return kStFileIo;
    const uint16_t length = layout_.record_length;
    // Counts whole records only, e.g. a size of 1000 with a length of 100 gives 10 records.
    const int64_t count = size / length;
    new_records_ = DataFreshBeside(names_.records, "new");
    // Held while the rebuild lives, so that a recovery elsewhere leaves it.
    BlockFile& out = new_records_held_;
    // On failure the name is cleared, so the destructor does not remove a file this rebuild never
    // created; a plain open failure is reported against the old record file's name.
    if (Status s = out.OpenNew(new_records_)) {
      new_records_.clear();
      return s == kStOpen ? FileFailure(names_.records, out.error(), s) : s;
    }
    std::vector<char> in(size_t(kBatchRecords) * length), kept;
    kept.reserve(in.size());
    int64_t written = 0;
    // With 10000 records, r takes the values 0, 4096 and 8192, and the batches read 4096, 4096 and
    // 1808 records.
    for (int64_t r = 0; r < count; r += kBatchRecords) {
      const int64_t n = std::min(kBatchRecords, count - r);
      if (!old_.ReadAt(r * length, in.data(), size_t(n) * length)) return Fail(kStFileIo, nullptr);
      kept.clear();
      for (int64_t i = 0; i < n; ++i) {
        const char* rec = in.data() + i * length;
        // Deleted records are skipped, so the kept records pack from offset 0 and are numbered
        // again from 0.
        if (rec[0] == kRecordDeleted) continue;
        if (callback_) {
          ScratchScope scope;
          // A non-zero answer aborts while the new file is still unrenamed, so the destructor
          // removes it and the old pair is untouched.
          if (Status s = callback_(count, StrOf(layout_.Key(1).ValueOf(rec)))) return s;
        }
        kept.insert(kept.end(), rec, rec + length);
      }
      // One write per batch at the running offset; the offset advances only by kept bytes.
      if (!out.WriteAt(written, kept.data(), kept.size())) {
        // Said with the file, the system's reason (a full disk) and the key.
        const int error = out.error();
        Fail(kStFileIo, kept.data() + (kept.empty() ? 0 : kept.size() - length));
        ScratchScope scope;
        // The key registered just above is read back as text, so that the file failure report can
        // carry it in parentheses after the system's reason.
        const std::string key = ErrIncidentText().str();
        FileFailure(new_records_, error, kStFileIo);
        return ErrIncident(kStFileIo, StrOf(" (" + key + ")"), true);
      }
      written += int64_t(kept.size());
    }
    // Synced before the index is built from it and before any rename.
    if (!out.Sync()) return FileFailure(new_records_, out.error(), kStFileIo);
    return kOk;
  }

  // The new index, built from the new record file and saved (synced).
  Status BuildIndex() {
    new_index_ = DataFreshBeside(names_.index, "new");
    if (Status s = new_index_held_.OpenNew(new_index_)) {
      new_index_.clear();
      return s == kStOpen ? FileFailure(names_.index, new_index_held_.error(), s) : s;
    }
    DataFileStore store;
    // Opened as a store over the new pair, with an empty marker name and exclusive access.
    Status s = store.Open(DataFileNames{new_records_, new_index_, ""}, layout_, kOpenExclusive);
    if (s) return s;
    // The index is rebuilt from the records unless the open already rebuilt it.
    if (!store.IndexRebuilt()) s = store.Index().Rebuild();
    Status c = store.Close();
    // Close runs even after a rebuild failure; the rebuild's status takes precedence over the
    // status from Close.
    return s ? s : c;
  }

  Status Replace() {
    // The record file is renamed first, then the index. If the index rename fails, the new records
    // already stand in place while the destructor removes the new index.
    if (Status s = FileRenameOver(new_records_, names_.records)) return s;
    new_records_.clear();
    if (Status s = FileRenameOver(new_index_, names_.index)) return s;
    new_index_.clear();
    return kOk;
  }

  // A reference, so the callback passed in must outlive the Rebuild object.
  const DataRebuildFn& callback_;
  DataFileNames names_;
  DataFileLayout layout_;
  BlockFile old_;
  std::string new_records_, new_index_;
  BlockFile new_records_held_, new_index_held_;
  bool wrote_marker_ = false;
};

}  // namespace

Status DataFileRebuild(uint16_t file, const DataRebuildFn& callback) {
  file = DictFileNumber(file);
  if (!DictFileDefined(file)) return kStDataOutBound;
  // A store open in this process is closed first, because the rebuild locks the record file
  // exclusively and replaces both files.
  if (DataFileSlotOf(file).store.IsOpen()) DataFileClose(file);
  return DataFileRebuildPair(DictDataFileNames(file), DictFileLayout(file), callback);
}

Status DataFileRebuildPair(const DataFileNames& names, const DataFileLayout& layout,
                           const DataRebuildFn& callback) {
  Rebuild rebuild(names, layout, callback);
  return rebuild.Run();
}

}  // namespace eng
