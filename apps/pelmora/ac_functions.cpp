/*
 * Implements the accounting procedure functions that scripts call, which read their arguments from
 * the last to the first, open the books with AcBooksOpen and answer with a number or a text
 * through the FnArgs. AcGetEntry and AcGetPerAcum act as cursors: a call with arguments builds a
 * selection over the journal or the period file and reads its first row, and a call without
 * arguments moves on from the row kept in the _CURROW system variable, so the argument form must
 * come first. Account filters come from AccountCondition, which widens a short code to a range.
 * AcRegisterFunctions binds the script names to these handlers and to others declared in the
 * included headers.
 */
#include "apps/pelmora/ac_functions.h"

#include <cctype>
#include <string>
#include <vector>

#include "apps/pelmora/ac_balance.h"
#include "apps/pelmora/ac_books.h"
#include "apps/pelmora/ac_dates.h"
#include "apps/pelmora/ac_entry_num.h"
#include "apps/pelmora/ac_layout.h"
#include "apps/pelmora/screens/ac_line_order.h"
#include "apps/pelmora/ac_text.h"
#include "apps/pelmora/pelmora_head.h"
#include "core/expr/exp_eval.h"
#include "core/files/def_lines.h"
#include "core/messages/err_register.h"
#include "core/messages/msg_box.h"
#include "core/store/arrays.h"
#include "core/store/module_parms.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "data/dict/dict_query.h"
#include "data/records/hooked_write.h"
#include "data/rules/condition_text.h"
#include "data/rules/related_records.h"
#include "data/rules/relup_rules.h"
#include "data/rules/selection_set.h"
#include "data/scans/st_get_list.h"
#include "ui/windows/win_def.h"

namespace eng::pelmora {

namespace {


// Reads text arguments last to first into out[0..n-1].
Status ReadTexts(FnArgs& args, uint16_t n, std::string* out) {
  // Counting down ends after index 1 because the next decrement makes i zero; with n of 0 nothing
  // is read, and `out` must hold at least n strings.
  for (uint16_t i = n; i >= 1; --i) {
    StrPair t = FnArgStr(args, i, StrPair{});
    // A failed argument ends the read at once, leaving the lower slots as they were, and its error
    // is mapped through AcArgStatus.
    if (!t.ok()) return AcArgStatus(StrError(t));
    out[i - 1] = t.ok() ? t.str() : std::string();
  }
  return kOk;
}



// The condition "field equals the code" over the fields, or "between the
// code padded with 0 and with 9" for a group code.
std::string AccountCondition(const AcBooks& b, uint16_t file, std::initializer_list<uint16_t> fields,
                             const std::string& account) {
  ScratchScope scope;
  std::string refs;
  // The qualified names are joined with commas, so the journal's debit and credit fields give one
  // list and a line matches when either side holds the account.
  for (uint16_t f : fields) {
    if (!refs.empty()) refs += ",";
    refs += DictFieldQualName(file, f).str();
  }
  // A code shorter than code_len is a group: with code_len 8, "43" gives the range "43000000" to
  // "43999999", while a full code leaves `high` empty.
  bool group = account.size() < b.code_len;
  std::string low = group ? AcPadCode(account, '0', b.code_len) : account;
  std::string high = group ? AcPadCode(account, '9', b.code_len) : std::string();
  StrPair c = CondFieldsRange(StrOf(refs), StrOf(low), StrOf(high));
  // Parentheses keep the condition whole inside a larger one; an empty string comes back when the
  // condition cannot be built.
  return c.ok() ? "(" + c.str() + ")" : std::string();
}

// Reads the group of period records of one date from `start` on.
Status ReadPeriodGroup(const AcBooks& b, uint32_t start) {
  uint32_t count = SelCount(b.period);
  // Past the last row the selection is freed and status 2 comes back, which the callers pass on as
  // "none left".
  if (start >= count) {
    SelFree(b.period);
    return 2;
  }
  std::string date;
  // The sums start at zero, so a group of one record keeps its own amounts.
  DecValue debit = 0, credit = 0;
  for (uint32_t i = start; i < count; ++i) {
    if (Status s = SelGoto(b.period, 3, i)) return s;
    std::string d = AcFieldText(b.period, b.p_date);
    // The run stops at the first row with another date without adding it; with dates A, A, B and
    // start 0, rows 0 and 1 are summed, _CURROW ends at 1, and the next call starts at row 2.
    if (i > start && d != date) break;
    date = d;
    debit += AcFieldAmount(b.period, b.p_debit);
    credit += AcFieldAmount(b.period, b.p_credit);
    SysVarSet(kVarCurRow, static_cast<int16_t>(i));
  }
  // The group's date and sums are written back through the same field numbers they were read from.
  if (Status s = AcSetFieldText(b.period, b.p_date, date)) return s;
  if (Status s = AcSetFieldAmount(b.period, b.p_debit, debit)) return s;
  return AcSetFieldAmount(b.period, b.p_credit, credit);
}

// The level's mask filled from the field references of item 17; "" when
// the account does not begin with the level's prefix or there is no mask.
std::string AccountFromMask(int lv, bool has_account, const std::string& account) {
  ScratchScope scope;
  // The mask field of the level and, after it, its account prefix.
  StrPair mask_name = AcFieldName(16);
  std::string ref = mask_name.ok() ? mask_name.str() : std::string();
  // The level number replaces "%s" in the name, so a name "X%s" with level 2 becomes "X2".
  size_t at = ref.find("%s");
  if (at != std::string::npos) ref.replace(at, 2, std::to_string(lv));
  std::string prefix, mask;
  {
    size_t brace = ref.find('{');
    // A "{n}" after the name picks file n; without a brace the whole text is the field name and
    // file 3 is used.
    uint16_t file = static_cast<uint16_t>(brace == std::string::npos ? 3 : std::atoi(ref.c_str() + brace + 1));
    uint16_t field = DictFindField(file, StrOf(ref.substr(0, brace)));
    // When the lookup gives 0xFFFF, mask and prefix stay empty and the function returns "".
    if (field != 0xFFFF) {
      mask = AcTrim(AcFieldText(file, field));
      // The prefix is the field that follows the mask, read only when the mask's field number is
      // below DictFieldCount.
      if (field < DictFieldCount(file)) prefix = AcTrim(AcFieldText(file, uint16_t(field + 1)));
    }
  }
  for (char& c : prefix) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The prefix is upper-cased but the account is compared as given; an empty prefix matches any
  // account, and without an account argument the check is skipped.
  if (has_account && account.compare(0, prefix.size(), prefix) != 0) return {};
  if (mask.empty()) return {};
  // Item 17: pairs of a mask character and the field that fills its first run.
  std::string pairs = AcFieldName(17).str();
  // Surrounding single quotes are stripped before the text is split.
  if (pairs.size() >= 2 && pairs.front() == '\'' && pairs.back() == '\'') pairs = pairs.substr(1, pairs.size() - 2);
  std::vector<std::string> items;
  for (size_t i = 0;;) {
    size_t comma = pairs.find(',', i);
    // Every comma splits, empty items included, so "a,b,c,d" gives four items taken as two pairs.
    items.push_back(pairs.substr(i, comma == std::string::npos ? std::string::npos : comma - i));
    if (comma == std::string::npos) break;
    i = comma + 1;
  }
  // Items go in pairs of mark and expression; an odd last item is ignored.
  for (size_t k = 0; k + 1 < items.size(); k += 2) {
    if (items[k].empty()) continue;
    char mark = items[k][0];
    // The first run of the character outside quotes.
    size_t start = std::string::npos, len = 0;
    char quote = 0;
    // Text inside single or double quotes is skipped, and only the first run of the mark counts:
    // the scan stops at the first other character after it.
    for (size_t i = 0; i < mask.size(); ++i) {
      char c = mask[i];
      if (quote) {
        if (c == quote) quote = 0;
        continue;
      }
      if (c == '\'' || c == '"') {
        quote = c;
        continue;
      }
      if (c == mark) {
        if (start == std::string::npos) start = i;
        ++len;
      } else if (start != std::string::npos) {
        break;
      }
    }
    if (start == std::string::npos) continue;
    // The second item of the pair is evaluated as an expression; a failed evaluation leaves
    // `value` empty, which the padding turns into all zeros.
    StrPair v = ExpEvalStr(StrOf(items[k + 1]));
    std::string value;
    if (v.ok())
      for (char c : v.view())
        if (c != ' ') value += c;
    // Padding then cutting from the right fits the run: for a run of 4, "12" becomes "0012" and
    // "123456" becomes "3456".
    if (value.size() < len) value.insert(0, len - value.size(), '0');
    mask.replace(start, len, value.substr(value.size() - len));
  }
  return mask;
}

}  // namespace

Status AcGetBalanceFn(FnArgs& args) {
  // One to five arguments: account, to, to suffix, mode, from.
  if (Status s = FnArgCount(args, 1, 5)) return s;
  StrPair from_arg = FnArgStr(args, 5, StrPair{});
  if (!from_arg.ok()) return AcArgStatus(StrError(from_arg));
  std::string from_text = AcTrim(from_arg.str());
  // Mode defaults to 1 when absent, and 0 is taken as 1 when accumulating.
  FnIntArg mode = FnArgInt(args, 4, 1);
  if (mode.status) return AcArgStatus(mode.status);
  std::string t[3];
  if (Status s = ReadTexts(args, 3, t)) return s;
  DateYmd to = AcDateOf(StrOf(AcTrim(t[1])));
  // The `to` date is checked before the books are opened; an unreadable `from` is rejected in the
  // same way.
  if (to == 0) return kStDataError;
  DateYmd from = from_text.empty() ? AcYearStart(to) : AcDateOf(StrOf(from_text));
  if (from == 0) return kStDataError;
  AcBooks b;
  if (Status s = AcBooksOpen(&b)) return s;
  AcBalance r = AcRangeBalance(b, AcTrim(t[0]), from, to, t[2], kDiaryAll);
  DecValue total = 0;
  Status s = AcAccumulate(r.debit, r.credit, r.status, mode.value == 0 ? 1 : mode.value, &total);
  // Statuses below kStFirstError are not failures here, so the result is still set.
  if (s >= kStFirstError) return s;
  {
    ScratchScope scope;
    if (Status d = DimSetNum(StrOf("_#("), 1, r.debit)) return d;
    if (Status d = DimSetNum(StrOf("_#("), 2, r.credit)) return d;
  }
  return AcNumberResult(args, total);
}

Status AcGetAccountFn(FnArgs& args) {
  // Exactly four arguments are required: account, from, to and mode.
  if (args.Count() != 4) return kStSyntax;
  FnIntArg mode = FnArgInt(args, 4, 0);
  if (mode.status) return AcArgStatus(mode.status);
  std::string t[3];
  if (Status s = ReadTexts(args, 3, t)) return s;
  AcBooks b;
  if (Status s = AcBooksOpen(&b)) return s;
  std::string v = AcNextAccount(b, t[0], AcDateOf(StrOf(AcTrim(t[1]))), AcDateOf(StrOf(AcTrim(t[2]))), mode.value);
  // The result is marked as text before the chosen account is copied out.
  args.result_text = true;
  return ScratchCopy(StrOf(v));
}

Status AcGetEntryFn(FnArgs& args) {
  uint16_t n = args.Count();
  // Either no arguments, to read the next line, or all five, to start a new selection.
  if (n != 0 && n != 5) return kStSyntax;
  AcBooks b;
  if (Status s = AcBooksOpen(&b)) return s;
  Status status;
  if (n == 5) {
    std::string t[5];
    if (Status s = ReadTexts(args, 5, t)) return s;
    std::string cond = AccountCondition(b, b.journal, {b.j_debit, b.j_credit}, AcTrim(t[4]));
    // The row counter is reset before the new selection so the next argument-free call starts
    // after row 0.
    SysVarSet(kVarCurRow, 0);
    ScratchScope scope;
    // The key-1 range bounds are the date and suffix joined: from is t[0]+t[1], to is t[2]+t[3].
    status = SelBuild(b.journal, 1, StrOf(t[0] + t[1]), StrOf(t[2] + t[3]), 65535, 3, StrOf(cond));
    if (status == kOk) status = SelGoto(b.journal, 3, 0);
  } else {
    // The next row follows the one in _CURROW; after the last row the selection is freed and
    // status 2 is the value.
    uint32_t next = static_cast<uint32_t>(SysVarGet(kVarCurRow)) + 1;
    if (next < SelCount(b.journal)) {
      SysVarSet(kVarCurRow, static_cast<int16_t>(next));
      status = SelGoto(b.journal, 3, next);
    } else {
      SelFree(b.journal);
      status = 2;
    }
  }
  // The status itself becomes the numeric result, so a selection failure reaches the script as a
  // value.
  return AcNumberResult(args, DecFromInt(static_cast<int16_t>(status)));
}

Status AcGetPerAcumFn(FnArgs& args) {
  uint16_t n = args.Count();
  if (n != 0 && n != 3) return kStSyntax;
  AcBooks b;
  if (Status s = AcBooksOpen(&b)) return s;
  Status status;
  if (n == 3) {
    std::string t[3];
    if (Status s = ReadTexts(args, 3, t)) return s;
    std::string account = AcTrim(t[2]);
    // An empty account is rejected before any selection is built.
    if (account.empty()) return kStDataError;
    std::string cond = AccountCondition(b, b.period, {b.p_account}, account);
    SysVarSet(kVarCurRow, 0);
    {
      ScratchScope scope;
      // The key-2 range runs from the trimmed t[0] to the trimmed t[1].
      status = SelBuild(b.period, 2, StrOf(AcTrim(t[0])), StrOf(AcTrim(t[1])), 65535, 3, StrOf(cond));
    }
    if (status == kOk) status = ReadPeriodGroup(b, 0);
  } else {
    status = ReadPeriodGroup(b, static_cast<uint32_t>(SysVarGet(kVarCurRow)) + 1);
  }
  // Statuses above 5 are returned as failures; 0 to 5, such as 2 when no group is left, become the
  // value.
  if (status > 5) return status;
  return AcNumberResult(args, DecFromInt(static_cast<int16_t>(status)));
}

Status AcGetPAccountFn(FnArgs& args) {
  if (Status s = FnArgCount(args, 1, 2)) return s;
  StrPair acct_arg = FnArgStr(args, 2, StrPair{});
  if (!acct_arg.ok()) return AcArgStatus(StrError(acct_arg));
  std::string account = AcTrim(acct_arg.str());
  // The prefix check depends on the argument count, so a one-argument call never compares
  // prefixes.
  bool has_account = args.Count() == 2;
  FnIntArg level = FnArgInt(args, 1, 1);
  if (level.status) return AcArgStatus(level.status);
  args.result_text = true;
  // Level defaults to 1, and 0 is also taken as 1.
  int lv = level.value == 0 ? 1 : level.value;
  std::string code = AccountFromMask(lv, has_account, account);
  return ScratchCopy(StrOf(code));
}


Status AcImportFn(FnArgs& args) {
  if (Status s = FnArgCount(args, 1, 2)) return s;
  StrPair def_arg = FnArgStr(args, 2, StrPair{});
  if (!def_arg.ok()) return AcArgStatus(StrError(def_arg));
  std::string definition = AcTrim(def_arg.str());
  FnIntArg mode = FnArgInt(args, 1, 0);
  if (mode.status) return AcArgStatus(mode.status);
  AcBooks b;
  if (Status s = AcBooksOpen(&b)) return s;
  uint16_t registry = AppModuleFile(1);
  // RD_EXP$ of the parameters in effect before the definition is pushed.
  std::string rd_exp;
  {
    ScratchScope scope;
    // RD_EXP$ is read before the definition is pushed, so the later follow-up uses the caller's
    // expression and not one the definition carries.
    StrPair v = ParmGet(kParmRdExp);
    if (v.ok()) rd_exp = v.str();
  }
  bool pushed = false;
  if (!definition.empty()) {
    ScratchScope scope;
    size_t comma = definition.find(',');
    std::string name = AcTrim(definition.substr(0, comma));
    // "file,number" gives the number after the comma; without a comma the number is 0.
    int32_t number = comma == std::string::npos ? 0 : std::atoi(definition.c_str() + comma + 1);
    // The window definitions' path is tried first, then DefFileName's.
    StrPair path = WinDefFilePath(StrOf(name), kDefKindPpn);
    if (path.empty()) path = DefFileName(StrOf(name), kDefKindPpn);
    // A failed push returns before anything is written; `pushed` makes the pop happen exactly
    // once.
    if (Status s = ParmPushDef(path, 1, number)) return s;
    pushed = true;
  }
  auto parm = [](uint16_t n) {
    ScratchScope scope;
    StrPair v = ParmGet(n);
    return v.ok() ? v.str() : std::string();
  };
  Status s = kOk;
  {
    ScratchScope scope;
    // RELOPT% is turned into a slot list relative to the journal's rule base; on failure the list
    // is empty.
    StrPair slots = DataFileLineExpr(StrOf(parm(kParmRelOpt)), RelUpdBase(b.journal));
    std::string slot_list = slots.ok() ? slots.str() : std::string();
    // Modes other than 0, 1 and 2 write nothing and leave the status at kOk.
    switch (mode.value) {
      case 0:
        s = DataFileWriteHooked(kWriteAdd, b.journal, StrOf(slot_list), StrPair{});
        break;
      case 1:
        s = DataFileWriteHooked(kWriteAdd, registry, StrPair{}, StrPair{});
        break;
      case 2: {
        std::string alarm = parm(kParmAlarm);
        Status holds = ExpEvalCond(StrOf(alarm));
        // A false condition (0) becomes a kStBadData incident carrying the condition's text;
        // results at or above kStFirstError are evaluation failures passed on.
        if (holds == 0) {
          s = ErrIncident(kStBadData, StrOf(alarm), false);
          break;
        }
        if (holds >= kStFirstError) {
          s = holds;
          break;
        }
        // _CURFIL points at the journal during the loop and is restored whatever the loop returns.
        int16_t current = SysVarGet(kVarCurFil);
        SysVarSet(kVarCurFil, static_cast<int16_t>(b.journal));
        s = DataFileWriteLoop(b.journal, StrOf(parm(kParmSet)), StrOf(parm(kParmRdCond)),
                              StrOf(parm(kParmWrExp)), StrOf(parm(kParmEotExp)), StrOf(slot_list), nullptr,
                              nullptr, nullptr);
        SysVarSet(kVarCurFil, current);
        break;
      }
      default:
        break;
    }
  }
  // The pop comes before RD_EXP$ so that it runs with the caller's parameters.
  if (pushed) ParmPop();
  // The follow-up runs only after a successful write and when RD_EXP$ is not blank.
  if (s == kOk && !AcTrim(rd_exp).empty()) {
    ScratchScope scope;
    s = DataFileRelFollow(registry, StrOf(rd_exp), 0);
  }
  // kStBadData is passed on with the failures, so a false ALARM$ reaches the caller; any other
  // status gives the value 0.
  if (s >= kStFirstError || s == kStBadData) return s;
  return AcNumberResult(args, 0);
}

// StGetList is registered first; the first failure is shown in a message box and returned, and
// later names stay unregistered.
Status AcRegisterFunctions() {
  struct Fn {
    const char* name;
    FnHandler handler;
  };
  const Fn fns[] = {{"AcFitEntry", &AcFitEntryFn},
                    {"AcFullBalance", &AcFullBalanceFn},
                    {"AcGetAccount$", &AcGetAccountFn},
                    {"AcGetBalance", &AcGetBalanceFn},
                    {"AcGetEntry", &AcGetEntryFn},
                    {"AcGetEntryNum", &AcGetEntryNumFn},
                    {"AcGetPerAcum", &AcGetPerAcumFn},
                    {"AcGetPAccount$", &AcGetPAccountFn},
                    {"AcBLabel", &AcBLabelFn},
                    {"Import", &AcImportFn}};
  // The distinct-value lists first, then the accounting functions.
  if (Status s = StGetListRegister()) {
    MsgErrorBox(s);
    return s;
  }
  for (const Fn& f : fns) {
    if (Status s = FnRegister(StrFromC(f.name), f.handler)) {
      MsgErrorBox(s);
      return s;
    }
  }
  return kOk;
}

}  // namespace eng::pelmora
