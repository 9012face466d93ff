/*
 * Runs accumulation scans and related-record updates during statistics scans. StatFileScan parses
 * the FILESCAN text, sets the _UPSTAT bits and dispatches to StatAccumulate, StatExpSet or
 * StatVirtualFile. StatAccumulate walks the source file's search range and, through AccumulateOne,
 * adds or updates one accumulation record per accepted source record. StatExpSet evaluates
 * expressions for each record and then puts back the file's state and the last search condition,
 * while StatScanRelUpdate, installed as a hook, fetches and rewrites related records.
 */
#include "data/scans/stat_scan.h"

#include <cstring>
#include <string>

#include "core/builtins/fn_call.h"
#include "core/expr/exp_eval.h"
#include "core/files/block_file.h"
#include "core/numbers/dec_value.h"
#include "core/start/hooks.h"
#include "core/store/dyn_strings.h"
#include "core/store/module_parms.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "core/text/str_items.h"
#include "core/text/str_keys.h"
#include "data/dict/dict_file_path.h"
#include "data/dict/dict_query.h"
#include "data/dict/record_buffer.h"
#include "data/records/file_ctrl.h"
#include "data/records/record_layer.h"
#include "data/rules/record_search.h"
#include "data/rules/selection_set.h"
#include "data/scans/maint_services.h"
#include "data/scans/stat_move.h"

namespace eng {

namespace {

void SetBits(SysVar v, uint16_t bits, bool on) {
  uint16_t now = SysVarBits(v);
  SysVarSet(v, int16_t(on ? (now | bits) : (now & ~bits)));
}

bool IsBlank(StrPair v) { return v.view().find_first_not_of(' ') == std::string_view::npos; }

// The named item of the FILESCAN text: raw, "" when absent.
std::string Item(StrPair text, const char* name) { return StrKeyGetMode(text, StrFromC(name), 0).str(); }

int16_t ItemInt(StrPair text, const char* name, int16_t def) {
  ScratchScope scope;
  std::string v = Item(text, name);
  if (v.empty()) return def;
  return ExpEvalInt(StrOf(v));
}

// FROM and TO, evaluated as texts when given.
std::string ItemText(StrPair text, const char* name) {
  ScratchScope scope;
  std::string v = Item(text, name);
  if (v.empty()) return v;
  StrPair r = ExpEvalStr(StrOf(v));
  // A failed evaluation gives an empty text, the same as an absent item.
  return r.ok() ? r.str() : std::string();
}

// Runs the statements on the accumulation file's current record as a
// condition: 1 true, 0 false, or a failure.
Status OnRecord(StrPair statements) {
  ScratchScope scope;
  return ExpEvalCond(statements);
}

// One source record into the accumulation file.
Status AccumulateOne(uint16_t accum, StrPair statements) {
  // Any status other than 3 from this move of the accumulation file is returned as it stands,
  // before the statements run.
  if (Status s = DataFileMove(accum, 1); s != 3) return s;
  Status holds = OnRecord(statements);
  // A false result skips the source record with kOk; warnings and failures are returned.
  if (holds != 1) return holds >= kStFirstWarning ? holds : kOk;
  ScratchScope scope;
  // The statements have filled the record, so its key 1 value is looked up. A non-zero,
  // non-failing seek means no such record exists, and the built one is added, with an add status
  // of 6 counting as success.
  const std::string key = BufFileKeyValue(accum, 1).str();
  Status found = DataFileSeekRead(accum, 1, StrOf(key), 0);
  if (found >= kStFirstError) return found;
  if (found != 0) {
    Status s = DataFileAddRecord(accum);
    return s == 6 ? kOk : s;
  }
  // An existing record is located again through key 1, and a non-zero, non-failing result there
  // becomes kStFileIo. The statements then run a second time, on that record, before it is
  // rewritten.
  if (Status s = DataFileLocate(accum, 1, StrOf(key), 0); s != 0) return s >= kStFirstError ? s : Status{kStFileIo};
  holds = OnRecord(statements);
  if (holds >= kStFirstWarning) return holds;
  return DataFileUpdateRecord(accum);
}

}  // namespace

Status StatProgressStart(uint16_t file, uint16_t key, StrPair from, StrPair to, StrPair condition, uint16_t mode) {
  // Counting happens only when mode bit 1 is set and a progress window service exists.
  if (!(mode & 1)) return kOk;
  if (!MaintGetServices().progress_open) return kOk;  // nothing to show: no need to count
  DataFileSaved saved;
  if (Status s = DataFileCtrlSave(file, saved)) return s;
  uint32_t count = 0;
  {
    ScratchScope scope;
    // The counting walk runs the same search as the scan; afterwards the last search condition
    // and, through the second DataFileCtrlSave, the file's state are put back.
    const std::string last = DynStrGet(sl::kWork, sl::kFileRelKey).str();
    for (Status s = DataFileSearchFirst(file, key, from, condition, to, nullptr); s == kOk;
         s = DataFileSearchNext(file, true, condition, to, -1, nullptr))
      ++count;
    DynStrSet(sl::kWork, sl::kFileRelKey, StrOf(last));
  }
  DataFileCtrlSave(file, saved);
  MaintProgressOpen(count);
  return kOk;
}

Status StatAccumulate(uint16_t source, uint16_t accum, uint16_t key, StrPair from, StrPair to, StrPair search,
                      StrPair record_cond, StrPair statements, StrPair pump, uint16_t mode) {
  source = DictFileNumber(source);
  accum = DictFileNumber(accum);
  DictSelectFile(accum);
  SysVarSet(kVarSgn, 1);
  const std::string v_from = from.str(), v_to = to.str(), v_search = search.str(), v_record = record_cond.str(),
                    v_stmts = statements.str(), v_pump = pump.str();
  const bool progress = (mode & 1) != 0;
  if (progress) StatProgressStart(source, key, StrOf(v_from), StrOf(v_to), StrOf(v_search), mode);
  auto tick = [&](StrPair) { return progress ? MaintProgressTick() : Status{kOk}; };
  Status s = DataFileSearchFirst(source, key, StrOf(v_from), StrOf(v_search), StrOf(v_to), nullptr);
  // When no first record is found, the result is kStNoData unless the search reported a warning or
  // failure, which is kept.
  Status result = s == kOk ? kOk : s >= kStFirstWarning ? s : Status{kStNoData};
  while (s == kOk) {
    // The accumulation file is made current again for every source record before its conditions
    // are evaluated.
    DictSelectFile(accum);
    Status holds = OnRecord(StrOf(v_record));
    if (holds >= kStFirstWarning) {
      result = holds;
      break;
    }
    if (holds == 1) {
      if (Status a = AccumulateOne(accum, StrOf(v_stmts)); a >= kStFirstWarning) {
        result = a;
        break;
      }
    }
    // A false pump condition pumps the window even without mode bit 1, and only a cancel ends the
    // walk with that status.
    if (!v_pump.empty() && OnRecord(StrOf(v_pump)) == 0) {
      if (Status p = MaintProgressTick(); p == kStCancelled) {
        result = p;
        break;
      }
    }
    if (progress) tick(StrPair{});
    // A warning or failure from the next search becomes the result and also ends the loop.
    s = DataFileSearchNext(source, true, StrOf(v_search), StrOf(v_to), -1, nullptr);
    if (s >= kStFirstWarning) result = s;
  }
  SelFree(source);
  if (progress) MaintProgressClose();
  DictSelectFile(accum);
  // An otherwise successful scan whose final move on the accumulation file returns non-zero
  // reports kStNoData.
  if (result == kOk && DataFileMove(accum, 0x24) != 0) result = kStNoData;
  SysVarSet(kVarSgn, 0);
  return result;
}

Status StatExpSet(uint16_t file, uint16_t key, StrPair from, StrPair to, StrPair condition, StrPair expressions,
                  uint16_t mode, std::vector<int64_t>* accumulators) {
  (void)mode;
  file = DictFileNumber(file);
  const std::string v_from = from.str(), v_to = to.str(), v_cond = condition.str(), v_list = expressions.str();
  const std::string last = DynStrGet(sl::kWork, sl::kFileRelKey).str();
  DataFileSaved saved;
  if (Status s = DataFileCtrlSave(file, saved)) return s;
  Status s = DataFileSearchFirst(file, key, StrOf(v_from), StrOf(v_cond), StrOf(v_to), nullptr);
  // When nothing is found, statuses up to kStDetailText become kStNoData and higher ones are kept.
  Status result = s == kOk ? kOk : s > kStDetailText ? s : Status{kStNoData};
  while (s == kOk) {
    ScratchScope scope;
    Status e = kOk;
    if (accumulators) {
      const uint16_t n = StrItemCount(StrOf(v_list), ',');
      // The accumulators grow to the item count and never shrink, and item i adds to position i-1.
      // With list "A,B" and an empty vector, the vector becomes two zeros, and each record adds
      // A's value to the first and B's to the second.
      if (accumulators->size() < n) accumulators->resize(n, 0);
      for (uint16_t i = 1; i <= n && e <= kStDetailText; ++i) {
        ScratchScope item;
        e = ExpEvalText(StrItem(StrOf(v_list), ',', i));
        if (e == kOk) {
          StrPair r = ScratchTop();
          DecValue v = 0;
          // A result whose length is not exactly that of a DecValue adds 0, and an item status of
          // 1 counts as kStIncompatibleTypes.
          if (r.ok() && r.len == sizeof v) std::memcpy(&v, r.ptr, sizeof v);
          (*accumulators)[i - 1] += v;
        } else if (e == 1) {
          e = kStIncompatibleTypes;
        }
      }
    } else {
      e = ExpEvalText(StrOf(v_list));
      // Without accumulators, the whole list runs once per record, and an empty expression is not
      // an error.
      if (e == kStNullExpression) e = kOk;
    }
    if (e > kStDetailText) {
      result = e;
      break;
    }
    s = DataFileSearchNext(file, true, StrOf(v_cond), StrOf(v_to), -1, nullptr);
    if (s > kStDetailText && s != kStEndOfData) {
      result = s;
      break;
    }
  }
  DataFileCtrlSave(file, saved);
  DynStrSet(sl::kWork, sl::kFileRelKey, StrOf(last));
  return result;
}

Status StatVirtualFile(uint16_t file, uint8_t flags) {
  file = DictFileNumber(file);
  if (flags) {
    const bool had = SysVarHas(kVarUpStat, kUpStatFreshFiles);
    SetBits(kVarUpStat, kUpStatFreshFiles, true);
    Status s = DataFileOpen(file, flags);
    // The fresh-files bit returns to its earlier state whatever the open yields.
    SetBits(kVarUpStat, kUpStatFreshFiles, had);
    return s;
  }
  // Only names given for this open are deleted: a file on its own names is closed and kept.
  const DataFileNames own = DictDataFileNames(file);
  const DataFileNames used = DataFileSlotOf(file).names;
  Status s = DataFileClose(file);
  if (!used.records.empty() && used.records != own.records) BlockFileRemove(used.records);
  if (!used.index.empty() && used.index != own.index) BlockFileRemove(used.index);
  return s;
}

Status StatClearTmpFields(uint16_t file) {
  file = DictFileNumber(file);
  ScratchScope scope;
  StrPair reset = StrItem(ParmGet(kParmReset), ',', 2);
  // A non-empty second item of the RESET parameter replaces the field blanking entirely, and its
  // status is returned.
  if (!reset.empty()) return ExpExecute(reset);
  for (uint16_t f = DictFieldCount(file); f >= 1; --f) {
    StrPair name = DictFieldName(file, f);
    // Names shorter than three characters are skipped, and the first failing blank ends the loop
    // with its status.
    if (name.len >= 3 && name.view().substr(0, 3) == "TMP") {
      if (Status s = BufSetField(file, f, StrPair{})) return s;
    }
  }
  return kOk;
}

Status StatLocateRelated(uint16_t file, uint16_t key, StrPair value, uint16_t flags) {
  file = DictFileNumber(file);
  const std::string v = value.str();
  Status first = DataFileLocate(file, key, StrOf(v), flags);
  if (first == kOk || first >= kStFirstError) return first;
  // The fallback is skipped in a virtual scan, for a file without a dictionary name and for an
  // empty or all-space value, so the first status is returned.
  if (SysVarHas(kVarUpStat, kUpStatVirtual) || DictFileName(file).empty() || IsBlank(StrOf(v))) return first;
  const int16_t sql = SysVarGet(kVarSqlStk);
  // _SQLSTK is restored to its value from before this second locate.
  Status again = DataFileLocate(file, key, StrOf(v), 0);
  SysVarSet(kVarSqlStk, sql);
  if (again > kStDetailText) return again;
  if (Status c = StatClearTmpFields(file)) return c;
  // The first, not-found status is returned after the reset, so StatScanRelUpdate can still add
  // the missing record.
  return first;
}

Status StatScanRelUpdate(uint16_t file_a, uint16_t file_b, uint16_t relation, uint16_t flags, StrPair statements) {
  const std::string stmts = statements.str();
  const uint16_t key = DictRelationKey(file_a, file_b, relation);
  std::string value;
  {
    ScratchScope scope;
    StrPair expr = DictRelationExpr(file_a, file_b, relation);
    if (expr.empty() || key == 0) return kStDataError;
    // The relation's value is computed with file a current, and the previously current file is
    // restored afterwards.
    const uint16_t was = DictSelectFile(file_a);
    StrPair v = ExpEvalStr(expr);
    DictSelectFile(was);
    if (!v.ok()) return StrError(v);
    value = v.str();
  }
  Status s = StatLocateRelated(file_b, key, StrOf(value), flags);
  if (s >= kStFirstError) return s;
  // With flag 4, a missing record, shown by a status from 1 to kStDetailText, is added, and an add
  // status of 6 is accepted.
  if (s >= 1 && s <= kStDetailText && (flags & 4)) {
    if (Status a = DataFileAddRecord(file_b); a != kOk && a != 6) return a;
  }
  {
    ScratchScope scope;
    const uint16_t was = DictSelectFile(file_b);
    Status e = ExpExecute(StrOf(stmts));
    DictSelectFile(was);
    if (e >= kStFirstWarning) return e;
  }
  return DataFileUpdateRecord(file_b);
}

Status StatFileScan(StrPair text, StrPair search, StrPair statements, StrPair record_cond, StrPair pump) {
  const uint16_t accum = DictFileNumber(0);
  std::string word, v_from, v_to, v_search = search.str(), v_stmts = statements.str(),
                                  v_record = record_cond.str(), v_pump = pump.str();
  int16_t source = 0, key = 0, mode = 0, virt = 0;
  {
    ScratchScope scope;
    // The text is trimmed and its first word upper-cased; INDEX defaults to the current key of the
    // accumulation file.
    StrPair t = StrTrim(text, 3);
    word = StrItem(t, ' ', 1).str();
    for (char& c : word) c = AsciiUpper(c);
    source = ItemInt(t, "FILE", 0);
    key = ItemInt(t, "INDEX", int16_t(DataFileKeyNumber(accum)));
    mode = ItemInt(t, "MODE", 0);
    virt = ItemInt(t, "VIRTUAL", 0);
    v_from = ItemText(t, "FROM");
    v_to = ItemText(t, "TO");
  }
  if (virt & 1) SetBits(kVarUpStat, kUpStatVirtual, true);
  Status s = kOk;
  // Only an open status above kStEndOfData skips the sub-command, and that status is returned.
  if (virt >= 2) s = StatVirtualFile(accum, kOpenExclusive);
  if (s <= kStEndOfData) {
    s = kOk;
    if (word == "ACUM") {
      // The scan bit stays set after ACUM until CLOSE clears it.
      SetBits(kVarUpStat, kUpStatScan, true);
      Status r = StatAccumulate(uint16_t(source), accum, uint16_t(key), StrOf(v_from), StrOf(v_to), StrOf(v_search),
                                StrOf(v_record), StrOf(v_stmts), StrOf(v_pump), uint16_t(mode));
      // kStNoData is stored in _STAT as 0, and only failures become the statement's status.
      SysVarSet(kVarStat, int16_t(r == kStNoData ? 0 : r));
      if (r >= kStFirstError) s = r;
    } else if (word == "EXPSET") {
      // FILE 0 runs over the accumulation file itself.
      Status r = StatExpSet(source ? uint16_t(source) : accum, uint16_t(key), StrOf(v_from), StrOf(v_to),
                            StrOf(v_search), StrOf(v_stmts), uint16_t(mode), nullptr);
      SysVarSet(kVarStat, int16_t(r == kStNoData ? 0 : r));
      if (r >= kStFirstError) s = r;
    } else if (word == "CLOSE") {
      s = StatVirtualFile(accum, 0);
      SetBits(kVarUpStat, kUpStatScan, false);
    } else {
      s = kStDataError;
    }
  }
  // The virtual-scan bit is cleared on every path, including a failed open.
  SetBits(kVarUpStat, kUpStatVirtual, false);
  return s;
}

Status StatRegister() {
  HookSetFn(&StatScanRelUpdate, kHookRelFetch);
  return FnRegister(StrOf("StatMove"), &StatMoveFunction);
}

}  // namespace eng
