// The regeneration of the period accumulations and account totals, the
// account totals of a range, and the undoing of a close; each reads its
// window's definition (the parameter string in effect) in its contexts.
//
// AcRegenBalances (from, to), contexts "RESETBAL,REGENBAL,FITACC": the range
//   covers the whole months from the month of `from` to the month of `to`
//   (period records are monthly: a month only partly rebuilt would lose the
//   lines of its other days).
//   RESETBAL  the period records of those months that satisfy COND$ (all of
//             them when it is empty) are deleted;
//   REGENBAL  every journal line of those months runs through the journal's
//             rules with RELOPT%'s slot list (+1 pass, nothing written to the
//             journal), which adds it into the period records again;
//   FITACC    every chart record with a full-length code has SET$ executed
//             on it and is rewritten.
//   The first failure from 128 up stops it.
// AcSetBalances (from, to): every account with movements between the dates
//   gets its debit and credit totals of that range (the chart record is
//   created when missing); accounts without movements keep theirs.
// AcUncloseYear (closing date), contexts "UNCLOSE,UNOPEN,REGEN": the journal
//   lines of the closing date that satisfy UNCLOSE.RD_COND$ and those of the
//   next day that satisfy UNOPEN.RD_COND$ are deleted through the journal's
//   rules (the context's RELOPT% slot list), so that the accumulations and
//   the chart lose them too; an empty RD_COND$ deletes nothing of its day.
//   A deletion failure from 128 up stops before anything else. Then FAPE$
//   moves back a year, REGEN.SET$ runs and the closed year is regenerated.
#pragma once

#include "apps/pelmora/ac_books.h"
#include "apps/pelmora/ac_process.h"
#include "core/numbers/dates.h"
#include "core/text/status.h"

namespace eng::pelmora {

Status AcRegenBalances(const AcBooks& b, DateYmd from, DateYmd to, const AcProgress& progress);
Status AcSetBalances(const AcBooks& b, DateYmd from, DateYmd to, const AcProgress& progress);
Status AcUncloseYear(const AcBooks& b, DateYmd closing, const AcProgress& progress);

}  // namespace eng::pelmora
