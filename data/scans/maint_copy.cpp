#include "data/scans/maint_copy.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "core/files/block_file.h"
#include "core/files/folders.h"
#include "core/files/os_services.h"
#include "core/files/staged_file.h"
#include "core/messages/err_register.h"
#include "core/store/sys_vars.h"
#include "core/text/cp1252.h"
#include "core/text/scratch_arena.h"
#include "data/dict/dict_file_path.h"
#include "data/dict/dict_layout.h"
#include "data/dict/dict_query.h"
#include "data/files/data_file_path.h"
#include "data/files/key_index.h"
#include "data/files/pair_copy.h"
#include "data/files/record_file.h"
#include "data/records/file_ctrl.h"
#include "data/records/record_layer.h"

namespace eng {

namespace {

void Count(SysVar v) { SysVarSet(v, int16_t(SysVarGet(v) + 1)); }

// A copy that failed, told with the source and the system's reason when it
// is known (`error`).
Status CopyFailure(Status s, StrPair source, int error = 0) {
  if (s != kStFileNotFound && s != kStOpen && s != kStFileIo && s != kStLowFailure) return s;
  if (error) return FileFailure(source.view(), error, s);
  return ErrIncident(s, source, false);
}

}  // namespace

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
  if (s == kStUndefinedWarning || s == kStNoData) return s;
  {
    ScratchScope scope;
    StrPair folder = PathSplit(target, 3);
    if (!folder.empty()) {
      uint16_t attr = SysFileAttr(folder);
      if (attr == kStFileNotFound || !(attr & kAttrFolder)) PathMakeDirs(folder);
    }
  }
  if (!callback) {
    errno = 0;
    s = FileCopyKeepTime(source.view(), target.view());
    return s ? CopyFailure(s, source, errno) : Status{kOk};
  }
  // Through the chunked copy: into a fresh file beside the target, which
  // replaces the target only when every chunk is written.
  if (SysFileAttr(source) == kStFileNotFound) return CopyFailure(kStFileNotFound, source);
  const std::string fresh = DataFreshBeside(target.view(), "new");
  // Held while it is built, so that a recovery elsewhere leaves it alone.
  BlockFile held;
  if (Status h = held.OpenNew(fresh)) return CopyFailure(h == kStOpen ? h : Status{kStLowFailure}, target, held.error());
  s = MaintCopyRange(source, 0, StrOf(fresh), 0, SysFileSize(source), callback);
  if (!s) s = FileSetWriteTime(source.view(), fresh);
  if (!s) s = FileSync(fresh);
  if (!s) s = FileRenameOver(fresh, target.view());
  if (s) {
    BlockFileRemove(fresh);
    return CopyFailure(s, source);
  }
  return kOk;
}

namespace {

// Whether the pair in `from` is a data file of the layout: whole records,
// and an index that agrees with them (present unless there is no record).
// 0, or 163 with the source and the cause as incident text.
Status CheckSource(const std::string& records, const std::string& index, const DataFileLayout& layout) {
  auto refuse = [&](const std::string& cause) {
    return ErrIncident(kStDataError, StrOf(records + ": " + cause), false);
  };
  DataRecordFile source;
  if (source.Open(records, layout.record_length, false, false) != kOk) return refuse("no se puede leer");
  const int64_t size = source.File().Size();
  if (size < 0) return refuse("no se puede leer");
  if (size % layout.record_length != 0)
    return refuse(std::to_string(size) + std::string(Cp1252(" bytes no son un número entero de registros de ")) +
                  std::to_string(layout.record_length) + " bytes: no es un fichero de datos de esta tabla");
  BlockFile ix;
  if (ix.Open(index, false, false) != kOk) {
    if (size == 0) return kOk;
    return refuse(std::string(Cp1252("falta su índice ")) + index);
  }
  const int64_t ix_size = ix.Size();
  std::string bytes(size_t(ix_size < 0 ? 0 : ix_size), '\0');
  if (ix_size < 0 || !ix.ReadAt(0, bytes.data(), bytes.size())) return refuse(std::string(Cp1252("su índice no se puede leer")));
  DataFileIndex check;
  check.Attach(&layout, &source, index);
  if (check.Load(bytes) != kOk || check.Check() != kOk)
    return refuse(std::string(Cp1252("su índice ")) + index + " no concuerda con sus registros: no es un fichero de datos de esta tabla");
  return kOk;
}

// Restores a file's pair from a folder: the source checked (a pair cut
// off there finished first), then copied in as one (pair_copy.h).
Status RestorePair(uint16_t file, StrPair folder) {
  const std::string own_records = DictFilePath(file, kPathRecords), own_index = DictFilePath(file, kPathIndex);
  std::string from_records, from_index;
  {
    ScratchScope scope;
    from_records = PathJoin(folder, PathSplit(StrOf(own_records), 12)).str();
    from_index = PathJoin(folder, PathSplit(StrOf(own_index), 12)).str();
  }
  PairSettle(from_records, from_index);
  if (!BlockFileExists(from_records))
    return ErrIncident(kStFileNotFound, StrOf(from_records + ": no existe ese fichero de datos"), false);
  const DataFileLayout layout = DictFileLayout(file);
  if (Status s = CheckSource(from_records, from_index, layout)) return s;
  // No records and no index: an empty index goes with the empty file.
  return PairCopy(from_records, BlockFileExists(from_index) ? from_index : std::string(), own_records, own_index);
}

// Backs up a file's pair into a folder as one: each file unless the
// copy-if-newer test skips it (124, 127: the record file's answer stops the
// pair, as the index's stops after the record file). A missing source is
// skipped.
Status BackupPair(uint16_t file, StrPair folder) {
  std::string own[2], other[2];
  for (int i = 0; i < 2; ++i) {
    ScratchScope scope;
    own[i] = DictFilePath(file, i == 0 ? kPathRecords : kPathIndex);
    other[i] = PathJoin(folder, PathSplit(StrOf(own[i]), 12)).str();
  }
  {
    ScratchScope scope;
    StrPair target_folder = PathSplit(StrOf(other[0]), 3);
    if (!target_folder.empty()) {
      uint16_t attr = SysFileAttr(target_folder);
      if (attr == kStFileNotFound || !(attr & kAttrFolder)) PathMakeDirs(target_folder);
    }
  }
  // A pair cut off there before is finished (or its parts removed) first.
  PairSettle(other[0], other[1]);
  bool copy[2] = {false, false};
  Status skipped = kOk;
  for (int i = 0; i < 2 && skipped == kOk; ++i) {
    if (!BlockFileExists(own[i])) continue;
    Status t = MaintCopyIfNewer(StrOf(own[i]), StrOf(other[i]));
    if (t == kStUndefinedWarning || t == kStNoData) skipped = t;
    else copy[i] = true;
  }
  Status s = PairCopy(own[0], own[1], other[0], other[1], copy[0], copy[1]);
  return s ? s : skipped;
}

}  // namespace

Status DataFileCopyCompanions(uint16_t file, StrPair folder, int direction, const MaintCopyFn& callback) {
  file = DictFileNumber(file);
  if (!DictFileDefined(file)) return kStDataOutBound;
  DataFileSlot& slot = DataFileSlotOf(file);
  (void)callback;  // each file is copied whole, without progress
  if (direction != 0) {
    // A restore: the file closed here and held alone while its pair is put back.
    if (slot.store.IsOpen()) DataFileClose(file);
    BlockFile held;
    const std::string records = DictFilePath(file, kPathRecords);
    if (BlockFileExists(records)) {
      if (Status s = DataHoldFile(held, records, false)) return s;
    }
    return RestorePair(file, folder);
  }
  if (slot.store.IsOpen()) slot.store.Index().Save(true);
  return BackupPair(file, folder);
}

}  // namespace eng
