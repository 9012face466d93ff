/*
 * Builds and logs one trace line for a record command of a maintenance window. The line holds the
 * database user, the toolbar verb, the status variables, key 1 of the current and the saved
 * record, and the record text. MantTrace logs it only while the trace variable has kTraceMaint
 * set.
 */
#include "ui/maint/maint_trace.h"

#include "core/messages/log.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "core/text/str_items.h"
#include "data/dict/dict_query.h"
#include "data/dict/record_buffer.h"
#include "data/records/file_ctrl.h"
#include "ui/fields/ctl_dialog.h"

namespace eng {

namespace {

// The user is item 3 of the database login setting, trimmed and unquoted.
constexpr uint16_t kDbUserItem = 3;

std::string Text(StrPair p) { return p.ok() ? p.str() : std::string(); }

}  // namespace

std::string MantTraceText(uint16_t file, uint16_t command) {
  if (!DictFileDefined(file)) return {};
  ScratchScope scope;
  const std::string user =
      Text(StrUnquote(StrTrim(StrItem(DynStrGet(sl::kSettings, sl::kDatabaseLogin), ',', kDbUserItem), 3)));
  const std::string verb = Text(StrItem(StrOf(kToolbarVerbs), ',', command));
  const std::string record = Text(BufRecord(file, kBufCurrent));
  const std::string key = Text(BufFileKeyValue(file, 1));
  // The saved key is read from the saved record buffer, so a changed key shows as Key and Keyr
  // differing.
  const std::string saved_key = Text(BufKeyValue(file, 1, BufRecord(file, kBufSaved)));
  std::string text = "User:" + user + " Cmd:" + verb + " IER:" + std::to_string(SysVarGet(kVarIer)) +
                     " IER():" + std::to_string(DataFileCtrl(file).last_status) + " Key:<" + key + "> Keyr:<" +
                     saved_key + "> Data:<" + record + ">";
  // The cut leaves room for the head, one record and two keys: for a record length of 100 and a
  // key length of 10, the text is cut at kLogHeadMax + 100 + 20 characters.
  const size_t limit = kLogHeadMax + DictRecordLength(file) + 2u * DictKeyLength(file, 1, 0);
  if (text.size() > limit) text.resize(limit);
  return text;
}

void MantTrace(uint16_t file, uint16_t command) {
  // The trace bit is tested before any text is built, so an untraced command costs only this test.
  if (!SysVarHas(kVarTrace, kTraceMaint)) return;
  const std::string text = MantTraceText(file, command);
  // An empty text means the dictionary does not define the file, and nothing is logged.
  if (text.empty()) return;
  ScratchScope scope;
  LogRecord(StrOf(text), StrPair{});
}

}  // namespace eng
