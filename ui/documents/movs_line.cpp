#include "ui/documents/movs_line.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/expr/exp_eval.h"
#include "core/messages/err_assert.h"
#include "core/messages/err_register.h"
#include "core/messages/msg_catalog.h"
#include "core/store/module_parms.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_items.h"
#include "data/dict/dict_query.h"
#include "data/dict/record_buffer.h"
#include "data/files/key_index.h"
#include "data/records/hooked_write.h"
#include "data/records/record_layer.h"
#include "ui/documents/grid_slots.h"
#include "ui/documents/lins_moves.h"
#include "ui/documents/list_level.h"
#include "ui/documents/movs_win.h"
#include "ui/fields/field_controls.h"
#include "ui/fields/field_store_words.h"
#include "ui/fields/field_texts.h"
#include "ui/fields/field_values.h"
#include "ui/maint/maint_trace.h"
#include "ui/maint/maint_win_cmd.h"
#include "ui/screens/screen_dispatch.h"
#include "ui/screens/screen_parms.h"
#include "ui/screens/screen_table.h"
#include "ui/windows/ui_state.h"

namespace eng {

namespace {

constexpr uint16_t kWriteRewriteLine = 0x0F00;
constexpr uint16_t kRepeatedKeyItem = 6;  // "Clave Repetida" in message 0023
constexpr uint16_t kTraceSave = 8;
constexpr uint16_t kTraceInsert = 9;

bool Navigation(const LinsBuf& b) { return b.mode == kLinsNavigation; }

LinsBuf* LevelLines(int level) {
  ListLevel* lv = ListLevelGet(level);
  return lv ? &lv->lines : nullptr;
}

uint16_t RangeSize(const ScreenDesc& s) {
  return static_cast<uint16_t>(MovsLineLast(s) - MovsLineFirst(s) + 1);
}

// The LNASSIGN$ item of column c (beyond the line fields); empty for none.
std::string AssignItem(const LinsBuf& b, const ScreenDesc& s, uint16_t c) {
  const uint16_t range = RangeSize(s);
  if (c <= range) return "";
  ScratchScope scope;
  const StrPair item = ExpListItem(StrOf(b.names), static_cast<uint16_t>(c - range));
  return item.ok() ? item.str() : "";
}

// Whether field n is a dependant (UPDFIELDS$) of another screen field.
bool IsDependant(const ScreenDesc& s, uint16_t n) {
  for (uint16_t f = 1; f <= s.field_count; ++f) {
    const ScreenFieldDesc d = ScreenFieldGet(f);
    if (!d.dependants) continue;
    ScratchScope scope;
    const FieldList deps = ScreenFieldNums(ScreenDefSpan(d.dependants));
    if (std::find(deps.begin(), deps.end(), n) != deps.end()) return true;
  }
  return false;
}

// Whether the window's current line is the new line the user left untouched,
// after the last used one, in a document or navigation window (a grid pad
// of its own is walked row by row, empty rows included).
bool UntouchedLast(const ScreenWin* w) {
  LinsBuf* b = w ? LevelLines(w->list_level) : nullptr;
  return b && b->mode != kLinsAlone && b->fresh_line && b->current == b->fresh_line && b->current == b->used;
}

// The text of the line's screen fields, to tell whether the user changed any.
std::string LineFieldsText(const ScreenDesc& s) {
  std::string text;
  for (uint16_t n = MovsLineFirst(s), last = MovsLineLast(s); n <= last; ++n) {
    ScratchScope scope;
    text.append(ScreenFieldRaw(n).view());
    text.push_back('\x1f');
  }
  return text;
}

// Remembers the stored line the fields show now (0: none).
void Remember(const ScreenDesc& s, LinsBuf& b, uint16_t line) {
  b.shown_line = line;
  b.shown_text = line ? LineFieldsText(s) : std::string();
}

// Makes the line's first editable field whose text is blank the window's
// current field (the first editable one when none is blank).
void FocusFirstBlank(const ScreenDesc& s, ScreenWin& w) {
  int target = 0;
  for (uint16_t n = MovsLineFirst(s), last = MovsLineLast(s); n <= last; ++n) {
    const ScreenFieldDesc f = ScreenFieldGet(n);
    if (f.status || !(f.flags & kFldEditable) || f.order == kOrderHidden) continue;
    if (!target) target = n;
    ScratchScope scope;
    const StrPair raw = ScreenFieldRaw(n);
    if (raw.ok() && raw.view().find_first_not_of(' ') == std::string_view::npos) {
      target = n;
      break;
    }
  }
  if (!target) return;
  w.current_field = static_cast<uint16_t>(target);
  SysVarSet(kVarCurEdFld, static_cast<int16_t>(target));
}

}  // namespace

bool MovsSavedBlank(uint16_t file) {
  ScratchScope scope;
  const StrPair r = BufRecord(file, kBufSaved);
  if (!r.ok()) return true;
  const std::string_view v = r.view();
  return v.empty() || v[0] == '\x1b' || v.find_first_not_of(' ') == std::string_view::npos;
}

uint16_t MovsLineFirst(const ScreenDesc& screen) { return screen.bounded_first ? screen.bounded_first : 1; }
uint16_t MovsLineLast(const ScreenDesc& screen) {
  return screen.bounded_first ? screen.bounded_last : screen.field_count;
}

Status MovsRunFldUpdate(StrPair list) {
  if (!list.ok() || list.empty()) return kOk;
  const uint16_t count = ExpListCount(list);
  for (uint16_t i = 1; i <= count; ++i) {
    ScratchScope scope;
    const StrPair item = ExpListItem(list, i);
    const uint16_t n = ScreenFieldFind(item);
    Status s;
    if (n) {
      const StrPair v = ScreenFieldValue(kStoreRefresh, n);
      s = v.ok() ? ScreenFieldStore(kStoreRefresh, n, v) : StrError(v);
    } else {
      s = ExpExecute(item);
    }
    if (s) return s;
  }
  return kOk;
}

Status MovsLineFields(int direction, LinsBuf* buffer) {
  if (!buffer || buffer->current == 0) return kOk;
  LinsBuf& b = *buffer;
  const ScreenDesc s = ScreenCurrent();
  const uint16_t first = MovsLineFirst(s), range = RangeSize(s);
  for (uint16_t c = 1; c <= b.column_count; ++c) {
    ScratchScope scope;
    const uint16_t field = static_cast<uint16_t>(first + c - 1);
    if (direction == 1) {
      StrPair v = c <= range ? ScreenFieldRaw(field) : ExpEvalStr(StrOf(AssignItem(b, s, c)));
      if (!v.ok()) return StrError(v);
      if (const Status st = LinsSetField(b, -1, c, v.view())) return st;
      continue;
    }
    std::string text;
    if (b.current <= b.used) {
      text = LinsGetField(b, -1, c);
    } else if (c <= range) {
      if (!IsDependant(s, field)) {
        const StrPair v = ScreenFieldValue(kStoreDefaults, field);
        if (!v.ok()) return StrError(v);
        text = v.str();
      }
    } else {
      const StrPair v = ExpEvalStr(StrOf(AssignItem(b, s, c)));
      if (!v.ok()) return StrError(v);
      text = v.str();
    }
    Status st = kOk;
    if (c <= range) st = ScreenFieldStore(kStoreUser, field, StrOf(text));
    else if (b.fields[c - 1] && b.info[c - 1].file == s.data_file)
      st = BufSetField(s.data_file, b.fields[c - 1], StrOf(text));
    if (st) return st;
  }
  return kOk;
}

Status MovsLineFromFields(LinsBuf* buffer) {
  if (!buffer || buffer->current == 0) return kOk;
  const ScreenDesc s = ScreenCurrent();
  const uint16_t first = MovsLineFirst(s), last = MovsLineLast(s);
  // Text still in an overlay is the line's latest value.
  for (uint16_t n = first; n <= last; ++n) {
    if (!ListFieldCtrlExists(n)) continue;
    const Status c = ScreenFieldCommit(kIdFieldBase + n);
    if (c >= kStFirstWarning) return c;
  }
  const std::string before = buffer->current <= buffer->used ? LinsCurrentText(*buffer) : std::string();
  const bool existed = buffer->current <= buffer->used;
  if (const Status c = ScreenCopyFields(0, first, last, -1, kWinCurrent, kWinSaved)) return c;
  if (const Status f = MovsLineFields(1, buffer)) return f;
  if (!existed || LinsCurrentText(*buffer) != before) {
    buffer->flags |= kLinsChanged | kLinsRedraw;
    return 1;
  }
  return kOk;
}

Status MovsLineRowRefresh(int level) {
  LinsBuf* b = LevelLines(level);
  const Status r = MovsLineFromFields(b);
  if (r == 1) {
    ListLineShow(level);
    return kOk;
  }
  return r;
}

Status MovsLineShow(int level) {
  LinsBuf* b = LevelLines(level);
  if (!b || b->current == 0) return kOk;
  const Status s = MovsLineFields(0, b);
  if (s == kOk) ListLineShow(level);
  return s;
}

Status MovsLineEditAt(const ScreenDesc& screen, int level, uint16_t line) {
  if (line == 0) return kStUndefinedWarning;
  const uint16_t grid = ListLevelGrid(level);
  if (grid != kListNone) GridSetItemState(grid, line - 1, true);
  return ListLineEdit(level, line, MovsLineFirst(screen), MovsLineLast(screen));
}

Status MovsLineShowFields(const ScreenDesc& screen, int level, uint16_t line) {
  Status s = MovsLineEditAt(screen, level, line);
  if (s == kOk) s = MovsLineShow(level);
  if (LinsBuf* b = LevelLines(level)) Remember(screen, *b, s == kOk && line <= b->used ? line : 0);
  return s >= kStFirstError ? s : Status{kOk};
}

bool MovsLineAsShown(const ScreenDesc& screen, const LinsBuf& b) {
  return b.shown_line != 0 && b.current == b.shown_line && ListFieldCtrlExists(MovsLineFirst(screen)) &&
         LineFieldsText(screen) == b.shown_text;
}

Status MovsLineNew(const ScreenDesc& screen, int level, uint16_t line) {
  Status s = MovsLineEditAt(screen, level, line);
  if (s == kOk) s = ScreenFieldsRefreshRange(kStoreEmpty, MovsLineFirst(screen), MovsLineLast(screen));
  LinsBuf* b = LevelLines(level);
  if (b) b->shown_line = 0;
  // A new line of a navigation window is a new record: none of the fields
  // off the line keep the values of the record read before it (an account's
  // totals). Its line fields start from their ASSIGN$ values (a journal
  // line's day and entry number, worked out from the record still there),
  // not from blanks that a date field would fill with today.
  if (s == kOk && b && Navigation(*b)) {
    std::vector<std::pair<uint16_t, std::string>> defaults;
    for (uint16_t n = MovsLineFirst(screen); n <= MovsLineLast(screen) && s == kOk; ++n) {
      if (!ScreenFieldGet(n).assign) continue;
      ScratchScope scope;
      const StrPair v = ScreenFieldValue(kStoreDefaults, n);
      if (v.ok()) defaults.emplace_back(n, v.str());
      else s = StrError(v);
    }
    if (s == kOk && screen.data_file) {
      // The fields the header holds (the document's key) stay as they are.
      const uint16_t file = screen.data_file;
      std::vector<std::pair<uint16_t, std::string>> held;
      for (uint16_t n = 1; n <= screen.field_count; ++n) {
        if (n >= MovsLineFirst(screen) && n <= MovsLineLast(screen)) continue;
        const ScreenFieldDesc f = ScreenFieldGet(n);
        if (f.status != kOk || f.file != file || !f.file_field) continue;
        ScratchScope scope;
        const StrPair v = BufFieldText(file, f.file_field, kBufCurrent);
        if (v.ok()) held.emplace_back(f.file_field, v.str());
      }
      const std::string blank(DictRecordLength(file), ' ');
      BufStore(file, kBufCurrent, StrOf(blank));
      for (const auto& [field, text] : held) BufSetField(file, field, StrOf(text));
    }
    for (const auto& [n, text] : defaults) {
      if (s != kOk) break;
      ScratchScope scope;
      s = ScreenFieldStore(kStoreUser, n, StrOf(text));
    }
  }
  if (s == kOk && b) s = MovsLineFields(1, b);
  if (b) {
    b->flags |= kLinsRedraw | kLinsChanged;
    if (Navigation(*b)) {
      SysVarSet(kVarIer, kStEndOfData);
      // Only the saved copy: the line's record is new, the current record
      // holds what the line will be written with.
      const std::string blank(DictRecordLength(screen.data_file), ' ');
      BufStore(screen.data_file, kBufSaved, StrOf(blank));
    }
  }
  return s >= kStFirstError ? s : Status{kOk};
}

Status MovsLineCommit(const ScreenDesc& screen, int level) {
  const uint16_t first = MovsLineFirst(screen), last = MovsLineLast(screen);
  if (!ListFieldCtrlExists(first)) return kOk;
  Status s = MovsLineRowRefresh(level);
  LinsBuf* b = LevelLines(level);
  // The new line keeps its mark until the user types on it something other
  // than what it was shown with (defaults a field fills in as the cursor
  // passes, a date becoming today, are not the user's).
  if (b && b->current == b->fresh_line && b->fresh_typed && LineFieldsText(screen) != b->fresh_text)
    b->fresh_line = 0;
  const bool untouched = b && b->fresh_line != 0 && b->current == b->fresh_line;
  // A stored line whose fields show what they showed when the cursor came
  // is left as the file holds it.
  const bool as_shown = b && MovsLineAsShown(screen, *b);
  if (s == kOk && b && Navigation(*b) && !untouched && !as_shown) {
    const uint16_t file = screen.data_file;
    ScratchScope scope;
    const StrPair writelins = ScreenParmItem(kParmWriteLins, 0);
    const std::string assign = ExpListItem(writelins, 1).str(), cond = ExpListItem(writelins, 2).str();
    s = MovsLineToBuffer(file, *b, StrOf(assign));
    if (s == kOk) {
      const Status c = ExpEvalCond(StrOf(cond));
      if (c == 0) {
        for (uint16_t col = 1; col <= b->column_count; ++col) LinsSetField(*b, -1, col, "");
        b->flags |= kLinsRedraw;
        return kStBadData;
      }
      if (c >= kStFirstWarning) return c;
      if (BufChanged(file) == 1) {
        const bool add = MovsSavedBlank(file);
        MantTrace(file, add ? kTraceInsert : kTraceSave);
        // Records keyed without a line number (accounts) are one per key: a
        // new line whose key is taken is refused, as the maintenance window
        // refuses it. Lines numbered within a key are renumbered instead.
        const uint16_t line_field = DictLineField(file);
        const bool unique = line_field == 0 || line_field == 0xFFFF;
        const uint16_t flags = add ? static_cast<uint16_t>(kWriteAdd | (unique ? kWriteCheckEmpty : 0)) : kWriteRewriteLine;
        s = MantSaveRecord(file, flags, add ? kStEndOfData : kOk);
        SysVarSet(kVarIer, static_cast<int16_t>(s));
        if (add && s == kStDuplicate) {
          {
            // The refusal's box names the cause.
            ScratchScope words;
            ErrIncident(kStBadData, StrItem(MsgText("0023"), ',', kRepeatedKeyItem), false);
          }
          for (uint16_t col = 1; col <= b->column_count; ++col) LinsSetField(*b, -1, col, "");
          b->flags |= kLinsRedraw;
          // The line is typed again from its first field.
          ScreenFieldGoto(first);
          ScreenFieldFocus(first);
          return kStBadData;
        }
      }
    }
    if (s >= kStFirstWarning) return s;
    s = kOk;
  }
  if (s == kOk) {
    ScreenFieldCtrlsDestroy(first, last);
    if (b) Remember(screen, *b, 0);
  }
  return s;
}

Status MovsLineStep(uint16_t code, ScreenWin* window) {
  if (!window) return kStScreenStruct;
  ListLevel* lv = ListLevelGet(window->list_level);
  if (!lv) return kStScreenStruct;
  LinsBuf& b = lv->lines;
  const bool nav = Navigation(b);
  uint16_t line = b.current;
  // The lines of a day keyed by its header stay the day's: up from the
  // first line reads no record of the day before.
  if (code == 32 && nav && line <= 1 && MovsDocKeyIsPrefix()) return kStNoData;
  if (code == 32 && (nav || line >= 2)) line = static_cast<uint16_t>(line ? line - 1 : 0);
  if (code == 31 && (nav || line < b.max_lines)) ++line;
  b.current = line;
  SysVarSet(kVarLNum, static_cast<int16_t>(line));
  if (nav) {
    const int rows = ListScrollNeeded(window->list_level, line);
    if (rows) {
      b.fresh_line = 0;  // the rows are read again from the file
      b.shown_line = 0;
      const Status r = ListNavShift(window->list_level, static_cast<uint16_t>(window->flags & 0xFF), rows);
      if (r == 1 && code == 32) return kStNoData;
      return r;
    }
  }
  return kOk;
}

Status MovsLineChange(const ScreenDesc& screen, uint16_t code, ScreenWin* window) {
  switch (code) {
    case 31: case 32: case 35: case 37: case 39: case 113: break;
    default: return kOk;
  }
  if (!window) return kStScreenStruct;
  const int level = window->list_level;
  LinsBuf* b = LevelLines(level);
  if (!b) return kStScreenStruct;
  Status s = kOk;
  // The untouched new line is shown as new again, with its defaults.
  const bool untouched = b->fresh_line && b->current == b->fresh_line && b->current == b->used;
  bool fresh = untouched || !(b->current >= 1 && b->current <= b->used && code != 39);
  if (!fresh) {
    if (Navigation(*b)) {
      s = MovsLineToRecord(screen.data_file, level, b->current);
      // A line whose record is not there (between two keys or past the
      // last) is a new line: the file's cursor still stands on the record
      // read before, which its rewrite or deletion would take.
      if (s == kNdxBetween || s == kNdxPastEnd) fresh = true;
    }
    if (!fresh && s < kStFirstError) {
      SysVarSet(kVarLNum, static_cast<int16_t>(b->current));
      s = MovsLineShowFields(screen, level, b->current);
    }
  }
  uint16_t line = 0;
  if (fresh) {
    line = b->current ? b->current : 1;
    SysVarSet(kVarLNum, static_cast<int16_t>(line));
    s = MovsLineNew(screen, level, line);
  }
  if (s == kOk) {
    ScratchScope scope;
    s = MovsRunFldUpdate(ScreenParmItem(kParmFldUpdate, 0));
  }
  // Down onto a new line of a navigation window: the cursor goes to the
  // line's first field left blank by its defaults, the one typed next.
  if (s == kOk && fresh && code == 31 && Navigation(*b)) FocusFirstBlank(screen, *window);
  // What FLDUPDATE$ put into the line's fields is not the user's either.
  if (s == kOk && !fresh && b->shown_line == b->current) Remember(screen, *b, b->current);
  if (s == kOk && fresh) {
    b->fresh_line = line;
    b->fresh_text = LineFieldsText(screen);
    b->fresh_typed = false;
  }
  return s;
}

bool MovsLineUnstored(const ScreenDesc& screen, const LinsBuf& b) {
  const uint16_t first = MovsLineFirst(screen);
  if (b.current == 0 || !ListFieldCtrlExists(first)) return false;
  if (b.current > b.used || b.current == b.fresh_line) return b.fresh_typed && LineFieldsText(screen) != b.fresh_text;
  const uint16_t range = RangeSize(screen);
  for (uint16_t c = 1; c <= range && c <= b.column_count; ++c) {
    ScratchScope scope;
    std::string shown(ScreenFieldRaw(first + c - 1).view());
    shown.resize(b.widths[c - 1], ' ');
    if (shown != LinsGetField(b, b.current, c)) return true;
  }
  return false;
}

void MovsLineTyped(plat::Hwnd control) {
  plat::WinSystem* ws = UiWs();
  const ScreenWin* w = ScreenWinGet(-1);
  if (!ws || !w || w->window != ws->TopLevelOf(control)) return;
  MovsLineFieldTyped(ws->Id(control) - kIdFieldBase);
}

void MovsLineFieldTyped(int field) {
  plat::WinSystem* ws = UiWs();
  const ScreenWin* w = ScreenWinGet(-1);
  if (!ws || !w) return;
  ListLevel* lv = ListLevelGet(w->list_level);
  if (!lv || lv->grid == kListNone || ws->TopLevelOf(GridWindow(lv->grid)) != w->window) return;
  LinsBuf& b = lv->lines;
  if (!b.fresh_line || b.current != b.fresh_line) return;
  const ScreenDesc s = ScreenCurrent();
  if (field >= MovsLineFirst(s) && field <= MovsLineLast(s)) b.fresh_typed = true;
}

Status MovsLineFieldCheck(const ScreenDesc& screen) {
  const ScreenWin* w = ScreenWinGet(-1);
  if (!w) return kOk;
  const int first = MovsLineFirst(screen), last = MovsLineLast(screen);
  if (w->current_field < first || w->current_field > last) return kOk;
  const LinsBuf* b = LevelLines(w->list_level);
  if (!b || (b->fresh_line && b->current == b->fresh_line && !b->fresh_typed)) return kOk;
  // A stored line of a navigation window left as it was read is not
  // written, so it is not checked either: the cursor passes over it.
  if (Navigation(*b) && b->current <= b->used && b->current != b->fresh_line && !MovsSavedBlank(screen.data_file) &&
      BufChanged(screen.data_file) != 1 && !MovsLineUnstored(screen, *b))
    return kOk;
  for (int f = first; f <= last; ++f) {
    const ScreenFieldDesc d = ScreenFieldGet(f);
    if (d.status || !(d.flags & kFldAlarm) || d.order == 0) continue;
    if (Status s = ScreenCheckParm(kParmAlarm, f)) return s;
  }
  return kOk;
}

Status MovsLinsControlLine(const ScreenDesc& screen, uint16_t code) {
  ScreenWin* w = ScreenWinGet(-1);
  ErrAssert(w != nullptr, "MovsLinsControlLine");
  if (!w) return kStScreenStruct;
  Status s = kOk;
  // Forward to the next line, the field left must hold its check. A line of
  // a navigation window is written as it is left: it holds its checks
  // whichever way the cursor leaves it.
  const LinsBuf* lines = LevelLines(w->list_level);
  const bool writes = lines && Navigation(*lines) && (code == 32 || code == 36);
  if (code == 31 || writes)
    if (Status c = MovsLineFieldCheck(screen)) return c;
  if (code == 31 || code == 32 || code == 36) {
    s = MovsLineCommit(screen, w->list_level);
    if (s == kOk && (w = ScreenWinGet(-1)) != nullptr) {
      w->field_window_field = 0;
      w->flags &= static_cast<uint16_t>(~kMovsInserting);
    }
  }
  // Down from the new line the user did not type on stays there: it is not
  // a line, so no other new line opens below it.
  if (s == kOk && (code == 31 || code == 32) && !(code == 31 && UntouchedLast(ScreenWinGet(-1))))
    s = MovsLineStep(code, ScreenWinGet(-1));
  if (s < kStFirstError) s = std::max(s, MovsLineChange(screen, code, ScreenWinGet(-1)));
  return s;
}

Status MovsLineInsert(const ScreenDesc& screen, ScreenWin* window, LinsBuf* buffer) {
  if (!window || !buffer || window->state != kStateEdit) return kStNoData;
  Status s = MovsLineCommit(screen, window->list_level);
  if (s) return s;
  buffer->fresh_line = 0;  // the lines move: an inserted line is kept as any other
  buffer->shown_line = 0;
  if (buffer->current == 0) LinsSetCurrent(*buffer, 1);
  {
    ScratchScope scope;
    s = LinsInsertAtCurrent(buffer, ScreenParmItem(kParmLnIns, 0));
  }
  if (s == kOk) s = MovsLinsControlLine(screen, kMovsLineInserted);
  return s;
}

Status MovsLineDelete(const ScreenDesc& screen, LinsBuf* buffer, bool keep) {
  const ScreenWin* w = ScreenWinGet(-1);
  if (!w || !buffer || w->state != kStateEdit) return kStNoData;
  const int level = w->list_level;
  buffer->fresh_line = 0;
  buffer->shown_line = 0;
  Status s = kOk;
  if (buffer->used || keep) {
    {
      ScratchScope scope;
      s = LinsDeleteCurrent(buffer, ScreenParmItem(kParmLnDel, 0));
    }
    if (s == kOk && buffer->current > buffer->used && buffer->used && (!keep || buffer->used < buffer->max_lines)) {
      ScreenFieldCtrlsDestroy(MovsLineFirst(screen), MovsLineLast(screen));
      LinsSetCurrent(*buffer, buffer->used ? buffer->used : 1);
    }
  }
  if (s == kOk) s = MovsLineShowFields(screen, level, buffer->current ? buffer->current : 1);
  return s;
}

}  // namespace eng
