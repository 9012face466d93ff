// The edit masks of a report's pieces: a piece is both the text printed for
// its field and the edit mask of the field's value. Internal to the report
// printer (output/report_*.cpp).
//
// A mask that is the same for every record is prepared once (PlanMask);
// AppendMasked gives, for any piece, what the formatter gives with the piece
// as its edit mask (its short decimals form adapted, its macros expanded).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text/status.h"

namespace eng::rpt_detail {

// The edit mask of a piece prepared once when it is the same for every
// record: no short decimals form (",.", adapted to the decimals in effect)
// and no macro ("]"). Applying it gives what FmtApplyMask gives with the
// mask as FmtMaskFromType makes it.
struct MaskPlan {
  bool fixed = false;
  std::string mask;          // the mask as applied
  char first = 0;            // its first place character ("\\?#0"), 0 when it has none
  bool char_places = false;  // it holds "\\" or "?" places
  bool in_order = false;     // as a character mask, every place takes the value's next character
  bool all_hash = false;     // only "#" places: a whole number shows right-aligned
  std::string places;        // the character mask with its "\\ blanks \\" runs made places
  // An in-order mask in runs: literal text, then a count of places (either may be empty).
  std::vector<std::pair<std::string, size_t>> runs;
  bool only_places = false;  // in order, and one run of places without literal text
  // The last value kept through the plan (AppendKept), what it gave, and the
  // locale's decimal point and separator it was given with.
  mutable std::string kept_value, kept_text;
  mutable char kept_point = 0, kept_separator = 0;
  mutable bool kept = false, kept_number = false;
};

// The plan of a piece (fixed false when the mask changes from record to record).
MaskPlan PlanMask(std::string_view piece);
// Appends a value through a fixed mask (plan.fixed).
Status ApplyPlan(const MaskPlan& plan, std::string_view value, std::string& line);
// Appends the value of a field through its piece as a mask; `number` when
// the value is a number (an empty number prints as blanks).
Status AppendMasked(const std::string& piece, const MaskPlan& plan, std::string_view value, bool number,
                    std::string& line);
// AppendMasked for a value that stays from record to record (a number
// literal): through a fixed plan, the text it gave last is appended again
// while the value, its kind and the locale's marks are the same.
Status AppendKept(const std::string& piece, const MaskPlan& plan, std::string_view value, bool number,
                  std::string& line);

}  // namespace eng::rpt_detail
