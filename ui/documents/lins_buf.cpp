/*
 * Holds a list level's lines as one string of max_lines times line_width characters, addressed by
 * line from 1. Column offsets grow with each LinsAddColumn, and the string exists only once the
 * last declared column is added. For that reason every accessor checks has_data first. The current
 * and used counts change only through LinsSetCurrent and SetUsed, which also store them in the
 * system variables. Shifting, trimming, key deletion and the fill loops all build on LinsShift,
 * LinsSetField and expressions evaluated inside scratch scopes.
 */
#include "ui/documents/lins_buf.h"

#include <algorithm>
#include <cstdio>

#include "core/expr/exp_eval.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"

namespace eng {

namespace {

char* LineAt(LinsBuf& b, uint16_t line) {
  return b.data.data() + static_cast<size_t>(line - 1) * b.line_width;
}
const char* LineAt(const LinsBuf& b, uint16_t line) {
  return b.data.data() + static_cast<size_t>(line - 1) * b.line_width;
}

void BlankLine(LinsBuf& b, uint16_t line) { std::fill_n(LineAt(b, line), b.line_width, ' '); }

void SetUsed(LinsBuf& b, uint16_t used) {
  b.used = used;
  SysVarSet(kVarLLst, static_cast<int16_t>(used));
}

// Any negative line stands for the current line.
uint16_t LineOf(const LinsBuf& b, int line) { return line < 0 ? b.current : static_cast<uint16_t>(line); }

bool IsBlank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace

void LinsSetCurrent(LinsBuf& b, uint16_t line) {
  b.current = line;
  SysVarSet(kVarLNum, static_cast<int16_t>(line));
}

LinsBuf LinsInit(uint16_t columns, uint16_t max_lines, uint8_t mode) {
  LinsBuf b;
  b.column_count = columns;
  b.offsets.assign(columns, 0);
  b.widths.assign(columns, 0);
  b.fields.assign(columns, 0);
  b.info.assign(columns, LinsColumnInfo{});
  b.max_lines = max_lines ? max_lines : kLinsDefaultMax;
  b.mode = mode;
  return b;
}

Status LinsAddColumn(LinsBuf& b, uint16_t width, uint16_t field) {
  // Only the first error is kept in status, and later ones are just answered.
  if (b.added >= b.column_count) {
    if (b.status == kOk) b.status = kStDataOutBound;
    return kStDataOutBound;
  }
  // The line width must stay within 16 bits, so 65000 plus a width of 600 is refused.
  if (static_cast<uint32_t>(b.line_width) + width > 0xFFFF) {
    if (b.status == kOk) b.status = kStMemoryAlloc;
    return kStMemoryAlloc;
  }
  b.offsets[b.added] = b.line_width;
  b.widths[b.added] = width;
  b.fields[b.added] = field;
  b.line_width = static_cast<uint16_t>(b.line_width + width);
  ++b.added;
  if (b.added == b.column_count) {
    // Example: 100 lines of width 80 take 8000 blank characters.
    const size_t size = static_cast<size_t>(b.max_lines) * b.line_width;
    try {
      b.data.assign(size, ' ');
      b.has_data = true;
    } catch (const std::bad_alloc&) {
      if (b.status == kOk) b.status = kStMemoryAlloc;
      return kStMemoryAlloc;
    }
  }
  return kOk;
}

void LinsFree(LinsBuf& b) { b = LinsBuf{}; }

Status LinsReset(LinsBuf& b) {
  // A buffer with no data has nothing to reset and still answers kOk.
  if (!b.has_data) return kOk;
  std::fill(b.data.begin(), b.data.end(), ' ');
  LinsSetCurrent(b, 0);
  SetUsed(b, 0);
  b.fresh_line = 0;
  b.fresh_typed = false;
  b.loaded.clear();
  b.has_loaded = false;
  b.flags |= kLinsRedraw | kLinsChanged;
  SysVarSet(kVarScrStat, static_cast<int16_t>(SysVarBits(kVarScrStat) & ~kScrStatLinesLoaded));
  return kOk;
}

std::string LinsGetField(const LinsBuf& b, int line, uint16_t column) {
  const uint16_t l = LineOf(b, line);
  if (!b.has_data || l == 0 || column == 0 || l > b.used || column > b.column_count) return {};
  // The field comes back at its full width, padding blanks included.
  return std::string(LineAt(b, l) + b.offsets[column - 1], b.widths[column - 1]);
}

Status LinsSetField(LinsBuf& b, int line, uint16_t column, std::string_view text) {
  const uint16_t l = LineOf(b, line);
  if (!b.has_data || l < 1 || l > b.max_lines || column < 1 || column > b.column_count) return kStDataOutBound;
  if (b.used < l) {
    for (uint16_t i = static_cast<uint16_t>(b.used + 1); i <= l; ++i) BlankLine(b, i);
    SetUsed(b, l);
  }
  char* at = LineAt(b, l) + b.offsets[column - 1];
  const uint16_t w = b.widths[column - 1];
  const size_t n = std::min<size_t>(text.size(), w);
  std::copy_n(text.data(), n, at);
  std::fill(at + n, at + w, ' ');
  return kOk;
}

std::string LinsKeyText(const LinsBuf& b, int line, std::span<const uint16_t> columns) {
  std::string key;
  // Columns outside the buffer add the empty text to the key.
  for (uint16_t c : columns) key += LinsGetField(b, line, c);
  return key;
}

std::string LinsCurrentText(const LinsBuf& b) {
  if (!b.has_data || b.current == 0 || b.current > b.used) return {};
  return std::string(LineAt(b, b.current), b.line_width);
}

Status LinsShift(LinsBuf* b, int k) {
  if (!b || !b->has_data || k == 0) return kStDataError;
  const int used = b->used, max = b->max_lines, cur = b->current;
  // A current line of 0 or past the table would move lines outside it, and
  // a delete with no line under the cursor would take the last line instead.
  if (cur < 1 || cur > max || (k < 0 && cur > used)) return kStDataError;
  // A count of max + 1 is allowed so that inserting into a full buffer pushes its last line out.
  if (used + k < 0 || used + k > max + 1) return kStDataError;
  const int w = b->line_width;
  char* base = b->data.data();
  if (k > 0) {
    const int last = std::min(used + k, max);  // lines kept after the shift
    for (int i = last - 1; i >= cur - 1 + k; --i)
      std::copy_n(base + static_cast<size_t>(i - k) * w, w, base + static_cast<size_t>(i) * w);
    for (int i = cur; i < cur + k && i <= used && i <= max; ++i) BlankLine(*b, static_cast<uint16_t>(i));
  } else {
    const int n = -k;
    for (int i = cur - 1 + n; i < used; ++i)
      std::copy_n(base + static_cast<size_t>(i) * w, w, base + static_cast<size_t>(i - n) * w);
    for (int i = used - n + 1; i <= used; ++i)
      if (i >= 1) BlankLine(*b, static_cast<uint16_t>(i));
  }
  // When a full buffer drops its last line, the used count does not grow.
  if (used + k <= max) SetUsed(*b, static_cast<uint16_t>(used + k));
  b->flags |= kLinsRedraw | kLinsChanged;
  return kOk;
}

Status LinsShiftIf(int k, LinsBuf* b, StrPair text) {
  ScratchScope scope;
  const Status cond = ExpEvalCond(ExpListItem(text, 1));
  // Any answer other than 1 stops here, whether it is false or an error, so nothing is shifted or
  // executed.
  if (cond != 1) return cond;
  const Status s = LinsShift(b, k);
  if (s != kOk) return s;
  return ExpExecute(ExpListItem(text, 2));
}

Status LinsInsertAtCurrent(LinsBuf* b, StrPair text) { return LinsShiftIf(+1, b, text); }

Status LinsDeleteCurrent(LinsBuf* b, StrPair text) {
  // A null buffer falls through to LinsShift's error.
  if (b && b->current > b->used) return kOk;
  return LinsShiftIf(-1, b, text);
}

void LinsTrimBlank(LinsBuf& b) {
  if (!b.has_data) return;
  // The loop stops at two lines, so one blank line is kept, and buffers with 0 or 1 used lines
  // stay as they are.
  while (b.used >= 2 && IsBlank(std::string_view(LineAt(b, b.used), b.line_width)))
    SetUsed(b, static_cast<uint16_t>(b.used - 1));
  LinsSetCurrent(b, b.used);
}

bool LinsDropUntouched(LinsBuf& b) {
  // The drop happens only when the fresh line is exactly the last used line.
  if (b.fresh_line == 0 || b.fresh_line != b.used) return false;
  b.fresh_line = 0;
  BlankLine(b, b.used);
  SetUsed(b, static_cast<uint16_t>(b.used - 1));
  if (b.current > b.used) LinsSetCurrent(b, b.used);
  b.flags |= kLinsRedraw;
  return true;
}

Status LinsTrimToMax(LinsBuf& b, uint16_t count, StrPair text) {
  if (count <= b.max_lines) return kOk;
  if (b.mode != kLinsNavigation) return kStUndefinedWarning;
  const uint16_t before = b.current;
  Status s = kOk;
  uint16_t deleted = 0;
  while (count > b.max_lines) {
    LinsSetCurrent(b, 1);
    s = LinsDeleteCurrent(&b, text);
    if (s != kOk) break;
    ++deleted;
    --count;
  }
  // Example: current 7 with 3 lines deleted gives current 4. A current line that was itself
  // deleted gives 0.
  LinsSetCurrent(b, before > deleted ? static_cast<uint16_t>(before - deleted) : 0);
  return s;
}

Status LinsDeleteByKey(LinsBuf& b, std::string_view key, std::span<const uint16_t> columns, StrPair text) {
  const uint16_t before = b.current;
  uint16_t first = 0;
  Status s = kOk;
  for (uint16_t line = 1; line <= b.used;) {
    // After a delete the line number is not raised, because the following line has moved into its
    // place.
    if (LinsKeyText(b, line, columns) != key) {
      ++line;
      continue;
    }
    LinsSetCurrent(b, line);
    s = LinsDeleteCurrent(&b, text);
    if (s != kOk) break;
    if (first == 0) first = line;
  }
  // Example: starting at current 8 with matches at 3 and 5, the current line becomes 3. It is then
  // kept between 1 and the used count, or 1 when the buffer is empty.
  uint16_t cur = first ? std::min(before, first) : before;
  cur = std::min<uint16_t>(std::max<uint16_t>(cur, 1), std::max<uint16_t>(b.used, 1));
  LinsSetCurrent(b, cur);
  return s;
}

std::string LinsPosText(const LinsBuf& b) {
  char t[32];
  std::snprintf(t, sizeof t, " %u / %u", unsigned{b.current}, unsigned{b.used});
  std::string s(t);
  // Example: " 12 / 340" has 9 characters and becomes "12/340", while " 3 / 9" stays as it is.
  if (s.size() > 7) std::erase(s, ' ');
  return s;
}

Status LinsFillLine(LinsBuf& b, StrPair list) {
  const uint16_t count = ExpListCount(list);
  Status s = kOk;
  for (uint16_t i = 1; i <= count && s == kOk; ++i) {
    ScratchScope scope;
    const StrPair item = ExpListItem(list, i);
    // Items are handled in order, and the first failing item stops the rest. Line -1 writes into
    // the current line.
    if (!item.ok()) {
      s = StrError(item);
    } else if (!item.empty() && i <= b.column_count) {
      const StrPair v = ExpEvalStr(item);
      s = v.ok() ? LinsSetField(b, -1, i, v.view()) : StrError(v);
    } else {
      s = ExpExecute(item);
    }
  }
  b.flags |= kLinsRedraw | kLinsChanged;
  return s;
}

Status LinsFillWhile(LinsBuf& b, uint16_t start, StrPair condition, StrPair assignments, StrPair end) {
  LinsSetCurrent(b, start);
  Status failure = kOk;
  while (failure == kOk && b.current <= b.max_lines) {
    {
      ScratchScope scope;
      const Status c = ExpEvalCond(condition);
      // Statuses of kStIncompatibleTypes and above end the loop, while smaller ones do not.
      if (c >= kStIncompatibleTypes) {
        failure = c;
      } else if (c == 1) {
        const Status s = LinsFillLine(b, assignments);
        if (s >= kStIncompatibleTypes) failure = s;
        else if (s == kOk) LinsSetCurrent(b, static_cast<uint16_t>(b.current + 1));
      }
    }
    if (failure != kOk) break;
    // The end condition is evaluated in its own scratch scope, after the fill's scope is released.
    ScratchScope scope;
    const Status e = ExpEvalCond(end);
    if (e >= kStIncompatibleTypes) failure = e;
    else if (e == 1) break;
  }
  LinsSetCurrent(b, start);
  return failure;
}

}  // namespace eng
