// List built-ins: FN$PARM, FN#PARM, SORT$ and the string-list store _$.
#include <string>

#include "core/builtins/fn_builtins_detail.h"
#include "core/numbers/num_text.h"
#include "core/store/dyn_strings.h"
#include "core/store/sort_set.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/text/str_case.h"
#include "core/text/str_items.h"

namespace eng::fn {

namespace {

// Lists from this number up are used as stacks (push, top, pop); lower ones are set and read by
// element. It is also the list used when argument 1 of _$ is omitted.
constexpr uint16_t kFirstStackList = 30;

// Item n of the list split at the separator; -1 (and item 0) the empty text.
Status SParm(FnArgs& a) {
  // Arguments are read from the last to the first because each read pops list 35 down to that
  // argument. The separator is a character code, so 59 splits at ';'.
  FnIntArg sep = FnArgInt(a, 3, ',');
  if (sep.status) return sep.status;
  FnIntArg item = FnArgInt(a, 2, -1);
  if (item.status) return item.status;
  StrPair list = FnArgStr(a, 1, StrPair{});
  if (!list.ok()) return StrError(list);
  // Item 0 or below, which includes the default -1, gives the empty text without splitting the
  // list.
  if (item.value <= 0) return ResultText(a, std::string());
  return ResultText(a, StrItem(list, static_cast<char>(sep.value & 0xFF), static_cast<uint16_t>(item.value)));
}

// Item count with only a list; with a numeric third argument, the range item holding the value;
// with the value alone, its position (0 if absent); with a text third argument, the item at that
// position in the third list. Example: ("A,B,C";"B";"10,20,30") finds B at 2 and gives 20.
Status NParm(FnArgs& a) {
  if (Status s = FnArgCount(a, 1, 3)) return s;
  FnArg third = FnArgValue(a, 3, StrPair{}, kFnArgNum);
  if (third.status) return third.status;
  // Held as a copy, since arguments 2 and 1 are read after it and the third list is only used at
  // the end.
  std::string third_text(third.value.view());
  FnArg value = FnArgValue(a, 2, StrPair{}, kFnArgText);
  if (value.status) return value.status;
  bool value_number = value.type == kFnArgNum && !value.omitted;
  int64_t value_whole = value_number ? WholeOf(value.value) : 0;
  StrPair value_text = TextOf(value);
  if (!value_text.ok()) return StrError(value_text);
  StrPair list = FnArgStr(a, 1, StrPair{});
  if (!list.ok()) return StrError(list);

  // An omitted argument counts as absent, so (list;;x) behaves like (list).
  bool has_value = a.Count() >= 2 && !value.omitted;
  bool has_third = a.Count() >= 3 && !third.omitted;
  if (!has_value && !has_third) return ResultInt(a, StrItemCount(list, ','));
  if (has_third && third.type == kFnArgNum) {
    // The range item (such as 10-99) that holds the value.
    int64_t v = value_number ? value_whole : StrToInt(value_text);
    return ResultInt(a, StrRangeIndex(list, v));
  }
  uint16_t at = StrItemIndex(list, value_text, ',');
  if (!has_third) return ResultInt(a, at);
  // A value not found gives 0 without looking into the third list.
  if (at == 0) return ResultInt(a, 0);
  return ResultNum(a, DecFromText(StrItem(StrOf(third_text), ',', at)));
}

// The move of a record command word, or -1 for a word sets do not know.
int SortMoveOf(std::string word) {
  // Words match in any case; RLD gives 0, which Sort takes as no move at all.
  for (char& c : word) c = AsciiUpper(c);
  if (word == "TOP") return kSortFirst;
  if (word == "BOT" || word == "BOTTOM") return kSortLast;
  if (word == "NXT" || word == "NEXT") return kSortNext;
  if (word == "PRV" || word == "PREVIOUS") return kSortPrevious;
  if (word == "RLD") return 0;
  return -1;
}

// A set is handed around as its handle text.
Status Sort(FnArgs& a) {
  if (a.Count() == 0) return kStSyntax;
  std::string command;
  // The first argument is read where it lies on the list, without popping, so the later reads
  // still find every argument. A numeric first argument leaves the command empty and falls through
  // to sorting a list.
  if (a.Type(1) == kFnArgText) command.assign(DynStrGet(sl::kProcArgs, a.base).view());
  std::string upper = command;
  for (char& c : upper) c = AsciiUpper(c);

  if (upper == "NEW") {
    if (Status s = FnArgCount(a, 2, 4)) return s;
    FnIntArg flags = FnArgInt(a, 4, 0);
    if (flags.status) return flags.status;
    FnIntArg wb = FnArgInt(a, 3, -1);
    if (wb.status) return wb.status;
    FnIntArg wa = FnArgInt(a, 2, 0);
    if (wa.status) return wa.status;
    // The second width must be positive; the third defaults to -1, meaning the same as the second.
    // So ("NEW";10) makes both 10, while 0 or below -1 is a syntax error.
    if (wa.value <= 0 || wb.value == 0 || wb.value < -1) return kStSyntax;
    uint16_t b = wb.value < 0 ? static_cast<uint16_t>(wa.value) : static_cast<uint16_t>(wb.value);
    return ResultText(a, SortHandleNew(static_cast<uint16_t>(wa.value), b, static_cast<uint8_t>(flags.value)));
  }
  if (upper == "ADD" || upper == "MOVE") {
    if (Status s = FnArgCount(a, 3, 3)) return s;
    StrPair third = FnArgStr(a, 3, StrPair{});
    if (!third.ok()) return StrError(third);
    // Copied before reading the handle, whose read pops list 35 down past it.
    std::string arg(third.view());
    StrPair handle = FnArgStr(a, 2, StrPair{});
    if (!handle.ok()) return StrError(handle);
    SortSet* set = SortHandleGet(handle);
    if (!set) return kStDataError;
    std::string held(handle.view());
    if (upper == "ADD") {
      Status s = SortSetInsert(StrOf(arg), *set);
      if (s >= kStFirstError) return s;
      if (Status r = ResultText(a, held)) return r;
      // A warning from the insert is passed on only after the handle has been made the result.
      return s;
    }
    int move = SortMoveOf(arg);
    if (move < 0) return kStSyntax;
    Status s = move ? SortSetMove(static_cast<uint16_t>(move), *set) : Status{kOk};
    // The move's status goes to the IER variable rather than to the caller; the result is the
    // handle either way.
    SysVarSet(kVarIer, static_cast<int16_t>(s));
    return ResultText(a, held);
  }
  if (upper == "GET" || upper == "KILL") {
    if (Status s = FnArgCount(a, 2, 2)) return s;
    StrPair handle = FnArgStr(a, 2, StrPair{});
    if (!handle.ok()) return StrError(handle);
    if (upper == "KILL") {
      if (Status s = SortHandleFree(handle)) return s;
      return ResultText(a, std::string());
    }
    SortSet* set = SortHandleGet(handle);
    if (!set) return kStDataError;
    return ResultText(a, SortSetItem(0, *set));
  }
  // A list to sort.
  if (Status s = FnArgCount(a, 1, 2)) return s;
  FnIntArg flags = FnArgInt(a, 2, 0);
  if (flags.status) return flags.status;
  StrPair list = FnArgStr(a, 1, StrPair{});
  if (!list.ok()) return StrError(list);
  return ResultText(a, SortList(list, static_cast<uint8_t>(flags.value)));
}

// The string-list store: write (push on lists 30 and above, set below),
// read an element or the top, pop with a negative element.
Status List(FnArgs& a) {
  if (Status s = FnArgCount(a, 0, 3)) return s;
  // Exactly three arguments write, then read back.
  bool write = a.Count() == 3;
  StrPair value = FnArgStr(a, 3, StrPair{});
  if (!value.ok()) return StrError(value);
  std::string held(value.view());
  FnIntArg element = FnArgInt(a, 2, 0);
  if (element.status) return element.status;
  FnIntArg list_arg = FnArgInt(a, 1, kFirstStackList);
  if (list_arg.status) return list_arg.status;
  if (list_arg.value < 0 || list_arg.value >= kDynLists) return kStStrOutBound;
  uint16_t list = static_cast<uint16_t>(list_arg.value);
  bool stack = list >= kFirstStackList;
  if (write) {
    // A stack list ignores the element and pushes; other lists need an element of 0 or more.
    // Warnings of the write are dropped.
    Status s = stack ? DynStrPush(list, StrOf(held))
                     : (element.value < 0 ? Status{kStSyntax}
                                          : DynStrSet(list, static_cast<uint16_t>(element.value), StrOf(held)));
    if (s >= kStFirstError) return s;
  }
  if (element.value >= 0) {
    // On a stack list any element of 0 or more reads the top.
    StrPair r = stack ? DynStrTop(list) : DynStrGet(list, static_cast<uint16_t>(element.value));
    return ResultText(a, r.ok() ? r : StrPair{});
  }
  if (!stack) return kStSyntax;
  std::string last;
  // Element -n pops up to n entries and gives the last one popped. Example: -2 on a stack of A, B,
  // C (top) gives B. An empty list stops the loop and leaves the empty text.
  for (int k = element.value; k < 0; ++k) {
    if (DynStrCount(list) == 0) break;  // 127: not returned
    last.assign(DynStrTop(list).view());
    if (Status s = DynStrPop(list); s >= kStFirstError) return s;
  }
  return ResultText(a, last);
}

}  // namespace

// Installed with FnInstallBuiltin, so none of these is a direct built-in.
void InstallLists() {
  FnInstallBuiltin(kFnSParm, SParm);
  FnInstallBuiltin(kFnNParm, NParm);
  FnInstallBuiltin(kFnSort, Sort);
  FnInstallBuiltin(kFnList, List);
}

}  // namespace eng::fn
