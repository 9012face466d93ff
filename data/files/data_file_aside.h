// A run that replaces a data file's records whole (a replace import) builds
// the new record file and index beside the old ones, and they take the old
// ones' place only when the run has succeeded.
//
// DataFileOpenAside (file): closes the file in this program, takes its
//   record file's exclusive lock (waiting as opens do; 175 naming the holder)
//   and its lock marker, and opens the file exclusively on a new, empty
//   record file and index in its folder; the record layer then adds to the
//   new pair as to any open file. The open's status (0, or 2 for the empty
//   file's first move); on a failure nothing is left behind.
// DataFileCloseAside (file, keep): closes the new pair (records synced, the
//   index saved whole); with `keep` the new record file and then the new index
//   are renamed over the old ones, each in one step; without, the new files
//   are removed and the file is as it was. Lets go of the lock and the
//   marker. The first failure's status (a failed rename leaves the old pair
//   and removes the new files).
// A program killed before the first rename leaves the old pair whole (and
// new files under fresh names beside it); between the two renames, the new
// record file with the old index, which the next open finds out of step with
// the records and rebuilds from them. DataFileClose on such a file drops the
// new pair.
#pragma once

#include <cstdint>

#include "core/text/status.h"

namespace eng {

Status DataFileOpenAside(uint16_t file);
Status DataFileCloseAside(uint16_t file, bool keep);
bool DataFileIsAside(uint16_t file);

}  // namespace eng
