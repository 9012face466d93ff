/*
 * Keeps one slot per dictionary file, plus the lock wait, in a state object that is created on
 * first use and hung on the runtime context. DataFileCtrlSave alternates on one DataFileSaved: a
 * call with it empty takes a snapshot, and a call with it filled restores that snapshot and
 * empties it again. Calls must therefore come in pairs.
 */
#include "data/records/file_ctrl.h"

#include <memory>

#include "core/messages/err_assert.h"
#include "core/store/runtime.h"
#include "data/dict/dict_query.h"
#include "data/dict/record_buffer.h"

namespace eng {

namespace {

struct DataLayerState {
  std::array<DataFileSlot, kDictMaxFiles> files;
  uint32_t lock_wait_ms = kDataLockWaitDefaultMs;
};

DataLayerState& State() {
  std::shared_ptr<void>& p = Core().data_layer;
  // Created on first access; the untyped pointer lets the runtime hold this state without knowing
  // its type.
  if (!p) p = std::make_shared<DataLayerState>();
  return *static_cast<DataLayerState*>(p.get());
}

}  // namespace

uint32_t DataLockWaitMs() { return State().lock_wait_ms; }
void DataSetLockWaitMs(uint32_t ms) { State().lock_wait_ms = ms; }

DataFileSlot& DataFileSlotOf(uint16_t n) {
  // File numbers are 1-based and limited both by the dictionary's count and by the table's size.
  ErrAssert(n >= 1 && n <= DictFileCount() && n <= kDictMaxFiles, "DataFileCtrl");
  return State().files[n - 1];
}

DataFileCtrlBlock& DataFileCtrl(uint16_t n) { return DataFileSlotOf(n).ctrl; }

void DataFileCtrlReset(uint16_t n) { DataFileCtrl(n) = DataFileCtrlBlock{}; }

Status DataFileCtrlSave(uint16_t file, DataFileSaved& saved) {
  // Empty: record the block and both buffer halves under the resolved file number.
  if (!saved.filled) {
    uint16_t f = DictFileNumber(file);
    if (Status s = DictCheckField(f, kDictAnyField)) return s;
    StrPair buf = BufRecord(f, kBufBoth);
    if (!buf.ok()) return buf.len;
    saved.file = f;
    saved.ctrl = DataFileCtrl(f);
    saved.buffer = buf.str();
    saved.filled = true;
    return kOk;
  }
  DataFileCtrlBlock& cb = DataFileCtrl(saved.file);
  // The open flags and stream are taken from the file as it is now, because it may have been
  // opened or closed since the snapshot; putting back the old ones would describe handles that are
  // not there.
  const uint8_t flags = cb.open_flags;
  const uint16_t stream = cb.data_stream;
  cb = saved.ctrl;
  cb.open_flags = flags;
  cb.data_stream = stream;
  // A closed file holds no record, so the restored record number is dropped.
  if (stream == 0xFFFF) cb.recno = -1;
  saved.filled = false;
  return BufStore(saved.file, kBufBoth, StrOf(saved.buffer));
}

uint16_t DataFileKeyNumber(uint16_t file) {
  uint16_t f = DictFileNumber(file);
  if (f == 0 || !DictFileDefined(f)) return 0xFFFF;
  return DataFileCtrl(f).current_key;
}

uint16_t DataFileSetKeyNumber(uint16_t file, uint16_t key) {
  uint16_t f = DictFileNumber(file);
  if (f == 0 || !DictFileDefined(f)) return 0xFFFF;
  DataFileCtrlBlock& cb = DataFileCtrl(f);
  if (key != 0xFFFF) cb.current_key = key;
  // A key of 0, stored or still held, is raised to 1; with key 0xFFFF and a stored 0, the answer
  // is 1.
  if (cb.current_key == 0) cb.current_key = 1;
  return cb.current_key;
}

}  // namespace eng
