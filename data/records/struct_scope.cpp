/*
 * Carries out the FILESTRUCT and LOADSTRUCT statements. StructScopeDefine pushes the dictionary
 * extent, defines a new data file whose fields and keys come from comma lists, and makes it
 * current; StructScopeRestore pops back to the saved extent. StructScopeStatements routes
 * statement codes to these, and StructScopeInstall puts the restore into the executor's services
 * so a procedure run can pop scopes left open.
 */
#include "data/records/struct_scope.h"

#include <string>
#include <string_view>
#include <vector>

#include "core/expr/exp_eval.h"
#include "core/proc/exec_handlers.h"
#include "core/proc/exec_keywords.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/text/scratch_arena.h"
#include "data/dict/dictionary.h"

namespace eng {

namespace {

// Splits on sep and trims blanks from both ends of each item. An empty list gives no items, but a
// trailing separator gives a final empty item: "a; b;" split on ';' gives "a", "b", "".
std::vector<std::string> Items(std::string_view list, char sep) {
  std::vector<std::string> items;
  if (list.empty()) return items;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(sep, start);
    if (end == list.npos) end = list.size();
    std::string_view item = list.substr(start, end - start);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    items.emplace_back(item);
    start = end + 1;
  }
  return items;
}

}  // namespace

Status StructScopeStack(bool push) { return push ? DictScopePush() : DictScopeRestore(); }

Status StructScopeRestore() { return StructScopeStack(false); }

Status StructScopeDefine(StrPair name, StrPair fields, StrPair keys) {
  // Only the exact, case-sensitive text RESTORE pops; any other name defines a file.
  if (name.view() == "RESTORE") return StructScopeRestore();
  if (Status s = StructScopeStack(true)) return s;
  if (Status s = DictDefineFile(0, name, StrPair{})) return s;
  // The new file's number is taken to be the file count; every key definition and the final
  // selection use it.
  const uint16_t file = DictFileCount();
  for (const std::string& item : Items(fields.view(), ',')) {
    if (item.empty()) continue;
    std::vector<std::string> parts = Items(item, ';');
    // Missing length or type parts read as empty strings; an empty type becomes a blank.
    parts.resize(3);
    ScratchScope scope;
    int16_t length = ExpEvalInt(StrOf(parts[1]));
    // Clamped before the unsigned cast, so a negative length such as -5 does not wrap to 65531.
    if (length < 0) length = 0;
    char type = parts[2].empty() ? ' ' : parts[2][0];
    if (Status s = DictDefineField(StrOf(parts[0]), static_cast<uint16_t>(length), type)) return s;
  }
  for (const std::string& item : Items(keys.view(), ',')) {
    if (item.empty()) continue;
    ScratchScope scope;
    DictKeySegmentsResult k = DictKeySegments(StrOf(item));
    if (k.status) return k.status;
    if (Status s = DictDefineKey(file, k.layout.count, k.layout.parts)) return s;
  }
  DictSelectFile(file);
  return kOk;
}

Status StructScopeStatements(uint16_t code, const ExecArgs& args) {
  switch (code) {
    case kExecFileStruct:
      return StructScopeDefine(args.Text(1), args.Text(2), args.Text(3));
    case kExecLoadStruct: {
      std::string folders(DynStrGet(sl::kSettings, sl::kAppFolder).view());
      return DictLoad(StrOf(folders), args.Text(1), StrPair{});
    }
    default:
      return kExecNotServed;
  }
}

void StructScopeInstall() {
  ExecServices sv = ExecGetServices();
  sv.struct_scope_restore = &StructScopeRestore;
  ExecSetServices(sv);
}

}  // namespace eng
