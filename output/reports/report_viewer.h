// The report viewer: the console device "CON" writes its text to a
// temporary file; when the device ends, the whole file (below 64 MB, else
// 146 and no window) is shown read-only in a window of its own (captioned
// "Informe", class "Report") that runs modally over the window on top. A
// text file written with /VW when no viewer program is installed is shown
// the same way, captioned with the file's path. A row of buttons above the
// text (the captions of string list 0 element 9, else message 0020) closes
// it and sets _CUREDFLD to the button's position; Esc closes it without.
// Its key row names the keys that move through the text; F1 says the same
// in a box (and, with buttons of the caller's own, that the mouse presses
// them). The viewer stands on plat::WinSystem (OutputConfig::win); the
// window manager of the window layer may install its window stack as a
// ViewerWindowHost, otherwise the active window is the owner and the viewer
// runs its own loop.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/text/cp1252.h"
#include "core/text/status.h"
#include "output/devices/output_state.h"

namespace eng {

inline constexpr uint64_t kViewerMaxBytes = 0x4000000;
inline constexpr int kViewerEditId = 100;
inline constexpr int kViewerButtonBase = 3000;
inline constexpr std::string_view kViewerCaption = "Informe";
inline constexpr std::string_view kViewerHelpCaption = "Ayuda";
inline constexpr auto kViewerLegend = Cp1252("F1 ayuda   Flechas línea   RePág/AvPág página   Inicio/Fin   Esc cerrar");
// The page of a file's device that names none.
inline constexpr uint16_t kViewerDefaultWidth = 80;
inline constexpr uint16_t kViewerDefaultLines = 66;

// Installs the window system and (optionally) the window stack of the viewer.
void ReportWinSetWindows(plat::WinSystem* ws, ViewerWindowHost* host);
// Creates the viewer over the text (disabled owner, buttons, the EDIT),
// shown from its first line; the blank lines that pad its last page are
// left out. 0xFFFF when no window system is installed or the window cannot
// be made.
Status ReportWinCreate(uint16_t dev_width, uint16_t dev_lines, std::string_view text, plat::Hwnd* out,
                       std::string_view caption = kViewerCaption);
// Searches the viewer's text for the bytes from the line after the first
// shown one (from the first line when from_top), wrapping round to the
// start; the line found is scrolled to the top. Its index, or -1.
long ReportWinFind(plat::Hwnd viewer, std::string_view needle, bool from_top);

}  // namespace eng
