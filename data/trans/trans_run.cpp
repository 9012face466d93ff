/*
 * Prepares and runs a transaction. TransRun and TransRunWithProgress first add the mode bits found
 * in the parameters. TransPrepare then zeroes the counters, loads the parameter block, runs SET$,
 * selects the target file and, for SQL, builds STRUCT$. TransExecute gets the bounds and hands the
 * run to the bulk update, the count report or FileTransLow, then restores triggers and clears the
 * block. TransStatements serves the EXPORT and IMPORT statements through the same path.
 */
#include "data/trans/trans_run.h"

#include <cstdlib>
#include <initializer_list>

#include "core/expr/exp_eval.h"
#include "core/files/folders.h"
#include "core/files/streams.h"
#include "core/messages/err_register.h"
#include "core/messages/msg_box.h"
#include "core/messages/msg_catalog.h"
#include "core/proc/exec_handlers.h"
#include "core/proc/exec_keywords.h"
#include "core/store/dyn_strings.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_items.h"
#include "data/dict/dict_query.h"
#include "data/dict/field_ref.h"
#include "data/records/file_ctrl.h"
#include "data/records/record_layer.h"
#include "data/rules/record_search.h"
#include "data/scans/maint_services.h"
#include "data/trans/trans_external.h"
#include "data/trans/trans_parms.h"
#include "data/trans/trans_services.h"

namespace eng {

namespace {

std::string FileName(uint16_t file) {
  ScratchScope scope;
  StrPair n = DictFileName(file);
  return n.ok() ? n.str() : std::string();
}

// Counts the records of the file between from and to (key `key`) that
// satisfy the condition. Opens the file read-only when it is closed, and
// closes it again.
Status CountRange(uint16_t file, uint16_t key, const std::string& from, const std::string& to,
                  const std::string& cond, uint32_t* count) {
  *count = 0;
  // A data_stream of 0xFFFF marks a closed file; only a file opened here is closed again.
  const bool was_open = DataFileCtrl(file).data_stream != 0xFFFF;
  if (!was_open) {
    Status o = DataFileOpen(file, kOpenReadOnly);
    if (o >= kStFirstWarning) return o;
  }
  DataFileSetKeyNumber(file, key);
  Status s;
  {
    ScratchScope scope;
    s = DataFileSearchFirst(file, key, StrOf(from), StrOf(cond), StrOf(to), nullptr);
  }
  // Each kOk is one matching record. A status below kStFirstWarning ends the range and is returned
  // as kOk.
  while (s == kOk) {
    ++*count;
    ScratchScope scope;
    s = DataFileSearchNext(file, true, StrOf(cond), StrOf(to), -1, nullptr);
  }
  if (!was_open) DataFileClose(file);
  return s >= kStFirstWarning ? s : Status{kOk};
}

// _COUNT 5 and _HCOUNT 1 give 65541.
uint32_t ProcessedCount() { return uint32_t(SysVarBits(kVarCount)) | (uint32_t(SysVarBits(kVarHCount)) << 16); }

// The progress window of a run, titled message 0016 followed by the file
// name part of the transaction's name.
void OpenProgress(uint32_t steps, const std::string& name) {
  ScratchScope scope;
  StrPair base = PathSplit(StrOf(name), 4 | 8);
  const std::string title = MsgText("0016").str() + (base.ok() ? base.str() : std::string());
  MaintProgressOpen(steps, StrOf(title));
}

// The progress window's callbacks: the record's length in steps (a plain
// import from a file, whose window counts its bytes), or the record's key
// value as the window's line of text (every other run).
Status ProgressTick(uint32_t length, StrPair) { return TransProgressStep(length); }
Status ProgressText(uint32_t length, StrPair key) { return TransProgressStep(length, key); }

}  // namespace

Status TransOpenFile(uint16_t mode) {
  std::string given = TransParm(kTpFile);
  uint16_t file = 0;
  if (!given.empty()) {
    // Text made only of digits, '.' and '-' is read as a number. strtol takes its leading integer,
    // and anything outside 1 to DictFileCount() becomes 0, as "-1" does.
    if (given.find_first_not_of(".-1234567890") == std::string::npos) {
      long n = std::strtol(given.c_str(), nullptr, 10);
      file = (n > 0 && n <= DictFileCount()) ? uint16_t(n) : 0;
    } else {
      ScratchScope scope;
      file = DictFileByName(StrOf(given));
    }
  } else {
    file = DictFileNumber(0);
  }
  // Batch runs fail at once. Interactive runs ask again until a defined file is named. An
  // unavailable form becomes the same FILE error, and other statuses, such as a cancel, are
  // returned as they are.
  while (!DictFileDefined(file)) {
    if (mode & kTransBatch) return ErrIncident(kStDataError, StrFromC("FILE"), false);
    std::string values, cond;
    std::string caption = TransMessage("0055"), items = TransMessage("0056");
    Status s = TransAccept(StrOf(caption), StrOf(items), &values, &cond);
    if (s != kOk) return s == kStNotAvailable ? ErrIncident(kStDataError, StrFromC("FILE"), false) : s;
    ScratchScope scope;
    std::string v = values;
    // Strips one pair of matching quotes without trimming blanks.
    if (v.size() >= 2 && (v.front() == '\'' || v.front() == '"') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    file = DictFileByName(StrOf(v));
  }
  DictSelectFile(file);
  return kOk;
}

// Acts only for an SQL run without STRUCT$. It lists every field of the file the name designates,
// using the target's qualified name when the target has a field of that name, and that file's own
// otherwise. An undefined file, or one that is the target itself, leaves STRUCT$ unset.
Status TransCopyStruct(std::string_view name, uint16_t mode) {
  if (!(mode & kTransIsSql) || !TransParm(kTpStruct).empty() || name.empty()) return kOk;
  const uint16_t target = DictFileNumber(0);
  uint16_t other;
  {
    ScratchScope scope;
    other = DictFileByName(StrOf(name));
  }
  if (!DictFileDefined(other) || other == target) return kOk;
  std::string list;
  const uint16_t count = DictFieldCount(other);
  for (uint16_t f = 1; f <= count; ++f) {
    ScratchScope scope;
    StrPair field_name = DictFieldName(other, f);
    uint16_t mine = DictFindField(target, field_name);
    if (f > 1) list += ',';
    list += (mine != 0xFFFF && mine != 0) ? DictFieldQualName(target, mine).str() : DictFieldQualName(other, f).str();
  }
  return TransParmSet(kTpStruct, list);
}

// The counters are zeroed first, so they read 0 even when this step fails. Only an error status
// from SET$ stops the run, and TransCopyStruct needs the target that TransOpenFile selects.
Status TransPrepare(std::string_view name, uint16_t mode) {
  SysVarSet(kVarCount, 0);
  SysVarSet(kVarHCount, 0);
  if (Status s = TransParmsLoad(name, mode)) return s;
  if (std::string set = TransParm(kTpSet); !set.empty()) {
    ScratchScope scope;
    Status s = ExpExecute(StrOf(set));
    if (s >= kStFirstError) return s;
  }
  if (Status s = TransOpenFile(mode)) return s;
  return TransCopyStruct(name, mode);
}

// The key range of a bounds form's values. A form whose first item
// compares a field (the dialogs' "CODE{}>=", "CODE{}<=", "NAME{}==") ranges
// over the run's key only when that field leads it: an equality gives its
// one value as both ends, and a range the values of its two items; the
// values of any other field would be read as a range of the key's values
// and leave records out. Other forms keep their first two values.
std::string KeyRangeOf(const std::string& form, const std::string& values, uint16_t mode) {
  // "CODE{}>=" gives op ">=" and field "CODE{}"; the size check needs at least one character
  // before the operator.
  ScratchScope scope;
  const StrPair item = StrItem(StrOf(form), ',', 1);
  StrPair target = StrItem(item, ':', 3);
  if (target.len == 0) target = StrItem(item, ':', 1);
  std::string t = target.str();
  std::string op;
  for (const char* o : {"==", ">=", "<="}) {
    if (t.size() > 2 && t.compare(t.size() - 2, 2, o) == 0) {
      op = o;
      t.resize(t.size() - 2);
      break;
    }
  }
  if (op.empty()) return values;
  const DictFieldRefResult ref = DictFieldRef(StrOf(t));
  if (ref.status != kOk || ref.field == 0) return values;
  const uint16_t key = TransIndexNumber(ref.file, mode);
  if (DictKeyByField(ref.file, ref.field) != key) return "'',''";
  const std::string first = StrItem(StrOf(values), ',', 1).str();
  // Values "'X'" give "'X','X'".
  if (op == "==") return first + "," + first;
  return values;
}

// An empty result means the user cancelled, which TransExecute turns into kStCancelled. An
// accepted condition is put before COND$, joined with "&&". Batch mode, an empty ACBOUND$ or an
// unavailable form fall back to LIMITS$, and then to "'',''".
std::string TransBoundsDialog(uint16_t mode) {
  std::string acbound = TransParm(kTpAcBound);
  if (!acbound.empty() && !(mode & kTransBatch)) {
    std::string values, cond;
    std::string caption = TransMessage("0057");
    Status s = TransAccept(StrOf(caption), StrOf(acbound), &values, &cond);
    if (s == kOk) {
      if (!cond.empty()) {
        std::string old = TransParm(kTpCond);
        TransParmSet(kTpCond, old.empty() ? cond : cond + "&&" + old);
      }
      return values.empty() ? std::string("'',''") : KeyRangeOf(acbound, values, mode);
    }
    if (s != kStNotAvailable) return {};
  }
  std::string d = TransDefaultBounds();
  return d.empty() ? std::string("'',''") : d;
}

// Counts with the run's index key, then reports through ErrIncident with message 0101 filled with
// the count and file name, and returns its status.
Status TransCountReport(std::string_view bounds, uint16_t mode) {
  const uint16_t file = DictFileNumber(0);
  uint32_t count = 0;
  if (Status s = CountRange(file, TransIndexNumber(file, mode), TransBound(bounds, 1), TransBound(bounds, 2),
                            TransParm(kTpCond), &count))
    return s;
  std::string text = TransFill(TransMessage("0101"), {std::to_string(count), FileName(file)});
  return ErrIncident(kStDetailText, StrOf(text), false);
}

// Counts over the whole first key under COND$. No match, or any answer but 1, gives kStCancelled
// before WREXP$ is applied.
Status TransBulkUpdate() {
  const uint16_t file = DictFileNumber(0);
  uint32_t count = 0;
  if (Status s = CountRange(file, 1, "", "", TransParm(kTpCond), &count)) return s;
  if (count == 0) return kStCancelled;
  std::string question = TransFill("%s records. Proceed?", {std::to_string(count)});
  if (MsgAskYesNo(StrOf(question)) != 1) return kStCancelled;
  std::string expr = TransParm(kTpWrExp);
  return DataFileExprUpdate(file, 1, StrOf(expr), 0);
}

// Triggers go off only for UPDATE or EXTERNFILE modes, when TRIGGER$ is empty or "DISABLE" and
// SysVarHas reports 1 in kVarUpStat. They come back on after any outcome, and the block is cleared
// on every path.
Status TransExecute(std::string_view name, uint16_t mode, const TransProgressFn& progress, const TransReadFn& read) {
  bool switched_off = false;
  if (mode & (kTransUpdate | kTransExternFile)) {
    std::string trigger = TransParm(kTpTrigger);
    if ((trigger.empty() || trigger == "DISABLE") && SysVarHas(kVarUpStat, 1)) {
      DataFileSetTriggers(false);
      switched_off = true;
    }
  }
  Status result;
  std::string bounds = TransBoundsDialog(mode);
  if (bounds.empty()) {
    result = kStCancelled;
  } else if (mode == 0x1001) {
    result = TransBulkUpdate();
  } else if (mode & kTransIndexChk) {
    result = TransCountReport(bounds, mode);
  } else {
    result = FileTransLow(name, mode, bounds, progress, read);
  }
  if (switched_off) DataFileSetTriggers(true);
  TransParmsClear();
  return result;
}

// A prepare failure clears the block here, since TransExecute is not reached.
Status TransRun(std::string_view name, uint16_t known, uint16_t mode, const TransProgressFn& progress,
                const TransReadFn& read) {
  mode = TransModeBits(name, known, mode);
  if (Status s = TransPrepare(name, mode)) {
    TransParmsClear();
    return s;
  }
  return TransExecute(name, mode, progress, read);
}

// An external run without a name is a FILE error in batch mode. Otherwise a dialog supplies the
// name and may also change the mode.
Status TransRunWithProgress(std::string_view name_in, uint16_t known, uint16_t mode, const TransReadFn& read) {
  std::string name(name_in);
  if ((mode & kTransExternFile) && name.empty()) {
    if (mode & kTransBatch) return ErrIncident(kStDataError, StrFromC("FILE"), false);
    if (Status s = TransExternalDialog(&mode, &name)) return s;
  }
  mode = TransModeBits(name, known, mode);
  if (Status s = TransPrepare(name, mode)) {
    TransParmsClear();
    if (!(mode & kTransBatch) && s != kStCancelled) MsgErrorBox(s);
    return s;
  }
  uint32_t steps = 0;
  // A plain import from a file counts twice its byte size in steps and ticks by record length;
  // other runs show the key text.
  if (TransIsImport(mode) && !(mode & (kTransStream | kTransExternIndexed | kTransIsSql))) {
    ScratchScope scope;
    StrPair path = PathJoin(StrOf(TransParm(kTpTarPath)), StrOf(name));
    if (path.ok()) steps = uint32_t(2 * StrmFileSize(path));
  }
  // Kept for the closing message, which names the target.
  const uint16_t file = DictFileNumber(0);
  OpenProgress(steps, name);
  Status result = TransExecute(name, mode, steps ? &ProgressTick : &ProgressText, read);
  MaintProgressClose();
  // Outside batch mode, success becomes message 0101 with the processed count. That message, and
  // any result except a cancel, goes to the error box.
  if (!(mode & kTransBatch) && result != kStCancelled) {
    if (result == kOk) {
      std::string text = TransFill(TransMessage("0101"), {std::to_string(ProcessedCount()), FileName(file)});
      result = ErrIncident(kStDetailText, StrOf(text), false);
    }
    MsgErrorBox(result);
  }
  return result;
}

// Argument 2's bits are added to the statement's mode. A non-zero argument 3 opens a 0-step window
// that ticks by record length. Statuses below kStFirstError, such as 127 for nothing processed, go
// to kVarStat and the statement succeeds.
Status TransStatements(uint16_t code, const ExecArgs& args) {
  if (code != kExecExport && code != kExecImport) return kExecNotServed;
  const uint16_t base = code == kExecExport ? kTransModeExportStatement : kTransModeImportStatement;
  const uint16_t mode = uint16_t(base | uint16_t(args.Int(2)));
  std::string name = args.Text(1).ok() ? args.Text(1).str() : std::string();
  const bool progress = args.Int(3) != 0;
  if (progress) OpenProgress(0, name);
  Status s = TransRun(name, 0, mode, progress ? TransProgressFn(&ProgressTick) : TransProgressFn(), nullptr);
  if (progress) MaintProgressClose();
  if (s >= kStFirstError) return s;
  SysVarSet(kVarStat, int16_t(s));
  return kOk;
}

void DataInstallTransStatements() { ExecHandlerExtend(kExecSlotTrans, &TransStatements); }

}  // namespace eng
