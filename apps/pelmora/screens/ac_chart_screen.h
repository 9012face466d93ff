// The chart of accounts' maintenance windows: an account the books still
// use is not deleted. The window shows why and keeps the account.
//
// AcChartUseText (books): why the account of the chart's saved record (the
//   record the window read, the one a delete would take away) may not go:
//   message 1004 when journal lines name it as debit or credit account,
//   1005 when its totals leave a balance; empty when it may go. The
//   journal's block and buffer are left as they were (the chart may be
//   opened above the journal window); a journal that was not open is
//   opened for the look-up and closed again.
// AcChartAction (action): the handler of a maintenance window over the
//   chart: DEL on an account in use shows AcChartUseText and answers 0
//   (nothing is asked or deleted); everything else goes to MantActionWin.
// AcChartLinesAction (action): the same for a navigation window over the
//   chart (one account a grid line), falling back on NavActionWin.
// AcChartWindowGuard (lines): installs the one of them that fits (a
//   navigation window with `lines`) on the current window when its screen
//   keeps the chart (AppModuleFile 3).
#pragma once

#include <cstdint>
#include <string>

#include "apps/pelmora/ac_books.h"
#include "core/text/status.h"

namespace eng::pelmora {

std::string AcChartUseText(const AcBooks& books);
Status AcChartAction(uint16_t action);
Status AcChartLinesAction(uint16_t action);
void AcChartWindowGuard(bool lines);

}  // namespace eng::pelmora
