#include "data/records/session_state.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/files/block_file.h"
#include "core/files/folders.h"
#include "core/files/os_services.h"
#include "core/files/staged_file.h"
#include "core/files/streams.h"
#include "core/messages/err_register.h"
#include "core/messages/log.h"
#include "core/messages/msg_box.h"
#include "core/messages/msg_catalog.h"
#include "core/start/app_state.h"
#include "core/store/runtime.h"
#include "core/text/cp1252.h"
#include "core/text/scratch_arena.h"
#include "data/dict/dict_file_path.h"
#include "data/dict/dict_query.h"
#include "data/files/data_file_store.h"
#include "data/files/lock_marker.h"
#include "data/files/pair_copy.h"
#include "data/files/record_tail.h"
#include "data/records/doc_journal.h"
#include "data/records/record_layer.h"

namespace eng {

namespace {

// The last-write time as the check compares it: ms since local midnight.
uint32_t StampOf(StrPair path) { return SysFileTime(path, 2, 0); }

// Pairs a copy, backup or restore left half made beside the file's own pair
// (held alone meanwhile) and in the backup folder: finished or undone.
Status SettlePairs(const DataFileNames& names) {
  {
    BlockFile held;
    if (BlockFileExists(names.records)) {
      if (Status s = DataHoldFile(held, names.records, false)) return s;
    }
    if (Status s = PairSettle(names.records, names.index)) return s;
  }
  ScratchScope scope;
  StrPair backups = PathFolder(kPathBackRel);
  if (!backups.ok() || backups.empty() || SysFileAttr(backups) == kStFileNotFound) return kOk;
  const std::string folder = backups.str();
  auto beside = [&](const std::string& path) {
    ScratchScope inner;
    return PathJoin(StrOf(folder), PathSplit(StrOf(path), 12)).str();
  };
  return PairSettle(beside(names.records), beside(names.index));
}

// The temporary files that reorganisations, replace imports and copies
// killed on their way left in the data files' folders, which nobody holds
// any more: removed, each with a line in the log.
void RemoveAbandonedTemps() {
  std::vector<std::string> folders;
  const uint16_t files = DictFileCount();
  for (uint16_t f = 1; f <= files; ++f) {
    ScratchScope scope;
    std::string folder = DictFileFolder(f).str();
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
  }
  static constexpr auto kRemoved = Cp1252("Fichero temporal abandonado eliminado: ");
  for (const std::string& folder : folders) {
    // Fresh names of reorganisations, replace imports, restores and chunked
    // copies; and the copies earlier versions of the programs made.
    for (const char* mask : {"t???????.new", "t???????.TMP", ".copy-??????"}) {
      for (const std::string& name : SysDirNames(folder + mask)) {
        if (BlockFileRemoveAbandoned(folder + name) != kOk) continue;
        ScratchScope scope;
        LogAppendLine(LogPath(), StrOf(std::string(kRemoved.view()) + folder + name));
      }
    }
  }
}

// Rebuilds one dictionary file's key index from its record file; a file
// whose record file does not exist has nothing to recover, and none is made.
Status RebuildFile(uint16_t file) {
  DataFileNames names = DictDataFileNames(file);
  DataFileLayout layout = DictFileLayout(file);
  std::string marker = names.marker;
  if (Status s = SettlePairs(names)) return s;
  if (!BlockFileExists(names.records)) {
    LockMarkerClearStale(marker, names.records);
    return kOk;
  }
  // Take the exclusive lock without looking at the marker: a marker that
  // survives while nobody holds the file is the interrupted session's.
  names.marker.clear();
  // Room a killed writer left at the end is cut off, and a partial record
  // left by a cut-off write moves to a side file, so the open check passes
  // and no byte of a record is lost.
  std::string side;
  Status t = RecordTailMoveAt(names.records, layout.record_length, &side);
  if (t && t != kStFileNotFound) return t;
  DataFileStore store;
  Status s = store.Open(names, layout, kOpenExclusive);
  if (s) return s;
  LockMarkerClearStale(marker, names.records);
  s = store.Index().Rebuild();
  Status c = store.Close();
  return s ? s : c;
}

// Holds the file the path names open under an exclusive lock (creating it
// empty when missing): 0; 139 another program holds it; 131 it cannot be
// opened.
Status LockTake(StrPair path) {
  std::unique_ptr<BlockFile>& held = Core().app.session_lock;
  if (held && held->StillAt(path.view())) return kOk;
  held.reset();
  // A file replaced between the open and the lock is opened again: the lock
  // must be on the file that the name gives to others.
  for (int round = 0; round < 3; ++round) {
    auto file = std::make_unique<BlockFile>();
    errno = 0;
    if (file->Open(path.view(), true, true) != kOk) {
      // Named with its folder and the reason: a work folder that cannot be
      // written is the usual cause.
      const int error = errno;
      std::string cause;
      FileErrorStatus(error, &cause);
      static constexpr auto kCannot = Cp1252("no se puede abrir el fichero de estado de la sesión ");
      ScratchScope scope;
      const bool relative = path.len == 0 || (path.at(0) != '/' && path.at(0) != '\\');
      const StrPair shown = relative ? PathFoldDots(SysCurrentDir(), path) : path;
      const std::string note = std::string(kCannot.view()) + std::string((shown.ok() ? shown : path).view()) + " (" +
                               (error ? cause : std::string("no es un fichero")) + ")";
      return ErrIncident(kStFileIo, StrOf(note), false);
    }
    if (file->Lock(BlockLock::kExclusive) != kOk) return kStNetwork;
    if (file->StillAt(path.view())) {
      held = std::move(file);
      return kOk;
    }
  }
  return kStFileIo;
}

}  // namespace

bool SessionLockHeld() {
  const std::unique_ptr<BlockFile>& held = Core().app.session_lock;
  if (!held) return false;
  ScratchScope scope;
  StrPair path = SessionStatePath();
  return path.ok() && held->StillAt(path.view());
}

void SessionLockRelease() {
  AppState& app = Core().app;
  app.session_lock.reset();
  app.session_unsynced = false;
  app.session_synced = false;
  app.session_unclean = false;
}

StrPair SessionStatePath() { return AppPathKinds(StrFromC(kSessionStateFile)); }

int SessionStateRead(StrPair path) {
  char c = 0;
  StrmCount n = StrmReadFilePart(path, 0, 1, &c, 1);
  if (n != 1) return 0;
  return c == '1' ? 1 : 0;
}

Status SessionStateWrite(StrPair path, int digit) {
  if (!path.ok()) return StrError(path);
  if (Status s = LockTake(path)) return s;
  AppState& app = Core().app;
  const char c = static_cast<char>('0' + digit);
  if (!app.session_lock->WriteAt(0, &c, 1)) return kStFileIo;
  // The "open" mark reaches the disk before the first data file is opened
  // for writing (AppSessionMakeDurable); the "closed" mark of a session that
  // did so is synced at once, so that the next start does not take it for
  // cut off.
  app.session_unsynced = true;
  if (digit == 0 && app.session_synced) {
    if (Status s = AppSessionMakeDurable()) return s;
  }
  app.session_stamp = StampOf(path);
  return kOk;
}

Status SessionRecover() {
  const AppStartServices& ui = AppGetStartServices();
  uint16_t files = DictFileCount();
  Status s = kOk;
  for (uint16_t f = 1; f <= files && s == kOk; ++f) {
    ScratchScope scope;
    if (ui.progress_step) ui.progress_step(f, DictFileName(f));
    s = RebuildFile(f);
  }
  // Documents whose save was cut off go back to what they were before it.
  if (!s) s = DocJournalRecoverAll();
  if (!s) RemoveAbandonedTemps();
  if (ui.progress_close) ui.progress_close();
  if (s) return s;
  MsgErrorBox(kOk);
  return kOk;
}

namespace {

// Mode 1 of the check: the lock first, then the state.
Status StartSession(StrPair path) {
  Status s = LockTake(path);
  if (s == kStNetwork) return ErrIncident(s, kSessionBusyText.pair(), false);
  if (s) return s;
  if (SessionStateRead(path) == 0) {
    // A save journal outlives a clean end only when putting its document
    // back failed: it is settled before anything else writes.
    if ((s = DocJournalRecoverAll())) return s;
    return SessionStateWrite(path, 1);
  }
  if (!MsgAskYesNo(MsgText("0115"), true)) return kStCancelled;
  if ((s = SessionRecover())) return s;
  return SessionStateWrite(path, 1);
}

}  // namespace

Status SessionEnd() {
  // Every file closed first: indexes saved, markers removed.
  Status s = DataFileCloseAll();
  if (s == kOk && !AppSessionUnclean()) return SessionStateCheck(0);
  {
    ScratchScope scope;
    static constexpr auto kLeft = Cp1252(
        "La sesión queda abierta: un fichero de datos no se pudo escribir o cerrar entero; el próximo inicio "
        "recupera los ficheros");
    LogAppendLine(LogPath(), StrOf(kLeft.view()));
  }
  SessionLockRelease();
  return s ? s : Status{kStFileIo};
}

Status SessionStateCheck(int mode) {
  if (mode < 0 || mode > 2) return kStDataError;
  ScratchScope scope;
  StrPair path = SessionStatePath();
  if (!path.ok()) return StrError(path);
  if (mode == 2) return StampOf(path) == Core().app.session_stamp ? kOk : Status{kStNetwork};
  if (mode == 0) {
    Status s = SessionStateRead(path) == 1 ? SessionStateWrite(path, 0) : Status{kStNetwork};
    SessionLockRelease();
    return s;
  }
  Status s = StartSession(path);
  if (s) SessionLockRelease();
  return s;
}

}  // namespace eng
