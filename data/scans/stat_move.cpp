/*
 * Executes the record-navigation commands for the current file, choosing for each command between
 * a statistics-scan behaviour and a selection-search behaviour by the scan bit of _UPSTAT.
 * StatMoveFunction reads up to four arguments, and StatMove maps the command word to an index,
 * calls Move and stores the result as the file's last status. Keep records a step's status and
 * record number in the search block, which RLD and BOT later read.
 */
#include "data/scans/stat_move.h"

#include <string>

#include "core/builtins/fn_builtins_detail.h"
#include "core/expr/exp_eval.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_keys.h"
#include "data/dict/dict_query.h"
#include "data/dict/record_buffer.h"
#include "data/records/file_command.h"
#include "data/records/file_ctrl.h"
#include "data/records/record_layer.h"
#include "data/rules/record_search.h"
#include "data/rules/selection_set.h"
#include "data/scans/stat_scan.h"

namespace eng {

namespace {

std::string LastCondition() { return DynStrGet(sl::kWork, sl::kFileRelKey).str(); }

// Returns s unchanged after storing it as the search position, and the current record number for
// RLD.
Status Keep(uint16_t file, Status s) {
  DataFileCtrlBlock& c = DataFileCtrl(file);
  c.search.position = s;
  c.search.recno = uint32_t(c.recno);
  return s;
}

Status SearchNew(uint16_t file, StrPair value, StrPair condition, StrPair bound) {
  return Keep(file, DataFileSearchFirst(file, DataFileKeyNumber(file), value, condition, bound, nullptr));
}

// The text evaluated on each record of an SVE walk.
Status SveStep(uint16_t, StrPair text) {
  // Statuses below kStFirstError become kOk, so only failures reach the scan.
  ScratchScope scope;
  Status s = ExpExecute(text);
  return s >= kStFirstError ? s : kOk;
}

Status Move(uint16_t file, uint16_t cmd, const std::string& value, const std::string& text,
            const std::string& condition, uint16_t arguments) {
  const bool scan = SysVarHas(kVarUpStat, kUpStatScan);
  switch (cmd) {
    case kCmdNew:
      return SearchNew(file, StrOf(value), StrOf(condition), StrOf(text));
    case kCmdTop: {
      if (scan) {
        uint16_t key = DataFileKeyNumber(file);
        if (arguments > 1) {
          ScratchScope scope;
          // With more than one argument the key comes from the text's INDEX item; a key of 0 falls
          // through to the non-scan search below.
          key = uint16_t(ExpEvalInt(StrKeyGet(StrOf(text), StrOf("INDEX"))));
        }
        if (key != 0) {
          if (!value.empty() || !text.empty()) return Keep(file, DataFileLocate(file, key, StrOf(value), 2));
          DataFileSetKeyNumber(file, key);
          return Keep(file, DataFileMove(file, 0x24));
        }
      }
      SelFree(file);
      return SearchNew(file, StrOf(value), StrOf(LastCondition()), StrOf(text));
    }
    case kCmdRld: {
      // Only the low 16 bits of the kept record number reach SelGoto.
      Status s = SelGoto(file, 3, DataFileCtrl(file).search.recno & 0xFFFF);
      return s == kStDataOutBound ? Status{kStEndOfData} : s;
    }
    case kCmdNxt:
      // Unlike the other steps, a scan NXT is not passed through Keep.
      if (scan)
        return DataFileSearchLoop(file, uint16_t(DataFileCmdFlags(kCmdNxt) | kSearchMoveFirst), StrOf(condition),
                                  StrOf(text), nullptr, DataFileMoveInRange);
      if (!text.empty()) return Keep(file, DataFileSearchNext(file, true, StrOf(LastCondition()), StrOf(text), -1, nullptr));
      return Keep(file, DataFileSearch(file, uint16_t(kSearchMoveFirst | 0x10), StrOf(LastCondition()), StrPair{}, nullptr));
    case kCmdBot: {
      const std::string cond = arguments == 3 ? LastCondition() : condition;
      Status s = kOk;
      // Each step is kept, so the loop runs until a step leaves a non-zero position or the key,
      // cut to the value's length, sorts after the value. For value "AB", key "ABZ" continues and
      // "AC" stops, and an empty value never stops on the key. A non-zero position on entry
      // returns kOk without moving.
      while (DataFileCtrl(file).search.position == 0) {
        {
          ScratchScope scope;
          std::string key = BufFileKeyValue(file, DataFileKeyNumber(file)).str();
          if (key.substr(0, value.size()) > value) break;
        }
        s = scan ? DataFileMove(file, 0x10) : DataFileSearchNext(file, true, StrOf(cond), StrPair{}, -1, nullptr);
        Keep(file, s);
      }
      return s;
    }
    case kCmdSve:
      if (!scan) return kOk;
      return DataFileScan(file, DataFileKeyNumber(file), StrOf(value), 0, StrOf(text), &SveStep);
    default:
      return kStSyntax;
  }
}

}  // namespace

Status StatMove(StrPair command, StrPair value, StrPair text, StrPair condition, uint16_t arguments) {
  const uint16_t file = DictFileNumber(0);
  if (!DictFileDefined(file)) return kStDataOutBound;
  // No command word means NXT; arguments is passed through because TOP and BOT depend on the
  // count.
  uint16_t cmd = command.empty() ? uint16_t(kCmdNxt) : DataFileCmdIndex(command, StrFromC(kDataFileCmdWords));
  Status s = Move(file, cmd, value.str(), text.str(), condition.str(), arguments);
  DataFileCtrl(file).last_status = s;
  return s;
}

Status StatMoveFunction(FnArgs& a) {
  if (Status s = FnArgCount(a, 0, 4)) return s;
  const uint16_t n = a.Count();
  std::string cond = fn::TextOf(FnArgValue(a, 4, StrPair{}, kFnArgText)).str();
  std::string text = fn::TextOf(FnArgValue(a, 3, StrPair{}, kFnArgText)).str();
  std::string value = fn::TextOf(FnArgValue(a, 2, StrPair{}, kFnArgText)).str();
  std::string cmd = fn::TextOf(FnArgValue(a, 1, StrFromC("NXT"), kFnArgText)).str();
  Status s = StatMove(StrOf(cmd), StrOf(value), StrOf(text), StrOf(cond), n);
  // Every status, failures included, becomes the integer result.
  return fn::ResultInt(a, s);
}

}  // namespace eng
