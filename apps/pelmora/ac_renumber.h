// The renumbering of journal entries over a range of days, driven by the
// renumbering window's definition (the parameter string in effect): OPEN$
// names the files whose records carry an entry number (its items
// "name;mode"), STRUCT$ the entry field of each, item by item ("FIELD" or
// "FIELD;mask"); the last file of the list is the one whose entries are
// walked, on its key INDEX% (1 when 0), which begins with the date. Without
// a list the journal alone, with its entry field.
//
// AcRenumberEntries (from, to, first): day by day, the entries of the walked
// file get the numbers first, first + 1, ... in key order; every record of
// every listed file of that day carrying an entry's old number gets its new
// one (their keys begin with the date), and every line keeps its entry, its
// line number and its place. Entries already numbered so are left alone
// (0 also when nothing needed a new number). The relational-update rules
// are off meanwhile (a number does not change any total) and back as they
// were on every way out.
#pragma once

#include <cstdint>

#include "apps/pelmora/ac_books.h"
#include "apps/pelmora/ac_process.h"
#include "core/numbers/dates.h"
#include "core/text/status.h"

namespace eng::pelmora {

Status AcRenumberEntries(const AcBooks& b, DateYmd from, DateYmd to, int32_t first, const AcProgress& progress);

}  // namespace eng::pelmora
