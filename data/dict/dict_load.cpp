/*
 * Reads the dictionary's text files line by line and passes what they define to the define
 * operations. DictLoad checks its three texts and starts LoadCode, which finds each file along the
 * folder list and hands it to LoadFile. LoadFile dispatches every line by its leading number to
 * FileLine, FieldLine, KeyLine or RelationLine. A file line whose folder holds "$" calls LoadCode
 * again for a nested dictionary. Key and relation lines address files relative to base, which a
 * nested load moves.
 */
#include "data/dict/dict_load.h"

#include <string>
#include <vector>

#include "core/files/path_resolve.h"
#include "core/files/streams.h"
#include "core/messages/err_register.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_build.h"
#include "core/text/str_case.h"
#include "core/text/str_items.h"
#include "core/text/str_search.h"
#include "data/dict/dict_define.h"
#include "data/dict/dict_query.h"

namespace eng {

namespace {

// State shared by every level of a nested load: the folder list searched for each code, the folder
// for file lines that name none, and the codes currently open.
struct LoadContext {
  StrPair folders;
  StrPair default_folder;
  // Holds only the codes on the current nesting path, so the same code may load twice in turn and
  // only a code that reaches itself fails.
  std::vector<std::string> chain;  // codes being loaded, outermost first
};

Status LoadCode(LoadContext& ctx, StrPair code);

std::string JoinFolder(std::string_view folder, std::string_view name) {
  // An empty folder leaves the name as it is; otherwise a separator is added only when the folder
  // does not already end in one.
  if (folder.empty()) return std::string(name);
  std::string out(folder);
  char last = out.back();
  if (last != '/' && last != '\\') out += '/';
  out += name;
  return out;
}

// The first folder of the list in which the name exists; empty when none.
std::string FindAlong(StrPair folders, std::string_view name) {
  uint16_t items = StrItemCount(folders, ',');
  // An empty list is still tried once, with its single item.
  if (items == 0) items = 1;
  for (uint16_t i = 1; i <= items; ++i) {
    std::string path = JoinFolder(StrTrim(StrItem(folders, ',', i), 3).view(), name);
    ResolvedPath r = PathResolve(path);
    if (r.status == kOk && r.exists) return path;
  }
  return {};
}

StrPair Cols(std::string_view line, size_t from, size_t n) {
  // A start past the end gives the empty pair rather than a substring error, so short lines read
  // as empty columns.
  if (from >= line.size()) return StrPair{};
  return StrOf(line.substr(from, n));
}

Status FailWithFile(Status s, const std::string& path) {
  return ErrIncident(s, StrOf(path), true);
}

Status FileLine(LoadContext& ctx, std::string_view line, int& base) {
  // The scratch texts made while splitting the line are released on return.
  ScratchScope scope;
  StrPair text = StrOf(line);
  std::string folder(StrTrim(StrItem(text, '*', 2), 2).view());
  StrPair item3 = StrItem(text, '*', 3);
  // The file code is the two columns before the name in the third "*" item, truncated to eight
  // bits.
  uint8_t code = static_cast<uint8_t>(StrToInt(Cols(item3.view(), 0, 2)));
  StrPair name = StrTrim(Cols(item3.view(), 2, std::string_view::npos), 2);
  if (folder.find('$') == std::string::npos) {
    StrPair f = folder.empty() ? ctx.default_folder : StrOf(folder);
    return DictDefineFile(code, name, f);
  }
  std::string nested(name.view());
  if (Status s = LoadCode(ctx, StrOf(nested))) return s;
  base = static_cast<int>(DictFileCount()) - 1;
  return kOk;
}

Status FieldLine(std::string_view line) {
  uint16_t length = static_cast<uint16_t>(StrToInt(Cols(line, 9, 3)));
  // A line of 13 bytes or fewer gets the blank type.
  char type = line.size() > 13 ? line[13] : ' ';
  return DictDefineField(StrTrim(Cols(line, 14, std::string_view::npos), 2), length, type);
}

Status KeyLine(std::string_view line, int file, const std::string& path) {
  DictKeySegmentsResult k = DictKeySegments(StrOf(line));
  if (k.status) return FailWithFile(k.status, path);
  // The file number is checked only after the segments are parsed, so a bad segment reports its
  // own status first.
  if (file < 1 || file > 0xFFFF) return kStDataError;
  return DictDefineKey(static_cast<uint16_t>(file), k.layout.count, k.layout.parts);
}

Status RelationLine(std::string_view line, int file) {
  StrPair text = StrOf(line);
  uint16_t colon = StrFindChar(text, ':', false);
  // Without a colon the whole line is the relation item.
  StrPair item = colon == kNotFound ? text : StrPair{text.ptr + colon + 1, static_cast<uint16_t>(text.len - colon - 1)};
  if (file < 1 || file > 0xFFFF) return kStBadFileNumber;
  return DictDefineRelation(static_cast<uint16_t>(file), item);
}

// Reads one dictionary file; `last_kind` is the kind of its last line (0 with no lines).
Status LoadFile(LoadContext& ctx, const std::string& path, int& last_kind) {
  uint16_t stream = StrmOpen(StrOf(path), kStrmNoUpdate | kStrmQuiet);
  // A stream that cannot be opened gives kStLowFailure, which LoadCode reports as file not found.
  if (stream >= kStreams) return kStLowFailure;
  last_kind = 0;
  int base = 0;
  Status status = kOk;
  char buf[kDictLineMax];
  // The first non-zero status from any line ends the reading.
  while (!status) {
    StrmCount got = StrmRead(stream, kStrmHere, kStrmLine, buf, sizeof buf);
    if (got == kStrmEnd) break;
    if (got == kStrmTooLong) {
      status = FailWithFile(kStStringTooLong, path);
      break;
    }
    if (got < 0) {
      status = FailWithFile(kStRead, path);
      break;
    }
    std::string_view line(buf, static_cast<size_t>(got));
    int n = StrToInt(Cols(line, 0, 2));
    // C++ division truncates: n = 1 gives kind 0 and r 0, n = 31 kind 1 and r 0, n = 75 kind 2 and
    // r 14. A line without a number (n = 0) gives kind 0 and r -1, so it is read as a file or
    // field line.
    int kind = (n - 1) / 30;
    int r = (n - 1) % 30;
    last_kind = kind;
    if (kind == 0) {
      status = line.find('*') != std::string_view::npos ? FileLine(ctx, line, base) : FieldLine(line);
    } else if (kind == 1) {
      status = KeyLine(line, base + r + 1, path);
    } else if (kind == 2) {
      status = RelationLine(line, base + r + 1);
    }
  }
  // Reached on every way out of the loop, so the stream is closed on errors too.
  StrmClose(stream);
  return status;
}

Status LoadCode(LoadContext& ctx, StrPair code) {
  std::string prefix(StrSub(code, 0, 2).view());
  std::string key = prefix;
  // Upper-cased so that "ab" and "AB" count as the same open code; the incident text keeps the
  // code's own case.
  for (char& c : key) c = AsciiUpper(c);
  for (const std::string& open : ctx.chain) {
    if (open == key) return ErrIncident(kStDataError, StrOf(prefix + "DICC.DAT"), true);
  }
  ctx.chain.push_back(key);
  Status status = kOk;
  // Pass 1 reads the first file and pass 2 the second; a failure in pass 1 skips pass 2.
  for (uint16_t n = 1; n <= 2 && !status; ++n) {
    std::string name;
    {
      ScratchScope scope;
      name = std::string(DictSystemFileName(StrOf(prefix), n).view());
    }
    std::string path = FindAlong(ctx.folders, name);
    // A second file that is nowhere on the list ends the load with status kOk.
    if (path.empty() && n == 2) break;
    int last_kind = 0;
    status = path.empty() ? kStLowFailure : LoadFile(ctx, path, last_kind);
    if (status == kStLowFailure) {
      // Missing, or there and unreadable.
      std::string incident = path.empty() ? name + "[" + std::string(ctx.folders.view()) + "]" : path;
      // The incident text is registered first, then the status is recorded under the data-file
      // module.
      ErrIncident(kOk, StrOf(incident), true);
      status = ErrRecord(kModDataFile, kStFileNotFound);
      break;
    }
    // Automatic keys are added only after the first file, and only when its last line was not a
    // key or relation line.
    if (n == 1 && !status && last_kind == 0) status = DictAutoKeys(DictFileCount());
  }
  // Popped on every return path, so the chain holds only the codes still open.
  ctx.chain.pop_back();
  return status;
}

}  // namespace

Status DictLoad(StrPair folders, StrPair code, StrPair default_folder) {
  // Each input pair is checked before use, and the first bad one returns its own error.
  if (!folders.ok()) return StrError(folders);
  if (!code.ok()) return StrError(code);
  if (!default_folder.ok()) return StrError(default_folder);
  // The context's pairs point into these local copies, which live until the load returns.
  std::string f(folders.view()), d(default_folder.view());
  LoadContext ctx{StrOf(f), StrOf(d), {}};
  return LoadCode(ctx, code);
}

}  // namespace eng
