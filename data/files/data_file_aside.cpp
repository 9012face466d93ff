/*
 * Switches a data file onto a freshly made record file and index beside its own pair, opened
 * exclusively. On close it either renames the new pair over the old or throws it away. The slot's
 * aside record holds the state the two calls share: the own names, the held own record file, the
 * two built files and whether a marker was written. DataFileOpenAside comes first;
 * DataFileCloseAside on a file not set aside is a plain DataFileClose.
 */
#include "data/files/data_file_aside.h"

#include <string>

#include "core/files/block_file.h"
#include "core/files/staged_file.h"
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
  // Only a marker this run wrote is removed, so every failure path in the open can call Release at
  // any stage.
  if (a.wrote_marker) LockMarkerRemove(a.own.marker);
  a.held.Close();
  for (BlockFile& b : a.built) b.Close();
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
  // The own record file (made when missing), held alone for the run.
  if (Status st = DataHoldFile(a.held, a.own.records, true)) {
    Release(a);
    return st;
  }
  if (!a.own.marker.empty()) {
    LockMarkerClearStale(a.own.marker, a.held.Path());
    if (Status st = LockMarkerWrite(a.own.marker)) {
      Release(a);
      return st;
    }
    a.wrote_marker = true;
  }
  // An empty fresh name means none could be found in that folder, and nothing has been built yet.
  DataFileNames fresh{DataFreshBeside(a.own.records, "new"), DataFreshBeside(a.own.index, "new"), ""};
  if (fresh.records.empty() || fresh.index.empty()) {
    Release(a);
    return kStFileExists;
  }
  // Both new files made now and held while the run builds them, so that a
  // recovery elsewhere leaves them alone.
  for (int i = 0; i < 2; ++i) {
    const std::string& name = i == 0 ? fresh.records : fresh.index;
    if (Status st = a.built[i].OpenNew(name)) {
      const int error = a.built[i].error();
      Release(a);
      BlockFileRemove(fresh.records);
      BlockFileRemove(fresh.index);
      // A failed open becomes a file failure naming the file and its system error; other statuses
      // pass through unchanged.
      return st == kStOpen ? FileFailure(name, error, st) : st;
    }
  }
  a.active = true;
  // The slot now names the new pair, so the store opens that pair and not the own files.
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
  // The store's close status decides whether the renames are tried; a failed first rename skips
  // the second.
  if (keep && st == kOk) {
    st = FileRenameOver(fresh.records, a.own.records);
    if (st == kOk) st = FileRenameOver(fresh.index, a.own.index);
  }
  // Removal runs either way: after the renames these names are gone, otherwise it discards the new
  // pair.
  BlockFileRemove(fresh.records);  // gone already when renamed
  BlockFileRemove(fresh.index);
  Release(a);
  s.names = DataFileNames{};
  return st;
}

}  // namespace eng
