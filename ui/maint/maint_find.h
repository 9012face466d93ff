// Find by fields in a maintenance window (F6, Buscar): an accept form with
// one field per field of the screen's data file ("Selección de Campos");
// Ok searches the file from the current record (included) to its end and
// then from its first record, so that a record that matches is found
// wherever the window stands. A number matches when it equals the one
// typed; a text field matches when it begins with the text typed, in
// capitals or not ("bodegas" finds "Bodegas Ruiz"; a "*" typed first makes
// it "contains", as the expressions' "==" reads it).
//
// MantFindByFields: found, the record is shown (every field refreshed) and
// the result is 0; not found, the file moves to its first record, the form
// is emptied (the window goes back to the key: no record it does not show
// can be changed by what is typed next), the search's status is shown with
// its item of message 0023 ("Fin de fichero") and returned. A cancelled or
// failed form answers its own status and searches nothing. The window
// record current before the form is current again afterwards.
#pragma once

#include <string>

#include "core/text/status.h"
#include "core/text/str_pair.h"

namespace eng {

// The accept definition of the file's fields: "'NAME:':'A20':NAME{}==" per
// field (type letter and length), joined with ",".
std::string MantFindDefinition(uint16_t file);
// The search's condition from the form's values (each quoted, in field
// order): a text field's value compares its beginning; 0 or the status of a
// value that cannot be compared (a number with letters: 147).
Status MantFindFilter(uint16_t file, StrPair values, std::string* filter);
Status MantFindByFields();

}  // namespace eng
