/*
 * Copies maintenance files in three layers. MaintCopyIfNewer decides from the files' dates and
 * time units whether a copy is needed at all. MaintCopyRange moves a byte range in chunks and
 * reports progress to a callback. MaintCopyFile joins the two: it creates the target's folder,
 * then either copies whole while keeping the file time, or copies chunk by chunk into a fresh file
 * that is renamed over the target. DataFileCopyCompanions copies a dictionary file's records and
 * index file to or from a folder through MaintCopyFile.
 */
#include "data/maint_copy.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/block_file.h"
#include "core/err_register.h"
#include "core/folders.h"
#include "core/os_services.h"
#include "core/scratch_arena.h"
#include "core/sys_vars.h"
#include "data/data_file_path.h"
#include "data/dict_file_path.h"
#include "data/dict_query.h"
#include "data/file_ctrl.h"
#include "data/record_layer.h"

namespace eng {

namespace {

// Counts skipped copies: kVarHCount when the target is newer, kVarCount when both files look the
// same.
void Count(SysVar v) { SysVarSet(v, int16_t(SysVarGet(v) + 1)); }

// Only the four file-level statuses become an incident naming the source; any other status passes
// through unchanged.
Status CopyFailure(Status s, StrPair source) {
  if (s != kStFileNotFound && s != kStPermission && s != kStFileIo && s != kStLowFailure) return s;
  return ErrIncident(s, source, false);
}

// A fresh name for a copy beside the target, in the target's folder.
std::string FreshBeside(StrPair target) {
  ScratchScope scope;
  StrPair folder = PathSplit(target, 3);
  return SysTempFileName(StrOf("new"), folder).str();
}

}  // namespace

// Has an effect only while the copy-if-newer bit of kVarAuxStat is set; otherwise, or when either
// file cannot be found, the copy goes ahead with kOk. Dates are compared first, then time units on
// equal dates. Example: with equal dates, source unit 10 and target unit 12 give kStNoData; units
// 12 and 12 with sizes 500 and 500 give kStUndefinedWarning; units 12 and 12 with sizes 500 and
// 600 give kOk.
Status MaintCopyIfNewer(StrPair source, StrPair target) {
  if (!SysVarHas(kVarAuxStat, kAuxStatCopyIfNewer)) return kOk;
  SysFindRecord src, dst;
  if (SysFileFind(source, &src) || SysFileFind(target, &dst)) return kOk;
  const uint32_t src_date = SysFileTime(source, 2, 1), dst_date = SysFileTime(target, 2, 1);
  if (src_date < dst_date) {
    Count(kVarHCount);
    return kStNoData;
  }
  if (src_date > dst_date) return kOk;
  const int64_t src_unit = MaintTimeUnit(SysFileTime(source, 2, 0));
  const int64_t dst_unit = MaintTimeUnit(SysFileTime(target, 2, 0));
  if (src_unit < dst_unit) {
    Count(kVarHCount);
    return kStNoData;
  }
  if (src_unit == dst_unit && src.size == dst.size) {
    Count(kVarCount);
    return kStUndefinedWarning;
  }
  return kOk;
}

// count is clipped to what the source holds past source_offset. Example: a 100-byte source at
// offset 30 with count 500 copies 70 bytes; at offset 150 it copies none, though the target is
// still opened. A non-zero callback status stops the copy and leaves the chunks already written in
// the target.
Status MaintCopyRange(StrPair source, uint64_t source_offset, StrPair target, uint64_t target_offset,
                      uint64_t count, const MaintCopyFn& callback) {
  BlockFile in;
  if (in.Open(source.view(), false, false)) return kStFileNotFound;
  const int64_t size = in.Size();
  if (size < 0) return kStFileIo;
  const uint64_t available = uint64_t(size) > source_offset ? uint64_t(size) - source_offset : 0;
  count = std::min(count, available);
  BlockFile out;
  if (out.Open(target.view(), true, true)) return kStFileIo;
  std::vector<char> chunk(kMaintChunk);
  for (uint64_t done = 0; done < count;) {
    const uint32_t n = uint32_t(std::min<uint64_t>(kMaintChunk, count - done));
    if (!in.ReadAt(int64_t(source_offset + done), chunk.data(), n)) return kStFileIo;
    if (!out.WriteAt(int64_t(target_offset + done), chunk.data(), n)) return kStFileIo;
    done += n;
    if (callback) {
      if (Status s = callback(count, n)) return s;
    }
  }
  return kOk;
}

Status MaintCopyFile(StrPair source, StrPair target, const MaintCopyFn& callback) {
  Status s = MaintCopyIfNewer(source, target);
  // Both skip statuses reach the caller unchanged, so the caller can tell "not needed" apart from
  // a failure.
  if (s == kStUndefinedWarning || s == kStNoData) return s;
  {
    ScratchScope scope;
    StrPair folder = PathSplit(target, 3);
    if (!folder.empty()) {
      uint16_t attr = SysFileAttr(folder);
      // The target's folder is made when it is missing or is not a folder.
      if (attr == kStFileNotFound || !(attr & kAttrFolder)) PathMakeDirs(folder);
    }
  }
  // Without a callback the copy is whole, keeping the source's file time.
  if (!callback) return CopyFailure(FileCopyKeepTime(source.view(), target.view()), source);
  // Through the chunked copy: into a fresh file beside the target, which
  // replaces the target only when every chunk is written.
  if (SysFileAttr(source) == kStFileNotFound) return CopyFailure(kStFileNotFound, source);
  const std::string fresh = FreshBeside(target);
  s = MaintCopyRange(source, 0, StrOf(fresh), 0, SysFileSize(source), callback);
  // Order matters: the time is set and the data synced before the rename, so the target is
  // replaced only by a complete file. On any failure the fresh file is removed and the target
  // stays as it was.
  if (!s) s = FileSetWriteTime(source.view(), fresh);
  if (!s) s = FileSync(fresh);
  if (!s) s = FileRenameOver(fresh, target.view());
  if (s) {
    BlockFileRemove(fresh);
    return CopyFailure(s, source);
  }
  return kOk;
}

// Direction 0 copies the file's own records and index out to folder, saving an open index first.
// Any other direction copies them in from folder after closing the file, holding an exclusive lock
// on an existing records file during the copies.
Status DataFileCopyCompanions(uint16_t file, StrPair folder, int direction, const MaintCopyFn& callback) {
  file = DictFileNumber(file);
  if (!DictFileDefined(file)) return kStDataOutBound;
  DataFileSlot& slot = DataFileSlotOf(file);
  BlockFile held;  // the restored file's exclusive lock, held for the copy
  if (direction == 0) {
    if (slot.store.IsOpen()) slot.store.Index().Save(true);
  } else {
    if (slot.store.IsOpen()) DataFileClose(file);
    const std::string records = DictFilePath(file, kPathRecords);
    if (BlockFileExists(records)) {
      if (Status s = held.Open(records, true, false)) return ErrIncident(s, StrOf(records), false);
      if (Status s = DataLockFile(held, BlockLock::kExclusive)) return s;
    }
  }
  (void)callback;  // each file is copied whole, without progress
  for (int kind : {kPathRecords, kPathIndex}) {
    ScratchScope scope;
    const std::string own = DictFilePath(file, kind);
    // The counterpart in folder takes its name from the own path.
    StrPair other = PathJoin(folder, PathSplit(StrOf(own), 12));
    StrPair from = direction == 0 ? StrOf(own) : other;
    StrPair to = direction == 0 ? other : StrOf(own);
    Status s = MaintCopyFile(from, to, nullptr);
    // A file missing on the source side is skipped; any other non-zero status, including the skip
    // statuses of MaintCopyIfNewer, ends the loop and is returned.
    if (s == kStFileNotFound) continue;
    if (s) return s;
  }
  return kOk;
}

}  // namespace eng
