/*
 * Keeps named transaction definitions in a definition-line file and runs them again. Saving reads
 * the names from section 0, queues the transaction block as the items of a new section on the
 * shared line queue and merges that section into the file; it then does the same for section 0
 * with the longer name list. The line queue is shared state: TransPpnQueue fills it and
 * TransPpnRewrite empties it, so each rewrite must follow the queueing of its own section. Running
 * pushes the chosen section as the parameter definition, applies its open state and
 * relational-update rules, runs it with progress, and then undoes these steps in reverse order
 * before the chooser opens again.
 */
#include "data/trans/trans_saved.h"

#include <cstdio>

#include "core/expr/exp_eval.h"
#include "core/files/def_lines.h"
#include "core/files/folders.h"
#include "core/files/os_services.h"
#include "core/files/streams.h"
#include "core/messages/err_register.h"
#include "core/messages/msg_box.h"
#include "core/messages/msg_catalog.h"
#include "core/store/dyn_strings.h"
#include "core/store/module_parms.h"
#include "core/store/string_lists.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_build.h"
#include "core/text/str_items.h"
#include "core/text/str_keys.h"
#include "data/dict/dict_query.h"
#include "data/records/open_state.h"
#include "data/rules/relup_rules.h"
#include "data/trans/trans_parms.h"
#include "data/trans/trans_run.h"
#include "data/trans/trans_services.h"

namespace eng {

namespace {

// Line format 1, whose prefix TransPpnLinePrefix builds as a two-column right-aligned section
// number and a blank.
constexpr uint16_t kPpnFormat = 1;

// The text quoted as a saved value: apostrophes, double quotes when it holds
// an apostrophe; nullopt when it holds both.
bool Quote(std::string_view text, std::string* out) {
  ScratchScope scope;
  StrPair q = StrQuote(StrOf(text));
  // When StrQuote cannot quote the text, *out is left untouched and the callers turn the false
  // result into kStDataError.
  if (!q.ok()) return false;
  *out = q.str();
  return true;
}

// Splits at LF and drops a trailing CR, so CR LF and bare LF files read alike; "a\n" gives one
// line, not an empty last one, while "a\n\nb" keeps the empty middle line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t e = text.find('\n', start);
    std::string line = text.substr(start, e == std::string::npos ? std::string::npos : e - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (e == std::string::npos) break;
    start = e + 1;
  }
  return lines;
}

// The lines of section n joined by ":"; empty when there are none.
std::string SectionText(std::string_view path, uint16_t n) {
  std::string out;
  bool any = false;
  ScratchScope scope;
  DefLinesEach(StrOf(path), kPpnFormat, n, [&](StrPair value) {
    // The ':' goes only between values, so the values "X='a" and "b'" join back into "X='a:b'",
    // undoing the cut made by TransPpnQueue.
    if (any) out += ':';
    out.append(value.view());
    any = true;
    return Status{kOk};
  });
  return out;
}

// The folder of a file that is to be written: made when it does not exist
// yet (a data folder nothing has been kept in), so that the file can be
// created in it. 0, or 164 when the folder cannot be made.
Status FolderForWriting(std::string_view path) {
  ScratchScope scope;
  const StrPair folder = PathSplit(StrOf(path), 1 | 2);
  // A path with no folder part, or one that cannot be split, is written as it stands.
  if (!folder.ok() || folder.empty()) return kOk;
  SysFindRecord found;
  // A file found under the folder's name lacks the folder attribute, so it falls through to
  // SysMakeDir.
  if (SysFileFind(folder, &found) == kOk && (found.attr & kAttrFolder)) return kOk;
  return SysMakeDir(folder) == kOk ? Status{kOk} : Status{kStFileNotFound};
}

}  // namespace

std::string TransPpnPath() {
  ScratchScope scope;
  std::string name = AppPrefix().str() + "trans.ppn";
  StrPair path = PathFolderFile(StrOf(name), 3);
  // When PathFolderFile gives nothing, the bare name is used, relative to the current folder.
  return path.ok() && path.len ? path.str() : name;
}

std::string TransPpnLinePrefix(uint16_t n, uint16_t format) {
  char buf[16];
  switch (format) {
    case 0:
      return {};
    case 1:
      // Section 7 gives " 7 " here, "   7 " in format 3, and "7" with no blank in the default
      // case; 16 bytes hold any uint16_t in every format.
      std::snprintf(buf, sizeof buf, "%2u ", unsigned(n));
      return buf;
    case 2:
      std::snprintf(buf, sizeof buf, "\"%2u", unsigned(n));
      return buf;
    case 3:
      std::snprintf(buf, sizeof buf, "%4u ", unsigned(n));
      return buf;
    default:
      return std::to_string(n);
  }
}

// Example: "X='a:b'" for section 3 queues " 3 X='a" and " 3 b'". Text without a colon queues one
// line, and empty text queues a line that holds only the prefix.
Status TransPpnQueue(uint16_t format, std::string_view text, uint16_t n) {
  const std::string prefix = TransPpnLinePrefix(n, format);
  size_t start = 0;
  while (true) {
    size_t c = text.find(':', start);
    const std::string_view part = text.substr(start, c == std::string_view::npos ? std::string_view::npos : c - start);
    // On a failed push, the parts queued before it stay queued; TransSaveDefinition clears them.
    if (Status s = DynStrPush(sl::kLineQueue, StrOf(prefix + std::string(part)))) return s;
    if (c == std::string_view::npos) return kOk;
    start = c + 1;
  }
}

Status TransPpnRewrite(std::string_view path, uint16_t format, uint16_t n) {
  std::vector<std::string> queued;
  {
    ScratchScope scope;
    const uint16_t count = DynStrCount(sl::kLineQueue);
    for (uint16_t i = 0; i < count; ++i) queued.push_back(DynStrGet(sl::kLineQueue, i).str());
    // The queue is emptied here, before any read or write, so it is empty afterwards even when the
    // write below fails.
    DynStrClear(sl::kLineQueue);
  }
  std::string old;
  {
    ScratchScope scope;
    StrPair text = StrmReadFile(StrOf(path), 0, kStrmAll);
    // An unreadable or missing file leaves old empty, so the result holds only the queued section.
    if (text.ok()) old = text.str();
  }
  std::string out;
  bool placed = false;
  // The queued lines are written once, at the first old line of section n, at the first line with
  // a higher key, or at the end. Example: for sections 0, 1 and 3, rewriting 2 copies the lines of
  // 0 and 1, and the first line of 3 places section 2 before it.
  auto place = [&] {
    if (placed) return;
    for (const std::string& l : queued) out += l + "\r\n";
    placed = true;
  };
  for (const std::string& line : SplitLines(old)) {
    ScratchScope scope;
    const int32_t key = DefLineKey(format, StrOf(line));
    // Every old line of section n is dropped, not only the first.
    if (key == n) {
      place();
      continue;
    }
    if (key > n) place();
    out += line + "\r\n";
  }
  place();
  if (Status s = FolderForWriting(path)) return s;
  ScratchScope scope;
  StrmCount w = StrmWriteFileAt(StrOf(path), kStrmReplace, out.data(), out.size());
  // A short write gives kStFileNotFound, the same status as an unmade folder.
  return w == StrmCount(out.size()) ? Status{kOk} : Status{kStFileNotFound};
}

std::vector<std::string> TransSavedNames(std::string_view path) {
  std::vector<std::string> names;
  const std::string text = SectionText(path, 0);
  if (text.empty()) return names;
  ScratchScope scope;
  // FD$ is read unquoted from the joined text of section 0. A missing file, a missing FD$ or an
  // empty value gives no names.
  StrPair fd = StrKeyGetMode(StrOf(text), StrFromC("FD$"), kKeyUnquoted);
  if (!fd.ok() || fd.len == 0) return names;
  const std::string list = fd.str();
  const uint16_t count = StrItemCount(StrOf(list), ',');
  for (uint16_t i = 1; i <= count; ++i) names.push_back(StrItem(StrOf(list), ',', i).str());
  return names;
}

Status TransSaveDefinition(std::string_view path, std::string_view name, uint16_t mode) {
  // A comma is refused because FD$ is a ','-list, and a name holding one would read back as two
  // names.
  if (name.empty() || name.find(',') != std::string_view::npos) return kStDataError;
  std::vector<std::string> names = TransSavedNames(path);
  for (const std::string& n : names)
    if (n == name) return kStFileExists;
  // Section numbers have only two columns, so the list cannot grow past kTransPpnMaxSections.
  if (names.size() >= kTransPpnMaxSections) return kStDataOutBound;
  std::string list;
  for (const std::string& n : names) list += n + ",";
  list += name;
  std::string fd;
  if (!Quote(list, &fd)) return kStDataError;
  // The mode comes first, then each non-empty parameter in index order. A value that cannot be
  // quoted ends the save before anything is queued, so nothing is written.
  std::vector<std::string> items = {"TRANSPARMSMODE%=" + std::to_string(mode)};
  for (uint16_t i = 1; i <= kTransParmCount; ++i) {
    std::string v = TransParm(i);
    if (v.empty()) continue;
    std::string q;
    if (!Quote(v, &q)) return kStDataError;
    items.push_back(std::string(TransParmName(i)) + "=" + q);
  }
  // The section number is the name's 1-based place in FD$, the same number TransRunSaved passes to
  // ParmPushDef.
  const uint16_t section = uint16_t(names.size() + 1);
  // Leftover queued lines would otherwise be written into the new section.
  DynStrClear(sl::kLineQueue);
  // The definition's section first, then the list naming it: a failure in
  // between leaves a section no name points to, never a name without one.
  for (const std::string& item : items)
    if (Status s = TransPpnQueue(kPpnFormat, item, section)) {
      DynStrClear(sl::kLineQueue);
      return s;
    }
  if (Status s = TransPpnRewrite(path, kPpnFormat, section)) return s;
  if (Status s = TransPpnQueue(kPpnFormat, "FD$=" + fd, 0)) return s;
  return TransPpnRewrite(path, kPpnFormat, 0);
}

Status TransSaveConfig(uint16_t mode) {
  std::string question = TransMessage("0097");
  // Any answer other than yes skips the save and returns kOk, so the caller still runs the
  // transaction.
  if (MsgAskYesNo(StrOf(question)) != 1) return kOk;
  const std::string path = TransPpnPath();
  Status s;
  while (true) {
    std::string values, cond;
    std::string items = TransMessage("0056");
    s = TransAccept(StrFromC(""), StrOf(items), &values, &cond);
    // A cancel, or kStNotAvailable when no window is installed, ends the loop with that status.
    if (s != kOk) break;
    std::string name = TransUnquote(values);
    s = TransSaveDefinition(path, name, mode);
    if (s == kStFileExists) {
      MsgErrorBox(s);
      continue;
    }
    // A name holding ',' asks again without a message; an empty name or a value that cannot be
    // quoted ends with kStDataError.
    if (s == kStDataError && name.find(',') != std::string::npos) continue;
    break;
  }
  // A saved definition is told (message 0005); a cancel or a failure ends
  // the verb, whose caller shows it, once.
  if (s == kOk) MsgErrorBox(s);
  return s;
}

Status TransRunSaved(std::string_view path_in) {
  const std::string path = path_in.empty() ? TransPpnPath() : std::string(path_in);
  uint16_t choice_mode = 3;
  Status result = kOk;
  while (true) {
    // The names are read again on each pass, so an empty or missing file shows message "0007" and
    // returns the last result.
    std::vector<std::string> names = TransSavedNames(path);
    if (names.empty()) {
      ScratchScope scope;
      MsgBox(MsgText("0007"), StrPair{}, 0);
      return result;
    }
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "" : ",") + n;
    uint16_t chosen = 0;
    std::string title = TransMessage("0098");
    Status c = TransChoose(StrOf(title), StrOf(list), choice_mode, &chosen);
    choice_mode = 2;
    // Error results have already returned at the loop's end, so only a warning-level result from
    // the last run survives here; anything else becomes kOk.
    if (c == kStCancelled || (c == kOk && chosen == 0)) return result >= kStFirstWarning ? result : Status{kOk};
    // Any other chooser status, kStNotAvailable included, and an index past the list both give
    // kStDataError.
    if (c != kOk || chosen > names.size()) return kStDataError;
    // kDefNone, meaning the chosen section is not in the file, is reported as kStDataError.
    if (Status p = ParmPushDef(StrOf(path), kPpnFormat, chosen); p != kOk)
      return p == kDefNone ? Status{kStDataError} : p;
    // The open state and the rules of the saved run.
    TransParmsClear();
    bool pushed_state = false, loaded_rules = false;
    uint16_t file = 0, rules_before = 0;
    {
      ScratchScope scope;
      std::string open = ParmGet(kParmOpen).str();
      // The open state is restored later only when applying it gave a status below kStFirstError.
      if (!open.empty()) pushed_state = DataFileOpenState(StrOf(open)) < kStFirstError;
      int16_t relopt = ExpEvalInt(ParmGet(kParmRelOpt));
      file = DictFileNumber(0);
      // Rules are loaded only with a nonzero saved option and a current file. The list count taken
      // before loading lets RelUpdRelease drop just what was added, and TRIGGER$ "ENABLE" keeps
      // TransExecute from turning the rules off.
      if (relopt != 0 && file != 0) {
        rules_before = DynStrCount(sl::kRelUpdateRules);
        if (RelUpdLoad(file, ParmGet(kParmRelOpt)) == kOk) {
          loaded_rules = true;
          TransParmSet(kTpTrigger, "ENABLE");
        }
      }
    }
    std::string target, mode_text;
    {
      ScratchScope scope;
      target = ParmGet(kParmTarget).str();
      mode_text = ParmGetByName(StrFromC("TRANSPARMSMODE%")).str();
    }
    // Parsed as decimal; a missing or non-numeric mode gives 0.
    const uint16_t mode = uint16_t(std::strtoul(mode_text.c_str(), nullptr, 10));
    result = TransRunWithProgress(target, 0, mode, nullptr);
    // The undo runs after every run, whatever its result, in the reverse order of the setup.
    if (pushed_state) DataFileOpenState(StrFromC("RESTORE"));
    if (loaded_rules) RelUpdRelease(file, rules_before);
    TransParmSet(kTpTrigger, "");
    ParmPop();
    // An error ends the sequence; otherwise the chooser opens again, now in mode 2.
    if (result >= kStFirstError) return result;
  }
}

}  // namespace eng
