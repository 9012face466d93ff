/*
 * Answers questions about the dictionary from the shared core state. File descriptors sit at file
 * number - 1, and field and key descriptors at global indexes that sum the earlier files' counts.
 * Names, folders and relation texts are read from the dynamic string lists. Relation items are
 * found by their "bRcK" tag at the start of an item, and their number and expression are read from
 * there. Results built here are scratch texts.
 */
#include "data/dict/dict_query.h"

#include <algorithm>
#include <string>

#include "core/messages/err_register.h"
#include "core/store/dyn_strings.h"
#include "core/store/obj_table.h"
#include "core/store/runtime.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "core/text/str_format.h"
#include "core/text/str_items.h"
#include "core/text/str_keys.h"
#include "core/text/str_search.h"

namespace eng {

namespace {

// Every query reads the one dictionary held in Core(), so a load or define is seen at once by the
// next query.
DictState& D() { return Core().dict; }

// The relation tag found where an item starts: at the start of the text or
// right after one of ": &/", outside quotes. The position after the tag, or
// kNotFound.
uint16_t FindTagAtItem(StrPair text, StrPair tag) {
  uint32_t from = 0;
  while (from < text.len) {
    uint16_t p = StrFindFrom(text, static_cast<uint16_t>(from), tag, false);
    if (p == kNotFound) return kNotFound;
    // A match at position 0 is treated as preceded by ":", so a tag that opens the text counts.
    char before = p ? text.ptr[p - 1] : ':';
    if (before == ':' || before == ' ' || before == '&' || before == '/') {
      return static_cast<uint16_t>(p + tag.len);
    }
    // The search resumes one past a rejected match. For example, "12R1K3" searched for "2R1K"
    // finds it at 1 after "1", rejects it, and ends with kNotFound. The 32-bit position cannot
    // wrap.
    from = uint32_t(p) + 1;
  }
  return kNotFound;
}

}  // namespace

uint16_t DictFileCount() { return D().file_count; }

bool DictFileDefined(uint16_t n) { return n >= 1 && n <= D().file_count; }

uint16_t DictFileNumber(uint16_t n) {
  // 0 and numbers above the count both fall back to _CURFIL.
  if (DictFileDefined(n)) return n;
  return static_cast<uint16_t>(SysVarGet(kVarCurFil));
}

uint16_t DictSelectFile(uint16_t n) {
  // An undefined n leaves _CURFIL unchanged and returns it as it is.
  if (DictFileDefined(n)) SysVarSet(kVarCurFil, static_cast<int16_t>(n));
  return static_cast<uint16_t>(SysVarGet(kVarCurFil));
}

DictFileDesc DictFileDescOf(uint16_t n) {
  if (!DictFileDefined(n)) return {};
  const DictFileDesc* d = ObjTableGet<DictFileDesc>(kObjFileDescs, static_cast<uint16_t>(n - 1));
  // An element the table does not hold reads as the zero descriptor.
  return d ? *d : DictFileDesc{};
}

uint16_t DictRecordLength(uint16_t n) { return DictFileDescOf(n).record_length; }
uint16_t DictFieldCount(uint16_t n) { return DictFileDescOf(n).field_count; }

uint16_t DictKeyCount(uint16_t n) {
  // Only 255 is resolved to the current file here; another undefined number reads the zero
  // descriptor and gives 0 keys.
  if (n == 255) n = DictFileNumber(n);
  return DictFileDescOf(n).key_count;
}

uint16_t DictFieldIndex(uint16_t n, uint16_t field) {
  // The descriptions lie one after the other in their table: the earlier
  // files' field counts are summed in place (a missing one counts 0).
  uint32_t base = 0;
  // n - 1 is clamped to the file count, and 0 gives 0, so only defined earlier files are summed.
  const uint16_t before = static_cast<uint16_t>(std::min<uint32_t>(n ? n - 1u : 0u, D().file_count));
  // Also clamped to the size ObjTableInfo reports for table 0.
  const uint16_t stored = std::min(before, ObjTableInfo(kObjFileDescs, 0));
  if (const DictFileDesc* d = stored ? ObjTableGet<DictFileDesc>(kObjFileDescs, 0) : nullptr) {
    for (uint16_t i = 0; i < stored; ++i) base += d[i].field_count;
  }
  // For example, if files 1 and 2 have 4 and 6 fields, field 2 of file 3 is at 4 + 6 + 2 - 1 = 11.
  return static_cast<uint16_t>(base + field - 1u);
}

uint16_t DictKeyIndex(uint16_t n, uint16_t key) {
  // As DictFieldIndex: the earlier files' key counts summed in place.
  uint32_t base = 0;
  const uint16_t before = static_cast<uint16_t>(std::min<uint32_t>(n ? n - 1u : 0u, D().file_count));
  const uint16_t stored = std::min(before, ObjTableInfo(kObjFileDescs, 0));
  if (const DictFileDesc* d = stored ? ObjTableGet<DictFileDesc>(kObjFileDescs, 0) : nullptr) {
    for (uint16_t i = 0; i < stored; ++i) base += d[i].key_count;
  }
  return static_cast<uint16_t>(base + key - 1u);
}

DictFieldDesc DictField(uint16_t n, uint16_t field) {
  // The range check keeps a field number from reading into the next file's descriptors.
  if (field < 1 || field > DictFieldCount(n)) return {};
  const DictFieldDesc* d = ObjTableGet<DictFieldDesc>(kObjFieldDescs, DictFieldIndex(n, field));
  return d ? *d : DictFieldDesc{};
}

uint16_t DictFieldLength(uint16_t n, uint16_t field) { return DictField(n, field).length; }
uint16_t DictFieldOffset(uint16_t n, uint16_t field) { return DictField(n, field).offset; }
char DictFieldType(uint16_t n, uint16_t field) { return DictField(n, field).type; }

StrPair DictFieldName(uint16_t n, uint16_t field) {
  if (field < 1 || field > DictFieldCount(n)) return StrPair{};
  return DynStrGet(dl::kFieldNames, DictFieldIndex(n, field));
}

StrPair DictFileName(uint16_t n) {
  return DictFileDefined(n) ? DynStrGet(dl::kFileNames, static_cast<uint16_t>(n - 1)) : StrPair{};
}

StrPair DictFileFolder(uint16_t n) {
  return DictFileDefined(n) ? DynStrGet(dl::kFolders, static_cast<uint16_t>(n - 1)) : StrPair{};
}

StrPair DictRelationText(uint16_t n) {
  return DictFileDefined(n) ? DynStrGet(dl::kRelations, static_cast<uint16_t>(n - 1)) : StrPair{};
}

uint16_t DictFindField(uint16_t n, StrPair name) {
  if (!name.ok()) return kNotFound;
  uint16_t count = DictFieldCount(n);
  if (!count) return kNotFound;
  // A file's field names lie in consecutive slots starting at its field 1; the first equal name
  // wins.
  uint16_t base = DictFieldIndex(n, 1);
  for (uint16_t i = 0; i < count; ++i) {
    if (DynStrGet(dl::kFieldNames, static_cast<uint16_t>(base + i)).view() == name.view()) {
      return static_cast<uint16_t>(i + 1);
    }
  }
  return kNotFound;
}

// Exact case, like every DictFindField lookup.
uint16_t DictLineField(uint16_t n) { return DictFindField(n, StrOf("N_LINE")); }

Status DictFieldError(uint16_t n, uint16_t field) {
  ScratchScope scope;
  StrPair text = StrFormat(64, StrOf("(File:%s, Field:%s)"), {unsigned(n), unsigned(field)});
  return ErrIncident(kStDataOutBound, text, true);
}

Status DictCheckField(uint16_t n, uint16_t field) {
  // The any-field number is accepted only for a defined file.
  if (DictFileDefined(n) && (field == kDictAnyField || (field >= 1 && field <= DictFieldCount(n)))) {
    return kOk;
  }
  return DictFieldError(n, field);
}

Status DictCheckKey(uint16_t n, uint16_t key) {
  if (DictFileDefined(n) && key >= 1 && key <= DictKeyCount(n)) return kOk;
  // Unlike DictCheckField, no incident text is added.
  return kStDataOutBound;
}

DictKeyLayout DictKeyParts(uint16_t n, uint16_t key) {
  DictKeyLayout out;
  if (DictCheckKey(n, key)) return out;
  uint16_t idx = DictKeyIndex(n, key);
  const DictKeyDesc* k = ObjTableGet<DictKeyDesc>(kObjKeyDescs, idx);
  const DictKeyRanges* p = ObjTableGet<DictKeyRanges>(kObjKeyParts, idx);
  if (!k || !p) return out;
  // The stored part count is capped at five; all five pairs are copied regardless.
  out.count = static_cast<uint16_t>(k->part_count > kDictMaxKeyParts ? kDictMaxKeyParts : k->part_count);
  out.parts = *p;
  return out;
}

uint16_t DictKeyLength(uint16_t n, uint16_t key, uint16_t m) {
  DictKeyLayout k = DictKeyParts(n, key);
  uint16_t upto = k.count;
  // For a key with part lengths 4, 2 and 6: m = 2 gives 6; m = 0, 0xFFFF or 5 gives 12.
  if (m != 0 && m != 0xFFFF && m < upto) upto = m;
  uint32_t sum = 0;
  for (uint16_t i = 0; i < upto; ++i) sum += k.parts.part[i].length;
  return static_cast<uint16_t>(sum);
}

uint16_t DictFieldAtOffset(uint16_t n, uint16_t offset) {
  uint16_t count = DictFieldCount(n);
  for (uint16_t f = 1; f <= count; ++f) {
    DictFieldDesc d = DictField(n, f);
    // The first field whose end lies past offset. With field 1 at 0 (length 4) and field 2 at 4
    // (length 8), offset 5 gives field 2. A byte in a gap falls to the next field.
    if (uint32_t(d.offset) + d.length > offset) return f;
  }
  return 0;
}

DictKeyFieldList DictKeyFields(uint16_t n, uint16_t key) {
  DictKeyFieldList out;
  if (Status s = DictCheckKey(n, key)) {
    out.status = s;
    return out;
  }
  DictKeyLayout k = DictKeyParts(n, key);
  // A key without parts reports field 1.
  if (k.count == 0) {
    out.count = 1;
    out.field[0] = 1;
    return out;
  }
  for (uint16_t i = 0; i < k.count; ++i) {
    uint16_t f = DictFieldAtOffset(n, k.parts.part[i].offset);
    if (!f) {
      // A part starting beyond the last field ends the list with kStInternal.
      out.status = kStInternal;
      return out;
    }
    out.field[out.count++] = f;
  }
  return out;
}

uint16_t DictKeyByField(uint16_t n, uint16_t field) {
  uint16_t keys = DictKeyCount(n);
  for (uint16_t k = 1; k <= keys; ++k) {
    DictKeyFieldList f = DictKeyFields(n, k);
    // Keys whose field list fails are skipped.
    if (!f.status && f.count && f.field[0] == field) return k;
  }
  return 0;
}

uint16_t DictDateKey(uint16_t n) {
  uint16_t keys = DictKeyCount(n);
  for (uint16_t k = 1; k <= keys; ++k) {
    DictKeyFieldList f = DictKeyFields(n, k);
    if (!f.status && f.count && DictFieldType(n, f.field[0]) == 'D') return k;
  }
  // No match gives kNotFound here, not 0 as in DictKeyByField.
  return kNotFound;
}

uint16_t DictFileByName(StrPair text) {
  // An empty or failed text means the current file.
  if (!text.ok() || text.len == 0) return static_cast<uint16_t>(SysVarGet(kVarCurFil));
  // A first byte of 64 or below (digits, blanks, signs) reads the text as a number.
  if (text.at(0) <= 64) return static_cast<uint16_t>(StrToInt(text));
  std::string name(text.view());
  // Lower-cased to match the names as stored, unless the keep-case bit is set.
  if (!SysVarHas(kVarAuxStat, kAuxKeepNameCase)) {
    for (char& c : name) c = AsciiLower(c);
  }
  for (uint16_t f = 1; f <= D().file_count; ++f) {
    if (DictFileName(f).view() == name) return f;
  }
  return 0;
}

uint16_t DictFileOfLastName(StrPair list) {
  return DictFileByName(StrItem(list, ',', StrItemCount(list, ',')));
}

StrPair DictFileNames() {
  std::string out;
  for (uint16_t f = 1; f <= D().file_count; ++f) {
    if (f > 1) out += ',';
    out += DictFileName(f).view();
  }
  // Returned as a new scratch text, not a view into the store.
  return ScratchText(out);
}

StrPair DictFileRefSuffix(uint16_t n) {
  if (n == 0) return ScratchText("{}");
  return ScratchText("{" + std::to_string(n) + "}");
}

StrPair DictFieldQualName(uint16_t n, uint16_t field) {
  std::string out(DictFieldName(n, field).view());
  // The same suffix DictFileRefSuffix builds.
  out += n ? "{" + std::to_string(n) + "}" : std::string("{}");
  return ScratchText(out);
}

StrPair DictFileFieldText(uint16_t a, uint16_t b) {
  return ScratchText(std::to_string(a) + ";" + std::to_string(b));
}

uint16_t DictTypeWidth(char type, uint16_t length) {
  // For example, type '2' with length 7 gives 7 + 2 + 1 = 10.
  if (type >= '1' && type <= '8') return static_cast<uint16_t>(length + (type - '0') + 1);
  return length;
}

StrPair DictRelationTag(uint16_t b, uint16_t c) {
  return ScratchText(std::to_string(b) + "R" + std::to_string(c) + "K");
}

uint16_t DictRelationKey(uint16_t a, uint16_t b, uint16_t c) {
  StrPair text = DictRelationText(a);
  std::string tag = std::to_string(b) + "R" + std::to_string(c) + "K";
  // The tag counts only where an item starts, so "13R1K" is not taken for "3R1K".
  uint16_t after = FindTagAtItem(text, StrOf(tag));
  if (after == kNotFound) return 0;
  // The number read from the text right after the tag: with b = 3 and c = 2, "3R2K4=..." gives 4.
  return static_cast<uint16_t>(StrToInt(StrPair{text.ptr + after, static_cast<uint16_t>(text.len - after)}));
}

StrPair DictRelationExpr(uint16_t a, uint16_t b, uint16_t c) {
  uint16_t key = DictRelationKey(a, b, c);
  // No item for b and c gives an empty scratch text.
  if (!key) return ScratchText("");
  // The full item name "bRcKn" is the key StrKeyFind looks up in a's relation text.
  std::string name = std::to_string(b) + "R" + std::to_string(c) + "K" + std::to_string(key);
  ScratchScope scope;
  StrPair value = StrKeyFind(DictRelationText(a), StrOf(name));
  // A failed lookup is kept as the empty pair so the caller sees no expression.
  if (!value.ok()) return scope.Keep(StrPair{});
  return scope.Keep(value);
}

}  // namespace eng
