// The main window's status line: what the last menu item that ran a
// procedure ended with ("demo.prx: Proceso Completado Satisfactoriamente";
// a failure is shown in its box as well), on the main window's last row
// (above the key row on the terminal).
//
// MainStatusShow (window, text): the line, made on first use, holds the
// text; an empty text empties it. MainStatusFit (window): after the window
// changed size, the line goes back to its last row and full width. The line
// is hidden with the menu screen's labels while a window with a caption of
// its own is in front (ui/screens/window_procs.cpp).
// MainStatusOfProcedure (command, status): the text for a menu command that
// ran a procedure: the procedure's file (left out when a list chose it),
// ": " and the status's name; nullopt for any other command.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/text/status.h"
#include "core/text/str_pair.h"
#include "platform/winsys/win_types.h"

namespace eng {

void MainStatusShow(plat::Hwnd window, std::string_view text);
void MainStatusFit(plat::Hwnd window);
std::optional<std::string> MainStatusOfProcedure(StrPair command, Status status);

}  // namespace eng
