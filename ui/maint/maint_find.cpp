#include "ui/maint/maint_find.h"

#include <vector>

#include "core/messages/msg_box.h"
#include "core/messages/msg_catalog.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "core/text/str_items.h"
#include "data/dict/dict_query.h"
#include "data/records/file_ctrl.h"
#include "data/records/record_layer.h"
#include "data/rules/record_search.h"
#include "ui/accept/accept_def.h"
#include "ui/accept/accept_win.h"
#include "ui/fields/field_values.h"
#include "ui/screens/screen_open.h"
#include "ui/screens/screen_table.h"

namespace eng {

namespace {

constexpr uint16_t kSearchNext = 0x10;
constexpr uint16_t kMoveFirst = 0x24;
constexpr uint16_t kStoreMoved = 230;
constexpr uint16_t kStoreEmpty = 1;

// From the current record to the end, then from the first record: the
// whole file, beginning where the window stands.
Status SearchWholeFile(uint16_t file, StrPair filter) {
  const bool on_record = DataFileCtrl(file).last_status == kOk;
  if (!on_record) {
    if (Status first = DataFileMove(file, kMoveFirst)) return first;
  }
  Status s = DataFileSearch(file, kSearchNext, filter, StrPair{}, nullptr);
  if (s == kStEndOfData && on_record && DataFileMove(file, kMoveFirst) == kOk)
    s = DataFileSearch(file, kSearchNext, filter, StrPair{}, nullptr);
  return s;
}

}  // namespace

std::string MantFindDefinition(uint16_t file) {
  std::string def;
  const uint16_t count = DictFieldCount(file);
  for (uint16_t f = 1; f <= count; ++f) {
    ScratchScope scope;
    const std::string name = StrTrim(DictFieldName(file, f), 3).str();
    if (!def.empty()) def += ',';
    def += "'" + name + ":':'" + std::string(1, DictFieldType(file, f)) + std::to_string(DictFieldLength(file, f)) +
           "':" + name + "{}==";
  }
  return def;
}

Status MantFindFilter(uint16_t file, StrPair values, std::string* filter) {
  ScratchScope scope;
  const std::string definition = MantFindDefinition(file);
  const AcceptDef def = AcceptDefParse(StrOf(definition));
  std::vector<std::string> typed;
  for (uint16_t f = 1; f <= def.items.size(); ++f) {
    ScratchScope each;
    std::string value = StrUnquote(StrItem(values, ',', f)).str();
    // A text typed in part: the "*" after it makes "==" compare the
    // beginning of the field.
    if (DictFieldType(file, f) == 'A') {
      value.erase(value.find_last_not_of(' ') + 1);
      if (!value.empty()) value += '*';
    }
    typed.push_back(value);
  }
  const AcceptCollected c = AcceptCollectValues(def, typed);
  filter->assign(c.filter);
  return c.status;
}

Status MantFindByFields() {
  const uint16_t file = ScreenCurrent().data_file;
  if (file == 0 || !DictFileDefined(file)) return kStDataOutBound;
  const int record = ScreenCounterGet(kCurWin);
  ScratchScope scope;
  // The form's filter is the search's own: the reports of the window do not
  // take it up.
  StrPair kept = DynStrGet(sl::kWork, sl::kAcceptCondition);
  const std::string filter_before = kept.ok() ? kept.str() : std::string();
  AcceptResult r = AcceptWinRun(MsgText("0096"), StrOf(MantFindDefinition(file)));
  DynStrSet(sl::kWork, sl::kAcceptCondition, StrOf(filter_before));
  // The form was a window record of its own: this window's comes back.
  if (record >= 0) ScreenWinSelect(record);
  if (r.status != kOk) return r.status;
  std::string filter;
  if (Status s = MantFindFilter(file, r.values.ok() ? r.values : StrOf(""), &filter)) return s;
  const Status found = SearchWholeFile(file, StrOf(filter));
  if (found != kOk) {
    // The file goes back to its first record and the form is emptied: the
    // window waits on the key, and nothing typed next can change a record
    // it does not show.
    DataFileMove(file, kMoveFirst);
    ScreenFieldsRefreshRange(kStoreEmpty, 1, -1);
    if (found < kStFirstWarning) MsgBox(StrItem(MsgText("0023"), ',', static_cast<uint16_t>(found)), StrOf(""), 1);
    return found;
  }
  return ScreenFieldsRefreshRange(kStoreMoved, 1, -1);
}

}  // namespace eng
