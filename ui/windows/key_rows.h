// The key rows of the engine's windows: for each kind of window, the keys
// that work in it and what they do there, as the window's own handlers do
// it. A window states its row when it is made (WinCreateKind gives each kind
// its default) or once it knows its shape (a form of one field, a list); the
// terminal shows the active window's row on its last row and never the row
// of a window behind it.
//
//   kMain       the main window: F1 help, F10 the menu, Esc leaves
//   kMaint      maintenance windows: Enter the next field, Ctrl+End saves,
//               PgUp/PgDn the record before or after, F9 a new record, F8
//               deletes, F6 searches, F10 clears the form back to the key
//   kDocument   document and navigation windows (header and lines): Enter the
//               next field, Ctrl+End saves, F9/F8 insert or delete a line,
//               F10/F11 void the document
//   kForm       forms (accept, hook and procedure windows): Enter the next
//               field, and past the last it accepts (the row says both),
//               Ctrl+End accepts, Esc cancels
//   kFormOne    a form of one field: Enter accepts
//   kList       a list to pick from (the chooser's buttons or list, a list
//               window): Up/Down move, Enter picks, Esc cancels
//   kProgress   the progress window: Esc stops what runs
// Hints of rank 0 always show; on a narrow terminal the others give way
// (key_row.h), the least needed first.
#pragma once

#include <cstdint>

#include "platform/winsys/key_row.h"
#include "platform/winsys/win_types.h"

namespace eng {

enum class WinKeys : uint8_t { kNone, kMain, kMaint, kDocument, kForm, kFormOne, kList, kProgress };

const plat::KeyRow& WinKeyRow(WinKeys which);
// The row a window of the kind gets when it is made (kNone: none).
WinKeys WinKindKeys(int kind);
// Gives the window (a top-level window) the row.
void WinSetKeys(plat::Hwnd window, WinKeys which);
// A form's row by the number of fields Enter passes through.
WinKeys WinFormKeys(int editable_fields);

}  // namespace eng
