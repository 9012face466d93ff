/*
 * Stores dimensioned arrays: each array's DimDescriptor sits in the object table kObjArrays under
 * the array variable's index, and its elements in a byte block at the same index of
 * Core().arrays.blocks. Elements have fixed widths: integer arrays use 2 bytes, number arrays
 * 8-byte DecValues, and text arrays the length of their initial text. Names reach the data through
 * VarLookup, then Desc for the descriptor and ElementAddr for a row-major element address. DimRead
 * and DimAssign evaluate index arguments with DimEvalIndexes and move values between elements and
 * the evaluator. The "_#" system array is created on first use, and DimRead creates any other
 * undeclared array with the read's indexes as its sizes.
 */
#include "core/store/arrays.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "core/expr/exp_eval.h"
#include "core/messages/err_register.h"
#include "core/numbers/num_text.h"
#include "core/store/obj_table.h"
#include "core/store/runtime.h"
#include "core/store/var_store.h"
#include "core/text/scratch_arena.h"

namespace eng {

namespace {

// The system array's name; "_#" is accepted as another spelling of it.
constexpr char kSystemArray[] = "_#(";
// The declared size; because stored sizes are one larger, the array holds 257 number elements.
constexpr uint16_t kSystemArraySize = 256;

std::vector<std::vector<char>>& Blocks() { return Core().arrays.blocks; }

DimDescriptor* Desc(uint16_t array) {
  DimDescriptor* d = ObjTableGet<DimDescriptor>(kObjArrays, array);
  // A descriptor of kind 0 counts as no array, so an object slot that was never filled reads as
  // absent.
  return d && d->kind ? d : nullptr;
}

// The element kind of an array name: the type of the name without its last "(".
uint16_t ElementKind(StrPair name) {
  std::string_view n = name.view();
  if (!n.empty() && n.back() == '(') n.remove_suffix(1);
  uint16_t t = VarTypeOfName(StrOf(n));
  // The trailing "(" is dropped before VarTypeOfName; a name whose type comes back as kVarArray
  // gets integer elements.
  return t == kVarArray ? static_cast<uint16_t>(kVarInt) : t;
}

void PutNum(char* p, DecValue v) {
  uint64_t u = static_cast<uint64_t>(v);
  // The bits are written least significant byte first, and GetNum reads them back the same way, so
  // the 8 bytes do not depend on the host's byte order.
  for (int i = 0; i < 8; ++i) p[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

DecValue GetNum(const char* p) {
  uint64_t u = 0;
  for (int i = 7; i >= 0; --i) u = (u << 8) | static_cast<unsigned char>(p[i]);
  return static_cast<DecValue>(u);
}

DecValue DecodeValue(StrPair value) {
  // Any length other than kDecEntryBytes reads as 0 instead of failing.
  return value.len == kDecEntryBytes ? GetNum(value.ptr) : 0;
}

// Writes a value into one element of the given kind and width.
Status StoreElement(char* p, uint16_t kind, uint16_t size, StrPair value, bool is_text) {
  switch (kind) {
    case kVarInt: {
      if (is_text) return kStIncompatibleTypes;
      // Integer elements truncate (unlike integer variables, which round).
      int64_t scale = static_cast<int64_t>(DecPow10(DecPrecis()));
      int64_t v = DecodeValue(value) / scale;
      uint16_t u = static_cast<uint16_t>(v & 0xFFFF);
      p[0] = static_cast<char>(u & 0xFF);
      p[1] = static_cast<char>(u >> 8);
      return kOk;
    }
    case kVarNum:
      if (is_text) return kStIncompatibleTypes;
      PutNum(p, DecodeValue(value));
      return kOk;
    // A shorter text leaves the rest of the element's old bytes in place.
    case kVarText:
      if (!is_text) return kStIncompatibleTypes;
      // The start of the element is overwritten; never beyond its width.
      std::memcpy(p, value.ptr, std::min<size_t>(value.len, size));
      return kOk;
    default:
      return kStSyntax;
  }
}

Status Fail168(StrPair name) {
  // Records kStDataOutBound as the last error and registers an incident naming the array.
  ErrSetLastPair(1, kModVarStruct, kStDataOutBound, StrFail(kStDataOutBound));
  ErrIncident(kStDataOutBound, name, true);
  return kStDataOutBound;
}

}  // namespace

const DimDescriptor* DimGet(uint16_t array) { return Desc(array); }

bool DimOnlyZeros(uint16_t array) {
  const DimDescriptor* d = Desc(array);
  // Only integer and number arrays qualify; a text array, a missing descriptor or a missing block
  // answers false.
  if (!d || d->kind == kVarText || array >= Blocks().size()) return false;
  const std::vector<char>& block = Blocks()[array];
  return std::all_of(block.begin(), block.end(), [](char c) { return c == 0; });
}

Status DimCreate(uint16_t kind, uint16_t index, uint16_t n, const uint16_t* sizes, StrPair initial) {
  // More than kDimMax dimensions is refused before anything is stored.
  if (n > kDimMax) return kStDimStruct;
  DimDescriptor d;
  d.kind = kind;
  switch (kind) {
    case kVarInt: d.elem_size = 2; break;
    case kVarNum: d.elem_size = 8; break;
    // A text array's width is the length of its initial text; without one it is 0, and creation
    // fails below.
    case kVarText: d.elem_size = initial.ok() ? initial.len : 0; break;
    default: return kStIncompatibleTypes;
  }
  uint32_t count = 1;
  d.ndims = n;
  for (uint16_t i = 0; i < n; ++i) {
    // A declared size N gives N + 1 elements, 0 to N: sizes {3, 4} store 4 × 5 = 20.
    uint32_t stored = uint32_t(sizes[i]) + 1;
    count *= stored;
    // Checking after each multiplication keeps count inside 32 bits, since it can reach at most
    // 65,535 × 65,536.
    if (count > 0xFFFF) return kStDimStruct;  // the element count is a 16-bit number
    d.dims[i] = static_cast<uint16_t>(stored);
  }
  // A count of 1 (no dimensions, or all sizes 0) is refused, as is a width of 0.
  if (count == 1 || d.elem_size == 0) return kStSyntax;
  d.count = static_cast<uint16_t>(count);
  size_t bytes = size_t(count) * d.elem_size;
  std::vector<char> block(bytes, 0);
  if (kind == kVarText) {
    // Each text element starts as a copy of the initial text.
    for (uint32_t i = 0; i < count; ++i) std::memcpy(block.data() + size_t(i) * d.elem_size, initial.ptr, d.elem_size);
  }
  d.used = static_cast<uint32_t>(bytes);
  // The descriptor is stored first; when the table refuses it, no block is touched.
  if (!ObjTableSet(kObjArrays, index, d)) return kStStructMem;
  auto& blocks = Blocks();
  // The block list grows to reach the index, leaving empty blocks at indexes without arrays; an
  // existing block at this index is replaced.
  if (blocks.size() <= index) blocks.resize(size_t(index) + 1);
  blocks[index] = std::move(block);
  return kOk;
}

Status DimDeclare(StrPair name, uint16_t n, const uint16_t* sizes, StrPair initial) {
  // A name that is already declared is refused rather than redimensioned.
  if (VarLookup(name).declared()) return kStVarName;
  VarRef r = VarDeclare(name, kVarArray);
  if (!r.declared()) return kStVarName;
  return DimCreate(ElementKind(name), r.index, n, sizes, initial);
}

DimIndexes DimEvalIndexes(StrPair args) {
  DimIndexes out;
  ExpCursor c{args, 0};
  // Arguments are evaluated left to right; each iteration's scope releases the evaluator's
  // scratch.
  do {
    ScratchScope scope;
    Status s = ExpEvalArgument(c);
    if (s >= kStFirstError) {
      out.status = s;
      return out;
    }
    if (s == 1) {
      if (!c.AtEnd()) {
        out.status = kStIncompatibleTypes;  // only the last argument may be a text
        return out;
      }
      // Copied into a std::string because this iteration's scope releases the scratch entry.
      out.initial = ScratchTop().str();
      out.has_initial = true;
      break;
    }
    if (out.count == kDimMax) {
      out.status = kStDimStruct;
      return out;
    }
    // An omitted argument becomes kDimOmitted; any other is the accumulator's integer, narrowed to
    // 16 bits.
    out.idx[out.count++] = s == kStNullExpression ? kDimOmitted : static_cast<uint16_t>(DecAccToInt());
  } while (!c.AtEnd());
  return out;
}

namespace {

// DimElementAddr of an array whose descriptor `d` is at hand.
StrPair ElementAddr(const DimDescriptor* d, uint16_t array, uint16_t n, const uint16_t* indexes) {
  if (!d || array >= Blocks().size()) return StrFail(kStDataOutBound);
  uint64_t offset = 0;
  uint64_t weight = 1;
  // Indexes beyond the array's dimensions are ignored; missing trailing ones count as 0.
  n = std::min<uint16_t>(n, d->ndims);
  // From the last given index to the first; each weighs the product of the
  // stored sizes of the dimensions after it.
  for (uint16_t k = d->ndims; k > 0; --k) {
    uint16_t i = k - 1;
    // With stored sizes {4, 5}, indexes (2, 3) give 3 × 1 + 2 × 5 = 13.
    if (i < n) offset += uint64_t(indexes[i]) * weight;
    weight *= d->dims[i];
  }
  if (offset >= d->count) return StrFail(kStDataOutBound);
  // The pointer points into the block and holds only until that block is replaced or freed by
  // DimCreate, DimFreeFrom or DimFreeAll.
  char* p = Blocks()[array].data() + offset * d->elem_size;
  return StrPair{p, d->elem_size};
}

}  // namespace

StrPair DimElementAddr(uint16_t array, uint16_t n, const uint16_t* indexes) {
  return ElementAddr(Desc(array), array, n, indexes);
}

Status DimRead(StrPair name, StrPair args) {
  DimIndexes ix = DimEvalIndexes(args);
  if (ix.status) return ix.status;
  VarRef r = VarLookup(name);
  // System names are handled by DimDeclareSystem; any other name without an array is created here.
  if ((!r.declared() || !Desc(r.index)) && !DimDeclareSystem(name)) {
    // The first read creates the array with the indexes as its sizes.
    if (!r.declared()) r = VarDeclare(name, kVarArray);
    if (!r.declared()) return kStVarName;
    StrPair initial = ix.has_initial ? StrOf(ix.initial) : StrPair{};
    if (Status s = DimCreate(ElementKind(name), r.index, ix.count, ix.idx, initial)) return s;
  }
  // Looked up again because a declaration above may have changed the reference.
  r = VarLookup(name);
  const DimDescriptor* d = Desc(r.index);
  if (ix.has_initial && d->kind != kVarText) return kStIncompatibleTypes;  // a text index
  StrPair e = DimElementAddr(r.index, ix.count, ix.idx);
  if (!e.ok()) return Fail168(name);
  switch (d->kind) {
    case kVarInt: {
      // Two bytes, low byte first, read as a signed value: FF FF gives -1.
      int16_t v = static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned char>(e.ptr[0]) |
                                                             (static_cast<unsigned char>(e.ptr[1]) << 8)));
      StrPair p = DecStoreValue(DecFromInt(v));
      return p.ok() ? kOk : StrError(p);
    }
    case kVarNum: {
      StrPair p = DecStoreValue(GetNum(e.ptr));
      return p.ok() ? kOk : StrError(p);
    }
    case kVarText: {
      Status s = ScratchCopy(e);
      // A text element is copied into scratch and answers 1, the status that DimEvalIndexes also
      // takes for a text result.
      return s ? s : Status{1};
    }
    default:
      return kStSyntax;
  }
}

Status DimAssign(StrPair name, StrPair args, StrPair value, bool value_is_text) {
  if (!value.ok()) return StrError(value);
  // The value may sit in the arena; it stays there above the caller's mark.
  std::string held(value.view());
  // The system array is created here if needed; every other array must already exist.
  DimDeclareSystem(name);
  VarRef r = VarLookup(name);
  if (!r.declared() || !Desc(r.index)) return kStDimStruct;
  DimIndexes ix = DimEvalIndexes(args);
  if (ix.status) return ix.status;
  const DimDescriptor* d = Desc(r.index);
  if (!d) return kStDimStruct;
  if (ix.has_initial) return kStIncompatibleTypes;  // indexes are numbers
  StrPair e = DimElementAddr(r.index, ix.count, ix.idx);
  if (!e.ok()) return Fail168(name);
  // The address points into the writable block, so the const is cast away to store into it.
  return StoreElement(const_cast<char*>(e.ptr), d->kind, d->elem_size, StrOf(held), value_is_text);
}

Status DimFill(uint16_t array, StrPair value, uint16_t start, uint16_t end) {
  const DimDescriptor* d = Desc(array);
  if (!d) return kStDimStruct;
  if (!value.ok()) return StrError(value);
  std::string held(value.view());
  bool is_text = d->kind == kVarText;
  // end is clamped to the last element, and a start past it fills nothing: with 20 elements, start
  // 5 and end 100 write elements 5 to 19.
  uint32_t last = std::min<uint32_t>(end, uint32_t(d->count) - 1);
  for (uint32_t i = start; i <= last; ++i) {
    char* p = Blocks()[array].data() + size_t(i) * d->elem_size;
    if (Status s = StoreElement(p, d->kind, d->elem_size, StrOf(held), is_text)) return s;
  }
  return kOk;
}

Status DimFillByName(StrPair name, StrPair value, uint16_t start, uint16_t end) {
  VarRef r = VarLookup(name);
  if (!r.declared()) return kStDimStruct;
  return DimFill(r.index, value, start, end);
}

StrPair DimElementRef(StrPair name, uint16_t index) {
  VarRef r = VarLookup(name);
  if (!r.declared() || !Desc(r.index)) return StrFail(kStDimStruct);
  // A single index on a multi-dimensional array addresses the first dimension with the others 0:
  // on stored sizes {4, 5}, index 2 is element 10.
  return DimElementAddr(r.index, 1, &index);
}

Status DimAddNum(StrPair name, uint16_t index, DecValue value) {
  VarRef r = VarLookup(name);
  if (!r.declared()) return kStDimStruct;
  return DimAddNumAt(r.index, index, value);
}

Status DimAddNumAt(uint16_t array, uint16_t index, DecValue value) {
  const DimDescriptor* d = Desc(array);
  if (!d) return kStDimStruct;
  StrPair e = ElementAddr(d, array, 1, &index);
  if (!e.ok()) return StrError(e);
  // Only elements 8 bytes wide take a number.
  if (e.len != 8) return kStIncompatibleTypes;
  char* p = const_cast<char*>(e.ptr);
  // The sum is formed on the unsigned 64-bit patterns, which wrap around on overflow.
  PutNum(p, static_cast<DecValue>(static_cast<uint64_t>(GetNum(p)) + static_cast<uint64_t>(value)));
  return kOk;
}

Status DimSetNum(StrPair name, uint16_t index, DecValue value) {
  StrPair e = DimElementRef(name, index);
  if (!e.ok()) return StrError(e);
  if (e.len != 8) return kStIncompatibleTypes;
  PutNum(const_cast<char*>(e.ptr), value);
  return kOk;
}

bool DimDeclareSystem(StrPair name) {
  std::string_view n = name.view();
  if (n != "_#" && n != kSystemArray) return false;
  StrPair sys = StrFromC(kSystemArray);
  VarRef r = VarLookup(sys);
  if (r.declared() && Desc(r.index)) return true;
  if (!r.declared()) r = VarDeclare(sys, kVarArray);
  // A declared size of 256 gives 257 number elements.
  if (r.declared()) DimCreate(kVarNum, r.index, 1, &kSystemArraySize, StrPair{});
  return true;
}

Status DimFreeAll() {
  // Blocks and descriptors are freed together, so no descriptor is left pointing at a missing
  // block.
  Blocks().clear();
  ObjTableFree(kObjArrays);
  return kOk;
}

void DimFreeFrom(uint16_t first) {
  const ObjTables& o = Core().objects;
  while (ObjTableCount(o, kObjArrays) > first) ObjTableDelete(kObjArrays, ObjTableCount(o, kObjArrays) - 1);
  if (Blocks().size() > first) Blocks().resize(first);
}

}  // namespace eng
