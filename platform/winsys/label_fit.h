// Labels fitted to the cells they are given, shortened by rules a person can
// follow rather than cut at whatever cell the room ends on.
//   FitButtonLabel (label, cells): a label that fits stays as it is. One of
//   several words keeps its last word and shortens the words before it to
//   their initial and a point ("Anular Lin." in 6 cells is "A.Lin."); a word
//   still too long keeps its first letters and ends with a point ("Cancelar"
//   in 6 cells is "Cance.").
//   FitCaption (caption, cells): a caption made of parts separated by "|"
//   drops whole parts from its end until it fits; a first part still too long
//   keeps its first letters and ends with an ellipsis (code page 1252 0x85).
// Texts are code page 1252 bytes, one cell each.
#pragma once

#include <string>
#include <string_view>

namespace plat {

std::string FitButtonLabel(std::string_view label, int cells);
std::string FitCaption(std::string_view caption, int cells);

}  // namespace plat
