/*
 * Implements the Copy and Reorg menu verbs and a folder-browser wrapper over the installed window
 * services. Copy takes a mode and an optional file from its argument and, through Choose, picks a
 * target folder or a file to restore. Then, with the low-level hook swapped and the progress
 * window open, it hands the files to DataFileCopyCompanions. Reorg resolves a table by name or
 * through the chooser and runs DataFileRebuild with the progress tick as its callback.
 * DataInstallMaintenance registers both verbs.
 */
#include "data/scans/maint_verbs.h"

#include <string>

#include "core/files/folders.h"
#include "core/files/os_services.h"
#include "core/files/path_resolve.h"
#include "core/messages/err_register.h"
#include "core/messages/msg_box.h"
#include "core/messages/msg_catalog.h"
#include "core/start/app_verbs.h"
#include "core/start/hooks.h"
#include "core/text/cp1252.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "core/text/str_items.h"
#include "data/dict/dict_query.h"
#include "data/scans/data_file_rebuild.h"
#include "data/scans/maint_copy.h"
#include "data/scans/maint_services.h"

namespace eng {

namespace {

// The dictionary file whose name is the chosen file's base name; 0 for none.
uint16_t DictFileOfBaseName(StrPair chosen) {
  ScratchScope scope;
  StrPair base = PathSplit(chosen, 4);
  if (base.empty()) return 0;
  // The base name is matched case-insensitively against dictionary files 1 to the count, and the
  // first match wins.
  for (uint16_t f = 1; f <= DictFileCount(); ++f) {
    if (PathNameEqualNoCase(DictFileName(f).view(), base.view())) return f;
  }
  return 0;
}

// 163 for a file to restore that is no copy of a dictionary file: its name
// and why, with "no existe" as well when it is not there.
Status NotADataFile(const std::string& chosen) {
  static constexpr auto kMissing = Cp1252(": no existe, y el diccionario no tiene ninguna tabla llamada «");
  static constexpr auto kForeign =
      Cp1252(": no es la copia de un fichero de datos de esta aplicación: el diccionario no tiene ninguna tabla llamada «");
  static constexpr auto kClose = Cp1252("»");
  ScratchScope scope;
  // Whether the chosen path exists picks between the two explanations; both end with the base name
  // between guillemets.
  const bool there = SysFileAttr(StrOf(chosen)) != kStFileNotFound;
  const std::string note = chosen + std::string(there ? kForeign.view() : kMissing.view()) +
                           PathSplit(StrOf(chosen), 4).str() + std::string(kClose.view());
  return ErrIncident(kStDataError, StrOf(note), false);
}

// The pick of step 2: the target folder of a backup, or the file to restore.
Status Choose(uint16_t mode, StrPair given, std::string* folder, uint16_t* file) {
  if (mode == 0) {
    ScratchScope scope;
    StrPair start = PathFolder(kPathBackRel);
    // A kStDataError from making the folder is tolerated; any other failure stops the backup.
    if (Status s = PathMakeDirs(start); s && s != kStDataError) return s;
    *folder = MaintChooseFolder(start, StrPair{}).str();
    // An empty choice from the browser counts as cancelled.
    return folder->empty() ? Status{kStCancelled} : Status{kOk};
  }
  std::string chosen = given.str();
  // With item 2 given, the dialog is skipped and the given text is the chosen file.
  if (chosen.empty()) {
    const MaintServices& ui = MaintGetServices();
    if (!ui.choose_file) return kStNotAvailable;
    ScratchScope scope;
    if (Status s = ui.choose_file(StrPair{}, &chosen)) return s;
    // A dialog that answers 0 but returns no name is also treated as cancelled.
    if (chosen.empty()) return kStCancelled;
  }
  ScratchScope scope;
  *file = DictFileOfBaseName(StrOf(chosen));
  if (*file == 0) return NotADataFile(chosen);
  *folder = PathSplit(StrOf(chosen), 3).str();
  return kOk;
}

// Hook 23 during a restore: the progress window's tick.
Status RestoreTick() { return MaintProgressTick(); }

Status CopyVerb(StrPair argument) {
  ScratchScope scope;
  // A negative mode wraps when cast, e.g. -1 becomes 65535, which MaintBackupRestore rejects with
  // kStDataError.
  int16_t mode = StrItemInt(argument, ',', 1);
  return MaintBackupRestore(uint16_t(mode), StrItem(argument, ',', 2));
}

}  // namespace

StrPair MaintChooseFolder(StrPair start, StrPair title) {
  std::string from = start.empty() ? SysCurrentDir().str() : start.str();
  std::string caption = title.empty() ? MsgText("0049").str() : title.str();
  const MaintServices& ui = MaintGetServices();
  // Without an installed browser, the start folder is returned as if it had been confirmed.
  if (!ui.choose_folder) return ScratchText(from);
  std::string chosen = ui.choose_folder(StrOf(from), StrOf(caption));
  // ScratchText copies the local string into scratch storage, so the returned StrPair outlives it.
  return ScratchText(chosen);
}

Status MaintBackupRestore(uint16_t mode, StrPair chosen) {
  if (mode == 2) {
    MsgErrorBox(kStNotAvailable);
    return kOk;
  }
  if (mode > 2) return kStDataError;
  std::string here = SysCurrentDir().str();
  std::string folder;
  uint16_t file = 0;
  Status s = Choose(mode, chosen, &folder, &file);
  // The current folder is put back right after the pick, whether or not the pick succeeded, so any
  // folder change made during it is undone.
  if (!here.empty()) SysChangeDir(StrOf(here));
  if (s) return s;

  // The low-level hook is saved here and put back after the copies.
  const HookEntry saved = HookGet(kHookLowLevel);
  if (mode == 0) HookSetFn(AppFunctionsGet().task_low_level, kHookLowLevel);
  else HookSetFn(&RestoreTick, kHookLowLevel);
  const uint16_t files = DictFileCount();
  // The progress window's step count is the file count for a backup and 0 for a restore.
  MaintProgressOpen(mode == 0 ? files : 0);
  if (mode == 0) {
    for (uint16_t f = 1; f <= files; ++f) {
      ScratchScope scope;
      s = DataFileCopyCompanions(f, StrOf(folder), 0, nullptr);
      // Only a status above kStFirstError stops the loop; lower answers let it go on, and s keeps
      // the last file's status.
      if (s > kStFirstError) break;
    }
  } else {
    ScratchScope scope;
    s = DataFileCopyCompanions(file, StrOf(folder), 1, nullptr);
  }
  MaintProgressClose();
  HookSet(saved, kHookLowLevel);
  // Only a full success shows the confirmation box.
  if (s == kOk) MsgErrorBox(kOk);
  return s;
}

Status MaintReorgTable(StrPair argument) {
  uint16_t file = 0;
  std::string named;
  {
    ScratchScope scope;
    StrPair name = StrTrim(argument, 3);
    // A non-empty trimmed argument names the table directly; an unknown name leaves file 0 and
    // reaches the error below with that name.
    if (!name.empty()) {
      named = name.str();
      file = DictFileByName(name);
    } else {
      const MaintServices& ui = MaintGetServices();
      if (!ui.choose_table) return kStNotAvailable;
      file = ui.choose_table(MsgText("0085"));
      if (file == 0) return kStCancelled;
    }
  }
  // A chooser answer that is non-zero but undefined also lands here, with an empty name in the
  // note.
  if (file == 0 || !DictFileDefined(file)) {
    static constexpr auto kNoTable = Cp1252("Reorg: el diccionario no tiene ninguna tabla llamada «");
    static constexpr auto kClose = Cp1252("»");
    const std::string note = std::string(kNoTable.view()) + named + std::string(kClose.view());
    return ErrIncident(kStFileNotFound, StrOf(note), false);
  }
  MaintProgressOpen(4);
  // The lambda ignores the count and the key and passes the tick's answer back, so a non-zero tick
  // stops the rebuild.
  Status s = DataFileRebuild(file, [](int64_t, StrPair) { return MaintProgressTick(); });
  MaintProgressClose();
  if (s == kOk) MsgErrorBox(kOk);
  return s;
}

void DataInstallMaintenance() {
  // Registers the Copy and Reorg verb handlers with the application's verb service.
  AppVerbServiceSet(kVerbCopy, &CopyVerb);
  AppVerbServiceSet(kVerbReorg, &MaintReorgTable);
}

}  // namespace eng
