// Fast find in document windows: an application's find window picks the
// first matching document; the page keys in search show the next one.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/messages/err_assert.h"
#include "core/messages/msg_box.h"
#include "core/messages/msg_catalog.h"
#include "core/store/dyn_strings.h"
#include "core/store/module_parms.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_items.h"
#include "data/dict/record_buffer.h"
#include "data/rules/selection_set.h"
#include "ui/accept/accept_win.h"
#include "ui/accept/hook_win.h"
#include "ui/documents/movs_win.h"
#include "ui/fields/field_store_words.h"
#include "ui/fields/field_texts.h"
#include "ui/fields/field_values.h"
#include "ui/maint/maint_win_state.h"
#include "ui/screens/screen_dispatch.h"
#include "ui/screens/screen_parms.h"
#include "ui/screens/screen_table.h"
#include "ui/windows/win_def.h"

namespace eng {

namespace {

// Passed to MantAcceptRun as the hook number of the fast-find accept run.
constexpr uint16_t kFastFindHook = 8;
constexpr uint16_t kStoreDependants = 0x40;
// kStoreUser with the 0x40 bit cleared, so found values are stored as typed but their dependants
// are not recomputed.
constexpr uint16_t kStoreFound = kStoreUser & ~kStoreDependants;

// Copies item 0 of the fast-find parameter out before the scratch scope ends; an absent or failed
// item gives an empty string.
std::string FastFindLine() {
  ScratchScope scope;
  const StrPair v = ScreenParmItem(kParmFastFind, 0);
  return v.ok() ? v.str() : std::string();
}

}  // namespace

// With no fast-find line, an information box is shown and nothing else happens.
Status MovsFind() {
  const std::string line = FastFindLine();
  if (line.empty()) {
    ScratchScope scope;
    MsgBox(MsgText("0010"), MsgText("0012"), 0);
    return kOk;
  }
  const Status r = MantAcceptRun(StrOf(line), 2, kFastFindHook);
  // A zero answer from the accept run is turned into 1, so a successful find never reports kOk.
  return r ? r : Status{1};
}

Status MovsPageMove(uint16_t command, ScreenWin* window) {
  (void)command;
  if (!window) return kOk;
  // Any answer other than kStUndefinedWarning, including kOk, is returned as it is; only that
  // warning goes on to the search-state check.
  const Status r = ScreenPageRecalc(window->current_field);
  if (r != kStUndefinedWarning) return r;
  if (window->state == kMantSearch) return MovsFastFindNext();
  return kOk;
}

Status MovsFastFindBuild(uint16_t file, uint16_t key, StrPair from, StrPair to, uint16_t mode, StrPair condition) {
  // The selection is built with 1 as its fifth argument, and on success its first entry (index 0)
  // is loaded into both buffers. A result of 1 or end of data shows that item of message 0023 and
  // is still returned.
  Status s = SelBuild(file, key, from, to, 1, mode, condition);
  if (s == kOk) s = SelGoto(file, kBufBoth, 0);
  if (s == 1 || s == kStEndOfData) {
    ScratchScope scope;
    MsgBox(StrItem(MsgText("0023"), ',', static_cast<uint16_t>(s)), StrOf(""), 1);
  }
  return s;
}

Status MovsFastFindNext() {
  const std::string line = FastFindLine();
  if (line.empty()) return kOk;
  const WinDefRecord r = WinDefParse(StrOf(line));
  ScratchScope scope;
  const StrPair remembered = DynStrGet(sl::kWork, kAcceptFormKey);
  // Goes on only if the remembered form key equals the key of the fast-find window definition.
  if (!remembered.ok() || remembered.view() != r.key) return kOk;
  const ScreenDesc screen = ScreenCurrent();
  const std::string k = AcceptLastValue(1).str(), from = AcceptLastValue(2).str();
  const std::string to = AcceptLastValue(3).str(), cond = AcceptLastValue(4).str();
  // A non-numeric or zero key text gives 0 from atoi, and key 1 is used in its place.
  const uint16_t key = static_cast<uint16_t>(std::atoi(k.c_str()));
  Status s = MovsFastFindBuild(screen.data_file, key ? key : 1, StrOf(from), StrOf(to), 2, StrOf(cond));
  if (s == kOk) {
    const std::string found = BufFileKeyValue(screen.data_file, key ? key : 1).str();
    // The four values are stored quoted and comma-separated, with the found record's key value in
    // second place instead of the previous from value.
    const std::string values = "'" + k + "','" + found + "','" + to + "','" + cond + "'";
    DynStrSet(sl::kWork, kAcceptValues, StrOf(values));
    s = MovsFastFindShow(screen, ScreenWinGet(-1));
  }
  return s;
}

Status MovsFastFindShow(const ScreenDesc& screen, ScreenWin* window) {
  ErrAssert(window != nullptr, "MovsFastFindShow");
  if (!window) return kStScreenStruct;
  // The fields take the found record's values as if typed, but their
  // dependants are not worked out again: a key field's dependant may be
  // another key field (a number the series proposes), which would replace
  // the key found.
  ScreenFieldsRefreshRange(kStoreFound, 1, screen.begin_field ? screen.begin_field : 1);
  // The highest-numbered key field becomes the current field.
  const FieldList keys = MantKeyFieldList(window->key_index ? window->key_index : 1);
  ScreenFieldsRefresh(kStoreFound, keys);
  uint16_t highest = 0;
  for (uint16_t f : keys) highest = std::max(highest, f);
  if ((window = ScreenWinGet(-1)) != nullptr && highest) {
    window->current_field = highest;
    SysVarSet(kVarCurEdFld, static_cast<int16_t>(highest));
  }
  MantFieldSetState(kMantStateCompute);
  // The selection is freed only after the fields have taken their values from the record it
  // loaded.
  SelFree(screen.data_file);
  return ScreenRunAction(1);
}

}  // namespace eng
