// The expressions of the running reports, compiled once, and the counters
// that tell the report printer's caches whether what they hold still holds.
// Internal to the report printer (output/report_*.cpp).
//
// A compiled text gives what its text gives (core/expr/exp_code.h); a text the
// compiler does not take is kept as null and evaluated as text. The cache is
// forgotten when an outermost run starts (ForgetCompiled), so that no
// compiled form outlives the runtime it was made in.
#pragma once

#include <cstdint>
#include <string>

#include "core/text/status.h"

namespace eng {

struct ExpCode;

namespace rpt_detail {

// Counts the times the compiled forms were forgotten: what was looked up
// under an earlier count is looked up again.
inline uint64_t g_compiled_run = 1;

// Counts the runs of what may change a report's state behind its back
// (expressions, macros, the progress service, nested bodies): what was
// looked up or checked under the same count still holds.
inline uint64_t g_ran = 0;

// The compiled form of a text (null: evaluate it as text).
const ExpCode* CodeOf(const std::string& text);
// Evaluates a text for its value (the evaluator's status; counts a run).
Status EvalTextCompiled(const std::string& text);
// A condition (empty: true): 1 true, 0 false, or the evaluator's status.
Status EvalCond(const std::string& cond);
// Drops every compiled form and starts a new count.
void ForgetCompiled();

}  // namespace rpt_detail
}  // namespace eng
