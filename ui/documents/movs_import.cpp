// Importing lines into a document: an import definition (a window
// definition of its own) runs a record loop whose accepted records are
// appended as lines at the cursor.
#include <string>

#include "core/files/def_lines.h"
#include "core/messages/msg_catalog.h"
#include "core/store/module_parms.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_items.h"
#include "data/dict/record_buffer.h"
#include "data/records/file_ctrl.h"
#include "data/records/hooked_write.h"
#include "data/rules/relup_rules.h"
#include "ui/accept/accept_win.h"
#include "ui/documents/lins_moves.h"
#include "ui/documents/list_level.h"
#include "ui/documents/movs_line.h"
#include "ui/documents/movs_win.h"
#include "ui/menus/popups.h"
#include "ui/menus/progress_win.h"
#include "ui/screens/screen_dispatch.h"
#include "ui/screens/screen_parms.h"
#include "ui/screens/screen_table.h"
#include "ui/windows/win_def.h"
#include "ui/windows/win_stack.h"

namespace eng {

namespace {

constexpr uint16_t kPpnFormat = 1;
constexpr uint16_t kScrStatLines = 32;

// The item is copied into a std::string before the scratch scope ends; a missing item gives an
// empty string.
std::string ParmNow(uint16_t parameter) {
  ScratchScope scope;
  const StrPair v = ParmItem(parameter, 0);
  return v.ok() ? v.str() : std::string();
}

// The set, read condition, write expression and end expression of the pushed definition are held
// in strings, so the views handed to the loop stay valid.
Status RunDefinition() {
  const std::string set = ParmNow(kParmSet), rd = ParmNow(kParmRdCond);
  const std::string wr = ParmNow(kParmWrExp), eot = ParmNow(kParmEotExp);
  return MovsImportRun(0, StrOf(set), StrOf(rd), StrOf(wr), StrOf(eot));
}

}  // namespace

// Returns kOk, with nothing pushed, when the item is missing or empty or its record number is 0.
// Returns the nonzero status of ParmPushDef when the push fails, and 1 once pushed. A caller that
// gets 1 must call ParmPop.
Status MovsPushImportDef(uint16_t parameter, int item) {
  ScratchScope scope;
  const StrPair line = ScreenParmItem(parameter, item);
  if (!line.ok() || line.empty()) return kOk;
  const WinDefRecord r = WinDefParse(line);
  if (r.number == 0) return kOk;
  StrPair path = WinDefFilePath(StrOf(r.file), kDefKindPpn);
  // The window definition gives no path, so the default definition file name is used.
  if (path.empty()) path = DefFileName(StrOf(r.file), kDefKindPpn);
  const Status s = ParmPushDef(path, kPpnFormat, r.number);
  return s ? s : Status{1};
}

// With no import menu, item 1 is pushed. Cancelling the menu (choice 0) returns kOk with nothing
// pushed.
Status MovsImportPick() {
  ScratchScope scope;
  const StrPair menu = ScreenParmItem(kParmMnuImport, 0);
  int n = 1;
  if (menu.ok() && !menu.empty()) {
    n = PopupMenuChoose(WinTop(), menu, nullptr);
    if (n == 0) return kOk;
  }
  return MovsPushImportDef(kParmLoadImport, n);
}

// The data file's current and saved records are copied before the loop and stored back after it.
// The document's record buffers therefore end as they began, whatever the loop read. Each accepted
// record appends a line built with the READLINS expression.
Status MovsImportRun(uint16_t mode, StrPair start, StrPair record_cond, StrPair write_cond, StrPair end) {
  (void)mode;
  const ScreenDesc screen = ScreenCurrent();
  const uint16_t file = screen.data_file;
  LinsBuf* b = MovsLines();
  if (!b) return kStScreenStruct;
  std::string current, saved;
  {
    ScratchScope scope;
    const StrPair c = BufRecord(file, kBufCurrent), v = BufRecord(file, kBufSaved);
    if (c.ok()) current = c.str();
    if (v.ok()) saved = v.str();
  }
  std::string slots, each;
  {
    ScratchScope scope;
    const StrPair relopt = ScreenParmItem(kParmRelOpt, 0);
    // Slots are built only when RELOPT has an item.
    if (relopt.ok() && !relopt.empty()) slots = DataFileLineExpr(relopt, screen.rule_mark).str();
    const StrPair r = ScreenParmItemExpanded(kParmReadLins, 0);
    if (r.ok()) each = r.str();
  }
  uint32_t count = 0;
  const Status s = DataFileWriteLoop(
      SysVarBits(kVarCurFil), start, record_cond, write_cond, end, StrOf(slots), &count,
      [&](uint16_t f) {
        LinsBuf* lines = MovsLines();
        return lines ? MovsAppendLine(f, *lines, StrOf(each)) : Status{kStScreenStruct};
      },
      [](uint32_t n) { return ProgStep(0, n, StrOf("")); });
  BufStore(file, kBufCurrent, StrOf(current));
  BufStore(file, kBufSaved, StrOf(saved));
  ProgClose();
  return s;
}

// Works only in window state 4; otherwise it returns kStNoData. Returns 1 after a successful
// import. When nothing was pushed, it returns that status (kOk on cancel); otherwise it returns
// the status of the accept window or loop. The pushed definition is always popped.
Status MovsImport(ScreenWin* window, LinsBuf* buffer) {
  if (!window || !buffer || window->state != 4) return kStNoData;
  const Status pushed = MovsImportPick();
  if (pushed != 1) return pushed;
  Status s = kOk;
  if (buffer->current == 0) LinsSetCurrent(*buffer, 1);
  const uint16_t before = buffer->current, used = buffer->used;
  const std::string bound = ParmNow(kParmAcBound);
  if (!bound.empty()) {
    ScratchScope scope;
    s = AcceptWinRun(MsgText("0058"), StrOf(bound)).status;
  }
  if (s == kOk) s = RunDefinition();
  if (s == kOk) {
    const ScreenDesc screen = ScreenCurrent();
    LinsBuf* b = MovsLines();
    // Only when lines were added is the grid refreshed. The current line is edited, or the line
    // that was current before the import when the current line is 0.
    if (b && b->used > used) {
      ScreenFieldCtrlsDestroy(MovsLineFirst(screen), MovsLineLast(screen));
      ListLineEdit(-1, b->current ? b->current : before, MovsLineFirst(screen), MovsLineLast(screen));
      b->flags |= kLinsRedraw;
    }
    s = 1;
  }
  ParmPop();
  return s;
}

// The kScrStatLines bit is set after the first call whether or not anything was imported, so later
// calls import nothing. Only statuses above kStFirstError are returned; the rest give kOk.
Status MovsAutoImport(uint16_t file, ScreenWin* window) {
  (void)window;
  Status s = kOk;
  if (!SysVarHas(kVarScrStat, kScrStatLines)) {
    const Status pushed = MovsPushImportDef(kParmAutoImport, 0);
    if (pushed == 1) {
      // The file's last status is restored after the run, so the import leaves it as it found it.
      const uint16_t last = DataFileCtrl(file).last_status;
      LinsBuf* b = MovsLines();
      if (b && b->current == 0) LinsSetCurrent(*b, 1);
      s = RunDefinition();
      if (s == kOk && (b = MovsLines()) != nullptr) LinsSetCurrent(*b, 1);
      DataFileCtrl(file).last_status = last;
      ParmPop();
    } else if (pushed) {
      s = pushed;
    }
  }
  SysVarSet(kVarScrStat, static_cast<int16_t>(SysVarBits(kVarScrStat) | kScrStatLines));
  return s > kStFirstError ? s : Status{kOk};
}

}  // namespace eng
