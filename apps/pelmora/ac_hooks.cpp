#include "apps/pelmora/ac_hooks.h"

#include <cstdlib>
#include <functional>
#include <string>

#include "apps/pelmora/ac_balance.h"
#include "apps/pelmora/ac_books.h"
#include "apps/pelmora/ac_close.h"
#include "apps/pelmora/ac_dates.h"
#include "apps/pelmora/ac_process.h"
#include "apps/pelmora/ac_recovery.h"
#include "apps/pelmora/ac_regen.h"
#include "apps/pelmora/ac_renumber.h"
#include "apps/pelmora/ac_text.h"
#include "core/messages/msg_box.h"
#include "core/messages/msg_catalog.h"
#include "core/start/hooks.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/text/scratch_arena.h"
#include "data/rules/relup_rules.h"
#include "ui/fields/field_values.h"
#include "ui/menus/progress_win.h"
#include "ui/screens/screen_actions.h"
#include "ui/windows/action_codes.h"

namespace eng::pelmora {

namespace {

constexpr uint16_t kRestoreOnClose = 0x10;
constexpr const char* kDoneMsg = "0005";
constexpr const char* kCloseAskMsg = "1006";

// A date as the forms show it: DD-MM-YYYY.
std::string ShownDate(DateYmd date) {
  const std::string t = AcDateText(date);
  if (t.size() != 8) return t;
  return t.substr(6, 2) + "-" + t.substr(4, 2) + "-" + t.substr(0, 4);
}

// The close changes the whole year's books: it asks first, naming the year
// from its opening day to the closing date typed. A run without a person
// has confirmed the form already and closes.
bool CloseConfirmed() {
  ScratchScope scope;
  std::string text = MsgText(kCloseAskMsg).str();
  for (const DateYmd d : {AcVarDate("FAPE$"), AcVarDate("_FINI$")})
    if (size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, ShownDate(d));
  return MsgAskYesNo(StrOf(text), true) == 1;
}

using Process = std::function<Status(const AcBooks&, const AcProgress&)>;

// Field n of the window, blanks removed.
std::string Field(int n) {
  ScratchScope scope;
  StrPair v = ScreenFieldRaw(n);
  return v.ok() ? AcTrim(v.view()) : std::string();
}

DateYmd DateField(int n) {
  ScratchScope scope;
  return AcDateOf(StrOf(Field(n)));
}

// Runs a process over the books with the progress window and shows its end.
Status RunProcess(const char* name, const Process& process) {
  AcBooks books;
  Status s = AcBooksOpen(&books);
  const uint16_t rules = DynStrCount(sl::kRelUpdateRules);
  const AcProgress progress = [](uint32_t) -> Status {
    ProgBarStep(0, 1);
    return ProgPump();
  };
  if (!s) s = AcBooksRun(books, name, [&]() { return process(books, progress); });
  ProgClose();
  // The rules the process loaded go; those of the windows below stay.
  if (DynStrCount(sl::kRelUpdateRules) > rules) RelUpdRelease(books.journal, rules);
  if (s) {
    MsgErrorBox(s);
  } else {
    ScratchScope scope;
    MsgBox(MsgText(kDoneMsg), StrPair{}, 0);
  }
  return s;
}

// A window's hook: the process on confirmation, then the common exit.
Status OnConfirm(uint16_t action, const char* name, const std::function<Process()>& process) {
  const uint16_t cls = ActionClassOf(action);
  const Status s = cls == kAcCommand ? RunProcess(name, process()) : Status{kOk};
  return ScreenCloseOnExit(cls, s, kRestoreOnClose);
}

}  // namespace

Status AcCloseYearHook(uint16_t action) {
  if (ActionClassOf(action) == kAcCommand && !CloseConfirmed()) return ScreenCloseOnExit(kAcCommand, kOk, kRestoreOnClose);
  return OnConfirm(action, "close", [] {
    return Process([](const AcBooks& b, const AcProgress& p) {
      // The books as the close found them are kept for its undo.
      Status s = AcCloseKeep(b, false, 0);
      if (!s) s = AcCloseYear(b, p);
      if (!s) s = AcCloseKeep(b, true, AcVarDate("_FINI$"));
      return s;
    });
  });
}

Status AcUncloseYearHook(uint16_t action) {
  const uint16_t cls = ActionClassOf(action);
  if (cls == kAcCommand) {
    // Books untouched since the close get back the very files it found.
    bool done = false;
    const Status s = AcCloseUndoExact(DateField(1), &done);
    if (s || done) {
      if (s) {
        MsgErrorBox(s);
      } else {
        ScratchScope scope;
        MsgBox(MsgText(kDoneMsg), StrPair{}, 0);
      }
      return ScreenCloseOnExit(cls, s, kRestoreOnClose);
    }
  }
  return OnConfirm(action, "undo", [] {
    const DateYmd closing = DateField(1);
    return Process([closing](const AcBooks& b, const AcProgress& p) { return AcUncloseYear(b, closing, p); });
  });
}

Status AcRenumberEntriesHook(uint16_t action) {
  return OnConfirm(action, "renumber", [] {
    const DateYmd from = DateField(1), to = DateField(2);
    const int32_t first = std::atoi(Field(3).c_str());
    return Process([=](const AcBooks& b, const AcProgress& p) { return AcRenumberEntries(b, from, to, first, p); });
  });
}

Status AcRegenBalancesHook(uint16_t action) {
  return OnConfirm(action, "regenerate", [] {
    const DateYmd from = DateField(1), to = DateField(2);
    return Process([=](const AcBooks& b, const AcProgress& p) { return AcRegenBalances(b, from, to, p); });
  });
}

void AcInstallHooks() {
  HookSetFn(&AcCloseYearHook, kHookApp10);
  HookSetFn(&AcUncloseYearHook, 11);
  HookSetFn(&AcRenumberEntriesHook, 15);
  HookSetFn(&AcRegenBalancesHook, 16);
}

}  // namespace eng::pelmora
