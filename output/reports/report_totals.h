// The totals of a report: a line with TOTALBASE% n adds the number its
// field i prints into element n + i of the procedure's totals array "_#(".
// Internal to the report printer (output/report_*.cpp).
#pragma once

#include <cstdint>

#include "core/numbers/dec_value.h"
#include "core/text/status.h"

namespace eng::rpt_detail {

// Adds `value` into element `at` of "_#(": kOk, the array's failure, or
// kStDimStruct when no such array is declared.
Status AddTotal(uint16_t at, DecValue value);

}  // namespace eng::rpt_detail
