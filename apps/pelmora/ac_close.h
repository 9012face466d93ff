// The year-end close: eight steps, run in order, each in its parameter
// context of the close window's definition (the parameter string in effect),
// so that the accounting rules live in the definition and this code supplies
// the walk. The fiscal year runs from FAPE$ to _FINI$; the next one opens
// on _FFIN$.
//
//   k  context  switch  work                                  log label
//   1  AMOR     _AMOR   parameter file PLAMORT.PRC            Amortization
//   2  STOCK    _EXIS   parameter file PLSTOCK.PRC            Stocks
//   3  TAX      _TASA   parameter file PLTAXES.PRC            Taxes
//   4  LOWI     _PEGA   regularisation of the layout's lines  Loss & Profits
//   5  RESET    _CIER   the chart rewritten by WR_EXP$        Reset Accounts
//   6  CLOSE    _CIER   a closing line per account            Close Year
//   7  OPEN     _APER   an opening line per chart record      Open Year
//   8  REGEN    1       account totals of the new year        Set account balances
//
// A step runs when its switch evaluates true: its SET$ runs first (with the
// journal as the current file), and "CLOSEYEAR.LOG" gets the step's line
// with "(Proceso en progreso.....)"; a step whose switch is false is logged
// with "(Cancelado por el Usuario)"; after a step its line is logged again
// with the status's name ("Proceso Completado Satisfactoriamente" for 0).
// The first failing step stops the close: the later steps neither run nor
// are logged, FAPE$ stays. When all succeeded FAPE$ becomes _FFIN$.
//
// Journal lines are written from the step's WR_EXP$, a write condition in
// which "%AMNT%", "%DESC%" and "%ACCT%" are replaced by the amount (the
// balance to cancel: positive for a debit balance), the name of the
// description variable and the account; the journal's record is blank
// before each, and a false condition writes nothing (an amount of 0). A
// missing WR_EXP$ is 163 ("WR_EXP$ No definido"). The lines go through the
// journal's rules with the context's RELOPT% slot list, so that later steps
// see them in the period accumulations.
//   LOWI   for each line of balance layout 2 (_EABR not 0) or 4, every
//          account with movements of each "code;mode" item of its account
//          list is cancelled (description _CPTG$), and the line's total goes
//          to _CTAP$ as a counter-line of the opposite sign.
//   RESET  the chart is rewritten record by record after WR_EXP$ ran on it
//          (a transaction in batch mode, its rules off).
//   CLOSE  every account with movements in the year is cancelled (_CPTC$).
//   OPEN   each chart record whose RD_COND$ holds gets a line of the amount
//          RD_EXP$ gives (_CPT1$); none at all is 127.
//   REGEN  AcSetBalances from _FFIN$ to a year after _FINI$.
//
// Before the first step the books of the year are checked: an entry whose
// debits and credits differ stops the close with 126, its number, date and
// difference in the message (AcEntriesBalance, ac_post.h), and nothing is
// written.
//
// AcCloseYear (books, progress): the steps; the status of the close. The
// progress callback counts the steps' work (its non-zero answer stops the
// step with it).
#pragma once

#include "apps/pelmora/ac_books.h"
#include "apps/pelmora/ac_process.h"
#include "core/text/status.h"

namespace eng::pelmora {

inline constexpr const char* kAcCloseLog = "CLOSEYEAR.LOG";

Status AcCloseYear(const AcBooks& b, const AcProgress& progress);

}  // namespace eng::pelmora
