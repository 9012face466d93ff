/*
 * Turns a list level's column sources into a LinsBuf. Columns are numbered from 1, starting with
 * the bounded screen-field range and then the comma-separated names. A name is resolved as a
 * screen field, a file field reference or an expression whose value length gives the width.
 * LinsBuild adds the columns in order, stops at the first failure and can add display widths to
 * *total. LinsGridValue reads one line's column, picked by screen-field name or by a "_GRID"
 * number.
 */
#include "ui/documents/lins_build.h"

#include <algorithm>
#include <charconv>

#include "core/expr/exp_eval.h"
#include "core/store/module_parms.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_items.h"
#include "data/dict/dict_query.h"
#include "data/dict/field_ref.h"
#include "ui/screens/screen_parms.h"
#include "ui/screens/screen_table.h"

namespace eng {

namespace {

LinsColumnSource FromScreenField(uint16_t n) {
  LinsColumnSource c;
  const ScreenFieldDesc f = ScreenFieldGet(n);
  if (f.status != kOk) {
    c.status = f.status;
    return c;
  }
  // A field with no type counts as 'A'.
  c.info.type = f.type ? f.type : 'A';
  c.info.display_len = f.display_len;
  c.info.screen_column = f.column;
  c.info.screen_field = n;
  // A file binding is kept only when both the file and the field are nonzero.
  if (f.file && f.file_field) {
    c.info.file = f.file;
    c.info.file_field = f.file_field;
  }
  c.storage_len = f.storage_len;
  return c;
}

bool IsFieldRef(std::string_view name) {
  const size_t open = name.find('{');
  // The text needs a '{' after at least one character and must end in '}'. For example,
  // "CUST{NAME}" qualifies and "{NAME}" does not.
  return open != std::string_view::npos && open > 0 && !name.empty() && name.back() == '}';
}

LinsColumnSource FromName(StrPair name) {
  // A screen field with this name comes before any other reading of it.
  if (const uint16_t n = ScreenFieldFind(name)) return FromScreenField(n);
  LinsColumnSource c;
  c.info.type = 'A';
  if (IsFieldRef(name.view())) {
    const DictFieldRefResult r = DictFieldRef(name);
    if (r.status != kOk || r.field == 0) {
      // A reference that resolves to field 0 with no error is reported as kStSyntax.
      c.status = r.status != kOk ? r.status : Status{kStSyntax};
      return c;
    }
    c.info.file = static_cast<uint8_t>(r.file);
    c.info.file_field = r.field;
    c.storage_len = c.info.display_len = DictFieldLength(r.file, r.field);
    return c;
  }
  ScratchScope scope;
  const StrPair v = ExpEvalStr(name);
  if (!v.ok()) {
    c.status = StrError(v);
    return c;
  }
  // The width is the length of the expression's value at build time.
  c.storage_len = c.info.display_len = v.len;
  return c;
}

}  // namespace

uint8_t LinsModeGet() {
  ScratchScope scope;
  const StrPair mode = ScreenParmItem(kParmMode, 0);
  if (!mode.ok() || mode.empty()) return kLinsDocument;
  // Position 2, an unknown word, or no mode at all gives kLinsDocument.
  switch (StrItemIndex(StrOf("ALONE,DOCUMENT,NAVIGATION"), mode, ',')) {
    case 1: return kLinsAlone;
    case 3: return kLinsNavigation;
    default: return kLinsDocument;
  }
}

LinsColumnSource LinsColumnDesc(uint16_t i, uint16_t first, uint16_t last, StrPair names) {
  if (first != 0) {
    const uint16_t range = static_cast<uint16_t>(last - first + 1);
    // Example: with first 5 and last 8 the range is 4, so column 3 is screen field 7 and column 6
    // is the second name.
    if (i <= range) return FromScreenField(static_cast<uint16_t>(first + i - 1));
    return FromName(StrItem(names, ',', static_cast<uint16_t>(i - range)));
  }
  // Without a range, the screen's fields are used by number first and names follow them.
  if (i <= ScreenCurrent().field_count) return FromScreenField(i);
  return FromName(StrItem(names, ',', i));
}

LinsBuf LinsBuild(uint16_t first, uint16_t last, StrPair headings, StrPair names, uint16_t max_lines, uint16_t flags,
                  uint8_t mode, uint32_t* total) {
  ScratchScope scope;
  const uint16_t lines_file = SysVarBits(kVarCurFil);
  const uint16_t n = names.empty() ? 0 : StrItemCount(names, ',');
  const uint16_t range = first ? static_cast<uint16_t>(last - first + 1) : 0;
  const uint16_t count = first ? static_cast<uint16_t>(range + n) : n;
  LinsBuf b = LinsInit(count, max_lines, mode);
  b.names = names.str();
  b.range_first = first;
  b.range_last = first ? last : 0;
  // The loop also stops on a status set by LinsAddColumn, such as a failed allocation.
  for (uint16_t i = 1; i <= count && b.status == kOk; ++i) {
    LinsColumnSource c = LinsColumnDesc(i, first, last, names);
    if (c.status != kOk) {
      b.status = c.status;
      break;
    }
    // Given headings replace the dictionary field names, taking item i for column i.
    if (!headings.empty()) {
      c.info.heading = StrItem(headings, ',', i).str();
    } else if (c.info.file && c.info.file_field) {
      c.info.heading = DictFieldName(c.info.file, c.info.file_field).str();
    }
    // Only range columns count toward total, or every column when there is no range. Each adds 1
    // for its separator. Example: display length 6 with the heading "Quantity" and
    // kListHeadingWidth set adds 9.
    if (total && (first == 0 || i <= range)) {
      uint32_t w = c.info.display_len;
      if ((flags & kListHeadingWidth) && c.info.heading.size() >= w) w = static_cast<uint32_t>(c.info.heading.size());
      *total += w + 1;
    }
    // The lines-file field number is kept only for fields of the current file.
    const uint16_t field = c.info.file == lines_file && lines_file != 0 ? c.info.file_field : 0;
    // The info is stored at index added, before LinsAddColumn raises added.
    b.info[b.added] = c.info;
    LinsAddColumn(b, c.storage_len, field);
  }
  return b;
}

std::string LinsGridValue(const LinsBuf& b, StrPair name, int line, uint16_t first) {
  uint16_t column = 0;
  uint16_t matches = 0, match = 0;
  const int screen = ScreenCounterGet(kCurScreen);
  if (screen >= 0) {
    const uint16_t fields = ScreenCurrent().field_count;
    // Screen fields whose definition text equals the name are counted, and only a single match is
    // used.
    for (uint16_t f = 1; f <= fields; ++f) {
      if (ScreenDefSpanOf(screen, ScreenFieldGet(f).name).view() == name.view()) {
        ++matches;
        match = f;
      }
    }
  }
  const std::string_view v = name.view();
  if (matches == 1) {
    // Within a range, the column counts from the range's first field.
    column = first ? static_cast<uint16_t>(match - first + 1) : match;
  } else if (v.starts_with("_GRID")) {
    unsigned number = 0;
    const char* at = v.data() + 5;
    // Example: "_GRID12" gives column 12. With no digits the column stays 0, and LinsGetField then
    // answers the empty text.
    std::from_chars(at, v.data() + v.size(), number);
    column = static_cast<uint16_t>(std::min(number, 0xFFFFu));
  }
  return LinsGetField(b, line, column);
}

}  // namespace eng
