// The file dialog for definition files, and the folder browser.
//
// FileDlgSelect (save, flags): the dialog for the kind flags & 0x3F, with
//   what the kind proposes (core/files/file_dlg_kinds.h: filter, initial
//   name, and on save the default extension); 0x80 puts the current folder
//   back afterwards (the dialog never changes it anyway).
// FileDlgRun (save, default extension, initial name, flags, filter, title):
//   the platform's open or save dialog, owned by the top window, in the
//   current folder. The chosen path, or the empty text when cancelled, or
//   when the path does not fit the 384-byte name buffer (383 characters).
// FileDlgFilterBytes (filter): the filter as the dialog record holds it:
//   every "," a NUL and one more NUL at the end.
// FileDlgChooseFolder (start, title): the folder browser; the chosen folder,
//   or the empty text when cancelled. In a run without a person (no
//   terminal) it takes the start folder, as its Ok would, unless a script
//   line names another.
// Both take their answer from the INPUT script first (ui/accept/script_io.h,
//   ScriptDialogAnswer: a line is the path, the script's end cancels) and
//   write what was chosen to the OUTPUT journal.
// Results are new scratch entries.
#pragma once

#include <cstdint>
#include <string>

#include "core/files/file_dlg_kinds.h"
#include "core/text/str_pair.h"

namespace eng {

inline constexpr size_t kFileDlgBuffer = 384;

StrPair FileDlgSelect(bool save, uint16_t flags);
StrPair FileDlgRun(bool save, StrPair default_ext, StrPair initial, uint16_t flags, StrPair filter, StrPair title);
std::string FileDlgFilterBytes(StrPair filter);
StrPair FileDlgChooseFolder(StrPair start, StrPair title);

}  // namespace eng
