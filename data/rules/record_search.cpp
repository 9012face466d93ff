/*
 * Runs record searches under a condition. DataFileSearchFirst and DataFileSearchNext choose
 * between two paths. The key-ordered path positions by key, then loops through DataFileSearch and
 * DataFileSearchLoop, calling a mover and testing the bound and the condition each round. The
 * unindexed path, ReadForward, reads raw records in order. Both report to an optional progress
 * callback whose non-zero status ends the search, and both leave their result in the record buffer
 * and in the file slot's control fields.
 */
#include "data/rules/record_search.h"

#include "core/expr/exp_eval.h"
#include "core/numbers/date_text.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/text/scratch_arena.h"
#include "data/dict/dict_query.h"
#include "data/dict/record_buffer.h"
#include "data/files/key_index.h"
#include "data/records/file_ctrl.h"
#include "data/records/record_layer.h"

namespace eng {

namespace {

// A failure pair becomes an empty string.
std::string Copy(StrPair p) { return p.ok() ? p.str() : std::string(); }

void RememberCondition(const std::string& condition) {
  DynStrSet(sl::kWork, sl::kFileRelKey, StrOf(condition));
}

// The move of every round after the first: first and last go on in their
// direction; anything without a direction has nowhere to go (0).
uint16_t RoundMove(uint16_t flags) {
  switch (flags & kNdxMoveMask) {
    case kNdxNext:
    case kNdxFirst:
      return kNdxNext;
    case kNdxPrevious:
    case kNdxLast:
      return kNdxPrevious;
    default:
      return 0;
  }
}

// Having no callback counts as 0, so the search goes on.
Status Progress(const DataFileProgressFn& progress, const std::string& text) {
  return progress ? progress(StrOf(text)) : Status{kOk};
}

// The callback told of the record in file f's buffer, its key field's text
// worked out only when there is a callback to see it.
Status ProgressAt(const DataFileProgressFn& progress, uint16_t f) {
  return progress ? progress(StrOf(DataFileKeyFieldText(f))) : Status{kOk};
}

// Reads forward from record `from`: deleted records and records that fail
// the condition are passed over (the callback sees each), the first match is
// left in the buffer (0); the end blanks the buffer (2).
Status ReadForward(uint16_t f, int64_t from, const std::string& condition,
                   const DataFileProgressFn& progress) {
  DataFileSlot& s = DataFileSlotOf(f);
  if (!s.store.IsOpen()) return kStFileNotInit;
  DataRecordFile& records = s.store.Records();
  const int64_t count = records.Count();
  if (count < 0) return kStRead;
  std::string rec(s.store.Layout().record_length, ' ');
  for (int64_t r = from < 0 ? 0 : from; r < count; ++r) {
    if (Status st = records.ReadRecNo(r, rec.data())) return st;
    // A record whose first byte is the deleted mark is passed over; the callback sees an empty
    // text for it.
    if (rec.empty() || rec[0] == kRecordDeleted) {
      if (Status p = Progress(progress, std::string())) return p;
      continue;
    }
    // The buffer, recno and found status are set before the condition is evaluated, so the
    // condition tests this record.
    if (Status st = BufStore(f, kBufBoth, StrOf(rec + rec))) return st;
    s.ctrl.recno = int32_t(r);
    s.ctrl.last_status = kNdxFound;
    Status holds = ExpEvalCond(StrOf(condition));
    // Statuses from kStFirstError up are failures, 1 means the condition held, and any other value
    // means it did not.
    if (holds >= kStFirstError) return holds;
    if (holds == 1) return kOk;
    if (Status p = ProgressAt(progress, f)) return p;
  }
  s.ctrl.recno = -1;
  s.ctrl.last_status = kNdxPastEnd;
  BufInit(f);
  return kStEndOfData;
}

bool Unindexed(uint16_t f) {
  DataFileSlot& s = DataFileSlotOf(f);
  return s.store.IsOpen() && (s.store.Flags() & kOpenNoIndex);
}

}  // namespace

Status DataFileSearchLoop(uint16_t file, uint16_t flags, StrPair condition, StrPair bound,
                          const DataFileProgressFn& progress, DataFileMoverFn mover) {
  if (!bound.ok()) return StrError(bound);
  if (!condition.ok()) return StrError(condition);
  // Copied to owned strings; the StrOf views passed in each round point into these.
  const std::string cond = condition.str(), limit = bound.str();
  if (!mover) mover = DataFileMoveInRange;
  for (;;) {
    if (flags & kSearchMoveFirst) {
      Status st = mover(file, flags, StrOf(limit));
      // Statuses below kStFirstError, such as an end of data, do not stop the loop here; they go
      // on to the bound check.
      if (st >= kStFirstError) return st;
      if (Status p = ProgressAt(progress, file)) return p;
    }
    if (Status st = DataFileKeyBeyond(file, flags, StrOf(limit))) return st;
    Status holds = ExpEvalCond(StrOf(cond));
    if (holds >= kStFirstError) return holds;
    if (holds == 1) return kOk;
    const uint16_t move = RoundMove(flags);
    if (move == 0) return kStEndOfData;
    // From the second round on, the move becomes next or previous with the move-first flag. So
    // kNdxFirst without 0x80 tests the current record, then steps next.
    flags = uint16_t((flags & ~kNdxMoveMask) | move | kSearchMoveFirst);
  }
}

Status DataFileSearch(uint16_t file, uint16_t flags, StrPair condition, StrPair bound,
                      const DataFileProgressFn& progress) {
  if (!condition.ok()) return StrError(condition);
  const std::string cond = condition.str();
  // Remembered before the search runs, whether or not it finds a match.
  RememberCondition(cond);
  return DataFileSearchLoop(file, flags, StrOf(cond), bound, progress, DataFileMoveInRange);
}

Status DataFileSearchNext(uint16_t file, bool indexed, StrPair condition, StrPair bound,
                          int32_t position, const DataFileProgressFn& progress) {
  const uint16_t f = DictFileNumber(file);
  if (Status st = DictCheckField(f, kDictAnyField)) return st;
  if (!condition.ok()) return StrError(condition);
  // The indexed request is honoured only when the file was not opened with kOpenNoIndex.
  if (indexed && !Unindexed(f))
    return DataFileSearch(f, kNdxNext | kSearchMoveFirst, condition, bound, progress);
  const std::string cond = condition.str();
  RememberCondition(cond);
  // Resumes one after the given position, so -1 starts at record 0; the int64 sum cannot overflow.
  return ReadForward(f, int64_t(position) + 1, cond, progress);
}

Status DataFileSearchFirst(uint16_t file, uint16_t key, StrPair value, StrPair condition,
                           StrPair bound, const DataFileProgressFn& progress) {
  const uint16_t f = DictFileNumber(file);
  if (Status st = DictCheckField(f, kDictAnyField)) return st;
  if (!condition.ok()) return StrError(condition);
  if (!value.ok()) return StrError(value);
  const std::string cond = condition.str();
  // Key 0 or an unindexed file scans from record 0, and here the condition is remembered only when
  // a match is found.
  if (key == 0 || Unindexed(f)) {
    Status st = ReadForward(f, 0, cond, progress);
    if (st == kOk) RememberCondition(cond);
    return st;
  }
  const std::string v = value.str(), limit = Copy(bound);
  // Results from kStEndOfData up end the search. Lower ones leave the located record, which the
  // loop tests without moving first because the flags lack 0x80.
  Status st = DataFileLocate(f, key, StrOf(v), 2);
  if (st >= kStEndOfData) return st;
  return DataFileSearch(f, kNdxNext, StrOf(cond), StrOf(limit), progress);
}

// "AB" gives "AC" and "A\xFF" gives "B"; in other modes a failure pair comes back as an empty
// string.
std::optional<std::string> DataFileKeyAfterPrefix(StrPair value, uint16_t mode) {
  std::string v = Copy(value);
  if (mode != 2) return v;
  while (!v.empty() && static_cast<unsigned char>(v.back()) == 0xFF) v.pop_back();
  if (v.empty()) return std::nullopt;
  v.back() = char(static_cast<unsigned char>(v.back()) + 1);
  return v;
}

std::string DataFileKeyFieldText(uint16_t file) {
  const uint16_t f = DictFileNumber(file);
  // Any failure gives an empty text: a bad file, no key fields, or an unreadable field.
  if (DictCheckField(f, kDictAnyField)) return std::string();
  ScratchScope scope;
  DictKeyFieldList fields = DictKeyFields(f, DataFileKeyNumber(f));
  if (fields.status || fields.count == 0) return std::string();
  const uint16_t field = fields.field[0];
  StrPair text = BufFieldText(f, field, kBufCurrent);
  if (!text.ok()) return std::string();
  std::string out = text.str();
  // Only a non-blank D field is reformatted; if the formatting fails, the raw text is kept.
  if (DictFieldType(f, field) == 'D' && out.find_first_not_of(' ') != std::string::npos) {
    StrPair shown = FmtDate(StrOf(out), 2);
    if (shown.ok()) out = shown.str();
  }
  return out;
}

}  // namespace eng
