/*
 * Builds balance layouts, in which named lines list accounts whose balances over a date range are
 * summed into the script array "_#(". The line names are kept in order in the variable _ACUMX$,
 * and a name's position gives its element. AcLayoutLoad joins a layout's two PLBAL definition
 * files into one text on the module parameter stack; AcLayoutRun reads that text from the top of
 * the stack, so the load must come first, and stores each line's total through AcLayoutLine and
 * AcBalanceStore. AcFullBalanceFn runs the layout for the requested range and for the range a year
 * back at offset kAcPrevYear, then AcPostCalc and AcBalanceDocument. AcBLabelFn reads the stored
 * values back for scripts.
 */
#include "apps/pelmora/ac_layout.h"

#include <vector>

#include "apps/pelmora/ac_balance.h"
#include "apps/pelmora/ac_dates.h"
#include "apps/pelmora/ac_text.h"
#include "core/expr/exp_eval.h"
#include "core/expr/macros.h"
#include "core/files/folders.h"
#include "core/files/streams.h"
#include "core/messages/err_register.h"
#include "core/messages/log.h"
#include "core/messages/msg_catalog.h"
#include "core/store/arrays.h"
#include "core/store/dyn_strings.h"
#include "core/store/module_parms.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_format.h"

#include <cctype>

namespace eng::pelmora {

namespace {

constexpr const char* kArray = "_#(";
constexpr uint16_t kTraceLog = 1;
// Limit on line names, so a name's element at offset 0 stays below the previous-year block.
constexpr uint16_t kLayoutLines = 128;

// The current name list from _ACUMX$, or empty when it cannot be evaluated.
std::string Names() {
  ScratchScope scope;
  StrPair v = ExpEvalStr(StrOf("_ACUMX$"));
  return v.ok() ? v.str() : std::string();
}

Status SetNames(const std::string& names) {
  ScratchScope scope;
  return ExpAssignValue(StrOf("_ACUMX$"), StrOf(names), true);
}

// 1-based position of the name in the list; 0 when absent.
int Position(const std::string& names, std::string_view name) {
  // Matching is exact, with no trimming or case folding.
  if (names.empty()) return 0;
  std::vector<std::string> items = AcSplit(names, ',');
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] == name) return int(i + 1);
  return 0;
}

// The account list of a layout value: item 2, unquoted.
std::string AccountList(std::string_view value) {
  std::vector<std::string> items = AcSplit(value, ',');
  // Item 1 of a layout value is its label (read by AcBLabelFn); item 2 is the account list.
  return items.size() >= 2 ? AcUnquote(items[1]) : std::string();
}

std::string ValueOf(std::string_view name) {
  ScratchScope scope;
  StrPair v = ParmGetByName(StrOf(name));
  return v.ok() ? v.str() : std::string();
}

std::string Money(DecValue v) {
  ScratchScope scope;
  StrPair t = DecToText(v);
  // A failed or empty conversion shows as "0" in the trace.
  return t.ok() && t.len ? t.str() : "0";
}

}  // namespace

Status AcBalanceStore(std::string_view name, uint16_t offset, DecValue amount) {
  // A zero amount neither stores a value nor adds a name.
  if (amount == 0) return kOk;
  std::string names = Names();
  std::string n(name);
  // After the name itself, each prefix up to an underscore is credited as well: "A_B_C" adds the
  // amount to A_B_C, then A_B, then A.
  for (;;) {
    int pos = Position(names, n);
    if (pos == 0) {
      // A 129th line would fall on the first line's previous-year value.
      if (!names.empty() && AcSplit(names, ',').size() >= kLayoutLines) return kStInternal;
      names += names.empty() ? n : "," + n;
      pos = Position(names, n);
    }
    if (pos == 0) return kStInternal;
    // Element is offset plus the 0-based position: at offset 0 the third name uses element 2.
    uint16_t element = uint16_t(offset + pos - 1);
    ScratchScope scope;
    // Values are added, not set, so repeated stores to a line or to its parents accumulate.
    if (Status s = DimAddNum(StrFromC(kArray), element, amount)) return s;
    if (SysVarHas(kVarTrace, kTraceLog)) {
      StrPair value = ExpEvalStr(StrOf(std::string(kArray) + std::to_string(element) + ")"));
      LogTrace(StrFormat(512, MsgText("1012"), {StrOf(n), int(element), value.ok() ? value : StrOf("")}),
               kTraceLog);
    }
    size_t cut = n.rfind('_');
    if (cut == std::string::npos) break;
    n.resize(cut);
  }
  // The grown name list is saved once, after the whole chain is done.
  return SetNames(names);
}

DecValue AcBalanceGet(std::string_view name, uint16_t offset) {
  int pos = Position(Names(), name);
  // An unknown name reads as 0.
  if (pos == 0) return 0;
  ScratchScope scope;
  return ExpEvalNum(StrOf(std::string(kArray) + std::to_string(offset + pos - 1) + ")"));
}

Status AcLayoutLine(const AcBooks& b, std::string_view list, DateYmd from, DateYmd to, std::string_view suffix,
                    uint16_t diary, DecValue* total) {
  if (total == nullptr) return kStDataError;
  // Each item is "account;mode"; blank items are skipped, and a missing mode is 0.
  for (const std::string& raw : AcSplit(list, ',')) {
    std::string item = AcTrim(raw);
    if (item.empty()) continue;
    std::vector<std::string> parts = AcSplit(item, ';');
    AcBalance r = AcRangeBalance(b, AcTrim(parts[0]), from, to, suffix, diary);
    if (r.status >= kStFirstError) return r.status;
    int mode = parts.size() > 1 ? std::atoi(AcTrim(parts[1]).c_str()) : 0;
    // kOk stands in for the range status, already checked above, so only the amounts decide; a
    // failure becomes an incident naming the item.
    if (Status s = AcAccumulate(r.debit, r.credit, kOk, mode, total)) {
      ScratchScope scope;
      return ErrIncident(s, StrOf(item), false);
    }
    // Only items with a nonzero debit or credit are traced.
    if ((r.debit || r.credit) && SysVarHas(kVarTrace, kTraceLog)) {
      ScratchScope scope;
      LogTrace(StrFormat(512, MsgText("1011"),
                         {StrOf(item), StrOf(Money(r.debit)), StrOf(Money(r.credit)), StrOf(Money(*total))}),
               kTraceLog);
    }
  }
  return kOk;
}

Status AcLayoutRun(const AcBooks& b, DateYmd from, DateYmd to, std::string_view suffix, uint16_t diary,
                   uint16_t offset) {
  // Only the first pass evaluates _#('CLS') and empties the names, so the previous-year pass finds
  // the same names at the same positions.
  if (offset == 0) {
    ScratchScope scope;
    if (Status s = ExpEvalText(StrOf("_#('CLS')")); s >= kStFirstError) return s;
    if (Status s = SetNames("")) return s;
  }
  std::string top;
  {
    ScratchScope scope;
    StrPair t = DynStrTop(sl::kModuleParms);
    if (t.ok()) top = t.str();
  }
  for (const std::string& item : AcSplit(top, ':', true)) {
    size_t eq = item.find(":=");
    if (eq == std::string::npos) eq = item.find('=');
    // The name is the text before ":=" or "="; an item with neither gives an empty name and is
    // skipped.
    std::string name = AcTrim(item.substr(0, eq == std::string::npos ? 0 : eq));
    if (name.empty()) continue;
    DecValue total = 0;
    if (Status s = AcLayoutLine(b, AccountList(ValueOf(name)), from, to, suffix, diary, &total)) return s;
    if (Status s = AcBalanceStore(name, offset, total)) return s;
  }
  return kOk;
}

Status AcLayoutLoad(int layout) {
  std::string joined;
  for (int part = 1; part <= 2; ++part) {
    ScratchScope scope;
    // Layout 3 reads PLBAL31.DAT and then PLBAL32.DAT from the application folders.
    std::string name = "PLBAL" + std::to_string(layout) + std::to_string(part) + ".DAT";
    StrPair path = PathFindFile(DynStrGet(sl::kSettings, sl::kAppFolder), StrOf(name));
    if (!path.ok() || path.empty()) return ErrIncident(kStFileNotFound, StrOf(name), false);
    std::string p = path.str();
    // Each file is pushed only to read its parameter text and is popped right away.
    if (Status s = ParmPushDef(StrOf(p), 0, 0)) return s;
    StrPair text = DynStrTop(sl::kModuleParms);
    // The parts are joined with ':', the separator AcLayoutRun and AcLayoutNames split on.
    if (!joined.empty()) joined += ":";
    if (text.ok()) joined += text.str();
    ParmPop();
  }
  ScratchScope scope;
  // The combined text stays on the stack for AcLayoutRun and AcLayoutNames to read.
  return DynStrPush(sl::kModuleParms, StrOf(joined));
}

std::string AcLayoutNames(int layout, Status* status) {
  *status = AcLayoutLoad(layout);
  if (*status) return {};
  std::string top;
  {
    ScratchScope scope;
    StrPair t = DynStrTop(sl::kModuleParms);
    if (t.ok()) top = t.str();
  }
  std::string names;
  for (const std::string& item : AcSplit(top, ':', true)) {
    size_t eq = item.find(":=");
    if (eq == std::string::npos) eq = item.find('=');
    std::string name = AcTrim(item.substr(0, eq == std::string::npos ? 0 : eq));
    if (name.empty()) continue;
    names += names.empty() ? name : "," + name;
  }
  return names;
}

std::string AcLayoutAccounts(std::string_view names) {
  std::string out;
  for (const std::string& name : AcSplit(names, ',')) {
    std::string list = AccountList(ValueOf(AcTrim(name)));
    // Lines without an account list add nothing.
    if (list.empty()) continue;
    out += out.empty() ? list : "," + list;
  }
  return out;
}

Status AcPostCalc(int n) {
  // Number 0 means no post-calculation.
  if (n == 0) return kOk;
  std::string text;
  {
    ScratchScope scope;
    StrPair v = ExpEvalStr(StrOf("POSTCLC" + std::to_string(n) + "$"));
    if (v.ok()) text = v.str();
  }
  if (AcTrim(text).empty()) return kOk;
  std::string names = Names();
  const std::string open = "_#('";
  // Every name quoted inside "_#('...')" gets a position, appended when new, so derived lines have
  // elements too.
  for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
    size_t close = text.find('\'', at + open.size());
    if (close == std::string::npos) break;
    std::string name = text.substr(at + open.size(), close - at - open.size());
    if (Position(names, name) == 0) names += names.empty() ? name : "," + name;
  }
  if (Status s = SetNames(names)) return s;
  std::vector<std::string> list = AcSplit(names, ',');
  // Each quoted name becomes its 0-based index, the element that offset 0 uses: with names "A,B",
  // "_#('B')+1" becomes "_#(1)+1".
  for (size_t i = list.size(); i-- > 0;) {
    std::string quoted = "'" + list[i] + "'";
    // The search resumes where the digits were put; they hold no quote, so the same spot is not
    // matched again.
    for (size_t at = text.find(quoted); at != std::string::npos; at = text.find(quoted, at))
      text.replace(at, quoted.size(), std::to_string(i));
  }
  ScratchScope scope;
  return ExpExecute(StrOf(text));
}

Status AcBalanceDocument(std::string_view output, std::string_view marker) {
  std::vector<std::string> templ, old;
  auto lines = [](const std::string& all) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < all.size()) {
      size_t end = all.find('\n', pos);
      std::string l = all.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
      // Carriage returns are dropped, and a trailing newline yields no empty last line.
      if (!l.empty() && l.back() == '\r') l.pop_back();
      out.push_back(l);
      if (end == std::string::npos) break;
      pos = end + 1;
    }
    return out;
  };
  std::string out_name(output);
  {
    ScratchScope scope;
    // The template lies in the application folders under the output's own name.
    std::string base = out_name.substr(out_name.find_last_of("/\\") == std::string::npos
                                           ? 0
                                           : out_name.find_last_of("/\\") + 1);
    // Only the application folders: the output itself may lie in the
    // current folder under the same name.
    std::string p;
    StrPair folders = DynStrGet(sl::kSettings, sl::kAppFolder);
    std::string list = folders.ok() ? folders.str() : std::string();
    // Folders are tried in the listed order and the first match wins; none found gives kStFileIo.
    for (const std::string& folder : AcSplit(list, ',')) {
      if (AcTrim(folder).empty()) continue;
      StrPair found = PathFindFile(StrOf(""), PathJoin(StrOf(AcTrim(folder)), StrOf(base)));
      if (found.ok() && !found.empty()) {
        p = found.str();
        break;
      }
    }
    if (p.empty()) return kStFileIo;
    StrPair t = StrmReadFile(StrOf(p), 0, -1);
    if (!t.ok()) return kStFileIo;
    templ = lines(t.str());
    // An existing output is read so that its lines can be kept.
    if (StrmFileSize(StrOf(out_name)) > 0) {
      StrPair o = StrmReadFile(StrOf(out_name), 0, -1);
      if (o.ok()) old = lines(o.str());
    }
  }
  std::string result;
  size_t next_old = 0;
  for (const std::string& line : templ) {
    std::string l = line;
    // Lines with the marker are expanded afresh; other lines take the old output's line at the
    // same count, or the template line when the old text has run out.
    if (!marker.empty() && line.find(marker) != std::string::npos) {
      ScratchScope scope;
      // The values keep their blanks: the template's masks line the figures
      // up, right-aligned in their width.
      StrPair e = MacroExpand(StrOf(line), kMacroNoTrim);
      if (!e.ok()) return StrError(e);
      l = e.str();
      // The old-line counter moves on marker lines too, keeping old and template lines matched one
      // to one.
      ++next_old;
    } else if (next_old < old.size()) {
      l = old[next_old++];
    }
    result += l + "\r\n";
  }
  ScratchScope scope;
  // The whole file is replaced, with CRLF line ends.
  if (StrmWriteFileAt(StrOf(out_name), kStrmReplace, result.data(), result.size()) < 0) return kStFileIo;
  return kOk;
}

Status AcFullBalanceFn(FnArgs& args) {
  // Two to six arguments: from, to, diary, output, marker, post-calculation number.
  if (Status s = FnArgCount(args, 2, 6)) return s;
  FnIntArg post = FnArgInt(args, 6, 0);
  if (post.status) return AcArgStatus(post.status);
  StrPair marker_arg = FnArgStr(args, 5, StrPair{});
  if (!marker_arg.ok()) return AcArgStatus(StrError(marker_arg));
  std::string marker = marker_arg.str();
  StrPair out_arg = FnArgStr(args, 4, StrPair{});
  if (!out_arg.ok()) return AcArgStatus(StrError(out_arg));
  std::string output = AcTrim(out_arg.str());
  FnIntArg diary = FnArgInt(args, 3, 0);
  if (diary.status) return AcArgStatus(diary.status);
  std::string to_text, from_text;
  for (auto [i, dst] : {std::pair<uint16_t, std::string*>{2, &to_text}, {1, &from_text}}) {
    StrPair t = FnArgStr(args, i, StrPair{});
    if (!t.ok()) return AcArgStatus(StrError(t));
    *dst = AcTrim(t.str());
  }
  DateYmd from = AcDateOf(StrOf(from_text)), to = AcDateOf(StrOf(to_text));
  if (from == 0 || to == 0) return kStDataError;
  AcBooks b;
  if (Status s = AcBooksOpen(&b)) return s;
  {
    ScratchScope scope;
    // Trace lines of this run go to BALANCE_LOG.TXT.
    LogSetPath(StrOf("BALANCE_LOG.TXT"));
  }
  uint16_t sel = static_cast<uint16_t>(diary.value);
  if (Status s = AcLayoutRun(b, from, to, "", sel, 0)) return s;
  AcDayRange back = AcYearBack(from, to);
  if (Status s = AcLayoutRun(b, back.from, back.to, "", sel, kAcPrevYear)) return s;
  // The post-calculation runs after both passes, so it can use current and previous-year values.
  if (Status s = AcPostCalc(post.value)) return s;
  if (!output.empty())
    if (Status s = AcBalanceDocument(output, marker)) return s;
  // A document is written only when an output name is given; success answers 1.
  return AcNumberResult(args, DecFromInt(1));
}

Status AcBLabelFn(FnArgs& args) {
  uint16_t n = args.Count();
  // One argument asks for a line's label and whether it has a value; three compare two lines.
  if (n != 1 && n != 3) return kStSyntax;
  std::string t[3];
  for (uint16_t i = n; i >= 1; --i) {
    StrPair v = FnArgStr(args, i, StrPair{});
    if (!v.ok()) return AcArgStatus(StrError(v));
    t[i - 1] = AcTrim(v.str());
  }
  uint16_t prev = static_cast<uint16_t>(SysVarGet(kVarLb));
  // _LB chooses the previous-year offset, and 0 falls back to kAcPrevYear.
  if (prev == 0) prev = kAcPrevYear;
  if (n == 1) {
    // A line counts as present when either year holds a nonzero value.
    bool has = AcBalanceGet(t[0], 0) != 0 || AcBalanceGet(t[0], prev) != 0;
    std::vector<std::string> items = AcSplit(ValueOf(t[0]), ',');
    // The label, item 1 of the line's value unquoted, goes to _LTEXT$.
    std::string label = items.empty() ? std::string() : AcUnquote(items[0]);
    {
      ScratchScope scope;
      if (Status s = ExpAssignValue(StrOf("_LTEXT$"), StrOf(label), true)) return s;
    }
    return AcNumberResult(args, DecFromInt(has ? 1 : 0));
  }
  std::string word = t[1];
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const char* known[] = {"=", ">", ">=", "<", "<=", "<>", "IS", "IS NOT"};
  bool listed = false;
  // An operator outside the list gives 0 rather than an error.
  for (const char* k : known) listed = listed || word == k;
  if (!listed) return AcNumberResult(args, 0);
  DecValue a = AcBalanceGet(t[0], 0), c = AcBalanceGet(t[2], 0);
  DecValue pa = AcBalanceGet(t[0], prev), pc = AcBalanceGet(t[2], prev);
  // The comparison holds when it holds in either year, for example a >= c now or pa >= pc a year
  // back.
  if (word == ">=") return AcNumberResult(args, DecFromInt((a >= c || pa >= pc) ? 1 : 0));
  if (word == "<") return AcNumberResult(args, DecFromInt((a < c || pa < pc) ? 1 : 0));
  return kStSyntax;
}

}  // namespace eng::pelmora
