/*
 * Keeps up to kSelSlots lists of record numbers in a SelState that is created on first use and
 * held by Core().selections. Each file's control block holds a three-entry stack of slot + 1
 * values. SelBuild pushes that stack, takes a slot from FreeSlot and fills it through SelCollect,
 * which locates a start key and then searches forward. SelGoto and SelFieldText read entries back
 * by index, and SelFree clears the slot and pops the stack. A slot is free when it is not in use
 * or when its owner's stack no longer names it, so a slot is reclaimed without an explicit free.
 * DataFileDeleteWhere is a build, delete and free sequence on top of these.
 */
#include "data/rules/selection_set.h"

#include <array>
#include <memory>
#include <new>
#include <vector>

#include "core/store/runtime.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "data/dict/dict_query.h"
#include "data/dict/record_buffer.h"
#include "data/files/key_index.h"
#include "data/records/file_ctrl.h"
#include "data/records/record_layer.h"
#include "data/rules/record_search.h"

namespace eng {

namespace {

struct SelSlot {
  bool in_use = false;
  uint16_t owner = 0;  // the file the selection belongs to
  // count always equals list.size(): it rises only after a successful push and is reset by Clear.
  uint16_t count = 0;
  std::vector<uint32_t> list;
};

struct SelState {
  std::array<SelSlot, kSelSlots> slots;
};

// The state is held behind shared_ptr<void> and cast back on each call.
SelState& State() {
  std::shared_ptr<void>& p = Core().selections;
  if (!p) p = std::make_shared<SelState>();
  return *static_cast<SelState*>(p.get());
}

void Clear(SelSlot& s) {
  s.in_use = false;
  s.owner = 0;
  s.count = 0;
  // Swapping with an empty vector also releases the capacity, which clear() would keep.
  std::vector<uint32_t>().swap(s.list);
}

// Whether a file's selection stack holds the slot.
bool FileHolds(uint16_t f, uint16_t slot) {
  // An owner that is out of range holds nothing, so its slot counts as free.
  if (f == 0 || f > DictFileCount()) return false;
  for (uint16_t v : DataFileCtrl(f).selection)
    if (v == slot + 1) return true;
  return false;
}

// The first slot not in use, or whose file no longer refers to it.
int FreeSlot() {
  SelState& st = State();
  for (uint16_t i = 0; i < kSelSlots; ++i) {
    SelSlot& s = st.slots[i];
    // A reclaimed slot is not cleared here; SelCollect clears it before filling it.
    if (!s.in_use || !FileHolds(s.owner, i)) return i;
  }
  return -1;
}

// The slot of the file's current selection, checked to be the file's.
SelSlot* Current(uint16_t f) {
  const uint16_t v = DataFileCtrl(f).selection[0];
  // 0 means no selection; a value above kSelSlots is not a slot.
  if (v == 0 || v > kSelSlots) return nullptr;
  SelSlot& s = State().slots[v - 1];
  // The owner check keeps a file from reading a slot that has since been reused by another file.
  return (s.in_use && s.owner == f) ? &s : nullptr;
}

Status Resolve(uint16_t file, uint16_t* f) {
  *f = DictFileNumber(file);
  return DictCheckField(*f, kDictAnyField);
}

Status Append(SelSlot& s, uint32_t recno) {
  try {
    // Capacity grows by kSelGrowth at counts 0, 32, 64 and so on. Example: at count 32 it is
    // reserved to 64.
    if (s.count % kSelGrowth == 0) s.list.reserve(size_t(s.count) + kSelGrowth);
    s.list.push_back(recno);
  } catch (const std::bad_alloc&) {
    return kStOutOfMemory;
  }
  ++s.count;
  return kOk;
}

}  // namespace

Status SelCollect(uint16_t slot, uint16_t file, uint16_t key, StrPair from, StrPair to, uint16_t maximum,
                  uint16_t mode, StrPair condition) {
  if (slot >= kSelSlots) return kStDataOutBound;
  uint16_t f = 0;
  if (Status st = Resolve(file, &f)) return st;
  if (!from.ok()) return StrError(from);
  if (!to.ok()) return StrError(to);
  if (!condition.ok()) return StrError(condition);
  SelSlot& s = State().slots[slot];
  // Another file's live selection is never overwritten.
  if (s.in_use && s.owner != f && FileHolds(s.owner, slot)) return kStDataOutBound;
  // The block is saved after the clear so that a collection finding nothing can put it back.
  Clear(s);
  s.in_use = true;
  s.owner = f;
  const std::string limit = to.str(), cond = condition.str();
  DataFileCtrlBlock& cb = DataFileCtrl(f);
  DataFileSaved kept;
  if (Status st = DataFileCtrlSave(f, kept)) return st;

  Status st = kStEndOfData;
  // Without a start key the status stays end of data and the loop never runs.
  if (std::optional<std::string> start = DataFileKeyAfterPrefix(from, mode))
    st = DataFileLocate(f, key, StrOf(*start), 2);
  uint16_t flags = kNdxNext;
  while (s.count < maximum && st < kStEndOfData) {
    st = DataFileSearch(f, flags, StrOf(cond), StrOf(limit), nullptr);
    // The first search omits kSearchMoveFirst, so the located record is tested before any move.
    flags = kNdxNext | kSearchMoveFirst;
    if (st != kOk) break;
    // A search result without a record number is skipped rather than stored.
    if (cb.recno < 0) continue;
    if (Status as = Append(s, uint32_t(cb.recno))) {
      st = as;
      break;
    }
  }
  // Any records collected keep the buffer on the last one examined. An out-of-memory failure still
  // returns 145 and keeps the list.
  if (s.count > 0 && (st < kStFirstError || st == kStOutOfMemory)) {
    cb.last_status = kNdxFound;
    return st == kStOutOfMemory ? st : Status{kOk};
  }
  // Nothing collected: the buffer and control block go back to their saved state.
  DataFileCtrlSave(f, kept);
  return st >= kStFirstError ? st : Status{kStEndOfData};
}

Status SelBuild(uint16_t file, uint16_t key, StrPair from, StrPair to, uint16_t maximum, uint16_t mode,
                StrPair condition) {
  uint16_t f = 0;
  if (Status st = Resolve(file, &f)) return st;
  // 0xFFFF means the file's current key.
  const uint16_t k = key == 0xFFFF ? DataFileKeyNumber(f) : key;
  if (DictKeyParts(f, k).count == 0) return kStDataError;
  DataFileSetKeyNumber(f, k);
  std::array<uint16_t, 3>& stack = DataFileCtrl(f).selection;
  if (stack[0] != 0) {
    // Example: [5,2,0] becomes [0,5,2], while [5,2,7] is refused.
    if (stack[kSelNesting - 1] != 0) return kStDataOutBound;
    stack[2] = stack[1];
    stack[1] = stack[0];
    stack[0] = 0;
  }
  const int slot = FreeSlot();
  if (slot < 0) return kStDataOutBound;
  stack[0] = uint16_t(slot + 1);
  Status st = SelCollect(uint16_t(slot), f, k, from, to, maximum, mode, condition);
  SelSlot& s = State().slots[slot];
  // On failure the slot is cleared and the top entry set to 0, but the stack stays pushed for the
  // following SelFree.
  if (st == kOk || (st == kStOutOfMemory && s.count > 0)) return st;
  Clear(s);
  DataFileCtrl(f).selection[0] = 0;
  return st;
}

uint16_t SelCount(uint16_t file) {
  uint16_t f = 0;
  if (Resolve(file, &f)) return 0;
  const SelSlot* s = Current(f);
  return s ? s->count : 0;
}

int SelCurrentSlot(uint16_t file) {
  uint16_t f = 0;
  if (Resolve(file, &f)) return -1;
  const uint16_t v = DataFileCtrl(f).selection[0];
  // An entry whose slot was reused gives -1.
  return Current(f) ? int(v) - 1 : -1;
}

size_t SelCapacity(uint16_t slot) {
  return slot < kSelSlots ? State().slots[slot].list.capacity() : 0;
}

Status SelGoto(uint16_t file, uint16_t part, uint32_t i) {
  uint16_t f = 0;
  if (Status st = Resolve(file, &f)) return st;
  const SelSlot* s = Current(f);
  if (!s || i >= s->count) return kStDataOutBound;
  // Only the current and saved bits are kept, and at least one must remain.
  part &= kBufBoth;
  if (part == 0) return kStDataOutBound;
  DataFileSlot& d = DataFileSlotOf(f);
  if (!d.store.IsOpen()) return kStFileNotInit;
  std::string rec;
  const uint32_t r = s->list[i];
  if (Status st = d.store.Read(r, &rec)) return st;
  // The first byte of the stored record marks it deleted.
  if (!rec.empty() && rec[0] == kRecordDeleted) return kStEndOfData;  // deleted since
  // The record text is doubled so that one store fills both parts.
  if (part == kBufBoth) rec += rec;
  if (Status st = BufStore(f, part, StrOf(rec))) return st;
  // recno and the last status change only when the current part is written.
  if (part & kBufCurrent) {
    d.ctrl.recno = int32_t(r);
    d.ctrl.last_status = kNdxFound;
  }
  return kOk;
}

std::string SelFieldText(uint16_t file, uint32_t i, uint16_t field) {
  uint16_t f = 0;
  if (Resolve(file, &f)) return std::string();
  // As a side effect, this moves the file's current record to entry i.
  if (SelGoto(f, kBufCurrent, i) != kOk) return std::string();
  ScratchScope scope;
  StrPair t = BufFieldText(f, field, kBufCurrent);
  return t.ok() ? t.str() : std::string();
}

Status SelFree(uint16_t file) {
  uint16_t f = 0;
  if (Status st = Resolve(file, &f)) return st;
  // The slot is cleared only if it is this file's, but the stack pops either way.
  if (SelSlot* s = Current(f)) Clear(*s);
  std::array<uint16_t, 3>& stack = DataFileCtrl(f).selection;
  stack[0] = stack[1];
  stack[1] = stack[2];
  stack[2] = 0;
  return kOk;
}

Status DataFileDeleteWhere(uint16_t file, uint16_t key, StrPair value, StrPair condition) {
  uint16_t f = 0;
  if (Status st = Resolve(file, &f)) return st;
  if (!value.ok()) return StrError(value);
  const std::string v = value.str();
  // A build refused before it took a place (a key without parts, the stack
  // full) leaves the stack as it was: freeing then would drop the caller's
  // own selection.
  const std::array<uint16_t, 3> before = DataFileCtrl(f).selection;
  Status st = SelBuild(f, key, StrOf(v), StrOf(v), 0xFFFF, 3, condition);
  // A failed build that pushed the stack still needs the free, to pop it back.
  const bool took_place = st == kOk || DataFileCtrl(f).selection != before;
  if (st == kOk) {
    const uint16_t n = SelCount(f);
    for (uint16_t i = 0; i < n && st == kOk; ++i) {
      // Both parts hold the record before it is deleted, and the first failure ends the loop.
      st = SelGoto(f, kBufBoth, i);
      if (st == kOk) st = DataFileDelete(f, 0);
    }
  }
  if (took_place) SelFree(f);
  return st;
}

Status DataFileReadByKeyText(uint16_t file, uint16_t key, StrPair text) {
  uint16_t f = 0;
  if (Status st = Resolve(file, &f)) return st;
  if (!text.ok()) return StrError(text);
  // A text of blanks names no key: it would make a record with a blank key.
  if (StrTrim(text, 3).empty()) return kStDataError;
  const std::string t = text.str();
  Status st = DataFileLocate(f, key, StrOf(t), 1);
  // A found record, or an error, is returned as it is.
  if (st == kNdxFound || st >= kStFirstError) return st;
  const uint16_t k = DataFileKeyNumber(f);
  // The blank record gets the text in the fields of the file's current key, and recno -1 makes it
  // an addition.
  DataFileCtrl(f).recno = -1;
  if (Status bs = BufBlankAndSetKey(f, k, StrOf(t), 1)) return bs;
  if (Status ks = BufSetKeyFields(f, k, StrOf(t))) return ks;
  return DataFileAddRecord(f);
}

}  // namespace eng
