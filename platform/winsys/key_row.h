// A window's key row: the keys that work in the window and what each does
// there ("Enter siguiente campo", "Esc salir"), drawn on the terminal's last
// row while the window is active (WinSystem::SetKeyRow). A window states its
// own keys; it never shows those of the window behind it.
//
// KeyRowText lays a row out in a number of cells: each hint as its key, a
// blank and its action (the key alone when the action is empty), in the
// row's order, three blanks between hints when they fit, else two. When
// even then the row is longer than the cells, hints are left out, the
// highest rank first and, among equal ranks, the rightmost first, until it
// fits; hints of rank 0 always stay: when they alone do not fit with two
// blanks, one blank separates them (and the drawing cuts what is left).
#pragma once

#include <string>
#include <vector>

namespace plat {

struct KeyHint {
  std::string key;     // as the user presses it: "Enter", "Ctrl+Fin", "F9/F8" (code page 1252)
  std::string action;  // what it does there: "siguiente campo"
  int rank = 0;        // 0 always shown; higher ranks give way first on a narrow terminal
  bool operator==(const KeyHint&) const = default;
};

using KeyRow = std::vector<KeyHint>;

std::string KeyRowText(const KeyRow& row, int cells);

}  // namespace plat
