// Output files written beside their target and put in place only when
// complete, so that a writer that fails, or is killed, leaves the target as
// it was and no half-written file under any name.
//
// StagedCreate makes the file in the target's folder without a name
// (O_TMPFILE: a killed writer leaves nothing behind; where the file system
// cannot, a hidden random name, created exclusively). path() is where the
// writer writes it (a /proc path of the process's descriptor for a file
// without a name).
// StagedCommit then either puts it in place of the target (replace: the old
// file stays whole until the rename) or appends its bytes to the target
// (append: a failed writer adds nothing); StagedDiscard drops it. Copies of
// a StagedFile share the one file: whichever commits or discards first does
// it, later calls do nothing, and the file is dropped when the last copy
// goes uncommitted. Names go through the path resolver.
//
// Failures carry their cause in the incident text as "<name>: <cause>", in
// the programs' language: 131 the folder does not exist or the name is a
// folder, 138 permission denied or a read-only disk (175 is kept for a file
// another program holds), 130 the disk is full or fails. FileErrorStatus
// gives that status and cause for a system error; FileFailure tells it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/text/status.h"

namespace eng {

class StagedFile {
 public:
  // The path to write the file through; empty once committed or dropped.
  const std::string& path() const;
  // The resolved path of the file it is put in place of.
  const std::string& target() const;
  bool empty() const { return path().empty(); }

  struct State;

 private:
  friend Status StagedCreate(std::string_view, bool, StagedFile&, bool);
  friend Status StagedCommit(StagedFile&, bool, bool);
  friend void StagedDiscard(StagedFile&);
  std::shared_ptr<State> state_;
};

// Whether output to the name goes through a staged file: it names nothing yet
// or a regular file (a device node, a pipe or a terminal is written as it is).
bool StagedApplies(std::string_view name);
// `quiet`: the failure's status without a word in the incident text (for
// callers that tell it their own way).
Status StagedCreate(std::string_view name, bool append, StagedFile& out, bool quiet = false);
// `sync` false skips the flush to the disk (a file cheap to lose in a power
// failure, never in a kill).
Status StagedCommit(StagedFile& f, bool quiet = false, bool sync = true);
void StagedDiscard(StagedFile& f);

// The status and the cause text of a system error number (errno).
Status FileErrorStatus(int error, std::string* cause);
// A failure of a system call on a named file, told: the status of
// FileErrorStatus, or `status` when it is given (not 0), with
// "<name>: <cause>" as the incident text.
Status FileFailure(std::string_view name, int error, Status status = 0);

}  // namespace eng
