/*
 * Keeps the line numbers of one journal entry's records unique and dense, and mirrors them into
 * the entry window's grid. An entry is a run of records whose key 1 starts with the same prefix.
 * All of this works from g_state: NavsOrderSetField fills it in, and every renumbering operation
 * refuses to act until it is set. NavsOrderFit reads the run as a selection and rewrites each
 * record's line field in place. NavsOrderUnique repairs duplicate keys through UniqueRun, MakeRoom
 * and ShiftRun, which call one another until no duplicate is left in the way. AcFitEntryFn is the
 * script entry point: it turns its one word into one of these operations.
 */
#include "apps/pelmora/screens/ac_line_order.h"

#include <algorithm>
#include <string>
#include <vector>

#include "apps/pelmora/ac_books.h"
#include "apps/pelmora/ac_text.h"
#include "core/messages/err_register.h"
#include "core/messages/log.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "data/dict/dict_query.h"
#include "data/dict/record_buffer.h"
#include "data/records/file_command.h"
#include "data/records/file_ctrl.h"
#include "data/records/record_layer.h"
#include "data/rules/selection_set.h"
#include "ui/documents/list_level.h"
#include "ui/maint/maint_win_cmd.h"
#include "ui/screens/screen_table.h"

namespace eng::pelmora {

namespace {

// Shared by every function in this file; it stays zeroed until NavsOrderSetField succeeds.
NavsOrderState g_state;

constexpr uint16_t kMoveNext = 0x10;
constexpr uint16_t kMovePrevious = 0x14;
constexpr uint16_t kMoveLast = 0x20;
constexpr uint16_t kSaveWriteMode = 0x0F00;

uint16_t CurrentFile() { return DictFileNumber(0); }

// NavsOrderSetField only succeeds for a key of at least two parts, so it leaves prefix_parts at 1
// or more; 0 therefore means unset.
bool StateSet() { return g_state.prefix_parts != 0; }

std::string KeyOf(uint16_t file) { return AcKeyText(file, 1); }

// A key shorter than the prefix comes back whole: with prefix_len 10, "ABC" gives "ABC".
std::string PrefixOf(std::string_view key) {
  return std::string(key.substr(0, std::min<size_t>(key.size(), g_state.prefix_len)));
}

LinsBuf* LinesOf(int level) {
  ListLevel* l = ListLevelGet(level);
  return l && l->lines.has_data ? &l->lines : nullptr;
}

// The number is written as plain decimal with no padding: 7 becomes "7".
Status SetLineField(uint16_t file, int32_t n) {
  ScratchScope scope;
  return BufSetField(file, g_state.line_field, StrOf(std::to_string(n)));
}

int32_t LineOfRecord(uint16_t file) {
  std::string t = AcFieldText(file, g_state.line_field);
  // An empty field and text that is not a number both give 0, which means "no line number".
  return t.empty() ? 0 : std::atoi(t.c_str());
}

// The records whose key 1 equals the key; the file's block and buffer are
// put back.
uint32_t KeyCount(uint16_t file, const std::string& key) {
  DataFileSaved saved;
  // If the save fails, the count is 0.
  if (DataFileCtrlSave(file, saved)) return 0;
  DataFileSetKeyNumber(file, 1);
  uint32_t n = 0;
  Status s;
  {
    ScratchScope scope;
    s = DataFileLocate(file, 1, StrOf(key), 0);
  }
  // Counting stops at the first key that differs or at any status other than kOk, such as the end
  // of the file.
  while (s == kOk && KeyOf(file) == key) {
    ++n;
    s = DataFileMove(file, kMoveNext);
  }
  DataFileCtrlSave(file, saved);
  return n;
}

// A grid row's key: the prefix columns joined, then the order column
// right-aligned in its width. Row 0 has none.
std::string RowKey(const LinsBuf& lines, int row) {
  if (row < 1) return {};
  std::string key;
  for (uint16_t c = 1; c <= g_state.prefix_parts; ++c) key += LinsGetField(lines, row, c);
  std::string line = AcTrim(LinsGetField(lines, row, g_state.order_column));
  // An order column outside the width table gives width 0, so the text is not padded.
  uint16_t width = g_state.order_column >= 1 && g_state.order_column <= lines.widths.size()
                       ? lines.widths[g_state.order_column - 1]
                       : 0;
  // Pads to the key's fixed width: with width 4, "7" becomes "   7".
  if (line.size() < width) line.insert(0, width - line.size(), ' ');
  return key + line;
}

// The line at which a shift of the run behind duplicates stopped (124) or
// the first failure.
Status ShiftRun(uint16_t file, const std::string& from, int32_t base, std::string* stopped_at) {
  const std::string prefix = PrefixOf(from);
  // The bound fills the rest of the key with '9', so the selection covers every later line of the
  // same entry.
  std::string bound = prefix + std::string(from.size() - prefix.size(), '9');
  Status s;
  {
    ScratchScope scope;
    s = SelBuild(file, 1, StrOf(from), StrOf(bound), 65535, 3, StrPair{});
  }
  if (s == kStEndOfData) {
    SelFree(file);
    return kOk;
  }
  if (s) {
    SelFree(file);
    return s;
  }
  const uint32_t count = SelCount(file);
  // Walks from the last record to the first, so each record moves into numbers that nothing still
  // unmoved holds; a count of 0 skips the loop.
  for (uint32_t i = count; i-- > 0 && s == kOk;) {
    if ((s = SelGoto(file, kBufBoth, i))) break;
    std::string key = KeyOf(file);
    if (KeyCount(file, key) >= 2) {
      *stopped_at = key;
      s = kStUndefinedWarning;
      break;
    }
    const int32_t wanted = base + static_cast<int32_t>(i);
    // A record already at or above its target stays put, so a retry after a nested repair does not
    // push lines further.
    if (LineOfRecord(file) >= wanted) continue;
    if ((s = SetLineField(file, wanted))) break;
    s = DataFileUpdateRecord(file);
  }
  SelFree(file);
  return s;
}

Status UniqueRun(uint16_t file, const std::string& key, int depth);

// Moves the lines behind the duplicates of the key up to make room for
// them, repairing duplicates met on the way first.
Status MakeRoom(uint16_t file, const std::string& key, int32_t m, uint32_t n, int depth) {
  for (;;) {
    {
      ScratchScope scope;
      DataFileSetKeyNumber(file, 1);
      Status s = DataFileLocate(file, 1, StrOf(key), 0);
      // The duplicated key must exist, so a warning here is treated as an internal failure.
      if (s != kOk) return s >= kStFirstError ? s : Status{kStInternal};
    }
    // Worked case for m 2 and n 3: the lines from 3 onwards are moved to at least 5, 6 and so on,
    // which leaves 2 to 4 for the three duplicates.
    if (Status s = SetLineField(file, m + 1)) return s;
    std::string stopped;
    Status s = ShiftRun(file, KeyOf(file), m + static_cast<int32_t>(n), &stopped);
    // kOk and real failures both end the loop; only the stop at a duplicate leads to a repair and
    // a new try.
    if (s != kStUndefinedWarning) return s;
    // The duplicate found later in the run is repaired first; the loop then locates the key again
    // and shifts once more.
    if (Status r = UniqueRun(file, stopped, depth + 1)) return r;
  }
}

Status UniqueRun(uint16_t file, const std::string& key, int depth) {
  // Every nested repair is of a later key of the same run: the depth stays
  // below the run's length.
  if (depth > 65535) return kStInternal;
  int32_t m = NavsOrderLineNo(key);
  // A key with no line number is numbered from 1.
  if (m == 0) m = 1;
  const uint32_t n = KeyCount(file, key);
  if (n < 2) {
    ScratchScope scope;
    return ErrIncident(kStDataError, StrOf("_navsOrderUnique: No duplicate"), false);
  }
  if (Status s = MakeRoom(file, key, m, n, depth)) return s;
  // The duplicates rewritten in place, the first found getting the highest
  // number.
  Status s;
  {
    ScratchScope scope;
    // From the key to the same key, so only the duplicates are selected.
    s = SelBuild(file, 1, StrOf(key), StrOf(key), 65535, 3, StrPair{});
  }
  if (s) {
    SelFree(file);
    // If the duplicates are gone after MakeRoom, that is an internal failure.
    return s == kStEndOfData ? Status{kStInternal} : s;
  }
  const uint32_t found = SelCount(file);
  for (uint32_t j = 0; j < found && s == kOk; ++j) {
    if ((s = SelGoto(file, kBufBoth, j))) break;
    // Worked case with found 3 and m 2: j 0 gets 4, j 1 gets 3, j 2 gets 2.
    if ((s = SetLineField(file, m + static_cast<int32_t>(found - 1 - j)))) break;
    s = DataFileUpdateRecord(file);
  }
  SelFree(file);
  return s;
}

}  // namespace

const NavsOrderState& NavsOrderGet() { return g_state; }
void NavsOrderReset() { g_state = NavsOrderState{}; }

Status NavsOrderSetField(uint16_t column) {
  if (column == 0) return kStDataError;
  const uint16_t file = CurrentFile();
  DictKeyFieldList fields = DictKeyFields(file, 1);
  // Key 1 needs a prefix plus a line part, so a key of one part is refused.
  if (fields.status || fields.count < 2) return kStDataError;
  const uint16_t p = fields.count;
  // The last part is the line number; every part before it makes up the prefix.
  g_state.line_field = fields.field[p - 1];
  g_state.prefix_len = DictKeyLength(file, 1, static_cast<uint16_t>(p - 1));
  g_state.prefix_parts = static_cast<uint16_t>(p - 1);
  g_state.order_column = column;
  return kOk;
}

uint16_t NavsOrderPrefixLen() { return g_state.prefix_len; }

int32_t NavsOrderLineNo(std::string_view key) {
  // A key no longer than the prefix has no line part and gives 0. With prefix_len 10 and the rest
  // "  12", the result is 12.
  if (key.size() <= g_state.prefix_len) return 0;
  std::string rest = AcTrim(key.substr(g_state.prefix_len));
  return std::atoi(rest.c_str());
}

Status NavsOrderFit(int direction, int level, const std::string& key, uint32_t* count) {
  // Cleared first, so every early return reports 0.
  if (count) *count = 0;
  if (!StateSet() || (direction != 1 && direction != -1)) return kStDataError;
  const uint16_t file = CurrentFile();
  int32_t t = NavsOrderLineNo(key);
  const std::string prefix = PrefixOf(key);
  // The file's record (the line being saved, inserted or deleted) and its
  // place are kept while the run is read and rewritten under them.
  DataFileSaved kept;
  if (Status s = DataFileCtrlSave(file, kept)) return s;
  Status s;
  {
    ScratchScope scope;
    DataFileSetKeyNumber(file, 1);
    s = SelBuild(file, 1, StrOf(key), StrOf(prefix), 65535, 3, StrPair{});
  }
  // Both a failed selection build and an empty run return kOk, after the record is put back.
  if (s || SelCount(file) == 0) {
    SelFree(file);
    DataFileCtrlSave(file, kept);
    return kOk;
  }
  uint32_t offset = 0;
  // Lines are numbered from 1: the gap a record without a line number (0)
  // leaves is closed from 1, not by moving the line after it down to 0.
  if (direction == -1) t = std::max<int32_t>(t, 1) + 1;
  else offset = 1;
  LinsBuf* lines = LinesOf(level);
  const uint32_t n = SelCount(file);
  for (uint32_t k = 0; k < n && s == kOk; ++k) {
    // Direction 1 raises numbers, so it goes from last to first so that a raised record never
    // takes the key of one not yet moved.
    const uint32_t i = direction == 1 ? n - 1 - k : k;
    if ((s = SelGoto(file, kBufBoth, i))) break;
    std::string own = KeyOf(file);
    if (KeyCount(file, own) > 1) {
      ScratchScope scope;
      LogTrace(StrOf("NavsOrderFit: Duplicate key: " + own), kTraceLog);
    }
    const int32_t number = static_cast<int32_t>(i) + t + direction;
    if ((s = SetLineField(file, number))) break;
    if ((s = DataFileUpdateRecord(file))) break;
    if (lines) {
      const uint32_t row = lines->current + i + offset;
      // Rows outside the filled part of the grid are left alone; only the records change.
      if (row >= 1 && row <= lines->used)
        s = LinsSetField(*lines, static_cast<int>(row), g_state.order_column, std::to_string(number));
    }
  }
  SelFree(file);
  DataFileCtrlSave(file, kept);
  // The count is set only when every record was rewritten.
  if (s == kOk && count) *count = n;
  return s;
}

Status NavsOrderNumSve(int level, int32_t* line) {
  const uint16_t file = CurrentFile();
  // *line receives the number even when the call then fails.
  const int32_t number = StateSet() ? LineOfRecord(file) : 0;
  if (line) *line = number;
  Status s = kOk;
  if (!StateSet()) {
    s = kStDataError;
  } else if (number == 0) {
    StrPair saved = BufRecord(file, kBufSaved);
    if (!saved.ok()) {
      s = StrError(saved);
    } else if (AcTrim(saved.view()).empty()) {
      int32_t n = 1;
      if (LinsBuf* lines = LinesOf(level)) {
        // On row 1 the row above is 0, RowKey gives "", and the number stays 1.
        std::string above = RowKey(*lines, lines->current - 1);
        std::string here = RowKey(*lines, lines->current);
        if (!above.empty() && PrefixOf(above) == PrefixOf(here)) n = NavsOrderLineNo(above) + 1;
      }
      s = NavsOrderSetLine(level, n);
    } else {
      s = kStInternal;
    }
  }
  // Every failure is reported once as an incident under this name.
  if (s) {
    ScratchScope scope;
    return ErrIncident(s, StrOf("_navsOrderNumSve"), false);
  }
  return kOk;
}

Status NavsOrderUnique(uint16_t file) {
  if (!StateSet()) return kStDataError;
  const uint16_t f = DictFileNumber(file);
  const std::string key = KeyOf(CurrentFile());
  // A key found fewer than twice changes nothing.
  if (KeyCount(f, key) < 2) return kOk;
  if (Status s = UniqueRun(f, key, 0)) return s;
  {
    ScratchScope scope;
    LogTrace(StrOf("NavsOrderUnique: " + key), kTraceLog);
    DataFileSetKeyNumber(f, 1);
    // Locating the key again leaves the file on the repaired record.
    Status s = DataFileLocate(f, 1, StrOf(key), 0);
    return s;
  }
}

StrPair NavsOrderFindKey(StrPair key, uint16_t direction) {
  if (!key.ok()) return key;
  const uint16_t file = CurrentFile();
  const std::string value(key.view());
  DataFileSaved saved;
  if (Status s = DataFileCtrlSave(file, saved)) return StrFail(s);
  DataFileSetKeyNumber(file, 1);
  Status s;
  {
    ScratchScope scope;
    s = DataFileLocate(file, 1, StrOf(value), 2);
  }
  // Warnings and errors skip the move and become failures below. For direction 4, a search past
  // the end steps to the last record, and otherwise to the previous one. Other directions step
  // forward only on an exact kOk.
  if (s < kStFirstWarning) {
    if (direction == 4) s = DataFileMove(file, s == kNdxPastEnd ? kMoveLast : kMovePrevious);
    else if (s == kOk) s = DataFileMove(file, kMoveNext);
  }
  // Any other status below the warnings leaves "", which marks either end.
  std::string found = s == kOk ? KeyOf(file) : std::string();
  DataFileCtrlSave(file, saved);
  if (s >= kStFirstWarning) return StrFail(s);
  return ScratchText(found);
}

Status NavsOrderSetLine(int level, int32_t n) {
  if (!StateSet()) return kStDataError;
  // The grid is written before the record; a failure in the grid leaves the record unchanged.
  if (LinsBuf* lines = LinesOf(level))
    if (Status s = LinsSetField(*lines, -1, g_state.order_column, std::to_string(n))) return s;
  return SetLineField(CurrentFile(), n);
}

int32_t NavsOrderListLine(int level) {
  LinsBuf* lines = LinesOf(level);
  if (!lines || !StateSet()) return 0;
  // A cell that is not a number reads as 0.
  return std::atoi(AcTrim(LinsGetField(*lines, -1, g_state.order_column)).c_str());
}

Status NavsOrderNextLine(int level) {
  if (!StateSet()) return kStDataError;
  const uint16_t file = CurrentFile();
  const std::string prefix = PrefixOf(KeyOf(file));
  // The highest possible key of the entry, for example the prefix plus "9999" for a line field of
  // length 4, so the search before it lands on the entry's last line.
  const std::string bound = prefix + std::string(DictFieldLength(file, g_state.line_field), '9');
  std::string k;
  {
    ScratchScope scope;
    StrPair before = NavsOrderFindKey(StrOf(bound), 4);
    if (!before.ok()) return StrError(before);
    k = before.str();
  }
  // Worked case: if the last key found is the prefix plus "   7", the new line is 8.
  const int32_t n = k.empty() || PrefixOf(k) != prefix ? 1 : NavsOrderLineNo(k) + 1;
  return NavsOrderSetLine(level, n);
}

Status NavsOrderMove(const std::string& old_key, int level) {
  if (!StateSet()) return kStDataError;
  const uint16_t file = CurrentFile();
  std::string k;
  {
    ScratchScope scope;
    StrPair after = NavsOrderFindKey(StrOf(old_key), 0);
    if (!after.ok()) return StrError(after);
    k = after.str();
  }
  // The line that moved was the old entry's last, so there is no gap to close.
  if (k.empty() || PrefixOf(k) != PrefixOf(old_key)) return kOk;
  if (ScreenCounterGet(kCurWin) >= 0) {
    Status saved = MantSaveRecord(file, kSaveWriteMode, kOk);
    if (saved >= kStFirstWarning) return saved;
  }
  // Failures below the warnings from the save are ignored.
  if (Status s = BufCopyPart(file, 1)) return s;
  LinsBuf* lines = LinesOf(level);
  // Moved down one row so that the grid numbers land on the rows after the line that moved. It is
  // moved back even when the fit fails.
  if (lines) ++lines->current;
  Status s = NavsOrderFit(-1, level, k, nullptr);
  if (lines) --lines->current;
  return s;
}

Status AcFitEntryFn(FnArgs& args) {
  ScreenWin win = ScreenWinCurrent();
  // -1 stands for "no list level"; LinesOf then finds no grid.
  const int level = ListLevelCurrent() == kListNone ? -1 : static_cast<int>(ListLevelCurrent());
  const uint16_t file = CurrentFile();
  // Taken before any renumbering, so INS and DEL work from the record's key as it was.
  const std::string key = KeyOf(file);
  if (Status s = FnArgCount(args, 1, 1)) return s;
  StrPair word = FnArgStr(args, 1, StrPair{});
  if (!word.ok()) return AcArgStatus(StrError(word));
  const std::string text(word.view());
  uint32_t count = 0;
  Status s = kOk;
  switch (DataFileCmdIndex(StrOf(text), StrOf(kDataFileCmdWords))) {
    case kCmdSve: {
      int32_t line = 0;
      s = NavsOrderNumSve(level, &line);
      // With edited lines the run is fitted from the key read again after NumSve set the line;
      // otherwise the result is the line number.
      if (s == kOk && (win.flags & kNavsWinLinesEdited)) s = NavsOrderFit(1, level, KeyOf(file), &count);
      else count = static_cast<uint32_t>(line);
      break;
    }
    case kCmdIns:
      s = NavsOrderFit(1, level, key, &count);
      break;
    case kCmdDel:
      if (win.flags & kNavsWinLinesEdited) {
        // DEL only clears the flag on the current window record and renumbers nothing.
        if (ScreenWin* w = ScreenWinGet(-1)) w->flags = static_cast<uint16_t>(w->flags & ~kNavsWinLinesEdited);
      } else {
        s = NavsOrderFit(-1, level, key, &count);
      }
      break;
    default: {
      std::string t = AcTrim(text);
      // At most five digits, so atoi cannot overflow.
      const bool digits = !t.empty() && t.size() <= 5 && t.find_first_not_of("0123456789") == std::string::npos;
      const int column = digits ? std::atoi(t.c_str()) : 0;
      LinsBuf* lines = LinesOf(level);
      const int columns = lines ? lines->column_count : 0;
      if (column < 1 || column > columns) return kStSyntax;
      s = NavsOrderSetField(static_cast<uint16_t>(column));
      break;
    }
  }
  // Warnings are not failures here; the count is still returned.
  if (s >= kStFirstError) return s;
  return AcNumberResult(args, DecFromInt64(count));
}

}  // namespace eng::pelmora
