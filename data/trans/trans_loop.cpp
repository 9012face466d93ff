/*
 * Runs one transfer between the dictionary's file 0 and an external side. FileTransLow opens both
 * sides with TransOpenSides, then either walks the target by key or reads external records, sends
 * each record through TransFilter and acts on it with RecordAction. An import does not store
 * records as it reads them: accepted records are collected in a temporary file, and TransMergePass
 * later adds them, or with kTransOverwrite merges them into the matching records, unless a hook
 * takes the merge. Refused records are logged and counted in TransSides. TransCleanup closes every
 * side, removes the temporary file and decides whether a replace import's aside pair is kept.
 */
#include "data/trans/trans_loop.h"

#include <algorithm>
#include <optional>

#include "core/expr/exp_eval.h"
#include "core/files/block_file.h"
#include "core/files/folders.h"
#include "core/files/os_services.h"
#include "core/messages/err_names.h"
#include "core/messages/err_register.h"
#include "core/messages/log.h"
#include "core/messages/msg_catalog.h"
#include "core/start/hooks.h"
#include "core/store/sys_vars.h"
#include "core/text/cp1252.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_items.h"
#include "data/dict/dict_file_path.h"
#include "data/dict/dict_query.h"
#include "data/dict/record_buffer.h"
#include "data/files/data_file_aside.h"
#include "data/records/file_ctrl.h"
#include "data/records/record_layer.h"
#include "data/rules/record_search.h"
#include "data/rules/selection_set.h"
#include "data/trans/trans_parms.h"
#include "data/trans/trans_services.h"

namespace eng {

namespace {

// Sets or clears only the given bits of kVarUpStat and keeps the others.
void SetUpStat(uint16_t bits, bool on) {
  uint16_t now = SysVarBits(kVarUpStat);
  SysVarSet(kVarUpStat, int16_t(on ? (now | bits) : (now & ~bits)));
}

void Trace(const char* text) { LogTrace(StrFromC(text), kTraceTrans); }

void LogLine(const std::string& text) {
  ScratchScope scope;
  LogAppendLine(LogPath(), StrOf(text));
}

// The status number, followed by its registered name when one exists, for log and refusal texts.
std::string StatusName(Status s) {
  ScratchScope scope;
  StrPair n = ErrCodeName(s);
  return std::to_string(s) + (n.ok() && n.len ? " " + n.str() : std::string());
}

// A value of only blanks comes back empty: find_last_not_of gives npos, and npos + 1 wraps to 0.
std::string RTrim(std::string v) {
  v.erase(v.find_last_not_of(' ') + 1);
  return v;
}

// The key the merge searches with is the value of kTpUnicCri as an integer; an empty parameter, or
// any value below 1, gives key 1.
uint16_t MergeKeyNumber() {
  std::string k = TransParm(kTpUnicCri);
  if (k.empty()) return 1;
  ScratchScope scope;
  int16_t n = ExpEvalInt(StrOf(k));
  return n < 1 ? 1 : uint16_t(n);
}

// The names map to streams 0, 1, 2 and, through i % 3, 0 again for "pipe"; such streams are not
// opened here and are never closed by TransCleanup.
bool IsStdName(std::string_view name, uint16_t* stream) {
  static constexpr std::string_view kNames[] = {"stdin", "stdout", "stderr", "pipe"};
  for (uint16_t i = 0; i < 4; ++i)
    if (name == kNames[i]) {
      *stream = i % 3;
      return true;
    }
  return false;
}

// kVarCount holds the low 16 bits of the count; when it wraps from 0xFFFF to 0, kVarHCount carries
// the high part.
void AddCount() {
  uint16_t c = uint16_t(SysVarBits(kVarCount) + 1);
  SysVarSet(kVarCount, int16_t(c));
  if (c == 0) SysVarSet(kVarHCount, int16_t(SysVarBits(kVarHCount) + 1));
}

// Evaluates a per-record expression; a status of 122 and above (but the
// empty expression) is returned.
Status RunExpression(const std::string& text) {
  if (text.empty()) return kOk;
  ScratchScope scope;
  Status s = ExpEvalText(StrOf(text));
  return (s >= kStFirstWarning && s != kStNullExpression) ? s : Status{kOk};
}

// Runs kTpWrExp first, so an export formats the record as that expression left it. An import's
// mask drops the DELETING bit, so its records always fall to case 5. Any status other than kOk
// stops the run, so the trigger expression and the count are reached only for a record that was
// acted on.
Status RecordAction(TransSides& sides, uint16_t mode, const TransReadFn& read) {
  const uint16_t file = sides.file;
  if (Status s = RunExpression(TransParm(kTpWrExp))) return s;
  std::string& formatted = sides.formatted;
  formatted.clear();
  if (TransIsExport(mode))
    if (Status s = TransFormatExport(sides, mode, &formatted)) return s;
  Status s = kOk;
  // An import's DELETING bit only empties the target before the run; its
  // records are collected like those of any import.
  const uint16_t action = TransIsImport(mode) ? uint16_t(mode & 0x1805) : uint16_t(mode & 0x180D);
  switch (action) {
    case 1:
      s = DataFileUpdateRecord(file);
      break;
    case 4:
    case 12:
      s = TransWriteOut(sides, formatted, mode);
      break;
    // The raw current record is appended to the temporary file's pending bytes and written out
    // only once kTransWriteChunk bytes have gathered; FileTransLow flushes the rest.
    case 5: {
      ScratchScope scope;
      StrPair rec = BufRecord(file, kBufCurrent);
      if (!rec.ok()) return StrError(rec);
      sides.temp_pending.append(rec.ptr, rec.len);
      if (sides.temp_pending.size() >= kTransWriteChunk) s = TransFlush(sides.temp, sides.temp_pending);
      break;
    }
    // after_delete keeps the raw status, so the walk can tell whether the delete left a current
    // record; only statuses from kStFirstWarning upwards stop the run.
    case 8:
      BufCopyPart(file, 1);
      s = DataFileDelete(file, 2);
      sides.after_delete = s;
      if (s < kStFirstWarning) s = kOk;
      break;
    case 0x804:
    case 0x80C:
      if (sides.external == kStrmNone) return kStNotAvailable;
      s = TransWriteOut(sides, formatted, mode);
      // The formatted record is passed on to the read callback only without STREAM and only when a
      // callback was given.
      if (s == kOk && !(mode & kTransStream) && read) s = read(file, StrOf(formatted));
      break;
    case 0x1004:
      if (mode & kTransStream) {
        if (!read) return kStNotAvailable;
        s = read(file, StrOf(formatted));
      } else {
        if (!sides.other) return kStNotAvailable;
        s = TransCopyToOther(file, sides.other);
        // Status 6 from the copy is taken as success, as DataFileAddRecord's 6 is in the merge
        // pass.
        if (s == 6) s = kOk;
      }
      break;
    case 0x1005:
      return kStNotAvailable;
    default:
      return kStDataError;
  }
  if (s != kOk) return s;
  if (Status t = RunExpression(TransParm(kTpTrigger))) return t;
  AddCount();
  return kOk;
}

// Reads one external record of an import into the current record.
Status ReadExternal(TransSides& sides, uint16_t mode, const TransReadFn& read) {
  // An indexed external side has no records to read here.
  if (mode & kTransExternIndexed) return kStNotAvailable;
  Status s;
  if (read) {
    // A callback, when given, fills the current record itself and gets an empty pair.
    s = read(sides.file, StrPair{});
  } else {
    uint32_t length = 0;
    s = TransParseRecord(sides, sides.external, mode, &length);
    // At the end of the input the length of the last real record is kept; the merge pass hands it
    // to its progress callback.
    if (s != kStLowFailure) sides.last_length = length;
  }
  if (s == kOk && (mode & kTransCp850)) s = TransCp850Record(sides.file);
  return s;
}

// Counts a refused record and keeps why the first one was refused.
void NoteRefused(TransSides& sides, const std::string& why) {
  // The post-increment tests the count before adding to it, so only the first refusal's text is
  // kept.
  if (sides.refused++ == 0) sides.first_refusal = why;
}

void LogRefused(TransSides& sides, Status s) {
  std::string why = "registro " + std::to_string(sides.records_read) + " rechazado: " + StatusName(s);
  if (!sides.detail.empty()) why += " (" + sides.detail + ")";
  LogLine("Import " + sides.external_name + " " + why);
  NoteRefused(sides, why);
}

// The result of an import that refused records: none imported, 163 (the run
// changes nothing); some, 126 (the others are in). The text says how many,
// why the first was, and where the rest are named.
Status RefusedResult(const TransSides& sides, uint32_t imported) {
  ScratchScope scope;
  std::string text = sides.external_name + ": " + std::to_string(sides.refused) +
                     (sides.refused == 1 ? " registro rechazado, " : " registros rechazados, ") +
                     (imported == 0 ? std::string("ninguno importado")
                                   : std::to_string(imported) + (imported == 1 ? " importado" : " importados")) +
                     "; el primero: " + sides.first_refusal;
  if (sides.refused > 1) text += "; todos se nombran en " + LogPath().str();
  return ErrIncident(imported == 0 ? kStDataError : kStBadData, StrOf(text), false);
}

}  // namespace

// Asks for a confirmation only for n == 5 outside batch mode and only when kTpAcConfirm holds a
// form; an accept that is not available counts as confirmed.
Status TransAsk(uint16_t n, uint16_t mode) {
  if (n != 5 || (mode & kTransBatch)) return kOk;
  const std::string form = TransParm(kTpAcConfirm);
  if (form.empty()) return kOk;
  std::string values, cond, caption = TransMessage("0051");
  Status s = TransAccept(StrOf(caption), StrOf(form), &values, &cond);
  return s == kStNotAvailable ? Status{kOk} : s;
}

// Bound n is the nth comma item of bounds without its quotes; n is 1 for the lower bound and 2 for
// the upper.
std::string TransBound(std::string_view bounds, uint16_t n) {
  ScratchScope scope;
  std::string v = TransUnquote(StrItem(StrOf(bounds), ',', n).view());
  // A bound left empty in its form comes back as the field's blanks: none.
  if (v.find_first_not_of(' ') == std::string::npos) v.clear();
  return v;
}

// The kTpUnicKey expression gives the merge key when it evaluates; otherwise the key value of the
// current record is used with its trailing blanks cut.
std::string TransMergeKey(uint16_t file, uint16_t key) {
  std::string expr = TransParm(kTpUnicKey);
  ScratchScope scope;
  if (!expr.empty()) {
    StrPair v = ExpEvalStr(StrOf(expr));
    if (v.ok()) return v.str();
  }
  StrPair v = BufFileKeyValue(file, key);
  return v.ok() ? RTrim(v.str()) : std::string();
}

// The result decides the record's fate: 0 acts on it, 1 and 3 skip it (out of bounds, or an ESC
// record or a false condition), and an import gets 5 when its merge key exists and 9 when
// kTransOverwrite finds none. Any other condition result is returned as it came.
Status TransFilter(uint16_t file, std::string_view from, std::string_view to, uint16_t mode, bool nothing_to_find) {
  if (mode & kTransUsrUpdate) return kStNotAvailable;
  {
    ScratchScope scope;
    StrPair rec = BufRecord(file, kBufCurrent);
    if (!rec.ok()) return StrError(rec);
    // A record starting with ESC (27) is skipped before the condition is evaluated.
    if (rec.len && rec.ptr[0] == 27) return 3;
  }
  if (std::string cond = TransParm(kTpCond); !cond.empty()) {
    ScratchScope scope;
    Status c = ExpEvalCond(StrOf(cond));
    if (c == 0) return 3;
    if (c != 1) return c;
  }
  const bool upper = to.find_first_not_of(' ') != std::string_view::npos;
  if (!from.empty() || upper) {
    ScratchScope scope;
    const uint16_t key = DataFileKeyNumber(file);
    StrPair kv = BufFileKeyValue(file, key);
    std::string value = kv.ok() ? RTrim(kv.str()) : std::string();
    // Only as many characters as the bound holds are compared. With from "AB", "ABC" gives "AB"
    // and passes, while "AA9" gives "AA", is below "AB" and is skipped. A key shorter than "to" is
    // never above it.
    if (!from.empty() && value.substr(0, from.size()) < from) return 1;
    if (upper && value.substr(0, to.size()) > to) return 1;
  }
  if (TransIsImport(mode)) {
    Status found = 0;
    // With nothing_to_find no search is made: found stays 0, so without kTransOverwrite the record
    // is taken, and with it the record gets 9 and is skipped.
    if (!nothing_to_find) {
      const uint16_t key = MergeKeyNumber();
      const std::string mk = TransMergeKey(file, key);
      ScratchScope scope;
      found = DataFileSeekRead(file, key, StrOf(mk), 0) == 0 ? 5 : 0;
    }
    if (mode & kTransOverwrite) return found == 5 ? 0 : 9;
    return found;
  }
  return kOk;
}

Status TransOpenSides(TransSides& sides, uint16_t file, std::string_view name, uint16_t mode) {
  sides.file = file;
  // A reset only empties the target; the function returns before anything else is opened.
  if (mode & kTransRelReset) return DataFileDeleteAll(file);
  const bool import = TransIsImport(mode);
  if ((mode & kTransExternFile) && (!(mode & kTransExternIndexed) || !TransParm(kTpStruct).empty())) {
    // With IS_SQL and no table named yet, the name becomes the table parameter and no stream is
    // opened.
    if ((mode & kTransIsSql) && TransParm(kTpSqlTable).empty()) {
      TransParmSet(kTpSqlTable, name);
    } else if ((mode & kTransIsSql) && !(mode & kTransStream)) {
      // The other side is a dictionary file, opened below.
    } else {
      sides.external_name = std::string(name);
      uint16_t stream;
      if (IsStdName(name, &stream)) {
        sides.external = stream;
      } else {
        ScratchScope scope;
        StrPair path = PathJoin(StrOf(TransParm(kTpTarPath)), StrOf(name));
        if (!path.ok()) return StrError(path);
        uint16_t s = StrmOpen(path, uint16_t(TransStreamMode(mode) | kStrmQuiet));
        // kStrmNone means the file was not found; any other value from kStreams upwards is
        // returned as the status.
        if (s >= kStreams) return s == kStrmNone ? Status{kStFileNotFound} : Status(s);
        sides.external = s;
      }
      if (import) {
        ScratchScope scope;
        // The temporary import file is made in a folder taken from the target's dictionary path;
        // without such a folder the name stands alone.
        StrPair folder = PathSplit(StrOf(DictFilePath(file, 2)), 3);
        StrPair tmp = SysTempFileName(StrFromC("TMP"), folder.ok() ? folder : StrPair{});
        if (!tmp.ok()) return StrError(tmp);
        StrPair full = PathJoin(folder.ok() ? folder : StrOf(""), tmp);
        sides.temp_name = full.str();
        uint16_t t = StrmOpen(full, uint16_t(kStrmWrite | kStrmQuiet));
        if (t >= kStreams) return t == kStrmNone ? Status{kStFileOpening} : Status(t);
        sides.temp = t;
        // Held while the run lives, so that a recovery elsewhere leaves it.
        sides.temp_held = std::make_shared<BlockFile>();
        if (sides.temp_held->Open(sides.temp_name, true, false) == kOk) sides.temp_held->HoldBuilt();
      }
    }
  }
  if ((mode & kTransIsSql) && !(mode & kTransStream)) {
    // The other side is another dictionary file, held exclusively.
    ScratchScope scope;
    const uint16_t other = DictFileByName(StrOf(name));
    // The other file must be defined and must differ from the target. It is closed first so that
    // it opens again exclusively.
    if (!DictFileDefined(other) || other == file) return ErrIncident(kStDataError, StrOf(name), false);
    DataFileClose(other);
    Status o = DataFileOpen(other, kOpenExclusive);
    if (o >= kStFirstWarning) return o;
    sides.other = other;
  }
  const bool exclusive = (mode & (kTransImport | kTransUpdate | kTransDeleting)) != 0;
  if (import && (mode & kTransDeleting)) {
    // The records replace the file's: they go to a new pair built beside
    // it, which takes its place only when the run succeeds.
    Status o = DataFileOpenAside(file);
    if (o >= kStFirstWarning) return o;
    sides.target_empty = true;
  }
  DataFileCtrlBlock& ctrl = DataFileCtrl(file);
  const bool open = ctrl.data_stream != 0xFFFF;
  // A target already open, but not exclusively, is closed so that the open below takes the
  // exclusive mode that writing runs need.
  if (open && exclusive && !(ctrl.open_flags & kOpenExclusive)) DataFileClose(file);
  if (DataFileCtrl(file).data_stream == 0xFFFF) {
    if (import) {
      ScratchScope scope;
      // Measured before the open, from the size of the records file: an empty file means no merge
      // key can be found there.
      sides.target_empty = StrmFileSize(StrOf(DictDataFileNames(file).records)) == 0;
    }
    Status o = DataFileOpen(file, exclusive ? kOpenExclusive : kOpenReadOnly);
    if (o >= kStFirstWarning) return o;
  }
  if (mode & kTransBatch) {
    uint16_t d = DictDateKey(file);
    if (d != 0xFFFF) DataFileSetKeyNumber(file, d);
  }
  Status m = DataFileMove(file, 0x24);
  // Move statuses up to 2 count as success.
  return m <= 2 ? Status{kOk} : m;
}

Status TransCleanup(TransSides& sides, bool free_selection, bool keep) {
  if (sides.temp != kStrmNone) {
    StrmClose(sides.temp);
    sides.temp = kStrmNone;
    ScratchScope scope;
    StrmRemoveFile(StrOf(sides.temp_name));
    sides.temp_held.reset();
  }
  Status status = kOk;
  // An aside target is closed with keep deciding whether its new pair replaces the file; the
  // status of this close is returned.
  if (sides.file) status = DataFileIsAside(sides.file) ? DataFileCloseAside(sides.file, keep) : DataFileClose(sides.file);
  if (sides.other) DataFileClose(sides.other);
  if (sides.external != kStrmNone) {
    // Streams 0 to 2 are standard streams and are left open.
    if (sides.external > 2) StrmClose(sides.external);
    sides.external = kStrmNone;
  }
  if (free_selection && sides.file) SelFree(sides.file);
  return status;
}

Status TransRunMerge() {
  std::string list = TransParm(kTpMerge);
  if (list.empty()) return kOk;
  ScratchScope scope;
  const uint16_t n = StrItemCount(StrOf(list), ',');
  for (uint16_t i = 1; i <= n; ++i) {
    std::string item = StrItem(StrOf(list), ',', i).str();
    ScratchScope inner;
    Status s = ExpEvalText(StrOf(item));
    // Every status from 2 up stops the list, except an empty expression; that is stricter than the
    // kStFirstWarning threshold RunExpression uses.
    if (s >= 2 && s != kStNullExpression) {
      ErrIncident(s, StrOf(item), false);
      return s;
    }
  }
  return kOk;
}

Status TransMergePass(TransSides& sides, uint16_t mode, uint32_t length, const TransProgressFn& progress) {
  const uint16_t file = sides.file;
  const uint16_t key = MergeKeyNumber();
  const uint16_t reclen = DictRecordLength(file);
  if (StrmSeek(sides.temp, 0) != kOk) return kStFileIo;
  Status status = kOk;
  std::string record(reclen, ' ');
  // The collected records are read a chunk of whole records at a time.
  std::string chunk;
  size_t at = 0;
  // Each read takes as many whole records as fit in kTransWriteChunk, and at least one. With a
  // record length of 300, 65536 / 300 = 218 records, so 65400 bytes are read.
  const size_t per_read = std::max<size_t>(1, kTransWriteChunk / std::max<uint16_t>(reclen, 1)) * reclen;
  while (status < kStFirstWarning && reclen) {
    if (at >= chunk.size()) {
      chunk.resize(per_read);
      StrmCount n = StrmRead(sides.temp, kStrmHere, per_read, chunk.data(), per_read);
      if (n == kStrmEnd || n == 0) break;
      // A read that does not end on a record boundary means the temporary file is damaged, and the
      // pass stops with kStFileIo.
      if (n < 0 || n % reclen != 0) {
        status = kStFileIo;
        break;
      }
      chunk.resize(size_t(n));
      at = 0;
    }
    record.assign(chunk, at, reclen);
    at += reclen;
    BufStore(file, kBufCurrent, StrOf(record));
    BufCopyPart(file, 1);
    if (mode & kTransOverwrite) {
      const std::string mk = TransMergeKey(file, key);
      ScratchScope scope;
      Status found = DataFileLocate(file, key, StrOf(mk), 0);
      if (found != 0) {
        // With kTransOverwrite the record must already exist; a missing one stops the pass, with
        // kStInternal when the locate gave no error status.
        status = found >= kStFirstError ? found : Status{kStInternal};
      } else {
        const std::string existing = BufRecord(file, kBufCurrent).str();
        // The saved buffer holds the imported record while the merge expressions run. It then gets
        // the existing record back, so that the update finds the stored record there.
        BufStore(file, kBufSaved, StrOf(record));
        status = TransRunMerge();
        if (status < kStFirstWarning) {
          BufStore(file, kBufSaved, StrOf(existing));
          status = DataFileUpdateRecord(file);
        }
      }
    } else {
      status = DataFileAddRecord(file);
      if (status == 6) status = kOk;
    }
    if (status >= kStFirstError) {
      ScratchScope scope;
      StrPair k1 = BufKeyValue(file, 1, StrOf(record));
      const std::string why = StatusName(status) + " " + (k1.ok() ? RTrim(k1.str()) : "");
      LogLine("Import " + sides.external_name + ": " + why);
      // A duplicate, or an SQL error in batch mode, does not stop the pass: the record is named as
      // refused and counted in merge_refused, so that it is not reported as imported.
      if (status == kStDataExists || (status == kStSql && (mode & kTransBatch))) {
        // Not added, and the run goes on: counted and named as refused.
        NoteRefused(sides, std::string(Cp1252("un registro no añadido: ")) + why);
        ++sides.merge_refused;
        status = kOk;
      }
    }
    if (status < kStFirstWarning && progress) {
      ScratchScope scope;
      StrPair kv = BufFileKeyValue(file, DataFileKeyNumber(file));
      if (Status p = progress(length, kv.ok() ? kv : StrOf("")); p >= kStFirstWarning) status = p;
    }
  }
  if (status >= kStFirstError) ErrIncident(status, StrOf(record), false);
  // Only statuses above 121 are returned; lower ones end the pass as success.
  return status > 121 ? status : Status{kOk};
}

Status FileTransLow(std::string_view name, uint16_t mode, std::string_view bounds, const TransProgressFn& progress,
                    const TransReadFn& read) {
  Trace("FileTransLow Begin");
  uint32_t processed = 0;
  const uint16_t file = DictFileNumber(0);
  SetUpStat(kUpStatTransFirstPass, true);
  TransSides sides;
  const std::string from = TransBound(bounds, 1), to = TransBound(bounds, 2);
  const bool walks = TransModeWalks(mode);
  const bool import = TransIsImport(mode);
  Status status = TransOpenSides(sides, file, name, mode);
  // positioned means the first record is current; first_ok, which decides whether TransCleanup
  // frees the selection, also holds for a search that found nothing without an error.
  bool positioned = status == kOk;
  bool fell_back = false;
  bool first_ok = false;
  if (positioned && walks) {
    const uint16_t key = TransIndexNumber(file, mode);
    DataFileSetKeyNumber(file, key);
    ScratchScope scope;
    Status s = DataFileSearchFirst(file, key, StrOf(from), StrOf(""), StrOf(to), nullptr);
    // When the index search is not available, the walk falls back to a located start and plain
    // moves.
    if (s == kStNotAvailable) {
      fell_back = true;
      s = DataFileLocate(file, key, StrOf(from), 2);
      if (s == 1) s = kOk;
    }
    if (s >= kStFirstError) status = s;
    positioned = s == kOk;
    first_ok = s < kStFirstError;
  } else {
    first_ok = positioned;
  }
  if (positioned) {
    if (Status h = TransWriteHeader(sides, mode)) status = h;
  }
  // An import into a target that held no record finds none of its merge
  // keys there, as long as nothing run for each record can add one (and the
  // merge key is no expression): the target is not searched.
  const bool nothing_to_find = import && sides.target_empty && !read && TransParm(kTpWrExp).empty() &&
                               TransParm(kTpTrigger).empty() && TransParm(kTpCond).empty() &&
                               TransParm(kTpUnicKey).empty();
  bool stay = false;
  while (positioned && status == kOk) {
    if (import) {
      Status r = ReadExternal(sides, mode, read);
      if (r == kStLowFailure) break;  // the end of the input
      if (r == kStNoData) continue;
      if (r != kOk) {
        LogRefused(sides, r);
        // In batch mode a refused record is skipped, unless the input is broken (fatal) or the
        // refusal is kStSyntax.
        if (!sides.fatal && (mode & kTransBatch) && r != kStSyntax) continue;
        // The run stops here and imports nothing: the refusal says where and why.
        ScratchScope scope;
        status = ErrIncident(r, StrOf(sides.external_name + ": " + sides.first_refusal), false);
        break;
      }
    }
    Status f = TransFilter(file, from, to, mode, nothing_to_find);
    if (progress) {
      ScratchScope scope;
      StrPair kv = BufFileKeyValue(file, DataFileKeyNumber(file));
      if (kv.ok() && kv.view().find_first_not_of(' ') != std::string_view::npos) {
        Status p = progress(sides.last_length, kv);
        if (p < kStFirstWarning && import && f != 0) p = progress(sides.last_length, kv);
        if (p >= kStFirstWarning) {
          status = p;
          break;
        }
      }
    }
    if (f == 0) {
      if (Status a = TransAsk(5, mode); a != kOk) {
        status = a;
        break;
      }
      ++processed;
      Status a = RecordAction(sides, mode, read);
      if (a != kOk) {
        status = a;
        break;
      }
      // After a delete, the record that followed is already current, so the next turn tests it
      // without moving.
      stay = walks && (mode & 0x180D) == 8;
    } else if (f >= 129 && (!(mode & kTransBatch) || f == kStSyntax)) {
      status = f;
      break;
    }
    if (walks) {
      Status n;
      if (stay && f == 0) {
        // The delete made the record that followed current: test it as it is.
        n = sides.after_delete <= 1 ? Status{kOk} : Status{kStEndOfData};
        if (n == kOk) {
          ScratchScope scope;
          StrPair kv = BufFileKeyValue(file, DataFileKeyNumber(file));
          if (!to.empty() && kv.ok() && RTrim(kv.str()).substr(0, to.size()) > to) n = kStEndOfData;
        }
      } else if (fell_back) {
        n = DataFileMove(file, 0x10 | 2);
      } else {
        ScratchScope scope;
        n = DataFileSearchNext(file, true, StrOf(""), StrOf(to), -1, nullptr);
      }
      if (n == kOk) BufCopyPart(file, 1);
      if (n != kOk) {
        if (n >= kStFirstError) status = n;
        break;
      }
    } else if (!import) {
      // An import without a walk goes on reading until its input ends.
      break;  // one record: nothing more to read
    }
  }
  // Stream 0 is stdin, or a pipe, and takes no writes, so its pending bytes are not flushed.
  if (sides.external != kStrmNone && sides.external != 0)
    if (Status w = TransFlush(sides.external, sides.out_pending); w != kOk && status == kOk) status = w;
  if (sides.temp != kStrmNone)
    if (Status w = TransFlush(sides.temp, sides.temp_pending); w != kOk && status == kOk) status = w;
  Trace("FileTransLow Update");
  SetUpStat(kUpStatTransFirstPass, false);
  // A merge hook returns a status when it handled the collected records; otherwise the built-in
  // pass runs.
  if (import && status == kOk && sides.temp != kStrmNone) {
    std::optional<Status> h = HookCallMerge(sides.file, sides.temp, sides.last_length, mode);
    status = h ? *h : TransMergePass(sides, mode, sides.last_length, progress);
  }
  // Records refused and the run not stopped (batch mode): none imported
  // is a failure that changes nothing; some is a warning.
  const uint32_t imported = processed - std::min<uint32_t>(processed, sides.merge_refused);
  if (import && status == kOk && sides.refused > 0) status = RefusedResult(sides, imported);
  // A replace import's new pair takes the file's place only when records
  // are in it, or when the input held none at all.
  const Status closed = TransCleanup(sides, first_ok, status == kOk || status == kStBadData);
  // A failed close replaces kOk or kStBadData; an earlier failure is kept as it was.
  if (status == kOk || status == kStBadData) status = closed ? closed : status;
  // The final count is stored as 32 bits split into kVarCount, the low half, and kVarHCount, the
  // high half, replacing what AddCount built up.
  SysVarSet(kVarCount, int16_t(processed & 0xFFFF));
  SysVarSet(kVarHCount, int16_t(processed >> 16));
  Trace("FileTransLow Ends");
  // A run that succeeded but acted on no record reports kStNoData.
  if (status == kOk && processed == 0) return kStNoData;
  return status;
}

}  // namespace eng
