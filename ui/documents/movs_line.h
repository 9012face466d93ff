// Editing a document's lines in place: the screen's bounded-range fields are
// laid as edit controls over the current grid row, filled from the current
// line of the lines buffer, and copied back into the line when the user
// leaves it. A line is being edited while the control of the range's first
// field exists; every move of the line cursor commits it first.
//
// Columns: column i of a line is screen field first + i - 1 of the range
// (field i without a range); columns after the last line field are the
// items of LNASSIGN$ (an expression giving the column's text, or a field
// reference of the screen's data file that receives it).
//
// MovsLinsControlLine (screen, code): 31, 32 and 36 commit the edited line;
//   31/32 then move the line cursor (MovsLineStep); then MovsLineChange for
//   31, 32, 35, 37, 39 and 113 shows the line (an existing one from the
//   buffer, one beyond the used lines as a new blank line) and runs
//   FLDUPDATE$. 127 outside the lines where the caller asks for it. Before
//   31 (and, in NAVIGATION mode, where leaving a line writes it, before 32
//   and 36) the line must hold its checks (MovsLineFieldCheck). Down onto a
//   new line of a NAVIGATION window puts the cursor on its first blank field.
// MovsLineFieldCheck (screen): while a line the user typed on is edited, the
//   ALARM$ of each of its editable fields in turn (0 otherwise; a stored
//   line of a NAVIGATION window left as read is not checked), checked
//   before the cursor goes down to the next line and before a save takes the
//   line; the first failure is the answer (shown by the caller with the
//   check's reason), the cursor stays.
// MovsLineCommit (screen, level): copies the fields into the line (the
//   buffer's changed flag when the text changed); in NAVIGATION mode writes
//   the line's record at once (rewrite or add, WRITELINS$ item 2 false: 126
//   and the line blanked); then the line's controls go.
// MovsLineInsert / MovsLineDelete: INS and DEL in state 4 only (else 127),
//   LNINS$/LNDEL$ decide; the line under the cursor is shown again.
// MovsLineTyped (control), MovsLineFieldTyped (field of the current screen):
//   the user changed a field's text (typed, scanned); a line field of the new
//   line being edited makes that line the user's (a new line nobody typed on
//   is neither written nor saved, whatever its fields show). Down from such
//   a line keeps the cursor on it.
// MovsLineUnstored (screen, buffer): the line being edited shows text its
//   line in the buffer does not hold yet (on the new line: text the user
//   typed other than what the line was shown with).
// MovsLineAsShown (screen, buffer): the line being edited is a stored line
//   whose fields show the text they showed when it was shown (not edited);
//   MovsLineCommit writes no such line.
// MovsRunFldUpdate (list): an item naming a screen field refreshes it (116),
//   any other item is executed; the first failure stops.
#pragma once

#include <cstdint>

#include "core/text/status.h"
#include "core/text/str_pair.h"
#include "platform/winsys/win_core.h"
#include "ui/documents/lins_buf.h"
#include "ui/screens/screen_records.h"

namespace eng {

Status MovsLinsControlLine(const ScreenDesc& screen, uint16_t code);
Status MovsLineFieldCheck(const ScreenDesc& screen);
bool MovsLineAsShown(const ScreenDesc& screen, const LinsBuf& buffer);
Status MovsLineCommit(const ScreenDesc& screen, int level);
Status MovsLineStep(uint16_t code, ScreenWin* window);
Status MovsLineChange(const ScreenDesc& screen, uint16_t code, ScreenWin* window);
Status MovsLineEditAt(const ScreenDesc& screen, int level, uint16_t line);
Status MovsLineShowFields(const ScreenDesc& screen, int level, uint16_t line);
Status MovsLineNew(const ScreenDesc& screen, int level, uint16_t line);
Status MovsLineShow(int level);
Status MovsLineRowRefresh(int level);
// 0 unchanged, 1 the line's text changed, or a failure.
Status MovsLineFromFields(LinsBuf* buffer);
// direction 1: fields into the current line; 0: the line into the fields.
Status MovsLineFields(int direction, LinsBuf* buffer);
Status MovsLineInsert(const ScreenDesc& screen, ScreenWin* window, LinsBuf* buffer);
Status MovsLineDelete(const ScreenDesc& screen, LinsBuf* buffer, bool keep);
Status MovsRunFldUpdate(StrPair list);
bool MovsLineUnstored(const ScreenDesc& screen, const LinsBuf& buffer);
void MovsLineTyped(plat::Hwnd control);
void MovsLineFieldTyped(int field);

// MovsSavedBlank (file): the saved copy of the file's record is blank (or
// marked deleted): the line in the record is a new one, no record of the
// file yet.
bool MovsSavedBlank(uint16_t file);

// The line fields of a screen: the bounded range, or every field without one.
uint16_t MovsLineFirst(const ScreenDesc& screen);
uint16_t MovsLineLast(const ScreenDesc& screen);

}  // namespace eng
