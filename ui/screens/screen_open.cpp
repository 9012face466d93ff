/*
 * Opens, selects and closes screen window records, each tying a window to a shared screen
 * description. ScreenOpen either loads an unknown screen, with its PPN parameter definition pushed
 * around field reading and building, or redraws only the labels of a known one; it then counts the
 * use and adds a record for the top window. ScreenClose frees a screen once no record uses it.
 * Records and screens are numbered by position, so removals shift later numbers down.
 */
#include "ui/screens/screen_open.h"

#include <string>

#include "core/files/def_lines.h"
#include "core/store/dyn_strings.h"
#include "core/store/module_parms.h"
#include "core/store/obj_table.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "data/dict/dict_query.h"
#include "data/dict/record_buffer.h"
#include "data/rules/relup_rules.h"
#include "ui/screens/screen_build.h"
#include "ui/screens/screen_labels.h"
#include "ui/screens/screen_lines.h"
#include "ui/screens/screen_parms.h"
#include "ui/screens/screen_table.h"
#include "ui/windows/fonts.h"
#include "ui/windows/ui_state.h"
#include "ui/windows/win_def.h"
#include "ui/windows/win_loop.h"
#include "ui/windows/win_stack.h"

namespace eng {

namespace {

// The low three bits of the screen status are the open flags; ScreenOpen clears them when it is
// done, so they hold for one open.
constexpr uint16_t kOpenFlags = 0x07;
constexpr uint16_t kPpnFormat = 1;

Status LoadScreen(StrPair file, StrPair key, uint16_t number, int columns, int rows, uint16_t data_file) {
  ScratchScope scope;
  StrPair ppn = WinDefFilePath(file, kDefKindPpn);
  Status pushed = ParmPushDefOrEmpty(ppn.empty() ? DefFileName(file, kDefKindPpn) : ppn, kPpnFormat, number);
  // A missing definition pushed an empty one; any other failure pushed none.
  if (pushed != kOk && pushed != kStLowFailure) return pushed;
  WinDefApplyScreenSize(columns, rows);
  const uint16_t open_flags = SysVarBits(kVarScrStat);
  std::vector<ScreenFieldDesc> fields;
  Status s = ScreenLoadFieldLines(file, number, open_flags & kOpenFlags, &fields, ScreenLabelLine);
  // Below kStFirstError the result is a field-line count, not a failure, so the screen is built.
  if (s < kStFirstError) {
    ScreenDesc tmpl;
    tmpl.data_file = static_cast<uint8_t>(data_file);
    tmpl.open_flags = static_cast<uint8_t>(open_flags);
    s = ScreenBuild(tmpl, std::move(fields), key);
  }
  // Reached on every path that got past the push check, failed loads included.
  ParmPop();
  return s;
}

}  // namespace

Status ScreenOpen(StrPair file, StrPair key, uint16_t number, int columns, int rows, uint16_t data_file,
                  StrPair entry) {
  const uint16_t flags = SysVarBits(kVarScrStat);
  // Keeps bits 0-2 and those above 7: a status of 0x1F becomes 0x07.
  SysVarSet(kVarScrStat, static_cast<int16_t>(flags & ~0xF8));
  Status s = kOk;
  const int found = ScreenFind(key);
  if (found < 0) {
    s = LoadScreen(file, key, number, columns, rows, data_file);
  } else {
    ScreenCounterSet(kCurScreen, static_cast<uint16_t>(found));
    // A known screen keeps its fields; only its labels are drawn on the new window, and a missing
    // definition is no error here.
    Status labels = ScreenLoadFieldLines(file, number, kOpenMissingOk, nullptr, ScreenLabelLine);
    if (labels >= kStFirstError) s = labels;
  }
  if (s == kOk) {
    ScreenDesc* d = ScreenGet(ScreenCounterGet(kCurScreen));
    if (!d) {
      s = kStScreenStruct;
    } else {
      // ScreenClose lowers this count and frees the description when it reaches 0.
      ++d->use_count;
      ScreenWin w;
      w.screen = static_cast<uint16_t>(ScreenCounterGet(kCurScreen));
      w.window = WinTop();
      const GeomSize cell = FontCellSize();
      w.cell_w = static_cast<uint16_t>(cell.w);
      w.cell_h = static_cast<uint16_t>(cell.h);
      s = ScreenWinNew(w);
      if (s == kOk) s = ScreenEntryPush(entry);
    }
  }
  SysVarSet(kVarScrStat, static_cast<int16_t>(SysVarBits(kVarScrStat) & ~kOpenFlags));
  return s;
}

Status ScreenWinNew(const ScreenWin& record) {
  UiState& u = Ui();
  ScreenWin w = record;
  ScreenDesc* d = ScreenGet(w.screen);
  if (!d) return kStScreenStruct;
  w.data_file = d->data_file;
  {
    ScratchScope scope;
    StrPair index = ParmItemIn(kParmIndex, 0, ScreenDefText(w.screen));
    const int k = StrToInt(index);
    w.key_index = static_cast<uint16_t>(k ? k : 1);
  }
  const size_t file_len = w.data_file && DictFileDefined(w.data_file) ? DictRecordLength(w.data_file) : 0;
  w.block = u.next_block++;
  // A blank-filled block of twice the screen record length plus twice the data file's record
  // length, e.g. 50 and 100 give 300 characters.
  u.win_blocks[w.block] = std::string(2 * size_t(d->record_length) + 2 * file_len, ' ');
  const uint16_t n = u.counters[kWinCount];
  if (!ObjTableSet(kObjScreenWins, n, w)) {
    u.win_blocks.erase(w.block);
    return kStStructMem;
  }
  u.counters[kCurWin] = n;
  u.counters[kWinCount] = static_cast<uint16_t>(n + 1);
  return kOk;
}

int ScreenWinSelect(int n) {
  UiState& u = Ui();
  // Out of range, the current record stays and its number is answered.
  if (n == -1 || n < 0 || n >= u.counters[kWinCount]) return u.counters[kCurWin];
  if (ScreenWin* left = ScreenWinGet(-1)) {
    if (!(left->flags & kWinNoHandlers) && left->data_file) {
      StrPair both = BufRecord(left->data_file, kBufBoth);
      uint16_t len = 0;
      char* area = ScreenWinBuffer(u.counters[kCurWin], kWinFile, &len);
      // The leaving record keeps its data file's buffer in its file area; when the lengths differ,
      // the area is left as it was.
      if (both.ok() && area && both.len == 2 * len) std::copy(both.begin(), both.end(), area);
    }
  }
  u.counters[kCurWin] = static_cast<uint16_t>(n);
  ScreenWin* w = ScreenWinGet(n);
  u.counters[kCurScreen] = w->screen;
  if (ScreenDesc* d = ScreenGet(w->screen)) SysVarSet(kVarKeyMap, d->keymap_set);
  return n;
}

Status ScreenClose(int n) {
  UiState& u = Ui();
  if (n == -1) n = u.counters[kCurWin];
  Status s = kStScreenStruct;
  if (ScreenWin* w = ScreenWinGet(n)) {
    // Copied because the record is deleted below while its block and screen are still needed.
    const ScreenWin gone = *w;
    u.win_blocks.erase(gone.block);
    ObjTableDelete(kObjScreenWins, static_cast<uint16_t>(n));
    --u.counters[kWinCount];
    // Later records moved down one place: the stack values and the current
    // number follow them.
    WinStackValuesShift(static_cast<uint16_t>(n));
    if (u.counters[kCurWin] > n) --u.counters[kCurWin];
    // E.g. four records with record 3 current: closing 1 makes 2 current; closing 3 leaves 3 past
    // the end, so 2.
    if (u.counters[kCurWin] >= u.counters[kWinCount] && u.counters[kCurWin] > 0) --u.counters[kCurWin];
    if (ScreenDesc* d = ScreenGet(gone.screen)) {
      if (d->use_count) --d->use_count;
      if (d->use_count == 0) {
        u.screen_blocks.erase(d->block);
        ObjTableDelete(kObjScreens, gone.screen);
        --u.counters[kScreenCount];
        // Screen numbers above the freed one shift down in every record, as record numbers do.
        for (uint16_t i = 0; i < u.counters[kWinCount]; ++i)
          if (ScreenWin* x = ScreenWinGet(i); x && x->screen > gone.screen) --x->screen;
        if (u.counters[kCurScreen] > gone.screen) --u.counters[kCurScreen];
      }
    }
    if (ScreenWin* cur = ScreenWinGet(-1)) u.counters[kCurScreen] = cur->screen;
    else if (u.counters[kCurScreen] >= u.counters[kScreenCount] && u.counters[kCurScreen] > 0) --u.counters[kCurScreen];
    s = kOk;
  }
  // Grid size and margins are reset on every close, failed or not.
  WinGridSetSize(0, 0, false);
  WinGridSetMargins(0, 0, 0, -1);
  return s;
}

Status ScreenWinClose(int value) {
  const plat::Hwnd top = WinTop();
  ScreenWin* w = ScreenWinGet(-1);
  // Only the current record, and only when it belongs to the top window, is closed; otherwise
  // nothing changes.
  if (!w || !top || w->window != top) return kStInternal;
  const plat::Hwnd window = w->window;
  if (ScreenDesc* d = ScreenGet(w->screen)) RelUpdRelease(d->data_file, d->rule_mark);
  // -1 takes the record number kept as the top window's stack value.
  Status s = ScreenClose(value == -1 ? WinStackValue(top) : value);
  WinDestroy(window);
  return s;
}

}  // namespace eng
