#include "apps/truvesca/ln_man_win.h"

#include <string>

#include "apps/truvesca/inv_parms.h"
#include "core/expr/exp_eval.h"
#include "core/messages/msg_catalog.h"
#include "core/start/hooks.h"
#include "core/store/dyn_strings.h"
#include "core/store/module_parms.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_items.h"
#include "data/dict/record_buffer.h"
#include "ui/accept/accept_win.h"
#include "ui/documents/lins_moves.h"
#include "ui/documents/list_level.h"
#include "ui/documents/movs_win.h"
#include "ui/fields/field_controls.h"
#include "ui/fields/field_texts.h"
#include "ui/fields/field_values.h"
#include "ui/maint/maint_win.h"
#include "ui/screens/screen_actions.h"
#include "ui/screens/screen_dispatch.h"
#include "ui/screens/screen_open.h"
#include "ui/screens/screen_parms.h"
#include "ui/screens/screen_table.h"
#include "ui/windows/geom.h"
#include "ui/windows/ui_state.h"
#include "ui/windows/win_create.h"
#include "ui/windows/win_def.h"

namespace eng::truvesca {

namespace {

constexpr uint16_t kClassConfirm = 25;
constexpr uint16_t kRefreshAll = 244;
constexpr uint16_t kFindMode = 3;
constexpr Status kAnswerCloseWindow = 0x08;

// A bound of the find as typed in field n of the find window: the blanks
// that pad the field out are no part of it, so "F24" bounds every key that
// begins so and a field left empty bounds nothing.
std::string TypedKey(int n) {
  ScratchScope scope;
  const StrPair raw = ScreenFieldRaw(n);
  if (!raw.ok()) return std::string();
  std::string text = raw.str();
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

Status LnManMainWindow(StrPair line) {
  const std::string text = line.ok() ? line.str() : std::string();
  WinGridSetMargins(0, 1, 1, -1);
  const WinDefRecord r = WinDefParse(StrOf(text));
  std::string title;
  {
    ScratchScope scope;
    title = StrItem(MsgText("0022"), ',', 1).str();
  }
  const plat::Hwnd window = WinCreateKind(kLnManWinKind, 0, StrOf(title), 0, r.columns ? r.columns : -1,
                                          r.rows ? r.rows : -1, &ListNotifyProc);
  if (window == plat::kNoWindow) return kStWindowsControl;
  Status s = MovsWindowOpen(StrOf(text));
  if (s < kStFirstWarning) s = ScreenSetWin(kLnManScreenFlags);
  if (s < kStFirstWarning) {
    ScreenActionSet(&MovsActionWin, &MovsKeyFilter, nullptr);
    HookSetFn<HookLineFieldFn>(&MovsGridFieldValue, kHookLineField);
    s = MovsLinsSetControls(StrOf(text), kLnManToolbarFlags, &MovsGridAction);
    if (s < kStFirstError) MovsLinsFitWindow();
  }
  if (s < kStFirstError) {
    s = MovsEvent(1);
    if (s < kStFirstError) {
      Status r2 = ScreenFieldsRefreshRange(kRefreshAll, 1, -1);
      if (r2 >= kStFirstError) s = r2;
      if (const ScreenWin* w = ScreenWinGet(-1); w && w->current_field)
        ScreenFieldSelectAll(kIdFieldBase + w->current_field);
    }
  }
  return MantDestroyOnError(window, s);
}

Status MovsUpdateFields(uint16_t key, StrPair from, StrPair to, StrPair condition) {
  if (key == 0) key = 2;
  const uint16_t file = uint16_t(SysVarGet(kVarCurFil));
  const std::string to_text(to.ok() ? to.view() : std::string_view());
  const std::string cond(condition.ok() ? condition.view() : std::string_view());
  Status s = MovsFastFindBuild(file, key, from, to, kFindMode, condition);
  if (s != kOk) return s;
  ScratchScope scope;
  StrPair found = BufFileKeyValue(file, key);
  const ScreenBlock* block = ScreenBlockOf(ScreenCounterGet(kCurScreen));
  const std::string screen_key = block ? block->key : std::string();
  const std::string values = "'" + std::to_string(key) + "','" + (found.ok() ? found.str() : std::string()) +
                             "','" + to_text + "','" + cond + "'";
  DynStrSet(sl::kWork, kAcceptFormKey, StrOf(screen_key));
  DynStrSet(sl::kWork, kAcceptValues, StrOf(values));
  return kOk;
}

Status MovsUpdateHook(uint16_t action) {
  const uint16_t cls = action & 0xFF;
  if (cls != kClassConfirm) return ScreenCloseOnExit(cls, kOk, 0);
  Status s = kOk;
  {
    ScratchScope scope;
    const uint16_t key = uint16_t(ExpEvalInt(ScreenParmItemExpanded(kParmIndex, 0)));
    const std::string from = TypedKey(1), to = TypedKey(2);
    StrPair terms = ScreenParmItem(kParmRdCond, 0);
    StrPair joined = ScreenJoinFilledTerms(terms, kInvOpAnd);
    if (!joined.ok()) return ScreenCloseOnExit(cls, StrError(joined), 0);
    const std::string cond = joined.str();
    s = MovsUpdateFields(key, StrOf(from), StrOf(to), StrOf(cond));
  }
  if (s >= kStFirstError) return ScreenCloseOnExit(cls, s, 0);
  if (s == kOk) {
    // The find window goes, record and window, before the document window
    // below it shows what was found: left on screen it would hide the
    // document and take the keys meant for it.
    s = ScreenWinClose(-1);
    if (s == kOk) {
      const ScreenDesc screen = ScreenCurrent();
      s = MovsFastFindShow(screen, ScreenWinGet(-1));
    }
    // The find window is gone: a close flag of the document window's answer
    // would close the document window instead.
    if (s < kStFirstWarning) s &= static_cast<Status>(~kAnswerCloseWindow);
  }
  return ScreenCloseOnExit(cls, s, 0);
}

Status LogoImageDelete() {
  Ui().logo.clear();
  return kOk;
}

}  // namespace eng::truvesca
