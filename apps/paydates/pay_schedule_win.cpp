/*
 * Runs the payment-schedule window. PayScheduleOpen evaluates the key, pushes the window's
 * parameter definition and calls PaymentsMaintenance. PaymentsMaintenance creates a grid pad and
 * fills it either from the stored records selected for the key (one PayScheduleReadLine per
 * record) or from the questions and computing loop of PayScheduleGenerate. PayScheduleRun then
 * shows the pad modally, and PayScheduleWrite, the pad's handler, replaces the stored payments
 * when the pad is confirmed. The parameter context is saved and restored around the maintenance,
 * and the key's selection stays alive until the pad closes because the write handler checks its
 * count.
 */
#include "apps/paydates/pay_schedule_win.h"

#include <algorithm>

#include "apps/paydates/pay_date_fn.h"
#include "apps/paydates/pay_schedule_parms.h"
#include "core/expr/exp_eval.h"
#include "core/expr/macros.h"
#include "core/files/def_lines.h"
#include "core/messages/err_assert.h"
#include "core/messages/msg_box.h"
#include "core/store/module_parms.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "core/text/str_search.h"
#include "data/dict/dict_query.h"
#include "data/dict/record_buffer.h"
#include "data/records/hooked_write.h"
#include "data/rules/selection_set.h"
#include "ui/accept/accept_win.h"
#include "ui/accept/grid_pad.h"
#include "ui/documents/lins_buf.h"
#include "ui/documents/lins_moves.h"
#include "ui/documents/list_level.h"
#include "ui/documents/movs_line.h"
#include "ui/documents/movs_win.h"
#include "ui/screens/screen_dispatch.h"
#include "ui/screens/screen_parms.h"
#include "ui/screens/screen_table.h"
#include "ui/windows/action_codes.h"
#include "ui/windows/geom.h"
#include "ui/windows/win_def.h"
#include "ui/windows/win_loop.h"
#include "ui/windows/win_stack.h"

namespace eng::paydates {

namespace {

constexpr uint16_t kAuxQuestions = 1, kAuxWindow = 2, kAuxFile = 3;
constexpr uint16_t kDefaultRows = 4, kDefaultLines = 36;
constexpr uint16_t kAnswerClose = 8;
constexpr Status kCancelled = 122;
constexpr uint16_t kSelectEqual = 3;
constexpr int16_t kLastKeyUnconfirmed = 4;
constexpr uint16_t kPpnFormat = 1;
constexpr uint16_t kShowLine = 35;

// Parm reads are grouped after SetAux(kAuxWindow), SetAux(kAuxQuestions) or SetAux(kAuxFile), so
// this variable is set before each group of reads.
void SetAux(uint16_t n) { SysVarSet(kVarAux, static_cast<int16_t>(n)); }

// A parameter of the definition in effect, or its built-in text when empty.
std::string Parm(uint16_t n, std::string_view fallback = {}) {
  // The scope frees the scratch text from ParmGet once it has been copied into the returned
  // std::string.
  ScratchScope scope;
  StrPair v = ParmGet(n);
  std::string text = v.ok() ? v.str() : std::string();
  // For example, an empty ACBOUND$ read with kDefaultGridColumns gives the two-column grid text,
  // while a parameter read with no fallback stays empty.
  if (text.empty()) text = fallback;
  return text;
}

// A level with no list gives nullptr, and every caller then returns kStScreenStruct.
LinsBuf* Lines(int level) {
  ListLevel* lv = ListLevelGet(level);
  return lv ? &lv->lines : nullptr;
}

// One computed line: the WR_EXP$ items are separated by top-level commas
// only, so that an item may run several statements joined by ";" and give
// the value of the last (the default amount item sets C# and then picks the
// remainder for the last payment). Item i fills column i; items beyond the
// columns are executed.
Status FillLineByCommas(LinsBuf& lines, const std::string& items) {
  std::string_view t = items;
  size_t start = 0;
  for (uint16_t column = 1; start <= t.size(); ++column) {
    // A missing comma is clamped to the text's end, so the last item runs to the end: the default
    // write text gives "PayDate$(...)" for column 1 and "C#=IMP#/VNE;CHK#(...)" for column 2.
    const size_t stop = std::min(StrFindTopLevel(t, start, ","), t.size());
    const std::string item(t.substr(start, stop - start));
    // Because the loop test is start <= size, a trailing comma such as "A," still visits one empty
    // item, which is skipped; the break below ends the loop at the text's end.
    start = stop + 1;
    ScratchScope scope;
    Status s = kOk;
    if (!item.empty() && column <= lines.column_count) {
      const StrPair v = ExpEvalStr(StrOf(item));
      s = v.ok() ? LinsSetField(lines, -1, column, v.view()) : StrError(v);
    } else if (!item.empty()) {
      s = ExpExecute(StrOf(item));
    }
    // Only statuses at or above kStFirstError abandon the line; lower non-zero item statuses are
    // passed over.
    if (s >= kStFirstError) return s;
    if (stop == t.size()) break;
  }
  lines.flags |= kLinsRedraw | kLinsChanged;
  return kOk;
}

}  // namespace

std::string PayScheduleKey(uint16_t file) {
  ScratchScope scope;
  StrPair key = BufFileKeyValue(file, 1);
  if (!key.ok()) return {};
  std::string text = key.str();
  // The key is cut to the length of its first two parts, so a 12-character key whose two parts
  // span 8 characters gives 8 characters; an unreadable key gives "".
  const uint16_t len = DictKeyLength(file, 1, 2);
  if (len < text.size()) text.resize(len);
  return text;
}

Status PayScheduleOpen(StrPair line) {
  ScratchScope scope;
  const WinDefRecord def = WinDefParse(line);
  std::string key;
  {
    // A failed expansion or evaluation of the key item ends the open before any parameter
    // definition is pushed.
    StrPair expanded = MacroExpand(StrOf(def.text9), 0);
    if (!expanded.ok()) return StrError(expanded);
    StrPair value = ExpEvalStr(expanded);
    if (!value.ok()) return StrError(value);
    key = value.str();
  }
  Status s = kOk;
  if (!key.empty()) {
    // The default write expression calls PayDate$, so the function must already be registered.
    ErrAssert(ExpBuiltinIndex(StrOf(kPayDateName)) != 0, "PayDate$ Not Defined");
    {
      ScratchScope paths;
      StrPair path = WinDefFilePath(StrOf(def.file), kDefKindPpn);
      // When the window definition gives no path, the default definition file name of kind
      // kDefKindPpn is used.
      if (path.empty()) path = DefFileName(StrOf(def.file), kDefKindPpn);
      s = ParmPushDef(path, kPpnFormat, def.number);
    }
    if (s == kOk) {
      // Setup order is push, save context, set context; teardown is restore context, then ParmPop,
      // so the maintenance's contexts never outlive the pushed definition.
      StrPair saved = ParmCtxSave();
      const std::string context = saved.ok() ? saved.str() : std::string();
      std::string file_name;
      {
        ScratchScope names;
        StrPair n = DictFileName(def.data_file);
        file_name = n.ok() ? StrCase(n, 1).str() : std::string();
      }
      ParmCtxSet(0xFFFF, StrOf("CREATE,EDIT," + file_name));
      // A MAXLIN% of zero or below falls back to kDefaultMaxLines (100).
      const int16_t max_lines = ParmItemInt(kParmMaxLin, 0);
      s = PaymentsMaintenance(def.data_file, StrOf(key), def.rows,
                              max_lines > 0 ? static_cast<uint16_t>(max_lines) : kDefaultMaxLines);
      ParmCtxRestore(StrOf(context));
      ParmPop();
    }
  }
  // The entry item runs whenever s is kOk: after an empty key (s untouched) or a confirmed
  // schedule, but not after a cancel (122) or a failed push.
  if (s == kOk && !def.entry.empty()) {
    StrPair value = ScreenDefValue(StrOf(def.entry));
    if (!value.ok()) return StrError(value);
    StrPair expanded = MacroExpand(value, 0);
    if (!expanded.ok()) return StrError(expanded);
    s = ExpExecute(expanded);
  }
  return s;
}

Status PaymentsMaintenance(uint16_t file, StrPair key, uint16_t rows, uint16_t max_lines) {
  ScratchScope scope;
  StrPair saved = ParmCtxSave();
  // This function saves the context separately and restores it before every return that follows
  // this point.
  const std::string context = saved.ok() ? saved.str() : std::string();
  WinGridSetSize(0, 0, false);
  SetAux(kAuxWindow);
  const std::string title = Parm(kParmWinName);
  const std::string columns = Parm(kParmAcBound, kDefaultGridColumns);
  SetAux(0);
  Status s = kOk;
  bool selected = false;
  const uint16_t level = LinsGridPadCreate(StrOf(title), StrOf(columns), rows ? rows : kDefaultRows,
                                           max_lines ? max_lines : kDefaultLines, &PayScheduleWrite, {});
  if (level >= kStFirstError) {
    s = level;
  } else {
    ScreenWin* w = ScreenWinGet(-1);
    ErrAssert(w != nullptr, "PaymentsMaintenance");
    if (!w) {
      s = kStScreenStruct;
    } else {
      // The write handler finds the data file through ScreenWinCurrent, so it is stored on the
      // window here.
      w->data_file = static_cast<uint8_t>(file);
      SetAux(kAuxWindow);
      bool stored = false;
      if (file != 0) {
        const std::string k = key.ok() ? key.str() : std::string();
        // A build pushes a selection even when it finds nothing, so the flag is set before
        // SelBuild to make sure the selection is freed.
        selected = true;
        if (SelBuild(file, 1, StrOf(k), StrOf(k), kPayScheduleMaxRecords, kSelectEqual, StrOf("")) == kOk &&
            SelCount(file) > 0) {
          stored = true;
          LinsBuf* lines = Lines(level);
          // Each selected record fills the next line through PayScheduleReadLine, which reads the
          // current record with RD_EXP$; the callback's own arguments are ignored.
          s = lines ? MovsSelForEach(file, *lines, StrPair{},
                                     [level](uint16_t, LinsBuf&, StrPair) { return PayScheduleReadLine(level); })
                    : Status{kStScreenStruct};
          if (lines) LinsSetCurrent(*lines, 1);
        }
      }
      // With no stored record, or a failed build, the lines are computed from the questions; a
      // cancel there (122) skips the run.
      if (!stored) s = PayScheduleGenerate(level);
      // The key fields are set in the record buffer so that PayScheduleKey in the write handler
      // reads the same key.
      if (s == kOk && file != 0) s = BufSetKeyFields(file, 1, key);
      if (s == kOk) s = PayScheduleRun(level);
    }
    // A pad still open (the questions were cancelled, or a step failed)
    // goes with its level.
    if (ListLevelGet(level) && ScreenWinGet(-1) && ScreenWinGet(-1)->list_level == level) MovsPadClose(level);
  }
  // The stored payments' selection lived as long as the pad (the write
  // step looks at it); a build pushes one even when it finds nothing.
  if (selected) SelFree(file);
  ParmCtxRestore(StrOf(context));
  return s;
}

Status PayScheduleReadLine(int level) {
  LinsBuf* lines = Lines(level);
  if (!lines) return kStScreenStruct;
  // A current line of 0 or past max_lines means the pad is full: extra records are dropped, and
  // kOk lets the walk continue.
  if (lines->current == 0 || lines->current > lines->max_lines) return kOk;
  const std::string list = Parm(kParmRdExp);
  if (Status s = LinsFillLine(*lines, StrOf(list)); s >= kStFirstError) return s;
  LinsSetCurrent(*lines, static_cast<uint16_t>(lines->current + 1));
  return kOk;
}

Status PayScheduleGenerate(int level) {
  SetAux(kAuxQuestions);
  const std::string title = Parm(kParmWinName);
  const std::string questions = Parm(kParmAcBound, kDefaultQuestions);
  const std::string alarm = Parm(kParmAlarm, kDefaultAlarm);
  for (;;) {
    AcceptResult answer = AcceptWinRun(StrOf(title), StrOf(questions));
    // Any failed, missing or empty answer counts as a cancel (122).
    if (answer.status != kOk || !answer.values.ok() || answer.values.empty()) return kCancelled;
    // ALARM$ is checked after each answer, and a true result asks again: with "VNE>36", an answer
    // of VNE=40 brings the questions back.
    const Status again = ExpEvalCond(StrOf(alarm));
    if (again >= kStFirstError) {
      MsgErrorBox(kStBadData);
      return kStBadData;
    }
    if (again == 0) break;
  }
  // SET$ only sets up the loop variables; its status is not checked.
  ExpExecute(StrOf(Parm(kParmSet, kDefaultSet)));
  LinsBuf* lines = Lines(level);
  if (!lines) return kStScreenStruct;
  const std::string items = Parm(kParmWrExp, kDefaultWrite);
  const std::string end = Parm(kParmEotExp, kDefaultEnd);
  Status s = kOk;
  LinsSetCurrent(*lines, 1);
  while (s == kOk && lines->current <= lines->max_lines) {
    s = FillLineByCommas(*lines, items);
    if (s != kOk) break;
    LinsSetCurrent(*lines, static_cast<uint16_t>(lines->current + 1));
    ScratchScope scope;
    const Status e = ExpEvalCond(StrOf(end));
    if (e >= kStFirstError) s = e;
    else if (e == 1) break;
  }
  // Display and the modal run start from the first line.
  LinsSetCurrent(*lines, 1);
  return s;
}

Status PayScheduleRun(int level) {
  LinsBuf* lines = Lines(level);
  if (!lines) return kStScreenStruct;
  LinsSetCurrent(*lines, 1);
  MovsLinsRedraw(ScreenWinGet(-1));
  // The first line goes into the fields laid over its row, so that Ok
  // commits what the line holds rather than the empty fields of creation.
  MovsLinsControlLine(ScreenCurrent(), kShowLine);
  ScreenFieldFocus(1);
  // The last key is set to a non-zero value before the loop, so only a loop that leaves it at 0
  // counts as confirmed; the lines-loaded bit is set only while the modal loop runs.
  SysVarSet(kVarLastKey, kLastKeyUnconfirmed);
  SysVarSet(kVarScrStat, static_cast<int16_t>(SysVarBits(kVarScrStat) | kScrStatLinesLoaded));
  WinModalLoop(WinTop());
  SysVarSet(kVarScrStat, static_cast<int16_t>(SysVarBits(kVarScrStat) & ~kScrStatLinesLoaded));
  return SysVarGet(kVarLastKey) != 0 ? kCancelled : kOk;
}

uint16_t PayScheduleWrite(uint16_t cls) {
  // Only a confirmed pad writes: a cancel or close that reaches the handler
  // must leave the stored payments as they are.
  if (cls != kAcCommand) return kAnswerClose;
  const ScreenWin w = ScreenWinCurrent();
  const uint16_t file = w.data_file;
  // A window with no data file writes nothing.
  if (file == 0) return kAnswerClose;
  ScratchScope scope;
  const std::string key = PayScheduleKey(file);
  // The old records are deleted only when the selection built at open found some, which is why
  // that selection must outlive the pad.
  if (SelCount(file) > 0) DataFileDeleteWhere(file, 1, StrOf(key), StrOf(""));
  SetAux(kAuxFile);
  Status s = BufSetKeyFields(file, 1, StrOf(key));
  if (s == kOk)
    s = DataFileWriteLoop(file, StrOf(Parm(kParmSet)), StrOf(Parm(kParmRdCond)), StrOf(Parm(kParmWrExp)),
                          StrOf(Parm(kParmEotExp)), StrPair{}, nullptr, {}, {});
  // Errors are shown here rather than returned; the handler answers close in every case.
  if (s >= kStFirstError) MsgErrorBox(s);
  return kAnswerClose;
}

}  // namespace eng::paydates
