/*
 * Builds a short document series code: the series text's first character followed by the two
 * characters at offsets 2 and 3 of the date text, which is today's date when blank. FnDocSer reads
 * both text arguments for DocSeries, and DocSerRegister exposes it as DocSer$.
 */
#include "apps/truvesca/doc_series.h"

#include "apps/truvesca/inv_args.h"
#include "core/builtins/fn_builtins_detail.h"
#include "core/builtins/fn_call.h"
#include "core/numbers/dates.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"

namespace eng::truvesca {

namespace {

Status FnDocSer(FnArgs& a) {
  if (Status s = FnArgCount(a, 2, 2)) return s;
  std::string date, series;
  if (Status s = InvTextArg(a, 2, &date)) return s;
  if (Status s = InvTextArg(a, 1, &series)) return s;
  return fn::ResultText(a, DocSeries(series, date));
}

}  // namespace

std::string DocSeries(std::string_view series, std::string_view date) {
  size_t end = date.find_last_not_of(' ');
  std::string d(end == std::string_view::npos ? std::string_view() : date.substr(0, end + 1));
  if (d.empty()) {
    ScratchScope scope;
    d = DateText(DateToday()).str();
  }
  // Only the decade character is replaced: with the bit set, a date of 20120101 gives "B2".
  if (d.size() > 2 && SysVarHas(kVarCompat, kCompatDecadeLetters)) {
    if (d[2] == '0') d[2] = 'A';
    else if (d[2] == '1') d[2] = 'B';
  }
  std::string out(series.substr(0, 1));
  if (d.size() > 2) out.append(d, 2, 2);
  return out;
}

Status DocSerRegister() { return FnRegister(StrOf("DocSer$"), &FnDocSer); }

}  // namespace eng::truvesca
