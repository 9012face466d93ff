// The one path resolver: every file name the engine hands to the operating
// system goes through PathResolve first.
//   - "\" and "/" both separate components; a drive prefix "X:" is dropped
//     ("C:\A\B" is "/A/B", "C:A" is "A");
//   - a component that does not exist as written is replaced by its unique
//     case-insensitive match (ASCII letters only) in that folder; two or more
//     such matches make the name ambiguous, and it is refused, never guessed;
//   - a component with no match at all, and everything after it, is kept as
//     written, so a new file is created with the name as written.
// Invalid names (empty, holding a NUL byte, longer than the system allows)
// are refused with 163; an ambiguous name with 164.
//
// A name that exists as written costs one look at the disk. The listings of
// folders searched for a match are kept in the runtime context and used
// again while the folder is unchanged: its identity and modification time
// are the same as when it was listed, and that time lay far enough before
// the listing that no later change can carry the same time. Any change,
// by this program or another, gives the folder a new time, so a file
// created since is found; the program's own creations, renames and
// removals also drop the kept listings at once (PathFoldersChanged).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/text/status.h"

namespace eng {

struct ResolvedPath {
  Status status = kOk;   // 0, 163 invalid, 164 ambiguous
  std::string path;      // the Linux path (valid when status is 0)
  bool exists = false;   // the whole path names an existing entry
  bool ambiguous = false;
};

// The folder listings kept for the case-insensitive search (runtime context).
struct FolderListing {
  uint64_t device = 0, inode = 0;
  timespec modified{};
  std::vector<std::string> names;
};
struct FolderListings {
  // By path as resolved; "" the current folder, whichever it is.
  std::unordered_map<std::string, FolderListing> folders;
  uint64_t listings_made = 0;  // folders read from the disk (for tests of the cache)
};

ResolvedPath PathResolve(std::string_view name);

// The names in folder `dir` (a resolved path; "" the current folder), "."
// and ".." left out, in the order the system lists them: the kept listing
// while the folder is unchanged, else read anew (into `fresh` when it may
// not be kept). Null when the folder cannot be read.
const std::vector<std::string>* PathFolderNames(const std::string& dir, std::vector<std::string>* fresh);

// Drops every kept folder listing: the program created, renamed or removed
// an entry.
void PathFoldersChanged();

// ASCII-only case-insensitive equality of two names.
bool PathNameEqualNoCase(std::string_view a, std::string_view b);

}  // namespace eng
