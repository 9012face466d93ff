// What the last command of a record window did, for its status line:
// "Registro grabado" after a maintenance window wrote a record, "Documento
// grabado" after a document was saved (and "anulado" after a delete).
//
// MantNoteSet (text): the note of the window on top. MantNoteFor (window,
// state): the note to show in that window's status line now; the first time
// it is shown it remembers the window's state (every new record's state as
// one), and it goes once the state changes or the next action begins
// (MantNoteEndsWith: any action but the focus moving by itself). Empty when
// there is none. The note lives in the window layer's runtime context.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/winsys/win_types.h"

namespace eng {

inline constexpr std::string_view kMantNoteSaved = "Registro grabado";
inline constexpr std::string_view kMantNoteDeleted = "Registro anulado";
inline constexpr std::string_view kMovsNoteSaved = "Documento grabado";
inline constexpr std::string_view kMovsNoteDeleted = "Documento anulado";

void MantNoteSet(std::string_view text);
std::string MantNoteFor(plat::Hwnd window, uint8_t state);
void MantNoteClear();
// Clears the note for an action the user started (not for the focus
// arriving at a field or the window, which follows every command).
void MantNoteEndsWith(uint16_t code);

}  // namespace eng
