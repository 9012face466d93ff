// The line builder of the report printer: one template line made into text
// (its literal pieces, and each field's value through its piece as the edit
// mask) and written to the device in one write at the line's row and
// column. Internal to the report printer (output/report_*.cpp).
//
// An empty expression prints field i + 1 of the current record file (a
// body line of the records); a text field is read in place from the record.
// A field that fails names the template, the line and the expression.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/text/status.h"
#include "core/text/str_pair.h"
#include "output/reports/report_line_info.h"
#include "output/reports/report_template.h"

namespace eng::rpt_detail {

// The record file of a body line and its field count, as worked out while
// nothing ran since.
struct LineFile {
  uint16_t file = 0, fields = 0;
};
LineFile LineFileOf(const ReportState& st);

// Prints the line `info` (the current line of st); progress_field 1 tells
// the progress service of each record after the first field. `known`: the
// line's record file when the caller has it. `walked`: that file's current
// record as it lies in its buffer, when the caller's walk just read it and
// nothing ran since (saves viewing it again).
Status PrintLineOf(ReportState& st, LineInfo& info, int progress_field, const LineFile* known = nullptr,
                   const StrPair* walked = nullptr);
// Prints the current line.
Status PrintLine(ReportState& st, int progress_field);

// Adds the template, the line and the expression that failed to the
// message (the procedure's statement names only the report); the status.
Status FailedAt(const ReportState& st, Status s, std::string_view expr);

// Drops the field references looked up by earlier runs.
void ForgetFieldRefs();

}  // namespace eng::rpt_detail
