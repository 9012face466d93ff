#include "data/files/data_file_aside.h"

#include <string>

#include "core/files/block_file.h"
#include "data/dict/dict_file_path.h"
#include "data/dict/dict_layout.h"
#include "data/dict/dict_query.h"
#include "data/files/data_file_path.h"
#include "data/files/lock_marker.h"
#include "data/records/file_ctrl.h"
#include "data/records/record_layer.h"

namespace eng {

namespace {

// Lets go of what the aside run holds of the file's own pair.
void Release(DataFileAside& a) {
  if (a.wrote_marker) LockMarkerRemove(a.own.marker);
  a.held.Close();
  a.active = a.wrote_marker = false;
  a.own = DataFileNames{};
}

}  // namespace

bool DataFileIsAside(uint16_t file) {
  const uint16_t f = DictFileNumber(file);
  return DictFileDefined(f) && DataFileSlotOf(f).aside.active;
}

Status DataFileOpenAside(uint16_t file) {
  const uint16_t f = DictFileNumber(file);
  if (!DictFileDefined(f)) return kStDataOutBound;
  DataFileClose(f);
  DataFileSlot& s = DataFileSlotOf(f);
  DataFileAside& a = s.aside;
  a.own = DictDataFileNames(f);
  if (!a.own.marker.empty() && LockMarkerPresent(a.own.marker)) {
    Release(a);
    return kStPermission;
  }
  // The own record file (made when missing), held alone for the run.
  if (Status st = a.held.Open(a.own.records, true, true)) {
    Release(a);
    return st;
  }
  if (Status st = DataLockFile(a.held, BlockLock::kExclusive)) {
    Release(a);
    return st;
  }
  if (!a.own.marker.empty()) {
    if (Status st = LockMarkerWrite(a.own.marker)) {
      Release(a);
      return st;
    }
    a.wrote_marker = true;
  }
  DataFileNames fresh{DataFreshBeside(a.own.records, "new"), DataFreshBeside(a.own.index, "new"), ""};
  if (fresh.records.empty() || fresh.index.empty()) {
    Release(a);
    return kStFileExists;
  }
  a.active = true;
  s.names = fresh;
  Status st = s.store.Open(fresh, DictFileLayout(f), kOpenExclusive);
  if (st) {
    BlockFileRemove(fresh.records);
    BlockFileRemove(fresh.index);
    Release(a);
    return st;
  }
  s.ctrl.open_flags = kOpenExclusive;
  s.ctrl.data_stream = f;
  return DataFileMove(f, 0x24);
}

Status DataFileCloseAside(uint16_t file, bool keep) {
  const uint16_t f = DictFileNumber(file);
  if (!DictFileDefined(f)) return kStDataOutBound;
  DataFileSlot& s = DataFileSlotOf(f);
  DataFileAside& a = s.aside;
  if (!a.active) return DataFileClose(f);
  const DataFileNames fresh = s.names;
  Status st = s.store.IsOpen() ? s.store.Close() : kOk;
  DataFileCtrlReset(f);
  if (keep && st == kOk) {
    st = FileRenameOver(fresh.records, a.own.records);
    if (st == kOk) st = FileRenameOver(fresh.index, a.own.index);
  }
  BlockFileRemove(fresh.records);  // gone already when renamed
  BlockFileRemove(fresh.index);
  Release(a);
  s.names = DataFileNames{};
  return st;
}

}  // namespace eng
