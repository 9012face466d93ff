// The lock marker of a data file: "<name>.lock" (the file's name without
// folder or extension) in the process's current folder, holding one blank.
// It exists while the file is open exclusively and tells other processes that
// it is in use. The exclusive advisory lock of the record file is what keeps
// others off (data_file_store.h); a marker whose record file nobody holds
// was left by a program that is gone, and never blocks an open.
//   LockMarkerPresent  whether the marker exists
//   LockMarkerWrite    creates it; 175 when it already exists (the creation
//                      itself is the test, so two processes cannot both
//                      succeed); when it cannot be written, the status of the
//                      system's reason (138 a folder that cannot be written,
//                      130 a full disk) with the marker's name and the cause
//                      as incident text (0xFFFF when no reason is known)
//   LockMarkerRemove   removes it; 0, or 0xFFFF when it was not there
//   LockMarkerClearStale  for a caller that holds the record file's
//                      exclusive lock: a marker there is stale; it is removed
//                      with a line in the log naming it and the record file
#pragma once

#include <string_view>

#include "core/text/status.h"

namespace eng {

bool LockMarkerPresent(std::string_view name);
Status LockMarkerWrite(std::string_view name);
Status LockMarkerRemove(std::string_view name);
void LockMarkerClearStale(std::string_view name, std::string_view records);

}  // namespace eng
