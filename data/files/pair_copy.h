// A data file's pair (record file and key index) copied into a folder as
// one, so that the pair there is always the old one or the new one, never
// a record file of one with the index of the other (a backup, a restore):
//   1. each file is copied beside its target, as "<target>.<tag>.part",
//      created new and held by this program (BlockFile::HoldBuilt) until
//      the pair is in place; the tag is fresh for each pair;
//   2. both complete and synced, the index's part is renamed to
//      "<index>.<tag>.pair": the pair is made;
//   3. the record file's part is renamed over the record file, then the
//      ".pair" over the index.
// A program cut off before 2 leaves parts that nobody holds, and the old
// pair whole; from 2 on, a ".pair" that PairSettle finishes.
//   PairCopy (from records, from index, to records, to index): the pair
//     copied (each file with its last-write time). `copy_records` and
//     `copy_index` false leave that file as it is (a backup that found it
//     unchanged); a pair with one file copied is that file's part renamed
//     over it. The first failure, with the file and the system's reason as
//     incident text (FileCopyKeepTime's statuses), leaves the target pair
//     as it was and no part behind.
//   PairSettle (records, index): the pairs cut off beside this data file's
//     pair, that nobody holds: a ".pair" is finished (its record part, when
//     there, renamed over the record file, then the ".pair" over the index),
//     parts without one are removed. Each with a line in the log. 0, or the
//     first rename that failed.
#pragma once

#include <string>

#include "core/text/status.h"

namespace eng {

Status PairCopy(const std::string& from_records, const std::string& from_index, const std::string& to_records,
                const std::string& to_index, bool copy_records = true, bool copy_index = true);
Status PairSettle(const std::string& records, const std::string& index);

}  // namespace eng
