#include "data/files/data_file_store.h"

#include <cerrno>

#include "core/files/block_file.h"
#include "core/files/staged_file.h"
#include "core/messages/err_register.h"
#include "core/start/app_state.h"
#include "data/files/lock_marker.h"
#include "data/files/record_tail.h"

namespace eng {

Status DataLockFile(BlockFile& records, BlockLock kind) {
  Status s = records.LockWaiting(kind, DataLockWaitMs());
  if (s != kStPermission) return s;
  std::string text = records.Path() + ": en uso por otro programa";
  if (std::string who = records.Holders(); !who.empty()) text += ": " + who;
  return ErrIncident(kStPermission, StrOf(text), false);
}

Status DataHoldFile(BlockFile& file, const std::string& path, bool create) {
  if (Status s = file.Open(path, true, create)) {
    if (s == kStOpen) return FileFailure(path, file.error());
    return ErrIncident(s, StrOf(path), false);
  }
  return DataLockFile(file, BlockLock::kExclusive);
}

namespace {

// A record file that cannot be opened: refused by the system (permission, a
// read-only disk) is 138 naming the file and the cause, recorded under the
// data files' module; anything else 0xFFFF, with 164 recorded under the
// streams' module and the file (and the cause, when known) as incident.
Status OpenRefused(const std::string& path, int error, Status s) {
  if (s == kStOpen) {
    FileFailure(path, error);
    return ErrRecord(kModDataFile, kStOpen);
  }
  if (error) FileFailure(path, error, kStFileNotFound);
  else ErrIncident(kStFileNotFound, StrOf(path), true);
  ErrRecord(kModStreams, kStFileNotFound);
  return kStLowFailure;
}

}  // namespace

Status DataFileStore::Open(const DataFileNames& names, const DataFileLayout& layout, uint8_t flags) {
  Close();
  if (!layout.Valid()) return kStDataOutBound;
  const bool exclusive = flags & kOpenExclusive;
  const bool read_only = (flags & kOpenReadOnly) && !exclusive;
  // The session's "open" mark is on the disk before this file can change.
  if (!read_only) {
    if (Status s = AppSessionMakeDurable()) return s;
  }
  layout_ = layout;

  Status s = records_.Open(names.records, layout_.record_length, !read_only, !read_only);
  int error = records_.File().error();
  if (s == kStFileNotFound && read_only) {
    // A read-only open of a missing file makes it, then reads it.
    s = records_.Open(names.records, layout_.record_length, true, true);
    error = records_.File().error();
    if (s == kOk) {
      records_.Close();
      s = records_.Open(names.records, layout_.record_length, false, false);
      error = records_.File().error();
    }
  }
  if (s) return OpenRefused(names.records, error, s);
  if (Status l = DataLockFile(records_.File(), exclusive ? BlockLock::kExclusive : BlockLock::kShared)) {
    records_.Close();
    return l;
  }
  if (RecordTailBytes(records_.File().Size(), layout_.record_length) != 0 && !records_.File().OthersHold()) {
    // A partial record at the end: refused until a rebuild moves it aside
    // (record_tail.h), so that no add writes over it. While another open
    // holds the file, the bytes are the record it is appending, under way.
    records_.Close();
    ErrIncident(kStDiskIo, StrOf(names.records), false);
    return ErrRecord(kModDataFile, kStDiskIo);
  }
  records_.SetSoleWriter(exclusive);
  if (exclusive && !names.marker.empty()) {
    // The file is held alone now: a marker found here was left by a program
    // that is gone.
    LockMarkerClearStale(names.marker, records_.File().Path());
    s = LockMarkerWrite(names.marker);
    if (s) {
      records_.Close();
      return s;
    }
    marker_ = names.marker;
  }
  if (!(flags & kOpenNoIndex)) {
    index_.Attach(&layout_, &records_, names.index);
    index_.SetShared(!exclusive);
    s = index_.Open(&rebuilt_);
    if (s) {
      index_.Close();
      records_.Close();
      if (!marker_.empty()) LockMarkerRemove(marker_);
      marker_.clear();
      return s;
    }
  }
  flags_ = flags;
  open_ = true;
  return kOk;
}

Status DataFileStore::Close() {
  if (!open_) return kOk;
  Status s = kOk;
  // The records reach the disk before the index that lists them.
  if (!(flags_ & kOpenReadOnly) || (flags_ & kOpenExclusive)) records_.Sync();
  if (!(flags_ & kOpenNoIndex)) {
    if (index_.Shared()) {
      BlockFile& ix = index_.IndexFile();
      if (ix.Hold(BlockLock::kExclusive) != kOk) ix.Hold(BlockLock::kShared);
      s = index_.SyncShared();
      // Alone when no other open holds the file. This open lets go of its
      // own open lock before the change lock, so that of two opens closing
      // at once the second finds itself alone and leaves the whole index.
      const bool alone = !records_.File().OthersHold();
      records_.File().Lock(BlockLock::kUnlock);
      Status c = index_.CloseShared(alone);  // also lets go of the change lock
      if (!s) s = c;
    } else {
      s = index_.Close();
    }
  }
  records_.Close();
  if (!marker_.empty()) LockMarkerRemove(marker_);
  marker_.clear();
  flags_ = 0;
  open_ = false;
  rebuilt_ = false;
  return s;
}

bool DataFileStore::SyncRecords() { return open_ && records_.Sync(); }

Status DataFileStore::SyncFailed() {
  if (!open_) return kStFileNotInit;
  AppSessionMarkUnclean();
  const int error = records_.File().error();
  FileFailure(records_.File().Path(), error ? error : EIO, kStDiskIo);
  return ErrRecord(kModDataFile, kStDiskIo);
}

Status DataFileStore::Read(int64_t r, std::string* out) {
  if (!open_) return kStFileNotInit;
  out->resize(layout_.record_length);
  return records_.ReadRecNo(r, out->data());
}

template <class Change>
Status DataFileStore::Shared(Change change) {
  if (!index_.Shared()) return change();
  BlockFile& ix = index_.IndexFile();
  if (ix.Hold(BlockLock::kExclusive) != kOk) return kStPermission;  // an index that cannot be written
  // The arrays follow once the lock is let go, while the others change.
  index_.DeferArrays(true);
  Status s = index_.SyncShared();
  if (!s) {
    // Whether others hold the file is asked under the change lock: an open
    // that comes later loads the index after this change. Once others were
    // seen, the changes are logged and the asking is spread out (logging
    // while alone costs only the log), until it finds this open alone.
    if (!index_.Logging() || ++logged_since_ask_ >= kLoggedAskEvery) {
      index_.SetLogging(records_.File().OthersHold());
      logged_since_ask_ = 0;
    }
    s = change();
  }
  ix.Hold(BlockLock::kUnlock);
  index_.DeferArrays(false);
  Status a = index_.ApplyDeferred();
  return s ? s : a;
}

Status DataFileStore::TakeUp() {
  if (!index_.Shared() || index_.SeenCurrent()) return kOk;
  BlockFile& ix = index_.IndexFile();
  if (ix.Hold(BlockLock::kShared) != kOk) return kStPermission;
  index_.DeferArrays(true);
  Status s = index_.SyncShared();
  ix.Hold(BlockLock::kUnlock);
  index_.DeferArrays(false);
  Status a = index_.ApplyDeferred();
  return s ? s : a;
}

NdxResult DataFileStore::Locate(uint16_t key, std::string_view value, std::string* out, bool nearest) {
  if (Status s = Writable()) return NdxResult{kNdxPastEnd, s, -1};
  if (Status s = TakeUp()) return NdxResult{kNdxPastEnd, s, -1};
  NdxResult res = index_.Seek(key, value);
  if (!res.error && (res.position == kNdxFound || (nearest && res.position == kNdxBetween)))
    res.error = Read(res.recno, out);
  return res;
}

NdxResult DataFileStore::Move(uint16_t key, uint16_t flags, std::string* out) {
  if (Status s = Writable()) return NdxResult{kNdxPastEnd, s, -1};
  NdxResult res = index_.Move(key, flags);
  if (res.recno >= 0 && res.position == kNdxFound) {
    // A walk reads the records in key order, wherever they lie in the file:
    // the one a few steps on is fetched while this one is read.
    const uint16_t move = flags & kNdxMoveMask;
    if (move == kNdxNext || move == kNdxPrevious) records_.Prefetch(index_.Near(key, move == kNdxNext ? 6 : -6));
    res.error = Read(res.recno, out);
  }
  return res;
}

Status DataFileStore::CheckRecord(std::string_view record) const {
  if (record.size() != layout_.record_length) return kStDataOutBound;
  if (record[0] == kRecordDeleted) return kStDataError;
  return kOk;
}

// Whether the file has an index to position and change records through.
Status DataFileStore::Writable() const {
  if (!open_) return kStFileNotInit;
  if (flags_ & kOpenNoIndex) return kStNotAvailable;
  return kOk;
}

Status DataFileStore::Add(std::string_view record, uint16_t key, int64_t* recno) {
  Status s = Writable();
  if (!s) s = CheckRecord(record);
  if (s) return s;
  return Shared([&] { return index_.AddRecord(record.data(), key, recno); });
}

Status DataFileStore::Rewrite(int64_t r, std::string_view record, uint16_t key) {
  Status s = Writable();
  if (!s) s = CheckRecord(record);
  if (s) return s;
  return Shared([&] { return index_.RewriteRecord(r, record.data(), key); });
}

Status DataFileStore::Delete(int64_t r, uint16_t key) {
  Status s = Writable();
  if (s) return s;
  return Shared([&] { return index_.DeleteRecord(r, key); });
}

}  // namespace eng
