#include "output/reports/report_totals.h"

#include "core/store/arrays.h"
#include "core/store/var_store.h"
#include "core/text/str_pair.h"

namespace eng::rpt_detail {

Status AddTotal(uint16_t at, DecValue value) {
  // The totals array is found by name once, and again only after a
  // declaration or scope change.
  static VarBinding totals;
  const uint16_t array = VarBind(StrOf("_#("), kVarArray, totals);
  if (array == kVarUndeclared) return kStDimStruct;
  if (Status a = DimAddNumAt(array, at, value); a >= kStFirstError) return a;
  return kOk;
}

}  // namespace eng::rpt_detail
