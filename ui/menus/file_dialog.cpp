/*
 * Runs the platform's open/save file dialog and the folder browser, but first asks the INPUT
 * script for an answer through ScriptDialogAnswer, and journals whatever was chosen. FileDlgSelect
 * takes the filter, initial name and extension from the kind's spec and hands them to FileDlgRun.
 * FileDlgRun calls the local Ask only when the script gave no line and did not end. Ask builds a
 * request owned by the top window and, with the keep-folder flag, restores the current directory
 * after the dialog. Results are returned as scratch text.
 */
#include "ui/menus/file_dialog.h"

#include <vector>

#include "core/files/os_services.h"
#include "core/text/scratch_arena.h"
#include "platform/controls/dlg_file.h"
#include "platform/controls/dlg_folder.h"
#include "ui/accept/script_io.h"
#include "ui/windows/ui_state.h"
#include "ui/windows/win_stack.h"

namespace eng {

// Each comma becomes a NUL and two NULs are appended, so "A,B" becomes A, NUL, B, NUL, NUL.
std::string FileDlgFilterBytes(StrPair filter) {
  std::string bytes = filter.str();
  for (char& c : bytes)
    if (c == ',') c = '\0';
  bytes.push_back('\0');
  bytes.push_back('\0');
  return bytes;
}

// The default extension is passed only for a save dialog, and the title is left empty.
StrPair FileDlgSelect(bool save, uint16_t flags) {
  const FileDlgKindSpec spec = FileDlgSpecOf(flags);
  return FileDlgRun(save, save ? StrOf(spec.ext) : StrPair{}, StrOf(spec.initial), flags, StrOf(spec.filter),
                    StrPair{});
}

namespace {

// A leading slash or backslash, or a colon in second place, counts as absolute: "C:x" does, "x/y"
// does not.
bool IsAbsolute(const std::string& path) {
  return !path.empty() && (path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':'));
}

// The platform's dialog; the chosen path, empty when cancelled.
std::string Ask(bool save, StrPair default_ext, StrPair initial, uint16_t flags, StrPair filter, StrPair title) {
  plat::WinSystem* ws = UiWs();
  if (!ws) return {};
  plat::FileDlgRequest r;
  r.save = save;
  r.title = title.str();
  r.default_ext = default_ext.str();
  // The name is cut to one below the buffer size so that it fits with its terminator.
  r.initial_name = initial.str().substr(0, kFileDlgBuffer - 1);
  r.owner = WinTop();
  r.filters = FileDlgFilters(filter.str());
  std::string here;
  // The directory is recorded only with this flag; an empty record means nothing is restored after
  // the dialog.
  if (flags & kFileDlgKeepFolder) {
    ScratchScope scope;
    here = SysCurrentDir().str();
  }
  std::string chosen = plat::RunFileDialog(*ws, r);
  if (!here.empty()) {
    ScratchScope scope;
    SysChangeDir(StrOf(here));
  }
  return chosen;
}

}  // namespace

StrPair FileDlgRun(bool save, StrPair default_ext, StrPair initial, uint16_t flags, StrPair filter, StrPair title) {
  std::string chosen;
  const ScriptInput scripted = ScriptDialogAnswer(&chosen);
  // The script's end cancels without opening the dialog and without writing to the journal.
  if (scripted == kScriptEnd) return ScratchText("");
  if (scripted == kScriptNone) chosen = Ask(save, default_ext, initial, flags, filter, title);
  // The name buffer holds 383 characters: a longer path cannot be returned.
  if (chosen.size() >= kFileDlgBuffer) chosen.clear();
  ScriptJournalAnswer(chosen);
  return ScratchText(chosen);
}

StrPair FileDlgChooseFolder(StrPair start, StrPair title) {
  std::string chosen;
  const ScriptInput scripted = ScriptDialogAnswer(&chosen);
  if (scripted == kScriptLine && !IsAbsolute(chosen)) {
    // A folder named from the current one, as the browser would give it.
    ScratchScope scope;
    chosen = SysCurrentDir().str() + "/" + chosen;
  }
  // Here the script either ended or gave nothing. In a run without a person, even the script's end
  // takes the start folder. With a person, the end cancels without a journal entry.
  if (scripted != kScriptLine) {
    plat::WinSystem* ws = UiWs();
    if (!ScriptAttended()) {
      // Nobody to ask, and no line that names another: the folder
      // proposed, as its Ok would take it.
      chosen = start.str();
    } else if (scripted == kScriptEnd) {
      return ScratchText("");
    } else if (ws) {
      plat::FolderDlgRequest r;
      r.title = title.str();
      r.start = start.str();
      r.owner = WinTop();
      chosen = plat::RunFolderDialog(*ws, r);
    }
  }
  ScriptJournalAnswer(chosen);
  return ScratchText(chosen);
}

}  // namespace eng
