/*
 * Builds the Accept command text for the two built-in field forms, and runs an accept form on
 * behalf of a field. AcceptIntoField goes through AcceptLastValue, which runs the form via
 * AcceptWinRun, takes the last of its values and reselects the window record that was current
 * beforehand. Only after that reselection is the value stored into the field.
 */
#include "ui/accept/accept_field.h"

#include <string>

#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "core/text/str_items.h"
#include "ui/accept/accept_win.h"
#include "ui/fields/field_values.h"
#include "ui/screens/screen_open.h"
#include "ui/screens/screen_table.h"

namespace eng {

namespace {

constexpr uint16_t kStoreInput = 118;

}  // namespace

StrPair AcceptBuiltinCommand(StrPair entry) {
  // The entry is trimmed by StrTrim before the comparison, and the comparison is exact.
  std::string_view e = entry.ok() ? StrTrim(entry, 3).view() : std::string_view();
  if (e == "Calculator") return ScratchText(kAcceptCalculator);
  if (e == "Add_Applet") return ScratchText(kAcceptAddApplet);
  return ScratchText("");
}

Status AcceptLastValue(StrPair definition, std::string* last) {
  // The current record is read before the run, because the form creates and closes a record of its
  // own.
  const int record = ScreenCounterGet(kCurWin);
  last->clear();
  Status status;
  {
    ScratchScope scope;
    AcceptResult r = AcceptWinRun(StrOf(""), definition);
    status = r.status;
    if (status == kOk && r.values.ok() && !r.values.empty()) {
      // The values are comma-separated and the last one is kept still quoted; "'3','5'" gives
      // "'5'".
      const uint16_t n = StrItemCount(r.values, ',');
      *last = StrItem(r.values, ',', n).str();
    }
  }
  if (status != kOk) return status;
  // A negative record means none was current, so nothing is reselected.
  if (record >= 0) ScreenWinSelect(record);
  return kOk;
}

Status AcceptIntoField(StrPair definition, int field) {
  std::string last;
  // A cancelled form stores nothing and still answers 0; any other failure is passed on.
  if (Status s = AcceptLastValue(definition, &last)) return s == kStCancelled ? Status{kOk} : s;
  ScratchScope scope;
  return ScreenFieldStore(kStoreInput, field, StrUnquote(StrOf(last)));
}

}  // namespace eng
