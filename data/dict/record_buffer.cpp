/*
 * Keeps each data file's working record and its saved copy as one element of the buffers string
 * list, exactly 2L bytes long, and reads and writes whole parts, single fields and key values in
 * it. Each public call resolves the file number and checks it against the dictionary before
 * touching bytes. OpenChecked then finds the element and refuses it unless its length is exactly
 * 2L. The pointer it gives aims into the string store, so writes land in place but last only until
 * the store changes.
 */
#include "data/dict/record_buffer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/messages/err_register.h"
#include "core/numbers/field_compat.h"
#include "core/numbers/field_format.h"
#include "core/store/dyn_strings.h"
#include "core/text/scratch_arena.h"
#include "data/dict/buf_format.h"
#include "data/dict/dict_query.h"
#include "data/dict/dict_types.h"

namespace eng {

namespace {

// The buffer of a resolved, checked file: its bytes and the record length.
struct Buffer {
  // Non-zero when resolving, checking or the length test failed; data is then null and must not be
  // used.
  Status status = kOk;
  uint16_t file = 0;
  uint16_t length = 0;  // L
  char* data = nullptr;  // 2L bytes, null when L is 0
};

// The buffer of file n, already resolved by DictFileNumber and checked by
// DictCheckField (the field readers check before they open).
Buffer OpenChecked(uint16_t n) {
  Buffer b;
  b.file = n;
  b.length = DictRecordLength(b.file);
  StrPair stored = DynStrGet(dl::kBuffers, static_cast<uint16_t>(b.file - 1));
  // A buffer of any other length, such as an empty element, is not initialised; with L = 40
  // exactly 80 bytes are needed.
  if (stored.len != uint32_t(b.length) * 2) {
    b.status = kStFileNotInit;
    return b;
  }
  // The buffers are this file's own list: the view of the element is its
  // storage (what DynStrData would give, without a second lookup).
  b.data = b.length ? const_cast<char*>(stored.ptr) : nullptr;
  return b;
}

Buffer Open(uint16_t file, uint16_t field = kDictAnyField) {
  // A defined file is its own number and passes the check for any field.
  if (field == kDictAnyField && DictFileDefined(file)) return OpenChecked(file);
  Buffer b;
  // Otherwise the file is resolved and checked for this very field; a failing check's status comes
  // back with data null.
  b.file = DictFileNumber(file);
  if ((b.status = DictCheckField(b.file, field))) return b;
  return OpenChecked(b.file);
}

// Start and length of part 1, 2 or 3; false for any other part.
bool PartRange(const Buffer& b, uint16_t part, uint32_t* start, uint32_t* len) {
  switch (part) {
    // With L = 40, part 1 is bytes 0 to 39, part 2 is bytes 40 to 79, and part 3 is all 80 bytes.
    case kBufCurrent: *start = 0; *len = b.length; return true;
    case kBufSaved: *start = b.length; *len = b.length; return true;
    case kBufBoth: *start = 0; *len = uint32_t(b.length) * 2; return true;
    default: return false;
  }
}

// Records the failed field write under the buffer-field module, then passes the status on so
// callers can return it in one expression.
Status RecordFieldFailure(Status s) {
  ErrSetLast(1, kModBufferFld, kStBadFileNumber, s);
  return s;
}

}  // namespace

Status BufInit(uint16_t file) {
  uint16_t n = DictFileNumber(file);
  if (Status s = DictCheckField(n, kDictAnyField)) return s;
  // 2L blanks is exactly the length OpenChecked accepts; with L of 0 the element is empty, which
  // still matches.
  std::string blanks(size_t(DictRecordLength(n)) * 2, ' ');
  return DynStrSet(dl::kBuffers, static_cast<uint16_t>(n - 1), StrOf(blanks));
}

StrPair BufRecord(uint16_t file, uint16_t part) {
  Buffer b = Open(file);
  if (b.status) return StrFail(b.status);
  uint32_t start, len;
  if (!PartRange(b, part, &start, &len)) return StrFail(kStDataError);
  // A file with L of 0 gives an empty, successful text rather than a failure.
  if (!b.data) return StrPair{};
  return StrMake(b.data + start, len);
}

Status BufStore(uint16_t file, uint16_t part, StrPair text) {
  if (!text.ok()) return StrError(text);
  Buffer b = Open(file);
  if (b.status) return b.status;
  uint32_t start, len;
  if (!PartRange(b, part, &start, &len)) return kStDataError;
  // A shorter text overwrites only the start of the part; a longer one is cut, so 50 bytes into
  // part 1 with L = 40 writes 40. memmove allows a text that overlaps the buffer, such as a view
  // from BufRecord.
  uint32_t n = text.len < len ? text.len : len;
  if (n) std::memmove(b.data + start, text.ptr, n);
  return kOk;
}

char* BufBytes(uint16_t file, uint16_t* length) {
  Buffer b = Open(file);
  *length = b.status ? 0 : b.length;
  return b.status ? nullptr : b.data;
}

Status BufCopyPart(uint16_t file, uint16_t mode) {
  Buffer b = Open(file);
  if (b.status) return b.status;
  // The mode is checked after Open, so a bad file's status wins over a bad mode.
  if (mode != 1 && mode != 2) return kStDataError;
  if (!b.data) return kOk;
  if (mode == 1) {
    std::memcpy(b.data + b.length, b.data, b.length);
  } else {
    std::memcpy(b.data, b.data + b.length, b.length);
  }
  return kOk;
}

Status BufBlank(uint16_t file, uint16_t part) {
  Buffer b = Open(file);
  if (b.status) return b.status;
  if (!b.data) return kOk;
  std::memset(b.data, ' ', size_t(b.length) * 2);
  // Byte 0 is the current record's first byte, so the current record, not the saved copy, becomes
  // empty.
  if (part == kBufSaved) b.data[0] = kRecordDeleted;
  return kOk;
}

Status BufChanged(uint16_t file) {
  Buffer b = Open(file);
  if (b.status) return b.status;
  if (!b.data) return 0;
  return std::memcmp(b.data, b.data + b.length, b.length) != 0 ? 1 : 0;
}

StrPair BufFieldText(uint16_t file, uint16_t field, uint16_t part) {
  uint16_t n = DictFileNumber(file);
  // kDictAnyField is refused even if the check lets it pass, and only then is DictFieldError
  // called. Either way the check's own status is dropped for kStBadFileNumber.
  if (DictCheckField(n, field) || field == kDictAnyField) {
    if (field == kDictAnyField) DictFieldError(n, field);
    return StrFail(kStBadFileNumber);
  }
  Buffer b = OpenChecked(n);
  if (b.status) return StrFail(b.status);
  // Part 3 is accepted but read like part 1, since base is 0 for anything but part 2.
  if (part != kBufCurrent && part != kBufSaved && part != kBufBoth) return StrFail(kStDataError);
  DictFieldDesc d = DictField(n, field);
  uint32_t base = part == kBufSaved ? b.length : 0;
  if (!b.data || d.length == 0) return StrPair{};
  return StrMake(b.data + base + d.offset, d.length);
}

StrPair BufGetField(uint16_t file, uint16_t field) {
  uint16_t n = DictFileNumber(file);
  StrPair text = BufFieldText(n, field, kBufCurrent);
  if (!text.ok()) return text;
  return BufReadConvert(DictFieldType(n, field), text);
}

StrPair BufGetFieldOf(uint16_t file, const DictFieldDesc& desc) {
  uint16_t n = DictFileNumber(file);
  // A doubtful field goes through BufGetField so its failure matches. A good one uses desc's
  // offset, length and type without a second lookup.
  if (DictCheckField(n, desc.field) || desc.field == kDictAnyField) return BufGetField(file, desc.field);
  Buffer b = OpenChecked(n);
  if (b.status) return StrFail(b.status);
  // An empty field still goes through the conversion, so its type decides what empty reads as.
  if (!b.data || desc.length == 0) return BufReadConvert(desc.type, StrPair{});
  return BufReadConvert(desc.type, StrMake(b.data + desc.offset, desc.length));
}

bool BufFieldView(uint16_t file, const DictFieldDesc& desc, StrPair* view) {
  if (desc.field == kDictAnyField || desc.length == 0) return false;
  // Only date and "N" fields may be converted by the read.
  const char t = desc.type;
  if ((t == 'F' || t == 'f' || t == 'N' || t == 'n') && CompatFieldConverts(t)) return false;
  const uint16_t n = DictFileNumber(file);
  // One look at the file's description checks the field and gives the
  // record length (an undefined file's description has no fields).
  const DictFileDesc fd = DictFileDescOf(n);
  if (desc.field < 1 || desc.field > fd.field_count) {
    DictCheckField(n, desc.field);  // tells the incident as the check does
    return false;
  }
  const uint32_t length = fd.record_length;
  const StrPair stored = DynStrGet(dl::kBuffers, static_cast<uint16_t>(n - 1));
  // The field must also lie wholly inside part 1: offset 30 with length 15 and L = 40 reaches 45
  // and is refused, leaving BufGetFieldOf to decide.
  if (length == 0 || stored.len != length * 2 || uint32_t(desc.offset) + desc.length > length) return false;
  *view = StrPair{stored.ptr + desc.offset, desc.length};
  return true;
}

Status BufSetField(uint16_t file, uint16_t field, StrPair value) {
  if (!value.ok()) return RecordFieldFailure(StrError(value));
  uint16_t n = DictFileNumber(file);
  if (field == kDictAnyField) return RecordFieldFailure(DictFieldError(n, field));
  // Opening with the field number checks this field, not only the file.
  Buffer b = Open(n, field);
  if (b.status) return RecordFieldFailure(b.status);
  DictFieldDesc d = DictField(n, field);
  ScratchScope scope;
  StrPair stored = BufFormatForField(d.type, value, d.length);
  if (!stored.ok()) return RecordFieldFailure(StrError(stored));
  // The store has not changed since Open: the buffer's address still holds.
  uint32_t room = d.offset < b.length ? b.length - d.offset : 0;
  uint32_t n_bytes = stored.len < room ? stored.len : room;
  if (n_bytes) std::memcpy(b.data + d.offset, stored.ptr, n_bytes);
  return kOk;
}

Status BufSetFieldNumber(uint16_t file, uint16_t field, DecValue value) {
  const uint16_t n = DictFileNumber(file);
  if (field != kDictAnyField) {
    Buffer b = Open(n, field);
    const DictFieldDesc d = b.status ? DictFieldDesc{} : DictField(n, field);
    // The fast path writes the number in place only when the field lies within part 1 and
    // FmtFieldNumber succeeds. Everything else, kDictAnyField and failures included, falls back to
    // text through BufSetField, which reports any error.
    if (b.data && uint32_t(d.offset) + d.length <= b.length &&
        FmtFieldNumber(d.type, value, DecPrecis(), d.length, b.data + d.offset))
      return kOk;
  }
  ScratchScope scope;
  StrPair text = DecToText(value);
  if (!text.ok()) return StrError(text);
  return BufSetField(file, field, text);
}

Status BufKeyValueInto(uint16_t file, uint16_t key, StrPair record, std::string& out) {
  // Clearing first leaves out empty on every failure; the file is checked before the key.
  out.clear();
  if (!record.ok()) return StrError(record);
  uint16_t n = DictFileNumber(file);
  if (Status s = DictCheckField(n, kDictAnyField)) return s;
  if (Status s = DictCheckKey(n, key)) return s;
  BufKeyValueOf(DictKeyParts(n, key), record, out);
  return kOk;
}

void BufKeyValueOf(const DictKeyLayout& k, StrPair record, std::string& out) {
  out.clear();
  for (uint16_t i = 0; i < k.count; ++i) {
    const DictKeyPart p = k.parts.part[i];
    // The part's bytes within the record, blanks for what lies past its end.
    const size_t from = std::min<size_t>(p.offset, record.len);
    // With a 10-byte record, a part at offset 8 of length 4 gives 2 bytes and 2 blanks; a part at
    // offset 12 gives 0 bytes and 4 blanks.
    const size_t have = std::min<size_t>(size_t(p.offset) + p.length, record.len) - from;
    out.append(record.ptr + from, have);
    if (have < p.length) out.append(p.length - have, ' ');
  }
}

StrPair BufKeyValue(uint16_t file, uint16_t key, StrPair record) {
  if (!record.ok()) return record;
  std::string out;
  if (Status s = BufKeyValueInto(file, key, record, out)) return StrFail(s);
  // The key is copied into a scratch entry so the result outlives the local string.
  return ScratchText(out);
}

StrPair BufFileKeyValue(uint16_t file, uint16_t key) {
  StrPair record = BufRecord(file, kBufCurrent);
  if (!record.ok()) return record;
  return BufKeyValue(file, key, record);
}

Status BufSetKeyFields(uint16_t file, uint16_t key, StrPair value) {
  if (!value.ok()) return StrError(value);
  uint16_t n = DictFileNumber(file);
  if (Status s = DictCheckField(n, kDictAnyField)) return s;
  DictKeyFieldList fields = DictKeyFields(n, key);
  if (fields.status) return fields.status;
  std::string v(value.view());  // the value may lie in the buffer being written
  size_t pos = 0;
  // Pieces are cut in key order by each field's length. A short value stops early and leaves the
  // later key fields as they were; a short last piece is formatted to its field's length by
  // BufSetField.
  for (uint16_t i = 0; i < fields.count && pos < v.size(); ++i) {
    uint16_t f = fields.field[i];
    size_t len = DictFieldLength(n, f);
    std::string piece = v.substr(pos, len);
    if (Status s = BufSetField(n, f, StrOf(piece))) return s;
    pos += len;
  }
  return kOk;
}

Status BufBlankAndSetKey(uint16_t file, uint16_t key, StrPair text, uint16_t flags) {
  // Only bit 1 of flags counts; without it the buffer is left alone and 0 is returned.
  if (!(flags & 1)) return kOk;
  // Blanking both halves first leaves the key fields as the record's only content.
  if (Status s = BufBlank(file, kBufBoth)) return s;
  return BufSetKeyFields(file, key, text);
}

}  // namespace eng
