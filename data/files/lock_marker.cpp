/*
 * Creates, tests and removes a data file's lock marker under the name LockMarkerName gives, and
 * removes a stale one with a line in the log naming it.
 */
#include "data/files/lock_marker.h"

#include <cerrno>
#include <string>

#include "core/files/block_file.h"
#include "core/files/staged_file.h"
#include "core/messages/log.h"
#include "core/text/cp1252.h"
#include "core/text/scratch_arena.h"
#include "data/files/data_file_path.h"

namespace eng {

bool LockMarkerPresent(std::string_view name) { return BlockFileExists(LockMarkerName(name)); }

Status LockMarkerWrite(std::string_view name) {
  const std::string marker = LockMarkerName(name);
  // Cleared so that a nonzero errno after the call is this creation's reason, not an earlier
  // call's.
  errno = 0;
  Status s = BlockFileCreateNew(marker, " ", 1);
  // The marker already being there means another open holds the file.
  if (s == kStFileExists) return kStPermission;
  // A folder that cannot be written, a full disk: said, naming the marker.
  if (s && errno) return FileFailure(marker, errno);
  // A failure the system gave no reason for becomes a low-level failure.
  return s ? kStLowFailure : kOk;
}

Status LockMarkerRemove(std::string_view name) { return BlockFileRemove(LockMarkerName(name)); }

void LockMarkerClearStale(std::string_view name, std::string_view records) {
  if (name.empty() || !LockMarkerPresent(name)) return;
  // When the stale marker cannot be removed, no log line is written.
  if (LockMarkerRemove(name) != kOk) return;
  static constexpr auto kLeft = Cp1252(" eliminado: lo dejó un programa que ya no tiene abierto ");
  ScratchScope scope;
  const std::string line = "Marcador de bloqueo " + LockMarkerName(name) + std::string(kLeft.view()) + std::string(records);
  LogAppendLine(LogPath(), StrOf(line));
}

}  // namespace eng
