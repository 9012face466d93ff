#include "core/files/path_resolve.h"

#include <dirent.h>
#include <sys/stat.h>

#include <climits>

#include "core/store/runtime.h"

namespace eng {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool Exists(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

int64_t Nanos(const timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

// How long before its listing a folder's last change must lie for the
// listing to be kept: longer than the clock tick that file times are taken
// from, and than the whole seconds or two that some file systems keep.
int64_t SettledNanos(const timespec& modified) {
  return modified.tv_nsec == 0 ? 3'000'000'000 : 50'000'000;
}

}  // namespace

const std::vector<std::string>* PathFolderNames(const std::string& dir, std::vector<std::string>* fresh) {
  const bool here = dir.empty() || dir == ".";
  const char* const path = here ? "." : dir.c_str();
  struct stat st;
  if (::stat(path, &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  FolderListings& kept = Core().folders;
  static const std::string kHere;
  const std::string& key = here ? kHere : dir;
  auto it = kept.folders.find(key);
  if (it != kept.folders.end()) {
    const FolderListing& l = it->second;
    if (l.device == st.st_dev && l.inode == st.st_ino && Nanos(l.modified) == Nanos(st.st_mtim)) return &l.names;
    kept.folders.erase(it);
  }
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  DIR* d = ::opendir(path);
  if (!d) return nullptr;
  fresh->clear();
  while (struct dirent* e = ::readdir(d)) {
    std::string_view n(e->d_name);
    if (n == "." || n == "..") continue;
    fresh->emplace_back(n);
  }
  ::closedir(d);
  ++kept.listings_made;
  // A folder changed just before (or while) it was listed may change again
  // within the same tick of the file clock, keeping its time: such a
  // listing serves this look-up only.
  if (Nanos(now) - Nanos(st.st_mtim) < SettledNanos(st.st_mtim)) return fresh;
  FolderListing& l = kept.folders[key];
  l.device = st.st_dev;
  l.inode = st.st_ino;
  l.modified = st.st_mtim;
  l.names = std::move(*fresh);
  return &l.names;
}

namespace {

// Looks for the case-insensitive matches of `want` in folder `dir`: sets
// `found` to the one match; returns the number of matches (0, 1 or 2 for "more").
int MatchInFolder(const std::string& dir, std::string_view want, std::string* found) {
  std::vector<std::string> fresh;
  const std::vector<std::string>* names = PathFolderNames(dir, &fresh);
  if (!names) return 0;
  int matches = 0;
  for (const std::string& n : *names) {
    if (!PathNameEqualNoCase(n, want)) continue;
    if (++matches == 1) {
      *found = n;
    } else {
      break;
    }
  }
  return matches;
}

}  // namespace

void PathFoldersChanged() { Core().folders.folders.clear(); }

bool PathNameEqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

ResolvedPath PathResolve(std::string_view name) {
  ResolvedPath r;
  if (name.empty() || name.find('\0') != std::string_view::npos || name.size() >= PATH_MAX) {
    r.status = kStDataError;
    return r;
  }
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
    name.remove_prefix(2);

  const bool absolute = !name.empty() && (name[0] == '/' || name[0] == '\\');
  // The components as written, joined with "/": when that names an existing
  // entry, so does every folder on its way, and nothing is searched.
  std::vector<std::string_view> comps;
  std::string written = absolute ? "/" : "";
  for (size_t i = 0; i <= name.size();) {
    size_t j = name.find_first_of("/\\", i);
    if (j == std::string_view::npos) j = name.size();
    std::string_view comp = name.substr(i, j - i);
    i = j + 1;
    if (comp.empty()) continue;
    if (!written.empty() && written.back() != '/') written += '/';
    written.append(comp);
    comps.push_back(comp);
  }
  if (comps.empty() && written.empty()) written = ".";
  if (Exists(written)) {
    r.path = std::move(written);
    r.exists = true;
    return r;
  }

  std::string cur = absolute ? "/" : "";
  bool searching = true;  // false once a component is missing: the rest is new
  for (std::string_view comp : comps) {
    std::string base = cur;
    if (!base.empty() && base.back() != '/') base += '/';
    std::string use(comp);
    if (searching && comp != "." && comp != ".." && !Exists(base + use)) {
      std::string found;
      int n = MatchInFolder(cur, comp, &found);
      if (n > 1) {
        r.status = kStFileNotFound;
        r.ambiguous = true;
        return r;
      }
      if (n == 1) {
        use = found;
      } else {
        searching = false;
      }
    }
    cur = base + use;
  }
  if (comps.empty() && cur.empty()) cur = ".";
  r.path = cur;
  r.exists = searching && Exists(cur);
  return r;
}

}  // namespace eng
