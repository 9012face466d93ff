/*
 * Builds disk names for a data file's companions from a folder, a name and a kind, plus fresh
 * temporary names in a given folder or in the TEMP folder. Kinds 2 to 6 take their extension from
 * kExtensions at kind minus one. _COMPAT bits switch the index to its compatibility extension and
 * cut the name to 8 characters.
 */
#include "data/files/data_file_path.h"

#include "core/files/os_services.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"

namespace eng {

namespace {

// The extension of kind k is item k of ",FD,DIR,NDX,TMP,TXT".
constexpr std::string_view kExtensions[] = {"", "FD", "DIR", "NDX", "TMP", "TXT"};

std::string Join(std::string_view folder, std::string_view leaf) {
  std::string out(folder);
  // A separator goes only between a non-empty folder and the leaf, so an empty folder gives the
  // bare leaf.
  if (!out.empty() && out.back() != '/' && out.back() != '\\') out += '/';
  out += leaf;
  return out;
}

}  // namespace

std::string DataFreshBeside(std::string_view path, const char* extension) {
  const size_t slash = path.find_last_of("/\\");
  // The folder keeps its trailing separator; a path without one gives an empty folder.
  const std::string_view folder = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
  ScratchScope scope;
  StrPair leaf = SysTempFileName(StrFromC(extension), StrPair{folder.data(), uint16_t(folder.size())});
  return leaf.ok() ? Join(folder, leaf.view()) : std::string();
}

std::string DataFilePathOf(std::string_view folder, std::string_view name, int kind) {
  if (kind == kPathName) return std::string(name);
  if (kind == kPathFreshTemp) {
    ScratchScope scope;
    StrPair temp = SysGetEnv(StrPair{"TEMP", 4});
    // An unset TEMP gives an empty folder, so the fresh leaf comes back alone.
    std::string dir = temp.ok() ? temp.str() : std::string();
    StrPair leaf = SysTempName(StrPair{dir.data(), uint16_t(dir.size())});
    if (!leaf.ok()) return std::string();
    return Join(dir, leaf.view());
  }
  if (kind < kPathRecords || kind > kPathText) return std::string();
  int item = kind;
  // Kind 3 with bit 2 set uses item 4, so "clientes" becomes "clientes.NDX".
  if (kind == kPathIndex && SysVarHas(kVarCompat, 2)) item = kPathIndexCompat;
  std::string_view base = name;
  if (SysVarHas(kVarCompat, 8) && base.size() > 8) base = base.substr(0, 8);
  std::string leaf(base);
  leaf += '.';
  leaf += kExtensions[item - 1];
  return Join(folder, leaf);
}

std::string LockMarkerName(std::string_view name) { return std::string(name) + ".lock"; }

}  // namespace eng
