/*
 * Reads the screen and window object tables and the four UI counters. Every lookup is bounded by a
 * counter rather than by the table, so a record at or beyond the count cannot be reached. A
 * record's block number keys Ui()'s block maps, and text positions are decoded against the
 * definition text in the screen's block. Callers get pointers into the tables and maps, or copies
 * where an empty default is needed.
 */
#include "ui/screens/screen_table.h"

#include "core/store/obj_table.h"
#include "core/store/sys_vars.h"
#include "data/dict/dict_query.h"
#include "ui/windows/ui_state.h"

namespace eng {

ScreenDesc* ScreenGet(int n) {
  if (n < 0 || n >= Ui().counters[kScreenCount]) return nullptr;
  return ObjTableGet<ScreenDesc>(kObjScreens, static_cast<uint16_t>(n));
}

ScreenWin* ScreenWinGet(int n) {
  // -1 maps to the current window; when the current number is at or above the count, the result is
  // null.
  if (n == -1) n = Ui().counters[kCurWin];
  if (n < 0 || n >= Ui().counters[kWinCount]) return nullptr;
  return ObjTableGet<ScreenWin>(kObjScreenWins, static_cast<uint16_t>(n));
}

ScreenBlock* ScreenBlockOf(int n) {
  ScreenDesc* d = ScreenGet(n);
  if (!d) return nullptr;
  auto& blocks = Ui().screen_blocks;
  auto it = blocks.find(d->block);
  // Null both for a screen beyond the count and for a block number that has no entry in the map.
  return it == blocks.end() ? nullptr : &it->second;
}

ScreenDesc ScreenCurrent() {
  ScreenDesc* d = ScreenGet(Ui().counters[kCurScreen]);
  return d ? *d : ScreenDesc{};
}

ScreenWin ScreenWinCurrent() {
  ScreenWin* w = ScreenWinGet(-1);
  if (w) return *w;
  ScreenWin none;
  none.key_index = 0;
  none.flags = kWinNoHandlers;
  return none;
}

ScreenFieldDesc ScreenFieldGet(int n) {
  ScreenBlock* b = ScreenBlockOf(Ui().counters[kCurScreen]);
  // Field numbers are 1-based: n is checked against the field vector, and field n is element n -
  // 1.
  if (!b || n < 1 || static_cast<size_t>(n) > b->fields.size()) {
    ScreenFieldDesc f;
    const ScreenDesc d = ScreenCurrent();
    f.status = (d.open_flags & kOpenMissingOk) ? kStUndefinedWarning : kStDataOutBound;
    return f;
  }
  return b->fields[n - 1];
}

int ScreenCounterGet(int i) {
  // Only counters 0 and 2 are checked against their counts; the counts themselves (1 and 3) are
  // returned as they stand.
  if (i < 0 || i > 3) return -1;
  const uint16_t* c = Ui().counters;
  if ((i == kCurScreen && c[kCurScreen] >= c[kScreenCount]) || (i == kCurWin && c[kCurWin] >= c[kWinCount]))
    return -1;
  return c[i];
}

void ScreenCounterSet(ScreenCounter i, uint16_t value) { Ui().counters[i] = value; }

int ScreenFind(StrPair key) {
  for (int i = 0; i < Ui().counters[kScreenCount]; ++i) {
    ScreenBlock* b = ScreenBlockOf(i);
    // Keys are compared exactly, and the lowest-numbered screen with the key is returned.
    if (b && b->key == key.view()) return i;
  }
  return -1;
}

StrPair ScreenDefSpanOf(int screen, TextPos pos) {
  ScreenBlock* b = ScreenBlockOf(screen);
  const uint32_t off = pos & 0xFFFF;
  // Example: 0x00050003 names 5 characters at offset 3. A span that would run past the text gives
  // an empty text, and 0 gives an empty one at the start.
  const uint32_t len = pos >> 16;
  if (!b || off + len > b->text.size()) return StrOf("");
  return StrMake(b->text.data() + off, len);
}

StrPair ScreenDefSpan(TextPos pos) { return ScreenDefSpanOf(Ui().counters[kCurScreen], pos); }

char* ScreenWinBuffer(int window, ScreenWinPart part, uint16_t* length) {
  ScreenWin* w = ScreenWinGet(window);
  if (!w) return nullptr;
  auto it = Ui().win_blocks.find(w->block);
  if (it == Ui().win_blocks.end()) return nullptr;
  ScreenDesc* d = ScreenGet(w->screen);
  // The block holds the current record and the saved record, each of the screen's record length r,
  // then the file record and the file saved record, each of the data file's length f. With r 10
  // and f 30, the file record starts at 20 and the file saved record at 50, so the block needs 80
  // bytes. A window with no data file has f 0 and empty file parts.
  const size_t r = d ? d->record_length : 0;
  const size_t f = w->data_file ? DictRecordLength(w->data_file) : 0;
  size_t offset = 0, len = r;
  switch (part) {
    case kWinCurrent: offset = 0; len = r; break;
    case kWinSaved: offset = r; len = r; break;
    case kWinFile: offset = 2 * r; len = f; break;
    case kWinFileSaved: offset = 2 * r + f; len = f; break;
  }
  // A block shorter than its layout gives null, and length is written only on success.
  if (offset + len > it->second.size()) return nullptr;
  if (length) *length = static_cast<uint16_t>(len);
  return it->second.data() + offset;
}

StrPair ScreenKeyText(int screen) {
  ScreenBlock* b = ScreenBlockOf(screen);
  return b ? StrOf(b->key) : StrOf("");
}

StrPair ScreenDefText(int screen) {
  ScreenBlock* b = ScreenBlockOf(screen);
  return b ? StrOf(b->text) : StrOf("");
}

}  // namespace eng
