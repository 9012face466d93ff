#include "data/files/pair_copy.h"

#include <cerrno>
#include <random>
#include <string_view>

#include "core/files/block_file.h"
#include "core/files/os_services.h"
#include "core/files/staged_file.h"
#include "core/messages/err_register.h"
#include "core/messages/log.h"
#include "core/text/cp1252.h"
#include "core/text/scratch_arena.h"

namespace eng {

namespace {

constexpr std::string_view kPart = ".part";
constexpr std::string_view kPair = ".pair";

std::string FreshTag() {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device rd;
  std::string tag;
  for (int i = 0; i < 8; ++i) tag += kChars[rd() % 36];
  return tag;
}

std::string FolderOf(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string LeafOf(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

void Log(const std::string& text) {
  ScratchScope scope;
  LogAppendLine(LogPath(), StrOf(text));
}

// One file of the pair on its way: its part, created new and held.
struct Part {
  std::string name;
  BlockFile file;
  bool made = false;

  ~Part() {
    file.Close();
    if (made) BlockFileRemove(name);  // gone already once renamed
  }

  // Copies `from` into the part (an empty `from`: an empty file). The
  // failure told with the file it concerns and the system's reason.
  Status Build(const std::string& target, const std::string& tag, const std::string& from) {
    name = target + "." + tag + std::string(kPart);
    if (Status s = file.OpenNew(name)) return FileFailure(name, file.error() ? file.error() : EEXIST, s);
    made = true;
    if (from.empty()) return file.Sync() ? Status{kOk} : FileFailure(name, file.error(), kStLowFailure);
    Status s = file.CopyFrom(from);
    if (!s) return kOk;
    // The source missing or refused is the source's failure; the rest (a
    // full disk) the copy's.
    return FileFailure(s == kStFileNotFound || s == kStOpen ? from : target, file.error(), s);
  }
};

// Renames a file over another, telling the failure.
Status Rename(const std::string& from, const std::string& to) {
  errno = 0;
  Status s = FileRenameOver(from, to);
  if (s) return FileFailure(to, errno ? errno : EIO, s);
  return kOk;
}

// The tag of a name "<leaf>.<tag><suffix>"; empty when it is not one.
std::string TagOf(const std::string& name, const std::string& leaf, std::string_view suffix) {
  if (name.size() <= leaf.size() + 1 + suffix.size()) return {};
  if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return {};
  return name.substr(leaf.size() + 1, name.size() - leaf.size() - 1 - suffix.size());
}

}  // namespace

Status PairCopy(const std::string& from_records, const std::string& from_index, const std::string& to_records,
                const std::string& to_index, bool copy_records, bool copy_index) {
  if (!copy_records && !copy_index) return kOk;
  const std::string tag = FreshTag();
  Part records, index;
  if (copy_records) {
    if (Status s = records.Build(to_records, tag, from_records)) return s;
  }
  if (copy_index) {
    if (Status s = index.Build(to_index, tag, from_index)) return s;
  }
  if (!copy_index) {
    if (Status s = Rename(records.name, to_records)) return s;
    records.made = false;
    return kOk;
  }
  if (!copy_records) {
    if (Status s = Rename(index.name, to_index)) return s;
    index.made = false;
    return kOk;
  }
  // Both whole: the pair is made, and finished from here on by whoever
  // comes next if this program is cut off.
  const std::string pair = to_index + "." + tag + std::string(kPair);
  if (Status s = Rename(index.name, pair)) return s;
  index.name = pair;
  if (Status s = Rename(records.name, to_records)) return s;
  records.made = false;
  if (Status s = Rename(pair, to_index)) return s;
  index.made = false;
  return kOk;
}

Status PairSettle(const std::string& records, const std::string& index) {
  const std::string folder = FolderOf(records);
  const std::string rec_leaf = LeafOf(records), ix_leaf = LeafOf(index);
  Status first = kOk;
  // Pairs made: finished, the record file first.
  for (const std::string& name : SysDirNames(folder + ix_leaf + ".*" + std::string(kPair))) {
    const std::string tag = TagOf(name, ix_leaf, kPair);
    if (tag.empty()) continue;
    const std::string pair = folder + name;
    const std::string part = records + "." + tag + std::string(kPart);
    if (!BlockFileAbandoned(pair) || (BlockFileExists(part) && !BlockFileAbandoned(part))) continue;  // under way
    Status s = BlockFileExists(part) ? Rename(part, records) : kOk;
    if (!s) s = Rename(pair, index);
    if (s && first == kOk) first = s;
    if (!s) Log("Copia de " + records + " y " + index + " terminada: la dejó a medias un programa que ya no sigue");
  }
  // Parts of pairs never made: removed.
  for (const std::string& leaf : {rec_leaf, ix_leaf}) {
    for (const std::string& name : SysDirNames(folder + leaf + ".*" + std::string(kPart))) {
      if (TagOf(name, leaf, kPart).empty()) continue;
      if (BlockFileRemoveAbandoned(folder + name) == kOk)
        Log(std::string(Cp1252("Copia a medias eliminada: ")) + folder + name);
    }
  }
  return first;
}

}  // namespace eng
