/*
 * Resolves a relation between two files and acts on the related records of the second.
 * DataFileRelFetch evaluates the relation expression on file a's current record through
 * RelationValue, which gives a key value of b. During a relational-update rule pass it passes that
 * value to DataFileRelUpdate. Otherwise it locates b by the value and then deletes, creates or
 * rewrites the record through DataFileRelFollow, or steps b with StepRelated. Results are reported
 * through system variables: _RELRES says what happened, and _SCRSTAT bit 64 is consumed by the
 * step.
 */
#include "data/rules/related_records.h"

#include <string>

#include "core/expr/exp_eval.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "data/dict/dict_query.h"
#include "data/dict/record_buffer.h"
#include "data/files/key_index.h"
#include "data/records/file_ctrl.h"
#include "data/records/record_layer.h"

namespace eng {

namespace {

// A pair that is not ok gives an empty string, so callers treat it like having no statements.
std::string Copy(StrPair p) { return p.ok() ? p.str() : std::string(); }

bool Blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// The relation's value on file a's current record: a is current while the
// expression runs, the current file is put back afterwards.
Status RelationValue(uint16_t a, const std::string& expr, std::string* value) {
  // The current file is put back before the error check, so a failing expression still leaves the
  // previous file current.
  const int16_t previous = SysVarGet(kVarCurFil);
  DictSelectFile(a);
  ScratchScope scope;
  // The value is copied into *value while the scratch scope is still open.
  StrPair v = ExpEvalStr(StrOf(expr));
  SysVarSet(kVarCurFil, previous);
  if (!v.ok()) return StrError(v);
  *value = v.str();
  return kOk;
}

// The file number is ignored; the statements act on whatever record the scan has made current.
Status RunStatements(uint16_t, StrPair text) { return ExpExecute(text); }

// Steps file b once, and with flag 8 on until the statements hold; the
// status of the last move or the condition's failure.
Status StepRelated(uint16_t b, uint16_t flags, const std::string& statements) {
  // _LASTKEY 23 steps backwards; any other value steps forwards.
  const uint16_t move = SysVarGet(kVarLastKey) == kLastKeyPrevious ? kNdxPrevious : kNdxNext;
  Status st = kOk;
  for (;;) {
    st = DataFileMove(b, move);
    // A failed move, such as the end of the file, ends the loop. Without flag 8 exactly one move
    // is made.
    if (st != kOk || !(flags & kRelSeekOrDelete)) break;
    Status holds = ExpEvalCond(StrOf(statements));
    if (holds >= kStFirstError) {
      st = holds;
      break;
    }
    // A condition result of 1 stops the loop; any other result below the error range moves on to
    // the next record.
    if (holds == 1) break;
  }
  // These are set even when the move failed, so one stepping request on _SCRSTAT is served only
  // once.
  SysVarSet(kVarRelRes, kRelResStepped);
  SysVarSet(kVarScrStat, int16_t(SysVarBits(kVarScrStat) & ~kScrStepRelated));
  return st;
}

}  // namespace

Status DataFileRelFollow(uint16_t file, StrPair statements, uint16_t flags) {
  const std::string text = Copy(statements);
  if (!text.empty()) {
    Status st = ExpExecute(StrOf(text));
    if (st >= kStFirstError) return st;
  }
  // This is reached only when the statements succeeded, so a failed statement never writes.
  return (flags & kRelCreate) ? DataFileAddRecord(file) : DataFileUpdateRecord(file);
}

Status DataFileRelUpdate(uint16_t file_b, uint16_t key, StrPair value, uint16_t flags,
                         StrPair statements) {
  if (!value.ok()) return StrError(value);
  const uint16_t b = DictFileNumber(file_b);
  if (Status st = DictCheckField(b, kDictAnyField)) return st;
  const std::string v = value.str(), text = Copy(statements);
  if (!(flags & kRelCreate))
    return DataFileScan(b, key, StrOf(v), 0, StrOf(text), RunStatements);
  // A created record starts blank with the value in its key, never as a
  // copy of whatever record the buffer held.
  DataFileSaved saved;
  if (Status st = DataFileCtrlSave(b, saved)) return st;
  BufInit(b);
  // With recno -1 the buffer stands for no stored record, so the scan's create path adds a new
  // one.
  DataFileCtrl(b).recno = -1;
  Status st = DataFileScan(b, key, StrOf(v), kRelCreate, StrOf(text), RunStatements);
  // Puts b's saved control block and buffer back, whatever the scan returned.
  DataFileCtrlSave(b, saved);
  return st;
}

Status DataFileRelFetch(uint16_t file_a, uint16_t file_b, uint16_t relation, uint16_t flags,
                        StrPair statements) {
  // Reset first, so a plain read or an early return leaves _RELRES at 0.
  SysVarSet(kVarRelRes, 0);
  const uint16_t a = DictFileNumber(file_a), b = DictFileNumber(file_b);
  if (Status st = DictCheckField(a, kDictAnyField)) return st;
  if (Status st = DictCheckField(b, kDictAnyField)) return st;
  const std::string text = Copy(statements);
  std::string expr;
  {
    ScratchScope scope;
    StrPair e = DictRelationExpr(a, b, relation);
    if (!e.ok()) return StrError(e);
    expr = e.str();
  }
  // A relation without an expression is the data error status.
  if (expr.empty()) return kStDataError;
  std::string value;
  if (Status st = RelationValue(a, expr, &value)) return st;
  // An empty value has nothing to locate: 0, with b untouched.
  if (value.empty()) return kOk;
  const uint16_t key = DictRelationKey(a, b, relation);

  // The test needs both 4 and 8 for delete mode; flag 4 alone still takes the update path.
  if (SysVarHas(kVarUpStat, kUpRulesRunning) && (flags & kRelDeleteMode) != kRelDeleteMode) {
    if (text.empty()) return kOk;
    return DataFileRelUpdate(b, key, StrOf(value), flags, StrOf(text));
  }

  // Example: a value of blanks with flags 2 and _SCRSTAT bit 64 clear gives an exact locate only,
  // not the first record after it.
  if (Blank(value) && !SysVarHas(kVarScrStat, kScrStepRelated)) flags &= ~kRelNearest;
  // Only flags 1 and 2 reach the locate.
  Status st = DataFileLocate(b, key, StrOf(value), flags & (kRelReadBlank | kRelNearest));
  if (st >= kStFirstError) return st;
  const bool found = st == kNdxFound;
  if (found && (flags & kRelDeleteMode) == kRelDeleteMode) {
    SysVarSet(kVarRelRes, kRelResDeleted);
    st = DataFileDelete(b, 0);
    if (st >= kStFirstError) return st;
  } else if (!(flags & kRelSeekOrDelete) &&
             ((found && !text.empty()) || (!found && st <= kNdxPastEnd && (flags & kRelCreate)))) {
    if (!found) {
      // The blank buffer holds the value in the key's fields, and recno -1 makes the follow add
      // the record.
      DataFileCtrl(b).recno = -1;
      if (Status bs = BufBlankAndSetKey(b, key, StrOf(value), 1)) return bs;
    }
    st = DataFileRelFollow(b, StrOf(text), found ? 0 : kRelCreate);
    if (st >= kStFirstError) return st;
    if (!found) SysVarSet(kVarRelRes, kRelResCreated);
  }
  // Stepping runs after any of the branches, as long as the status so far is no worse than
  // kNdxPastEnd.
  if (st <= kNdxPastEnd && (flags & kRelNearest) && SysVarHas(kVarScrStat, kScrStepRelated))
    st = StepRelated(b, flags, text);
  return st;
}

}  // namespace eng
