/*
 * Moves field texts between the current window's record buffers, data-file record buffers,
 * expressions and the field controls. ScreenFieldValue picks where a field's new text comes from
 * under a store word. ScreenFieldStore normalises that text, updates the control, writes the
 * record and possibly the field's file, then may call ScreenFieldRecalc. ScreenFieldRecalc runs
 * the perform expression and refreshes dependants through ScreenFieldsRefresh, which loops back
 * into ScreenFieldValue and ScreenFieldStore. Fields are 1-based numbers in the current screen's
 * block, each with a record offset and a storage length.
 */
#include "ui/fields/field_values.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "core/expr/exp_eval.h"
#include "core/expr/macros.h"
#include "core/messages/err_register.h"
#include "core/messages/msg_catalog.h"
#include "core/numbers/dates.h"
#include "core/numbers/dec_value.h"
#include "core/numbers/field_format.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_build.h"
#include "core/text/str_case.h"
#include "core/text/str_format.h"
#include "core/text/str_items.h"
#include "data/dict/dict_query.h"
#include "data/dict/record_buffer.h"
#include "platform/winsys/win_core.h"
#include "ui/fields/field_controls.h"
#include "ui/fields/field_store_words.h"
#include "ui/screens/screen_parms.h"
#include "ui/screens/screen_table.h"
#include "ui/windows/ui_state.h"

namespace eng {

namespace {

// These are store-word bits. Some take effect only when the field's own flags share them. For
// example, kStoreRefresh 116 is 0x40 + 0x20 + 0x10 + 0x04, and kStoreLoaded 230 adds 0x80 and 0x02
// to 0x40 + 0x20 + 0x04.
constexpr uint16_t kFlagNoOther = 0x0001;
constexpr uint16_t kFlagFromFile = 0x0002;
constexpr uint16_t kFlagAssign = 0x0004;
constexpr uint16_t kFlagToFile = 0x0010;
constexpr uint16_t kFlagPerform = 0x0020;
constexpr uint16_t kFlagDependants = 0x0040;
constexpr uint16_t kFlagForce = 0x0080;
constexpr uint16_t kFlagSaved = 0x0200;

// Returns null for a number outside 1 to the block's field count, or when the current screen has
// no block.
const ScreenFieldDesc* Field(int n) {
  ScreenBlock* b = ScreenBlockOf(ScreenCounterGet(kCurScreen));
  if (!b || n < 1 || static_cast<size_t>(n) > b->fields.size()) return nullptr;
  return &b->fields[n - 1];
}

StrPair Span(TextPos pos) { return ScreenDefSpan(pos); }

// Eight digits of a valid date.
bool WholeDate(std::string_view v) {
  // The eight digits are parsed as one number and checked by DateIsValid. Seven digits, or a text
  // with a space, fail before any parse, so stol never sees an unsuitable text.
  if (v.size() != 8 || v.find_first_not_of("0123456789") != std::string_view::npos) return false;
  return DateIsValid(static_cast<DateYmd>(std::stol(std::string(v))));
}

// Depth-first closure of the dependants of field n.
void Closure(const ScreenFieldDesc& f, std::set<uint16_t>& visited, FieldList& out) {
  for (uint16_t k : ScreenFieldNums(Span(f.dependants))) {
    if (!visited.insert(k).second) continue;
    out.push_back(k);
    const ScreenFieldDesc* g = Field(k);
    if (g && (g->flags & kFldDependants)) Closure(*g, visited, out);
  }
}

}  // namespace

StrPair ScreenFieldFromBuf(int n, ScreenWinPart buffer) {
  ScreenFieldDesc f = ScreenFieldGet(n);
  if (f.status) return StrFail(f.status);
  uint16_t len = 0;
  char* base = ScreenWinBuffer(-1, buffer, &len);
  // A field whose span does not fit inside the buffer fails with kStDataOutBound instead of
  // reading past its end.
  if (!base || f.record_offset + f.storage_len > len) return StrFail(kStDataOutBound);
  return StrMake(base + f.record_offset, f.storage_len);
}

StrPair ScreenFieldRaw(int n) { return ScreenFieldFromBuf(n, kWinCurrent); }

Status ScreenFieldPut(int n, StrPair text) {
  const ScreenFieldDesc* f = Field(n);
  if (!f) return kStDataError;
  ScratchScope scope;
  // The field is blanked first, so a padded text shorter than the storage length leaves trailing
  // spaces. A longer one is cut to the storage length.
  StrPair padded = FmtPadField(f->type, text, f->storage_len);
  if (!padded.ok()) return StrError(padded);
  uint16_t len = 0;
  char* base = ScreenWinBuffer(-1, kWinCurrent, &len);
  if (!base || f->record_offset + f->storage_len > len) return kStDataOutBound;
  std::fill(base + f->record_offset, base + f->record_offset + f->storage_len, ' ');
  std::copy(padded.begin(), padded.begin() + std::min<uint16_t>(padded.len, f->storage_len), base + f->record_offset);
  return kOk;
}

StrPair ScreenFieldValue(uint16_t flags, int n) {
  ScreenFieldDesc f = ScreenFieldGet(n);
  if (f.status) return StrFail(f.status);
  ScratchScope scope;
  // Flags 0 return the stored text of the current record unchanged.
  if (flags == 0) return scope.Keep(ScreenFieldRaw(n));
  // The saved bit is checked before every other source.
  if (flags & kFlagSaved) return scope.Keep(ScreenFieldFromBuf(n, kWinSaved));
  const uint16_t current = DictFileNumber(0);
  StrPair value = StrOf("");
  // Sources are tried in order: the field's file, when it is the current file and both flag words
  // carry from-file; then the assign expression; then another file's value unless no-other is set.
  // With none of them the value is the empty text.
  if ((flags & f.flags & kFlagFromFile) && f.file && f.file == current) {
    value = FmtPadField(f.type, BufFieldText(f.file, f.file_field, kBufCurrent), f.storage_len);
  } else if ((flags & kFlagAssign) && f.assign) {
    StrPair expr = MacroExpand(Span(f.assign), 0);
    value = expr.ok() ? ExpEvalStr(expr) : expr;
    // A failing assign expression registers an incident built from message 0017 with the field
    // number and the expression text, then returns the failure.
    if (!value.ok()) {
      Status s = StrError(value);
      const std::string number = std::to_string(n);
      StrPair note = StrFormat(0xFFFF, MsgText("0017"), {StrOf(number), Span(f.assign)});
      ErrIncident(s, note.ok() ? note : StrOf(""), true);
      return StrFail(s);
    }
  } else if (!(flags & kFlagNoOther) && f.file && f.file != current) {
    value = BufFieldText(f.file, f.file_field, kBufCurrent);
  }
  return scope.Keep(value);
}

Status ScreenFieldStore(uint16_t flags, int n, StrPair text) {
  ScreenFieldDesc f = ScreenFieldGet(n);
  if (f.status) return f.status;
  if (!text.ok()) return StrError(text);
  ScratchScope scope;
  StrPair norm = text;
  // When both flag words carry kFldClearable, the text is stored exactly as given.
  if (!(flags & f.flags & kFldClearable)) {
    // A whole stored date is taken as it stands: its display form may carry a
    // two-digit year, and reading that back would move a date outside the
    // year window into another century.
    if (f.type == 'D' && f.storage_len == 8 && WholeDate(text.view())) {
      norm = text;
    } else {
      // The text is formatted to the display length and parsed back to the storage length, so the
      // stored form follows the field type whatever form the caller passed in.
      StrPair shown = FmtFieldToText(f.type, text, f.display_len);
      norm = shown.ok() ? FmtFieldFromText(f.type, shown, f.storage_len) : shown;
    }
    if (!norm.ok()) return StrError(norm);
  }
  std::string stored = norm.str();
  plat::WinSystem* ws = UiWs();
  if (ws && f.control && f.order != kOrderHidden) {
    if (f.type == 'L' && SysVarHas(kVarAuxStat, kAuxStatCheckBoxes)) {
      ws->Send(f.control, plat::kBmSetCheck, static_cast<uint64_t>(StrToInt(norm) + 0x10));
    } else {
      // A form emptied (for a search, a new record) shows no amount at all.
      const bool emptied = flags == kStoreEmpty || flags == kStoreClearFile;
      // Non-editable fields show grouped amounts. After an empty or clear-file store they show the
      // plain text instead.
      ws->SetText(f.control, ScreenFieldShown(f.type, stored, f.display_len, !emptied && !(f.flags & kFldEditable)));
    }
  }
  StrPair raw = ScreenFieldRaw(n);
  // Unless force is set, unchanged text stops here with no record write, no file write and no
  // recalculation. The control has already been updated above.
  if (!(flags & kFlagForce) && raw.ok() && raw.view() == stored) return kOk;
  Status s = ScreenFieldPut(n, StrOf(stored));
  if (s) return s;
  if ((flags & f.flags & kFldOwnFile) && f.file) {
    s = BufSetField(f.file, f.file_field, StrOf(stored));
    if (s) return s;
  }
  // Recalculation runs only when the store word and the field both carry perform or dependants.
  if (flags & f.flags & (kFlagPerform | kFlagDependants)) return ScreenFieldRecalc(flags, n);
  return kOk;
}

// Amounts in display-only fields with decimals are grouped. Dates of display length 8 or 10 and
// number types go through FmtFieldToText, and an all-blank date stays blank. If formatting fails,
// the stored text is shown.
std::string ScreenFieldShown(char type, const std::string& stored, int display_len, bool shown_only) {
  if (shown_only && FmtTypeDecimals(type) > 0) {
    std::string shown = FmtGroupedAmount(type, stored, display_len);
    // When the text is all spaces, find_last_not_of gives npos and npos + 1 is 0, so the whole
    // text is erased.
    shown.erase(shown.find_last_not_of(' ') + 1);
    return shown;
  }
  std::string shown = stored;
  // Dates and numbers show as people write them, the way the grid shows them.
  const bool number = FmtIsNumberType(type);
  if ((type == 'D' && (display_len == 8 || display_len == 10)) || number) {
    ScratchScope scope;
    const StrPair text = stored.find_first_not_of(' ') == std::string::npos && type == 'D'
                             ? StrOf(stored)
                             : FmtFieldToText(type, StrOf(stored), display_len);
    if (text.ok()) shown = text.str();
  }
  if (type != 'F') shown.erase(shown.find_last_not_of(' ') + 1);
  return shown;
}

Status ScreenFieldRecalc(uint16_t flags, int n) {
  const ScreenFieldDesc* fp = Field(n);
  if (!fp) return kStDataError;
  const ScreenFieldDesc f = *fp;
  ScratchScope scope;
  // The perform expression runs first. Only statuses at or above kStFirstError stop the
  // recalculation; lower ones are ignored.
  if (f.perform) {
    StrPair expr = MacroExpand(Span(f.perform), 0);
    Status s = expr.ok() ? ExpEvalText(expr) : StrError(expr);
    if (s >= kStFirstError) return s;
  }
  if (!(flags & kFlagDependants)) return kOk;
  // Dropping the dependants bit lets each direct dependant run its own perform on store without
  // cascading. The cascade is handled once by Closure below.
  const uint16_t inner = flags & ~kFlagDependants;
  Status s = ScreenFieldsRefresh(inner, ScreenFieldNums(Span(f.dependants)));
  if (s) return s;
  // Field n starts as visited, so the closure never returns to it. With force, bound fields are
  // excluded too.
  std::set<uint16_t> visited{static_cast<uint16_t>(n)};
  if (flags & kFlagForce) {
    for (uint16_t k : ScreenFieldList(kFldBound, 1, -1)) visited.insert(k);
  }
  FieldList all;
  Closure(f, visited, all);
  // The second pass covers the whole closure, including the direct dependants again, but without
  // perform or from-file.
  return ScreenFieldsRefresh(inner & ~(kFlagPerform | kFlagFromFile), all);
}

Status ScreenFieldsRefresh(uint16_t flags, const FieldList& list) {
  for (uint16_t k : list) {
    // Each field gets its own scratch scope, so a long list does not grow the arena. The first
    // failure stops the loop, and earlier fields stay stored.
    ScratchScope scope;
    StrPair v = ScreenFieldValue(flags, k);
    if (!v.ok()) return StrError(v);
    Status s = ScreenFieldStore(flags, k, v);
    if (s) return s;
  }
  return kOk;
}

Status ScreenFieldsRefreshRange(uint16_t flags, int first, int last) {
  const int count = ScreenCurrent().field_count;
  if (last == -1 || last > count) last = count;
  FieldList list;
  for (int k = std::max(first, 1); k <= last; ++k) list.push_back(static_cast<uint16_t>(k));
  return ScreenFieldsRefresh(flags, list);
}

// Mask 0 takes every field; otherwise a field must share a bit with the mask. first and last apply
// only when the mask is exactly kFldEditable: they bound the order value, order 0 is dropped, and
// the result is sorted by order, with ties keeping field-number order.
FieldList ScreenFieldList(uint16_t mask, int first, int last) {
  FieldList out;
  const int count = ScreenCurrent().field_count;
  if (last == -1 || last > count) last = count;
  for (int k = 1; k <= count; ++k) {
    const ScreenFieldDesc* f = Field(k);
    if (!f || (mask && !(mask & f->flags))) continue;
    if (mask == kFldEditable && (f->order == 0 || f->order < first || f->order > last)) continue;
    out.push_back(static_cast<uint16_t>(k));
  }
  if (mask == kFldEditable) {
    std::stable_sort(out.begin(), out.end(), [](uint16_t a, uint16_t b) { return Field(a)->order < Field(b)->order; });
  }
  return out;
}

FieldList ScreenFieldNums(StrPair names) {
  FieldList out;
  const uint16_t n = StrItemCount(names, ',');
  for (uint16_t i = 1; i <= n; ++i) {
    ScratchScope scope;
    // Names are trimmed, and unknown names are dropped silently, so the list can be shorter than
    // the names.
    const uint16_t k = ScreenFieldFind(StrTrim(StrItem(names, ',', i), 3));
    if (k) out.push_back(k);
  }
  return out;
}

// Pops the newest entry of the screens list, of the form expression:names with ';' between names.
// For example, "X+1:A;B" stores X+1 into field n as user text, then refreshes A and B with 116.
// The entry is gone even when evaluation fails.
Status ScreenApplyEntryValue(int n) {
  if (DynStrCount(sl::kScreens) == 0) return kOk;
  ScratchScope scope;
  std::string entry = DynStrTop(sl::kScreens).str();
  DynStrPop(sl::kScreens);
  StrPair e = StrOf(entry);
  StrPair value = ExpEvalStr(StrItem(e, ':', 1));
  Status s = value.ok() ? ScreenFieldStore(118, n, value) : StrError(value);
  if (s) return s;
  StrPair refresh = StrItem(e, ':', 2);
  if (refresh.empty()) return kOk;
  std::string names = refresh.str();
  std::replace(names.begin(), names.end(), ';', ',');
  return ScreenFieldsRefresh(116, ScreenFieldNums(StrOf(names)));
}

StrPair ScreenFieldProvider(StrPair names, uint16_t mode, StrPair value) {
  ScratchScope scope;
  // Only the first name in the list is used.
  const uint16_t n = ScreenFieldFind(StrTrim(StrItem(names, ',', 1), 3));
  if (n == 0) return StrFail(kStDataError);
  const ScreenFieldDesc f = ScreenFieldGet(n);
  const bool number = f.type == 'N' || f.type == 'L' || (f.type >= '1' && f.type <= '9');
  if (mode == 5) {
    StrPair text = value;
    // A number field's value that is exactly sizeof(DecValue) bytes is taken as a binary DecValue
    // and converted to text.
    if (number && value.len == sizeof(DecValue)) {
      DecValue v;
      std::memcpy(&v, value.ptr, sizeof v);
      text = DecToText(v);
    }
    if (!text.ok()) return text;
    std::string kept = text.str();
    // Mode 5 writes only the current record: no control update, no file write and no
    // recalculation.
    Status s = ScreenFieldPut(n, StrOf(kept));
    return s ? StrFail(s) : scope.Keep(StrOf(kept));
  }
  // Mode 2 reads the saved record; every other mode reads the current record.
  StrPair raw = ScreenFieldFromBuf(n, mode == 2 ? kWinSaved : kWinCurrent);
  if (!raw.ok()) return raw;
  // A logical field that is empty or starts with a space reads as "0".
  if (f.type == 'L' && (raw.len == 0 || raw.at(0) == ' ')) return scope.Keep(StrOf("0"));
  return scope.Keep(raw);
}

}  // namespace eng
