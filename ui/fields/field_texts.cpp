/*
 * Builds texts from the current screen's fields and moves whole record images of the current
 * window. Field texts come from ScreenFieldRaw over the current record, from macro expansion and
 * from expression evaluation. Results live in the scratch arena: ScratchScope releases the
 * temporaries and Keep carries the result out. ScreenBufStack uses the pending-accept list as a
 * stack of record images separated by marker entries, so ops 0 and 1 bracket nested pushes. The
 * last two functions keep the remembered accept form in the work list.
 */
#include "ui/fields/field_texts.h"

#include <algorithm>
#include <string>

#include "core/expr/exp_eval.h"
#include "core/expr/macros.h"
#include "core/store/dyn_strings.h"
#include "core/store/module_parms.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/store/var_store.h"
#include "core/text/cp1252.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "core/text/str_items.h"
#include "data/dict/dict_query.h"
#include "data/dict/record_buffer.h"
#include "ui/screens/screen_parms.h"
#include "ui/screens/screen_table.h"
#include "ui/windows/action_codes.h"

namespace eng {

namespace {

constexpr const char* kOperators = "*,/,!,%,\xF7,+,-,=,>,<,==,>=,<=,<>,&,|,@,&&,||,@@";
constexpr const char* kMarker = "\x01";
constexpr uint16_t kScrStatPaging = 64;
constexpr uint16_t kAcceptLastKey = 6;     // (9, 6) the key of the remembered form
constexpr uint16_t kAcceptLastValues = 7;  // (9, 7) its values

// The selected buffer of the current window, with its length.
char* Buffer(uint16_t selector, uint16_t* len) {
  switch (selector) {
    case 8: return ScreenWinBuffer(-1, kWinCurrent, len);
    case 16: return ScreenWinBuffer(-1, kWinSaved, len);
    case 24: return ScreenWinBuffer(-1, kWinFile, len);
    case 32: return ScreenWinBuffer(-1, kWinFileSaved, len);
    case 64: {
      uint16_t a = 0, b = 0;
      char* p = ScreenWinBuffer(-1, kWinFile, &a);
      ScreenWinBuffer(-1, kWinFileSaved, &b);
      *len = static_cast<uint16_t>(a + b);
      return p;
    }
    default: return nullptr;
  }
}

}  // namespace

// Each name comes from the screen definition text through the field's name span. Fields named A
// and B give "A,B", and an empty list gives the empty text.
StrPair ScreenFieldNames(const FieldList& list) {
  std::string out;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) out += ',';
    out += ScreenDefSpan(ScreenFieldGet(list[i]).name).view();
  }
  return ScratchText(out);
}

// The first field that cannot be read stops the pack, and its failure is returned as the result.
StrPair ScreenFieldsPack(const FieldList& list) {
  std::string out;
  for (uint16_t k : list) {
    StrPair raw = ScreenFieldRaw(k);
    if (!raw.ok()) return raw;
    out += raw.view();
  }
  if (out.size() > kMaxText) return StrFail(kStStringTooLong);
  return ScratchText(out);
}

StrPair ScreenIndexKeyText(int k) {
  // k selects parameter kParmIk1 + k - 1. Each comma item is evaluated as an expression, and the
  // first failing item's failure is returned.
  if (k < 1 || k > 3) return StrFail(kStDataError);
  ScratchScope scope;
  StrPair items = ScreenParmItem(static_cast<uint16_t>(kParmIk1 + k - 1), 0);
  std::string out;
  const uint16_t n = StrItemCount(items, ',');
  for (uint16_t i = 1; i <= n; ++i) {
    StrPair v = ExpEvalStr(StrItem(items, ',', i));
    if (!v.ok()) return v;
    out += v.view();
  }
  return scope.Keep(StrOf(out));
}

StrPair ScreenJoinFilledTerms(StrPair terms, int op) {
  ScratchScope scope;
  // op is a 1-based item number in the operator list, so op 6 picks "+". A number beyond the list
  // gives whatever StrItem returns for a missing item.
  StrPair joiner = StrItem(StrOf(kOperators), ',', static_cast<uint16_t>(op));
  std::string out;
  bool first = true;
  const uint16_t n = StrItemCount(terms, ',');
  const int fields = ScreenCurrent().field_count;
  for (uint16_t i = 1; i <= n; ++i) {
    // Term positions double as field numbers. A term past the screen's field count is always kept.
    if (i <= fields) {
      StrPair raw = ScreenFieldRaw(i);
      // A field that reads blank after trimming drops its term, and an unreadable field keeps it.
      // For terms "A,B,C" with field 2 blank and op 6, the result is "A+C" after expansion.
      if (raw.ok() && StrTrim(raw, 2).empty()) continue;
    }
    StrPair term = MacroExpand(StrItem(terms, ',', i), 0);
    if (!term.ok()) return term;
    if (!first) out += joiner.view();
    out += term.view();
    // Because the joiner is written only before a term that follows another kept term, dropped
    // leading terms leave no leading operator.
    first = false;
  }
  return scope.Keep(StrOf(out));
}

Status ScreenPageRecalc(int n) {
  ScreenFieldDesc f = ScreenFieldGet(n);
  // The recalculation runs only when the last key is a paging key, the field reads without status
  // and the field has dependants.
  if (KeyIsPage(static_cast<uint16_t>(SysVarGet(kVarLastKey))) < 0 || f.status || !f.dependants)
    return kStUndefinedWarning;
  // The paging bit is present only while the recalculation runs. It is cleared afterwards whatever
  // status comes back. 116 is the refresh store word.
  SysVarSet(kVarScrStat, static_cast<int16_t>(SysVarBits(kVarScrStat) | kScrStatPaging));
  Status s = ScreenFieldRecalc(116, n);
  SysVarSet(kVarScrStat, static_cast<int16_t>(SysVarBits(kVarScrStat) & ~kScrStatPaging));
  return s;
}

int ScreenBufStack(uint16_t operation) {
  // For example, operation 0x12 splits into op 2 and selector 0x10, which pushes the saved record.
  const uint16_t op = operation & 7;
  const uint16_t selector = operation & 0x78;
  uint16_t len = 0;
  char* buf = op >= 2 && op <= 6 ? Buffer(selector, &len) : nullptr;
  // Only ops 2 to 6 need a buffer, and for them an unknown selector fails. Ops 0, 1 and 7 ignore
  // the selector.
  if (op >= 2 && op <= 6 && !buf) return kStDataOutBound;
  const uint16_t file = ScreenWinCurrent().data_file;
  switch (op) {
    case 0:
      return DynStrPush(sl::kPendingAccept, StrOf(kMarker));
    case 1: {
      while (DynStrCount(sl::kPendingAccept)) {
        // The top is compared before it is popped, so the marker itself is removed and ends the
        // loop. Without any marker the whole list is emptied.
        const bool marker = DynStrTop(sl::kPendingAccept) == std::string_view(kMarker);
        DynStrPop(sl::kPendingAccept);
        if (marker) break;
      }
      return kOk;
    }
    case 2:
      return DynStrPush(sl::kPendingAccept, StrMake(buf, len));
    case 3: {
      if (DynStrCount(sl::kPendingAccept) == 0) return kStDataOutBound;
      StrPair top = DynStrTop(sl::kPendingAccept);
      // An image longer than the buffer is refused and stays on the stack. A shorter one
      // overwrites only the start of the buffer.
      if (top.len > len) return kStDataOutBound;
      std::copy(top.begin(), top.end(), buf);
      DynStrPop(sl::kPendingAccept);
      // The remaining count is returned as the result, so 0 means the stack is now empty.
      return DynStrCount(sl::kPendingAccept);
    }
    case 4:
    case 5: {
      // Selector 64 maps to both parts and 32 to the saved part; every other selector maps to the
      // current part.
      const uint16_t part = selector == 64 ? kBufBoth : selector == 32 ? kBufSaved : kBufCurrent;
      StrPair rec = BufRecord(file, part);
      if (!rec.ok()) return StrError(rec);
      // Unlike ops 3 and 6, the record part and the buffer must have exactly the same length.
      if (rec.len != len) return kStDataOutBound;
      if (op == 4) {
        std::copy(rec.begin(), rec.end(), buf);
        return kOk;
      }
      return BufStore(file, part, StrMake(buf, len));
    }
    case 6: {
      uint16_t rlen = 0;
      // Op 6 always reads the current window's current record, whatever the selector. The target
      // buffer must be at least that long.
      char* rec = ScreenWinBuffer(-1, kWinCurrent, &rlen);
      if (!rec) return kStDataOutBound;
      if (rlen > len) return kStDataOutBound;
      std::copy(rec, rec + rlen, buf);
      return kOk;
    }
    default:
      return kOk;
  }
}

Status ScreenCopyFields(uint16_t flags, int first, int last, int window, ScreenWinPart a, ScreenWinPart b) {
  ScreenWin* w = ScreenWinGet(window);
  if (!w) return kStDataOutBound;
  // A window whose screen is missing has a count of 0, so nothing is copied.
  const int count = ScreenGet(w->screen) ? ScreenGet(w->screen)->field_count : 0;
  if (last == -1 || last > count) last = count;
  uint16_t la = 0, lb = 0;
  char* pa = ScreenWinBuffer(window, a, &la);
  char* pb = ScreenWinBuffer(window, b, &lb);
  if (!pa || !pb) return kStDataOutBound;
  if (flags & 0x10) {
    std::swap(pa, pb);
    std::swap(la, lb);
  }
  ScreenBlock* block = ScreenBlockOf(w->screen);
  // A first below 1 starts at field 1, and nothing is copied when the screen has no block.
  for (int k = std::max(first, 1); block && k <= last; ++k) {
    const ScreenFieldDesc& f = block->fields[k - 1];
    const size_t end = size_t(f.record_offset) + f.storage_len;
    // Each field's span must lie inside both buffers. A field that does not stops the copy, and
    // earlier fields stay copied.
    if (end > la || end > lb) return kStDataOutBound;
    std::copy(pa + f.record_offset, pa + end, pb + f.record_offset);
  }
  return kOk;
}

Status ScreenSaveRecord(StrPair text, bool save) {
  ScratchScope scope;
  // Any text whose left side is not SCRBACK is ignored and reports success.
  if (StrTrim(StrItem(text, '=', 1), 3).view() != "SCRBACK") return kOk;
  StrPair var = StrTrim(StrItem(text, '=', 2), 3);
  if (var.empty() || !ScreenWinGet(-1)) return kOk;
  uint16_t len = 0;
  if (save) {
    char* rec = ScreenWinBuffer(-1, kWinCurrent, &len);
    return rec ? VarAssign(var, StrMake(rec, len)) : Status{kStDataOutBound};
  }
  StrPair value = ExpEvalStr(var);
  if (!value.ok()) return StrError(value);
  char* saved = ScreenWinBuffer(-1, kWinSaved, &len);
  // On restore the variable is evaluated as an expression. A value longer than the saved record is
  // skipped and still reports success; a shorter one overwrites only the start.
  if (!saved || value.len > len) return kOk;
  std::copy(value.begin(), value.end(), saved);
  return kOk;
}

void AcceptLastKeySet(StrPair key) {
  // Setting the same key keeps its values. A new key clears the values before it is stored, so
  // values never outlive their key.
  if (DynStrGet(sl::kWork, kAcceptLastKey).view() == key.view()) return;
  DynStrSet(sl::kWork, kAcceptLastValues, StrOf(""));
  DynStrSet(sl::kWork, kAcceptLastKey, key);
}

StrPair AcceptLastValue(int i) {
  StrPair values = DynStrGet(sl::kWork, kAcceptLastValues);
  // A missing values element reads as empty, so every item is empty before it is normalised.
  return StrNormValue(StrItem(values.ok() ? values : StrOf(""), ',', static_cast<uint16_t>(i)));
}

}  // namespace eng
