// Output files written under a temporary name beside their target and put in
// place only when complete, so that a writer that fails or is cut off leaves
// the target as it was and no half-written file under its name.
//
// StagedCreate makes the temporary file (a random name, created exclusively,
// in the target's folder, hidden by a leading "."). StagedCommit then either
// renames it over the target (replace: the old file stays whole until the
// rename) or appends its bytes to the target (append: a failed writer adds
// nothing); StagedDiscard removes it. Names go through the path resolver.
//
// Failures carry their cause in the incident text as "<name>: <cause>", in
// the programs' language: 131 the folder does not exist or the name is a
// folder, 175 permission denied or a read-only disk, 130 the disk is full or
// fails. FileErrorStatus gives that status and cause for a system error.
#pragma once

#include <string>
#include <string_view>

#include "core/status.h"

namespace eng {

struct StagedFile {
  std::string target;  // the resolved path of the file put in place
  std::string temp;    // the file being written; empty once committed or discarded
  bool append = false;
};

// Whether output to the name goes through a staged file: it names nothing yet
// or a regular file (a device node, a pipe or a terminal is written as it is).
bool StagedApplies(std::string_view name);
Status StagedCreate(std::string_view name, bool append, StagedFile& out);
Status StagedCommit(StagedFile& f);
void StagedDiscard(StagedFile& f);

// The status and the cause text of a system error number (errno).
Status FileErrorStatus(int error, std::string* cause);

}  // namespace eng
