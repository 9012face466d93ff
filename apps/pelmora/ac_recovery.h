// Books snapshots: the batch processes rewrite many records of the chart,
// the journal and the period accumulations, and the close moves the year's
// opening date. Before such a process the three data files (records and
// saved index; open files stay open) and the data folder's start file are
// copied into the folder "PLBOOKS.BAK" of the current folder; only when the
// copies are complete is the mark file "PLBOOKS.RCV" written (whole, by
// rename). When the process ends, the open files are closed and opened
// again (their writes on the disk) and the mark removed.
//
// A process killed in between leaves the mark: at the next start
// AcBooksRecover copies the snapshot back over the three files and the
// start file before anything opens them, then removes the mark; killed
// during the recovery, it runs again at the following start. So the books
// are either as the process left them or as they were before it.
//
// AcBooksRun (books, name, work): snapshot, work, commit; a failing
//   snapshot runs nothing. The work's status is the result (the commit's
//   when the work succeeded and the commit failed). A failed work also
//   puts the snapshot back, so that a process stopped half-way (a cancel,
//   an error) leaves the books as they were; the files it found open are
//   open again as they were (open flags, rules, current key).
// AcBooksRecover (): 0 when there was nothing to recover or the snapshot
//   was put back; a failure of the copy otherwise (the mark stays).
//
// The books before the last close are kept too, in the folder
// "PLCIERRE.BAK", with a copy of the books as that close left them and its
// closing date. AcCloseKeep (books, after, closing): before the close
// (false) the books are copied there; after it succeeded (true), the books
// it left and the date. AcCloseUndoExact (closing, done): when the closing
// date is the kept one and the books are byte for byte as the close left
// them, the kept books are put back (the undo then gives the very files the
// close found) and `done` is set; otherwise nothing is done and the undo
// takes the close's entries out one by one.
#pragma once

#include <functional>
#include <string_view>

#include "apps/pelmora/ac_books.h"
#include "core/numbers/dates.h"
#include "core/text/status.h"

namespace eng::pelmora {

inline constexpr const char* kAcBooksMark = "PLBOOKS.RCV";
inline constexpr const char* kAcBooksBackup = "PLBOOKS.BAK";

inline constexpr const char* kAcCloseKept = "PLCIERRE.BAK";
inline constexpr const char* kAcCloseKeptAfter = "DESPUES";
inline constexpr const char* kAcCloseKeptNow = "AHORA";
inline constexpr const char* kAcCloseKeptDate = "CIERRE.TXT";

Status AcCloseKeep(const AcBooks& books, bool after, DateYmd closing);
Status AcCloseUndoExact(DateYmd closing, bool* done);
Status AcBooksRun(AcBooks& books, std::string_view name, const std::function<Status()>& work);
Status AcBooksRecover();
bool AcBooksMarked();

}  // namespace eng::pelmora
