/*
 * Moves a line's data between a lines buffer and the lines file's record buffer, and fills a
 * buffer from a run of records. Writing stores each bound column of the current line into its
 * field number of the record, then runs an assignment. Reading fills each column from the record:
 * range columns come from screen field values, and the other columns from the buffer's stored
 * names, evaluated as expressions. MovsReadLines builds a selection on the window's key index
 * between two keys from MovsDocKey, then passes each selected record through MovsAppendLine. That
 * step opens a line, fills it and advances the current line, so records keep their selection
 * order.
 */
#include "ui/documents/lins_moves.h"

#include <string>

#include "core/expr/exp_eval.h"
#include "core/expr/macros.h"
#include "core/store/module_parms.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_items.h"
#include "data/dict/dict_query.h"
#include "data/dict/record_buffer.h"
#include "data/records/file_ctrl.h"
#include "data/records/hooked_write.h"
#include "data/records/record_layer.h"
#include "data/rules/selection_set.h"
#include "ui/documents/lins_build.h"
#include "ui/documents/list_level.h"
#include "ui/fields/field_texts.h"
#include "ui/fields/field_values.h"
#include "ui/screens/screen_parms.h"
#include "ui/screens/screen_table.h"

namespace eng {

namespace {

inline constexpr uint16_t kValueFromFile = 6;  // read from the file's record, with ASSIGN$

uint16_t LinesFile() { return SysVarBits(kVarCurFil); }

}  // namespace

Status MovsLineToBuffer(uint16_t file, LinsBuf& b, StrPair assignment) {
  // _LNUM is set before any field is stored, so the assignment run at the end sees the line being
  // written.
  SysVarSet(kVarLNum, static_cast<int16_t>(b.current));
  for (uint16_t c = 1; c <= b.column_count; ++c) {
    // A field number of 0 marks a column that is not bound to the file; it is skipped.
    if (b.fields[c - 1] == 0) continue;
    const std::string text = LinsGetField(b, -1, c);
    if (const Status s = BufSetField(file, b.fields[c - 1], StrOf(text)); s != kOk) return s;
  }
  return ExpExecute(assignment);
}

Status MovsLineToRecord(uint16_t file, int level, uint16_t line) {
  ListLevel* lv = ListLevelGet(level);
  if (!lv) return kStDataError;
  // The line is made current first, because MovsLineToBuffer reads the current line and puts its
  // number in _LNUM.
  LinsSetCurrent(lv->lines, line);
  if (const Status s = MovsLineToBuffer(file, lv->lines, StrPair{}); s != kOk) return s;
  ScratchScope scope;
  const StrPair key = BufFileKeyValue(file, 1);
  if (!key.ok()) return StrError(key);
  // The key is copied out because the record buffer changes with the move below, and the value
  // read after the move must be compared against this one.
  const std::string value = key.str();
  Status s = DataFileLocate(file, 1, StrOf(value), 0);
  if (s == kOk) {
    // The locate stands on the first of equal keys: a next entry with the
    // same key means the line cannot be told apart from another record.
    if (DataFileMove(file, 0x10) == kOk && BufFileKeyValue(file, 1).view() == value) s = kStIndexCmd;
    // This second locate puts the file back on the first of the equal keys, whatever the move did.
    // Its status is dropped, so s keeps the duplicate verdict.
    DataFileLocate(file, 1, StrOf(value), 0);
  }
  SysVarSet(kVarIer, static_cast<int16_t>(s));
  return s;
}

Status MovsWriteLines(uint16_t file, LinsBuf& b, bool number, StrPair assignment, StrPair slots) {
  // The dictionary answers 0xFFFF for a file without "N_LINE".
  const uint16_t found = file ? DictLineField(file) : 0;
  const uint16_t line_field = found == 0xFFFF ? 0 : found;
  // With 3 used lines and numbering on, "N_LINE" receives "1", "2", "3" in turn. Statuses below
  // kStIncompatibleTypes do not stop the line or the loop.
  for (uint16_t line = 1; line <= b.used; ++line) {
    LinsSetCurrent(b, line);
    if (number && line_field) {
      const std::string n = std::to_string(line);
      if (const Status s = BufSetField(file, line_field, StrOf(n)); s >= kStIncompatibleTypes) return s;
    }
    if (const Status s = MovsLineToBuffer(file, b, assignment); s >= kStIncompatibleTypes) return s;
    if (number && file) {
      if (const Status s = DataFileWriteHooked(kWriteAdd, file, slots, StrPair{}); s >= kStIncompatibleTypes)
        return s;
    }
  }
  // Any early return leaves the changed flag set.
  b.flags &= static_cast<uint16_t>(~kLinsChanged);
  return kOk;
}

Status MovsLineFromRecord(LinsBuf& b, StrPair text) {
  SysVarSet(kVarLNum, static_cast<int16_t>(b.current));
  {
    ScratchScope scope;
    // Item 1 runs in its own scratch scope, so its temporaries are released before the columns are
    // read.
    if (const Status s = ExpExecute(ExpListItem(text, 1)); s != kOk) return s;
  }
  // With range 5..8 the size is 4: columns 1-4 read screen fields 5-8, and column 5 evaluates name
  // item 1.
  const uint16_t range = b.range_first ? static_cast<uint16_t>(b.range_last - b.range_first + 1) : 0;
  const StrPair names = StrOf(b.names);
  for (uint16_t c = 1; c <= b.column_count; ++c) {
    ScratchScope scope;
    StrPair v;
    if (c <= range) {
      v = ScreenFieldValue(kValueFromFile, b.range_first + c - 1);
    } else if (range == 0 && b.info[c - 1].screen_field == c) {
      v = ScreenFieldValue(kValueFromFile, c);
    } else {
      v = ExpEvalStr(StrItem(names, ',', static_cast<uint16_t>(c - range)));
    }
    // A failing column returns at once, so item 2 does not run.
    if (!v.ok()) return StrError(v);
    if (const Status s = LinsSetField(b, -1, c, v.view()); s != kOk) return s;
  }
  ScratchScope scope;
  return ExpExecute(ExpListItem(text, 2));
}

Status MovsAppendLine(uint16_t file, LinsBuf& b, StrPair text) {
  (void)file;
  // Once the current line is past the limit, further records are dropped and the selection loop
  // still sees success.
  if (b.current > b.max_lines) return kOk;
  if (const Status s = LinsShift(&b, +1); s != kOk) return s;
  if (const Status s = MovsLineFromRecord(b, text); s != kOk) return s;
  // Advancing after the fill makes the next record land below this one.
  LinsSetCurrent(b, static_cast<uint16_t>(b.current + 1));
  return kOk;
}

Status MovsSelForEach(uint16_t file, LinsBuf& b, StrPair text, const MovsLineFn& fn) {
  // The count is read once; i runs from 0 to count - 1.
  const uint16_t count = SelCount(file);
  for (uint16_t i = 0; i < count; ++i) {
    if (const Status s = SelGoto(file, 3, i); s != kOk) return s;
    if (const Status s = fn(file, b, text); s != kOk) return s;
  }
  return kOk;
}

namespace {

// How many leading parts of key k of the file the window's header fields
// (the fields outside the lines) hold; 0 without lines or header fields.
uint16_t HeaderKeyParts(uint16_t file, const DictKeyFieldList& parts) {
  const ScreenDesc screen = ScreenCurrent();
  if (!screen.bounded_first) return 0;
  uint16_t held = 0;
  // Parts are counted in key order and the count stops at the first part no header field holds.
  // For parts (A, B, N_LINE) with a header holding only B, the result is 0.
  for (; held < parts.count; ++held) {
    bool found = false;
    for (uint16_t n = 1; n <= screen.field_count && !found; ++n) {
      if (n >= screen.bounded_first && n <= screen.bounded_last) continue;
      const ScreenFieldDesc f = ScreenFieldGet(n);
      found = f.status == kOk && f.file == file && f.file_field == parts.field[held];
    }
    if (!found) break;
  }
  return held;
}

}  // namespace

bool MovsDocKeyIsPrefix() {
  const uint16_t file = LinesFile();
  uint16_t k = ScreenWinCurrent().key_index;
  // A key index of 0 falls back to key 1.
  if (k == 0) k = 1;
  const uint16_t line_field = DictLineField(file);
  if (line_field == 0 || line_field == 0xFFFF) return false;
  const DictKeyFieldList parts = DictKeyFields(file, k);
  if (parts.status != kOk || parts.count == 0 || parts.field[parts.count - 1] != line_field) return false;
  const uint16_t held = HeaderKeyParts(file, parts);
  // For parts (day, entry, N_LINE) with the header holding day, 1 + 1 < 3 gives true. With the
  // header holding day and entry, 2 + 1 < 3 fails, and the key is cut before the line number
  // instead.
  return held > 0 && held + 1 < parts.count;
}

std::string MovsDocKey(int n) {
  ScratchScope scope;
  const uint16_t file = LinesFile();
  uint16_t k = ScreenWinCurrent().key_index;
  if (k == 0) k = 1;
  // Only key indexes 1 to 3 can carry IK$ text; higher ones always use the record's key value.
  StrPair given = k <= 3 ? ScreenIndexKeyText(k) : StrPair{};
  std::string key = given.ok() && !given.empty() ? given.str() : BufFileKeyValue(file, k).str();
  const uint16_t line_field = DictLineField(file);
  if (line_field == 0 || line_field == 0xFFFF) {
    // An all-blank key empties completely: find_last_not_of gives npos, and npos + 1 wraps to 0.
    key.erase(key.find_last_not_of(' ') + 1);
    return key;
  }
  const DictKeyFieldList parts = DictKeyFields(file, k);
  if (parts.status != kOk || parts.count == 0 || parts.field[parts.count - 1] != line_field) return key;
  // A header that holds fewer parts than those before the line number (a
  // journal's day, whose entries and lines follow it) keys the document by
  // those parts alone, whatever line is asked for.
  if (MovsDocKeyIsPrefix()) {
    const uint16_t held = HeaderKeyParts(file, parts);
    size_t length = 0;
    // The prefix length is the sum of the held parts' field lengths.
    for (uint16_t i = 0; i < held; ++i) length += DictFieldLength(file, parts.field[i]);
    if (key.size() > length) key.resize(length);
    return key;
  }
  const uint16_t width = DictFieldLength(file, line_field);
  // A key shorter than the line field's width is left whole.
  if (key.size() >= width) key.resize(key.size() - width);
  if (n == 0) {
    key.append(width, ' ');
  } else if (n > 0) {
    std::string num = std::to_string(n);
    // With width 4, n 12 gives "  12" and n 12345 keeps its last four digits, "2345". Any negative
    // n appends nothing.
    if (num.size() < width) num.insert(0, width - num.size(), ' ');
    key += num.substr(num.size() - width);
  }
  return key;
}

Status MovsReadLines(LinsBuf& b, StrPair from, StrPair to) {
  const uint16_t file = LinesFile();
  // A current line of 0 becomes 1, so the room and the restore below both have a real line.
  if (b.current == 0) LinsSetCurrent(b, 1);
  const uint16_t remembered = b.current;
  const std::string from_key = from.empty() ? MovsDocKey(1) : from.str();
  const std::string to_key = to.empty() ? MovsDocKey(-1) : to.str();
  uint16_t key = ScreenWinCurrent().key_index;
  if (key == 0) key = 1;
  const uint16_t room = b.max_lines >= b.current ? static_cast<uint16_t>(b.max_lines - b.current + 1) : 0;
  // No room skips the build and gives status 2, so no selection is pushed and none is freed.
  Status s = room ? SelBuild(file, key, StrOf(from_key), StrOf(to_key), room, 3, StrPair{}) : Status{2};
  // Only statuses 0 and 1 from the build go on to read records.
  if (s == kOk || s == 1) {
    ScratchScope scope;
    StrPair each = ScreenParmItemExpanded(kParmReadLins, 0);
    if (!each.ok()) each = StrPair{};
    const std::string text = each.str();
    s = MovsSelForEach(file, b, StrOf(text),
                       [](uint16_t f, LinsBuf& lines, StrPair t) { return MovsAppendLine(f, lines, t); });
    // The current line is restored only on success; after a failure it stays below the last
    // inserted line.
    if (s == kOk) LinsSetCurrent(b, remembered);
  }
  // A build pushes the file's selections even when it fails; the free pops them.
  if (room) SelFree(file);
  b.flags &= static_cast<uint16_t>(~kLinsChanged);
  // The redraw flag is set even when nothing was read.
  b.flags |= kLinsRedraw;
  if (s < kStIncompatibleTypes) SysVarSet(kVarIer, static_cast<int16_t>(s));
  return s;
}

StrPair MovsGridFieldValue(StrPair name, int32_t line) {
  const ScreenWin w = ScreenWinCurrent();
  // A window record with flags 0xFFFF, or one without an open level, gives empty text.
  if (w.flags == 0xFFFF) return ScratchText("");
  const ListLevel* lv = ListLevelGet(w.list_level);
  if (!lv) return ScratchText("");
  // The screen's first bounded field is passed so that a field number can be turned into its
  // column.
  return ScratchText(LinsGridValue(lv->lines, name, line, ScreenCurrent().bounded_first));
}

}  // namespace eng
