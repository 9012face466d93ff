/*
 * Keeps procedure module parameters as a stack of texts in the string store's module-parameter
 * list; lookups read only the top text as keyed values, so each push makes a text current until
 * its ParmPop. A parameter number maps to a base name through ParmNameTable. A non-zero aux system
 * variable picks a context name from a ","-list held in the work list, and lookups try
 * "context.name" before the plain name. The aux value and that list can be set, or saved into one
 * text and restored.
 */
#include "core/store/module_parms.h"

#include <string>

#include "core/files/def_lines.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_emit.h"
#include "core/text/str_items.h"
#include "core/text/str_keys.h"

namespace eng {

namespace {

// The separator ParmPushDef puts between joined definition lines.
constexpr StrPair kColon{":", 1};

// Item k (from 1) of a ","-list of names; empty for 0 or past the last.
std::string_view NameItem(std::string_view list, uint16_t k) {
  if (k == 0) return {};
  size_t start = 0;
  // Skips k-1 commas: for "A,B,C" and k 2 the item starts after the first comma and ends at the
  // second, giving "B".
  for (uint16_t i = 1; i < k; ++i) {
    size_t comma = list.find(',', start);
    if (comma == std::string_view::npos) return {};
    start = comma + 1;
  }
  size_t end = list.find(',', start);
  return list.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// The name with the context prefix; the plain name without a context.
std::string ContextForm(StrPair ctx, std::string_view name) {
  std::string s;
  // An empty name gets no prefix, so a base name that is not found stays empty rather than
  // becoming "ctx.".
  if (ctx.len > 0 && !name.empty()) {
    s.assign(ctx.view());
    s += '.';
  }
  s.append(name);
  return s;
}

// The value of name in the parameter string in effect: the context form
// first, the plain name when the string does not hold the context form.
StrPair Lookup(std::string_view name) {
  ScratchScope scope;
  if (name.empty()) return scope.Keep(StrPair{});
  StrPair text = DynStrTop(sl::kModuleParms);
  StrPair ctx = ParmContextName();
  // Whether the context key is located decides, not its value, so a context key present with an
  // empty value still wins over the plain name.
  if (ctx.len > 0) {
    std::string full = ContextForm(ctx, name);
    StrPair full_name = StrOf(full);
    if (StrKeyLocate(text, full_name, 0).found()) return scope.Keep(StrKeyGet(text, full_name));
  }
  return scope.Keep(StrKeyGet(text, StrOf(name)));
}

}  // namespace

std::string_view ParmBaseName(uint16_t n) {
  // The first entry whose base does not pass n supplies item n - base, so the table's order
  // matters; n equal to that base gives item 0, an empty name.
  for (const ParmNameBase& b : ParmNameTable) {
    if (n >= b.base) return NameItem(b.names, static_cast<uint16_t>(n - b.base));
  }
  return {};
}

StrPair ParmContextName() {
  uint16_t aux = SysVarBits(kVarAux);
  // Aux 0 means no context; aux 2 picks the second item of the contexts list.
  if (aux == 0) return StrPair{};
  return StrItem(DynStrGet(sl::kWork, sl::kParmContexts), ',', aux);
}

StrPair ParmName(uint16_t n) {
  return StrEmit(ContextForm(ParmContextName(), ParmBaseName(n)));
}

Status ParmPushDefJoined(StrPair file, uint16_t format, int32_t key, StrPair separator) {
  if (!separator.ok()) return StrError(separator);
  std::string joined;
  bool first = true;
  // The callback answers kStStringTooLong once the joined text passes kMaxText, and the check
  // after the walk reports that whatever DefLinesEach returns.
  uint16_t n = DefLinesEach(file, format, key, [&](StrPair value) -> Status {
    if (!first) joined.append(separator.view());
    first = false;
    joined.append(value.view());
    return joined.size() > kMaxText ? Status{kStStringTooLong} : Status{kOk};
  });
  if (joined.size() > kMaxText) return kStStringTooLong;
  // Nothing is pushed when no definition was found.
  if (n == kDefNone) return kStLowFailure;
  return DynStrPush(sl::kModuleParms, StrOf(joined));
}

Status ParmPushDef(StrPair file, uint16_t format, int32_t key) {
  return ParmPushDefJoined(file, format, key, kColon);
}

Status ParmPushDefOrEmpty(StrPair file, uint16_t format, int32_t key) {
  Status s = ParmPushDef(file, format, key);
  // After a failure an empty text is pushed instead, so the stack still grows by one; the push's
  // own error wins, else the first failure is returned.
  if (s == kOk) return kOk;
  Status e = DynStrPush(sl::kModuleParms, StrPair{});
  return e ? e : s;
}

Status ParmPop() { return DynStrPop(sl::kModuleParms); }

StrPair ParmGet(uint16_t n) { return Lookup(ParmBaseName(n)); }

StrPair ParmGetByName(StrPair name) {
  if (!name.ok()) return name;
  return Lookup(name.view());
}

StrPair ParmCtxSave() {
  uint16_t aux = SysVarBits(kVarAux);
  // Aux goes first as two bytes, low then high (0x0102 gives 0x02, 0x01), followed by the contexts
  // list as stored.
  std::string s;
  s += static_cast<char>(aux & 0xFF);
  s += static_cast<char>(aux >> 8);
  s.append(DynStrGet(sl::kWork, sl::kParmContexts).view());
  return StrEmit(s);
}

Status ParmCtxRestore(StrPair saved) {
  // Fewer than two bytes cannot hold the aux value, so such a text is refused with nothing
  // changed.
  if (!saved.ok() || saved.len < 2) return kStDataError;
  uint16_t aux = static_cast<uint16_t>(saved.at(0) | (saved.at(1) << 8));
  // The list is stored first: a failed store leaves the context as it was.
  Status s = DynStrSet(sl::kWork, sl::kParmContexts, StrPair{saved.ptr + 2, uint16_t(saved.len - 2)});
  if (s) return s;
  SysVarSet(kVarAux, static_cast<int16_t>(aux));
  return kOk;
}

Status ParmCtxSet(uint16_t n, StrPair names) {
  if (!names.ok()) return StrError(names);
  // An empty list keeps the stored contexts and n 65535 keeps aux, so either part can be set
  // alone.
  if (names.len > 0) {
    Status s = DynStrSet(sl::kWork, sl::kParmContexts, names);
    if (s) return s;
  }
  if (n != 0xFFFF) SysVarSet(kVarAux, static_cast<int16_t>(n));
  return kOk;
}

}  // namespace eng
