/*
 * Copies the three books files and the start file to and from backup folders, marks a live
 * snapshot with a mark file, and compares two copies byte for byte. CopyBooks moves files in
 * either direction. AcBooksRun keeps a strict order: recover, snapshot, mark, work, then either
 * restore and reopen or sync and unmark. AcCloseKeep stores the books before and after a close,
 * and AcCloseUndoExact restores the first copy only when the current books equal the second.
 * OpenBooks records how the files were open so that they can be put back after their disk files
 * have been replaced.
 */
#include "apps/pelmora/ac_recovery.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "apps/pelmora/pelmora_head.h"
#include "core/expr/exp_parm_file.h"
#include "core/files/folders.h"
#include "core/files/streams.h"
#include "core/text/scratch_arena.h"
#include "data/records/file_ctrl.h"
#include "data/records/record_layer.h"
#include "data/scans/maint_copy.h"

namespace eng::pelmora {

namespace {

// The placeholders are expanded by AppPathKinds; when expansion fails the path is empty and
// CopyBooks skips the start file.
constexpr const char* kStartFile = "%APPPATH_DATA%\\%APNAME%PARINI.DAT";
constexpr int kToBackup = 0;
constexpr int kFromBackup = 1;

std::string StartFilePath() {
  ScratchScope scope;
  StrPair p = AppPathKinds(StrFromC(kStartFile));
  return p.ok() ? p.str() : std::string();
}

std::string BackupStartFile(const char* folder = kAcBooksBackup) { return std::string(folder) + "/PLPARINI.DAT"; }

bool Exists(const std::string& name) {
  ScratchScope scope;
  uint16_t st = StrmOpen(StrOf(name), 8 | 0x80);
  // The stream is opened only to test that the file exists; a stream number of kStreams or more
  // means the open failed.
  if (st >= kStreams) return false;
  StrmClose(st);
  return true;
}

Status CopyBooks(int direction, const char* folder = kAcBooksBackup) {
  if (direction == kToBackup) {
    ScratchScope scope;
    // Only copying into a backup creates the folder; a restore expects it to exist already.
    PathMakeDirs(StrOf(std::string("./") + folder));
  }
  for (int position = 3; position <= 5; ++position) {
    ScratchScope scope;
    Status s = DataFileCopyCompanions(AppModuleFile(position), StrFromC(folder), direction, nullptr);
    // The first copy error stops the loop, so the files copied before it stay copied.
    if (s >= kStFirstError) return s;
  }
  std::string start = StartFilePath();
  std::string from = direction == kToBackup ? start : BackupStartFile(folder);
  std::string to = direction == kToBackup ? BackupStartFile(folder) : start;
  if (!start.empty() && Exists(from)) {
    ScratchScope scope;
    Status s = MaintCopyFile(StrOf(from), StrOf(to), nullptr);
    if (s >= kStFirstError) return s;
  } else if (direction == kToBackup) {
    ScratchScope scope;
    StrmRemoveFile(StrOf(to));  // no start file: none must be put back
  }
  return kOk;
}

// The books as a process found them open.
struct OpenBooks {
  std::vector<AcFileState> files;
  explicit OpenBooks(const AcBooks& b) {
    // Each AcFileState captures its file's open state at construction; Reopen restores them in
    // order chart, journal, period and stops at the first failure.
    for (uint16_t f : {b.chart, b.journal, b.period}) files.emplace_back(f);
  }
  Status Reopen() const {
    for (const AcFileState& f : files)
      if (Status s = f.Reopen()) return s;
    return kOk;
  }
};

// The writes of the open books on the disk: each file closed and opened
// again as it was.
Status SyncBooks(const AcBooks& b) {
  Status first = kOk;
  for (uint16_t f : {b.chart, b.journal, b.period}) {
    // Files that are not open are skipped, and a failure does not stop the others: only the first
    // failure is returned.
    if (DataFileCtrl(f).data_stream == 0xFFFF) continue;
    Status s = DataFileReopen(f, kOk);
    if (s >= kStFirstError && !first) first = s;
  }
  return first;
}

Status SetMark(std::string_view name) {
  ScratchScope scope;
  std::string text(name);
  if (StrmWriteFileAt(StrFromC(kAcBooksMark), kStrmReplace, text.data(), text.size()) < 0) return kStWrite;
  return kOk;
}

Status Restore() {
  // The mark is removed only after the copy succeeds, so a failed restore is tried again at the
  // next start.
  if (Status s = CopyBooks(kFromBackup)) return s;
  ScratchScope scope;
  StrmRemoveFile(StrFromC(kAcBooksMark));
  return kOk;
}

namespace fs = std::filesystem;

std::string FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file of the copy `a` is in `b` with the same bytes, and the other
// way round.
bool SameCopies(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  size_t count = 0;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(a, ec)) {
    if (!e.is_regular_file()) continue;
    ++count;
    const fs::path other = b / fs::relative(e.path(), a, ec);
    if (ec || !fs::exists(other) || FileBytes(e.path()) != FileBytes(other)) return false;
  }
  size_t others = 0;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(b, ec))
    if (e.is_regular_file()) ++others;
  // Requiring count > 0 keeps two empty or missing folders from counting as the same books.
  return !ec && count > 0 && count == others;
}

}  // namespace

Status AcCloseKeep(const AcBooks& books, bool after, DateYmd closing) {
  std::error_code ec;
  if (!after) {
    // The previous kept folder is cleared so that it holds only this close's books.
    fs::remove_all(kAcCloseKept, ec);
    return CopyBooks(kToBackup, kAcCloseKept);
  }
  // Syncing first puts the close's writes on disk before they are copied.
  if (Status s = SyncBooks(books)) return s;
  const std::string folder = std::string(kAcCloseKept) + "/" + kAcCloseKeptAfter;
  if (Status s = CopyBooks(kToBackup, folder.c_str())) return s;
  std::ofstream(std::string(kAcCloseKept) + "/" + kAcCloseKeptDate) << closing;
  return kOk;
}

Status AcCloseUndoExact(DateYmd closing, bool* done) {
  *done = false;
  const fs::path kept(kAcCloseKept);
  std::ifstream date_file(kept / kAcCloseKeptDate);
  DateYmd kept_closing = 0;
  // A missing or unreadable date file, or a different closing date, returns 0 with `done` still
  // false.
  if (!(date_file >> kept_closing) || kept_closing != closing) return kOk;
  AcBooks books;
  if (Status s = AcBooksOpen(&books)) return s;
  // The open state is captured before the files are copied over, so that they can be reopened
  // afterwards.
  const OpenBooks open(books);
  if (Status s = SyncBooks(books)) return s;
  const std::string now = std::string(kAcCloseKept) + "/" + kAcCloseKeptNow;
  std::error_code ec;
  fs::remove_all(now, ec);
  // The current books are copied into a scratch folder to compare with the post-close copy; that
  // folder is removed whichever way the comparison goes.
  if (Status s = CopyBooks(kToBackup, now.c_str())) return s;
  const bool same = SameCopies(kept / kAcCloseKeptAfter, now);
  fs::remove_all(now, ec);
  // Anything written since the close (an entry of the new year, a
  // regeneration) leaves the undo to take the close's entries out.
  if (!same) return kOk;
  // Copying back from the kept folder itself brings back the books as they were before the close.
  if (Status s = CopyBooks(kFromBackup, kAcCloseKept)) return s;
  if (Status s = open.Reopen()) return s;
  {
    ScratchScope scope;
    // The restored start file is loaded again so that its values match the files.
    ExpLoadParmFile(StrFromC(kStartFile), 0);
  }
  // The kept folder is removed so the exact undo cannot be applied twice.
  fs::remove_all(kept, ec);
  *done = true;
  return kOk;
}

bool AcBooksMarked() { return Exists(kAcBooksMark); }

Status AcBooksRecover() {
  if (!AcBooksMarked()) return kOk;
  return Restore();
}

Status AcBooksRun(AcBooks& books, std::string_view name, const std::function<Status()>& work) {
  // A mark left by a killed run is restored first; if that fails, the work never runs.
  if (Status s = AcBooksRecover()) return s;
  // The snapshot copies the open files' records and saved indexes; the
  // files stay open as the window opened them.
  const OpenBooks open(books);
  Status s = CopyBooks(kToBackup);
  // The mark is written only after the copy has succeeded, so it never points at a partial
  // snapshot.
  if (!s) s = SetMark(name);
  if (s) return s;
  if (Status o = AcBooksOpen(&books)) return o;
  Status result = work();
  if (result) {
    // Stopped half-way: the books go back to the snapshot, open as before.
    if (Status r = Restore()) return r;
    if (Status o = open.Reopen()) return o;
    ScratchScope scope;
    ExpLoadParmFile(StrFromC(kStartFile), 0);
    return result;
  }
  // When the sync fails the mark stays, so the next start puts the snapshot back.
  if (Status synced = SyncBooks(books)) return synced;
  ScratchScope scope;
  StrmRemoveFile(StrFromC(kAcBooksMark));
  return kOk;
}

}  // namespace eng::pelmora
