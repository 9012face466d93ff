/*
 * Starts and stops an application run. AppInitCore sets up variables, built-ins, hooks and locale
 * texts, then stores the command line. AppStartPhases calls phase 1, fills in the language,
 * identity and folders, reloads the message catalogue, loads the dictionary and fonts, may show
 * the About box, and calls phase 2. AppStart and AppStartArgv wrap both steps with instance setup
 * and an error box, and AppShutdown calls phase 3 and frees the variables. All settings are
 * elements of the sl::kSettings string list, and the order matters because the catalogue and
 * dictionary lookups read the language and folders set before them.
 */
#include "data/records/app_start.h"
#include "data/scans/maint_verbs.h"
#include "data/scans/stat_scan.h"
#include "data/trans/trans_verb.h"

#include <string>

#include "core/builtins/fn_builtins.h"
#include "core/expr/exp_eval.h"
#include "core/expr/exp_parm_file.h"
#include "core/files/folders.h"
#include "core/files/os_services.h"
#include "core/files/path_resolve.h"
#include "core/files/streams.h"
#include "core/messages/err_names.h"
#include "core/messages/err_register.h"
#include "core/messages/msg_box.h"
#include "core/messages/msg_catalog.h"
#include "core/numbers/date_text.h"
#include "core/numbers/fmt_locale.h"
#include "core/start/cmd_line.h"
#include "core/start/help.h"
#include "core/start/hooks.h"
#include "core/store/dyn_strings.h"
#include "core/store/runtime.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/store/var_store.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "core/text/str_items.h"
#include "data/dict/dict_load.h"
#include "data/dict/dict_query.h"
#include "data/dict/field_ref.h"
#include "data/records/fn_records.h"
#include "data/records/record_statements.h"

namespace eng {

namespace {

// Resets the last error and the incident text, so a later failure reports only its own.
void ClearErrors() {
  ErrSetLast(2, 0, 0, 0);
  ErrIncident(kOk, StrPair{}, false);
}

StrPair Setting(uint16_t n) { return DynStrGet(sl::kSettings, n); }

// (0, 0): the number and date locale texts of the message catalogue, and the
// formatter pointed at them.
Status SetLocaleTexts() {
  ScratchScope scope;
  std::string text(MsgText("0019").view());
  text += '\0';
  text.append(MsgText("0117").view());
  text += '\0';
  text += ' ';
  Status s = DynStrSet(sl::kSettings, sl::kLocaleText, StrOf(text));
  // The formatter is pointed at the texts even when storing them failed; the store's status is
  // returned.
  FmtSetLocale();
  return s;
}

// The catalogue is first consulted before the language and the application
// folders are known; look for it again under them. A catalogue that is found
// but cannot be used leaves the built-in texts in force and is reported.
void ReloadCatalogue() {
  MsgCatalogReset();
  Status s = MsgCatalogLoad();
  // The locale texts are rebuilt from whichever catalogue is now in force, loaded or built-in.
  SetLocaleTexts();
  if (StatusIsError(s)) {
    ScratchScope scope;
    StrPair lang = Setting(sl::kLanguage);
    // The incident names the catalogue file that was looked for, with "*" for an empty or
    // unreadable language; for example, language "DE" gives KV_LANG_DE.MSJ.
    std::string name = "KV_LANG_" + std::string(lang.ok() && !lang.empty() ? lang.view() : "*") + ".MSJ";
    ErrIncident(s, StrOf(name), false);
    // The last error is set only so that the box shows it, then cleared so that the start carries
    // on.
    ErrSetLast(1, kModStreams, s, s);
    MsgErrorBox(s);
    ErrSetLast(2, 0, 0, 0);
  }
}

// Loads when kStartLoadDict is set, or when kStartDictIfRenamed is set and the stored identity
// differs from the given one. A prefix shorter than two characters leaves kStLoadStr.
// kStartDictOptional turns kStLoadStr and kStFileNotFound into kOk, and only a successful load
// goes on to make the per-file variables.
Status LoadDictionary(uint8_t flags, StrPair identity) {
  ScratchScope scope;
  bool load = (flags & kStartLoadDict) != 0;
  if (!load && (flags & kStartDictIfRenamed)) load = Setting(sl::kIdentity).view() != identity.view();
  if (!load) return kOk;
  ClearErrors();
  std::string prefix(AppPrefix().view());
  Status s = kStLoadStr;
  if (prefix.size() >= 2) {
    uint16_t before = DictFileCount();
    s = DictLoad(Setting(sl::kAppFolder), StrOf(prefix), StrOf(""));
    // The single retry from the data path; a load that already defined files
    // is not repeated on top of them.
    if (s && DictFileCount() == before) {
      // Mode 2 overwrites the application folder with DPATH, or with "..\APPS" against the current
      // folder.
      AppSetFolders(2);
      ClearErrors();
      s = DictLoad(Setting(sl::kAppFolder), StrOf(prefix), StrOf(""));
      // The application's own catalogue lies in that folder too.
      if (s == kOk) ReloadCatalogue();
    }
  }
  if ((flags & kStartDictOptional) && (s == kStLoadStr || s == kStFileNotFound)) s = kOk;
  if (s == kOk) s = ExpFileNumberVars();
  return s;
}

}  // namespace

Status AppSetEnvEntry(uint16_t n, StrPair text, bool overwrite) {
  if (!overwrite) {
    StrPair old = Setting(n);
    if (old.ok() && !old.empty()) return kOk;
  }
  return DynStrSet(sl::kSettings, n, text);
}

// Only the low two bits choose the kind; bit 8 asks for the backup folder. In mode 1 an
// application folder already set is kept.
Status AppSetFolders(uint16_t mode) {
  ScratchScope scope;
  uint16_t kind = mode & 3;
  if (kind != 1 && kind != 2) return kStDataError;
  Status s = kOk;
  if (kind == 1) {
    s = AppSetEnvEntry(sl::kAppFolder, PathProgram(2), false);
  } else {
    std::string path(CmdOption(kOptDPath).view());
    // An empty path, or one beginning with '.', is taken relative to the current folder.
    if (path.empty() || path[0] == '.') {
      if (path.empty()) path = "..\\APPS";
      path = std::string(PathFoldDots(SysCurrentDir(), StrOf(path)).view());
    }
    // An existing folder is named as it is on disk ("apps" for the "APPS"
    // looked for), so that messages and the About box name what the user
    // finds there.
    if (const ResolvedPath found = PathResolve(path); found.status == kOk && found.exists) path = found.path;
    s = AppSetEnvEntry(sl::kAppFolder, StrOf(path), true);
  }
  if (s) return s;
  // The help folder is overwritten only in mode 2.
  s = AppSetEnvEntry(sl::kHelpFolder, PathFolder(kPathHelp), kind == 2);
  if (s) return s;
  if (mode & 8) {
    StrPair backup = PathFolder(kPathBackup);
    if (!backup.empty() && SysFileAttr(backup) == kStFileNotFound) PathMakeDirs(PathJoin(backup, StrOf("x")));
  }
  return kOk;
}

Status AppSetIdentity(StrPair identity, StrPair title) {
  ScratchScope scope;
  StrPair trace = CmdOption(kOptTrace);
  // _TRACE is item 1 of the TRACE option with bit 1 forced on; for example, "256" gives 257.
  SysVarSet(kVarTrace, static_cast<int16_t>(StrItemInt(trace, ',', 1) | 1));
  std::string id(CmdOption(kOptApName).view());
  if (id.empty()) id = std::string(identity.view());
  // The family part after ':' in the previous identity is carried over. Example: a previous
  // "ABC:F1", no APNAME and identity "XY" give "XY:F1".
  StrPair family = StrItem(Setting(sl::kIdentity), ':', 2);
  if (family.ok() && !family.empty()) {
    id += ':';
    id.append(family.view());
  }
  if (Status s = DynStrSet(sl::kSettings, sl::kIdentity, StrOf(id))) return s;
  if (title.ok() && !title.empty()) {
    if (Status s = DynStrSet(sl::kSettings, sl::kTitle, title)) return s;
  }
  return AppSetFolders(1);
}

Status AppStartAbout(Status status) {
  // The About box appears only with bit 0x100 set and bit 0x10 clear; the status passes through
  // untouched.
  uint16_t trace = SysVarBits(kVarTrace);
  if ((trace & 0x100) && !(trace & 0x10)) {
    ScratchScope scope;
    HelpAboutBox(StrOf(std::to_string(SysVarGet(kVarPrecis))));
  }
  return status;
}

Status AppInitCore(uint16_t count, StrPair line, const char* const* argv) {
  // Variables come first; every later installer and the command-line store rely on them.
  if (Status s = VarInitSystem()) return s;
  // The value built-ins, before any procedure or configuration file can run.
  if (Status s = FnInstallValueBuiltins()) return s;
  const AppStartServices& ui = AppGetStartServices();
  if (ui.field_provider) HookSetFn(ui.field_provider, kHookFieldProvider);
  FmtDateInstallLog();
  DataInstallFieldAccess();
  DataInstallRecordBuiltins();
  DataInstallRecordStatements();
  DataInstallMaintenance();
  DataInstallTransactions();
  StatRegister();
  if (Status s = SetLocaleTexts()) return s;
  ScratchScope scope;
  // kStartLineText takes line as one text; any other count rebuilds the text from argv.
  StrPair text = count == kStartLineText ? line : CmdLineFromArgv(count, argv);
  if (!text.ok()) return StrError(text);
  return CmdLineStore(text);
}

Status AppStartPhases(StrPair identity, StrPair title, uint8_t flags, AppPhaseCallback phase) {
  Status s = kOk;
  // The phase number packs the flags above a step number; for example, flags 2 give 33 here and 34
  // for phase 2.
  if (phase) s = phase(static_cast<uint16_t>(flags * 16 + 1));
  if (s == kOk) {
    StrPair lang = Setting(sl::kLanguage);
    if (!lang.ok() || lang.empty()) AppCallDefaultLanguage();
  }
  if (s == kOk) s = AppSetIdentity(identity, title);
  if (s == kOk) ReloadCatalogue();
  if (s == kOk) s = LoadDictionary(flags, identity);
  if (s == kOk) {
    const AppStartServices& ui = AppGetStartServices();
    if (ui.font_cfg_load) ui.font_cfg_load();
  }
  // Runs whatever the status, and hands it on unchanged.
  s = AppStartAbout(s);
  // Phase 2 also runs after kStLoadStr, and its result replaces the status.
  if ((s == kOk || s == kStLoadStr) && phase) s = phase(static_cast<uint16_t>(flags * 16 + 2));
  if (s == kOk) ClearErrors();
  return s;
}

Status AppStartSteps(uint16_t count, StrPair line, const char* const* argv, StrPair identity, StrPair title,
                     uint8_t flags, AppPhaseCallback phase) {
  Status s = AppInitCore(count, line, argv);
  if (s) return s;
  return AppStartPhases(identity, title, flags, phase);
}

namespace {

Status StartShown(void* instance, uint16_t count, StrPair line, const char* const* argv, StrPair identity,
                  StrPair title, uint8_t flags, AppPhaseCallback phase) {
  const AppStartServices& ui = AppGetStartServices();
  if (ui.init_instance) ui.init_instance(instance);
  Status s = AppStartSteps(count, line, argv, identity, title, flags, phase);
  // Only statuses above kStDetailText are shown in a box; all are returned.
  if (s > kStDetailText) MsgErrorBox(s);
  return s;
}

}  // namespace

Status AppStart(void* instance, StrPair command_line, StrPair identity, StrPair title, uint8_t flags,
                AppPhaseCallback phase) {
  return StartShown(instance, kStartLineText, command_line, nullptr, identity, title, flags, phase);
}

Status AppStartArgv(void* instance, int argc, const char* const* argv, StrPair identity, StrPair title,
                    uint8_t flags, AppPhaseCallback phase) {
  // A count of kStartLineText or more is refused so that it cannot be read as the one-text form.
  if (argc < 1 || argc >= kStartLineText || argv == nullptr) return kStDataError;
  return StartShown(instance, static_cast<uint16_t>(argc), StrPair{}, argv, identity, title, flags, phase);
}

// Items are split on ',' and an optional mode follows ';'. Example: "A.DAT;1,B.DAT" loads A with
// mode 1 and B with mode 0. Empty items are skipped, and the first failure ends the list before
// the language variables are loaded.
Status AppLoadConfigFiles(StrPair list) {
  if (!list.ok()) return StrError(list);
  uint16_t n = StrItemCount(list, ',');
  for (uint16_t i = 1; i <= n; ++i) {
    ScratchScope scope;
    StrPair item = StrItem(list, ',', i);
    if (!item.ok() || item.empty()) continue;
    StrPair name = StrItem(item, ';', 1);
    int mode = StrItemCount(item, ';') > 1 ? StrItemInt(item, ';', 2) : 0;
    if (Status s = ExpLoadParmFile(name, mode)) return s;
  }
  return AppLoadLangVars();
}

// A missing file, or one that cannot be opened, gives kOk. Each line "name=number" assigns the
// message text of that number to the variable named; for example, "TITLE = 0042" sets TITLE to
// message 0042.
Status AppLoadLangVars() {
  ScratchScope scope;
  std::string name = std::string(AppPrefix().view()) + "LANGVARS.DAT";
  StrPair path = PathFindFile(Setting(sl::kAppFolder), StrOf(name));
  if (!path.ok() || path.empty()) return kOk;
  uint16_t stream = StrmOpen(path, 8);
  if (stream == kStrmNone) return kOk;
  Status result = kOk;
  for (;;) {
    ScratchScope line_scope;
    StrPair line = StrmReadLine(stream, kStrmHere, kStrmLine);
    if (!line.ok()) {
      // kStDiskIo ends the reading without being reported; any other read error becomes the
      // result.
      if (StrError(line) != kStDiskIo) result = StrError(line);
      break;
    }
    if (line.empty()) continue;
    StrPair var = StrTrim(StrItem(line, '=', 1), 3);
    // Only the number: a reference with text after it would be its own default.
    std::string number(StrTrimSet(StrItem(line, '=', 2), 3, StrOf(" \t\r")).view());
    StrPair text = MsgText(number.c_str());
    StrPair statement = ExpMakeAssignment(var, text);
    // Each line overwrites the result, so a later good line hides an earlier failure.
    result = statement.ok() ? ExpExecute(statement) : StrError(statement);
  }
  StrmClose(stream);
  return result;
}

// VarShutdown runs even when phase 3 fails. The first non-zero of run status, phase 3 and freeing
// is kept, and it is returned only from kStFirstError up; for example, a run status of 0 and a
// phase 3 warning below that give 0.
Status AppShutdown(AppPhaseCallback phase, Status run_status) {
  Status p = phase ? phase(3) : kOk;
  Status v = VarShutdown();
  Status first = run_status ? run_status : (p ? p : v);
  return first >= kStFirstError ? first : kOk;
}

}  // namespace eng
