/*
 * Builds a transaction block from a menu verb's argument and its dialogs, then runs it.
 * TransMenuVerb clears the block and reads the mode from argument item 1; mode 0 runs saved
 * transactions from item 2's path. Otherwise it chooses the file, the bounds, the exported fields,
 * an update expression and the relational-update type, each only for the modes that need it. Any
 * status other than kOk stops the chain and empties the block. Argument items 2, 3 and 6, when
 * given, stand in for the file, bounds and expression dialogs. TransBoundsForm and
 * TransKeyOfBounds read the same string of per-field letters, so the form and its key agree.
 */
#include "data/trans/trans_verb.h"

#include <cstdlib>
#include <vector>

#include "core/expr/exp_eval.h"
#include "core/messages/err_register.h"
#include "core/messages/msg_catalog.h"
#include "core/numbers/field_format.h"
#include "core/numbers/fmt_locale.h"
#include "core/start/app_verbs.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_items.h"
#include "data/dict/dict_query.h"
#include "data/scans/maint_services.h"
#include "data/trans/trans_parms.h"
#include "data/trans/trans_run.h"
#include "data/trans/trans_saved.h"
#include "data/trans/trans_services.h"

namespace eng {

namespace {

// The bounds dialog offers only the file's first eight fields.
constexpr uint16_t kBoundFieldsMax = 8;
// The items of the two forms, each saying what its letters mean: a bound
// is a range (L) or one value (S); a field is exported or not.
constexpr const char* kBoundChoiceItem = "'%s (L desde-hasta, S igual a):':'A1'";
// (the letters for yes and no are the locale's).
constexpr const char* kFieldChoiceItem = "'%s (%s/%s):':'L1'::1";

// Example: item 2 of " 2 , CLI" is "CLI". A missing or all-blank item gives an empty text, which
// the callers take as not given.
std::string ArgItem(StrPair argument, uint16_t n) {
  ScratchScope scope;
  StrPair v = StrItem(argument, ',', n);
  std::string s = v.ok() ? v.str() : std::string();
  size_t a = s.find_first_not_of(' ');
  s.erase(0, a == std::string::npos ? s.size() : a);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// A failed evaluation counts as not given, so the dialog is asked instead.
std::string EvalText(const std::string& text) {
  if (text.empty()) return {};
  ScratchScope scope;
  StrPair v = ExpEvalStr(StrOf(text));
  return v.ok() ? v.str() : std::string();
}

// The values of an accept window's value text, unquoted.
std::vector<std::string> Values(const std::string& text) {
  std::vector<std::string> out;
  ScratchScope scope;
  const uint16_t n = StrItemCount(StrOf(text), ',');
  for (uint16_t i = 1; i <= n; ++i) out.push_back(TransUnquote(StrItem(StrOf(text), ',', i).str()));
  return out;
}

std::string FieldName(uint16_t file, uint16_t field) {
  ScratchScope scope;
  return DictFieldName(file, field).str();
}

Status ChooseFile(StrPair argument) {
  std::string item = ArgItem(argument, 2);
  uint16_t file = 0;
  if (!item.empty()) {
    ScratchScope scope;
    // Item 2 names the table; without it the table chooser asks, and a 0 from the chooser is a
    // cancel.
    file = DictFileByName(StrOf(item));
  } else {
    const MaintServices& ui = MaintGetServices();
    if (!ui.choose_table) return kStNotAvailable;
    ScratchScope scope;
    file = ui.choose_table(MsgText("0085"));
    if (file == 0) return kStCancelled;
  }
  // A table the dictionary does not have is named in the message.
  if (!DictFileDefined(file)) return ErrIncident(kStDataOutBound, StrOf(item), false);
  TransParmSet(kTpFile, std::to_string(file));
  DictSelectFile(file);
  return kOk;
}

Status LimitsDialog(StrPair argument, uint16_t file) {
  // One letter per field, its position being the field number. An empty answer adds a blank to
  // keep the positions aligned; for example, the answers L, empty and S give "L S": a range on
  // field 1, nothing on field 2 and one value on field 3.
  std::string choices = EvalText(ArgItem(argument, 3));
  if (choices.empty()) {
    std::string items;
    const uint16_t count = std::min<uint16_t>(DictFieldCount(file), kBoundFieldsMax);
    for (uint16_t f = 1; f <= count; ++f) {
      if (f > 1) items += ',';
      items += TransFill(kBoundChoiceItem, {FieldName(file, f)});
    }
    std::string values, cond;
    std::string caption = TransMessage("0086");
    if (Status s = TransAccept(StrOf(caption), StrOf(items), &values, &cond)) return s;
    for (const std::string& v : Values(values)) choices += v.empty() ? ' ' : v[0];
  }
  // No field chosen is no cancel: the run asks the range of the first field,
  // which left empty takes every record.
  std::string form = TransBoundsForm(file, choices);
  if (form.empty()) {
    choices = "L";
    form = TransBoundsForm(file, choices);
  }
  TransParmSet(kTpAcBound, form);
  // The key led by the first field with a bound, or 0 when no field has one.
  TransParmSet(kTpIndex, std::to_string(TransKeyOfBounds(file, choices)));
  return kOk;
}

// Whether a value of a check item is a yes: "1", or the locale's letter for
// yes as typed ("S").
bool Checked(const std::string& v) {
  if (v == "1") return true;
  ScratchScope scope;
  // The typed letter is converted as a one-wide logical field, so the locale's own yes letter is
  // stored as "1".
  StrPair stored = FmtFieldFromText('L', StrOf(v), 1);
  return stored.ok() && stored.view() == "1";
}

Status FieldsDialog(uint16_t file) {
  std::string items;
  const uint16_t count = DictFieldCount(file);
  for (uint16_t f = 1; f <= count; ++f) {
    if (f > 1) items += ',';
    const std::string& letters = FmtCurrentLocale().logical_letters;
    items += TransFill(kFieldChoiceItem, {FieldName(file, f), letters.substr(2, 1), letters.substr(1, 1)});
  }
  std::string values, cond;
  std::string caption = TransMessage("0096");
  Status s = TransAccept(StrOf(caption), StrOf(items), &values, &cond);
  if (s != kOk) return s;
  const std::vector<std::string> checked = Values(values);
  // An empty answer closed with last key 3 counts as a cancel.
  if (checked.empty() && SysVarGet(kVarLastKey) == 3) return kStCancelled;
  std::string list;
  bool all = true;
  for (uint16_t f = 1; f <= count; ++f) {
    // Fields past the answers given count as unchecked.
    const bool on = f <= checked.size() && Checked(checked[f - 1]);
    if (!on) {
      all = false;
      continue;
    }
    ScratchScope scope;
    if (!list.empty()) list += ',';
    list += DictFieldQualName(file, f).str();
  }
  // Checking every field stores an empty STRUCT$; otherwise the checked fields' qualified names
  // are stored, so checking fields 1 and 3 of three gives those two names.
  TransParmSet(kTpStruct, all ? std::string() : list);
  return kOk;
}

Status UpdateExprDialog(StrPair argument) {
  std::string expr = EvalText(ArgItem(argument, 6));
  if (expr.empty()) {
    std::string values, cond;
    std::string caption = TransMessage("0099"), items = TransMessage("0100");
    if (Status s = TransAccept(StrOf(caption), StrOf(items), &values, &cond)) return s;
    std::vector<std::string> v = Values(values);
    // Only the first value of form "0100" is used; an empty answer stores an empty expression.
    expr = v.empty() ? std::string() : v[0];
  }
  TransParmSet(kTpWrExp, expr);
  return kOk;
}

Status RelTypeDialog() {
  std::string values, cond;
  std::string caption = TransMessage("0087"), items = TransMessage("0094");
  if (Status s = TransAccept(StrOf(caption), StrOf(items), &values, &cond)) return s;
  std::vector<std::string> v = Values(values);
  // An empty answer or "0" leaves TRIGGER$ as it was, which TransMenuVerb has cleared.
  if (!v.empty() && !v[0].empty() && v[0] != "0") TransParmSet(kTpTrigger, v[0]);
  return kOk;
}

}  // namespace

// For each field with L or S (either case) within both the choices and the file, the items use the
// field's type and length as the window type. L adds a pair of items labelled with words 4 and 5
// of message "0080" and compared with ">=" and "<="; S adds one unlabelled "==" item.
std::string TransBoundsForm(uint16_t file, std::string_view choices) {
  std::string out;
  const std::string words = TransMessage("0080");
  std::string w_from, w_to;
  {
    ScratchScope scope;
    w_from = StrItem(StrOf(words), ',', 4).str();
    w_to = StrItem(StrOf(words), ',', 5).str();
  }
  for (uint16_t f = 1; f <= choices.size() && f <= DictFieldCount(file); ++f) {
    const char c = choices[f - 1];
    if (c != 'L' && c != 'S' && c != 'l' && c != 's') continue;
    const std::string name = FieldName(file, f);
    const std::string type(1, DictFieldType(file, f));
    const std::string width = std::to_string(DictFieldLength(file, f));
    auto item = [&](const std::string& label, const char* op) {
      if (!out.empty()) out += ',';
      out += TransFill("'%s %s:':'%s%s':%s{}%s", {name, label, type, width, name, op});
    };
    if (c == 'L' || c == 'l') {
      item(w_from, ">=");
      item(w_to, "<=");
    } else {
      item("", "==");
    }
  }
  return out;
}

uint16_t TransKeyOfBounds(uint16_t file, std::string_view choices) {
  for (uint16_t f = 1; f <= choices.size() && f <= DictFieldCount(file); ++f) {
    const char c = choices[f - 1];
    if (c == 'L' || c == 'S' || c == 'l' || c == 's') return DictKeyByField(file, f);
  }
  return 0;
}

Status TransMenuVerb(StrPair argument) {
  // Parameters left from an earlier run would otherwise leak into this one.
  TransParmsClear();
  const uint16_t mode = uint16_t(std::strtol(EvalText(ArgItem(argument, 1)).c_str(), nullptr, 10));
  if (mode == 0) return TransRunSaved(ArgItem(argument, 2));
  Status s = ChooseFile(argument);
  const uint16_t file = DictFileNumber(0);
  if (s == kOk) s = LimitsDialog(argument, file);
  if (s == kOk && (mode & kTransExternFile)) s = FieldsDialog(file);
  // An update expression is asked only when the mode has none of UPDATE, EXTERNFILE, DELETING and
  // INDEXCHK.
  if (s == kOk && !(mode & (kTransUpdate | kTransExternFile | kTransDeleting | kTransIndexChk)))
    s = UpdateExprDialog(argument);
  if (s == kOk && (mode & (kTransUpdate | kTransExternFile))) s = RelTypeDialog();
  // Declining to save still runs the transaction, because TransSaveConfig returns kOk; a cancel at
  // the name entry stops the run.
  if (s == kOk && !(mode & kTransBatch)) s = TransSaveConfig(mode);
  if (s != kOk) {
    TransParmsClear();
    return s;
  }
  // The empty name and known 0 make the run use the block just built.
  return TransRunWithProgress("", 0, mode, nullptr);
}

void DataInstallTransactions() {
  AppVerbServiceSet(kVerbFileTrans, &TransMenuVerb);
  DataInstallTransStatements();
}

}  // namespace eng
