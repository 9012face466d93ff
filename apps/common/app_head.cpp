/*
 * Supplies what both programs' heads share apart from the entry sequence: the phase-2 loading
 * chain, the per-command session check, the five shared application functions that
 * AppHeadFunctions bundles with a program's own message look-up, and two look-ups.
 * AppHeadMessageText checks a number with NumberOf before choosing a table.
 */
#include "apps/common/app_head.h"

#include "core/expr/exp_eval.h"
#include "core/files/folders.h"
#include "core/messages/err_names.h"
#include "core/messages/err_register.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_items.h"
#include "data/records/app_start.h"
#include "data/records/session_state.h"

namespace eng::apphead {

namespace {

constexpr const char* kLanguages = "EN,ES,FR,DE,IT";
constexpr uint16_t kDefaultLanguageItem = 2;

// Four digits, or -1.
int NumberOf(StrPair text) {
  // Exactly four characters, all digits, so the result lies in 0-9999 and fits the uint16_t casts;
  // "0042" gives 42, while "42" and "004a" give -1.
  if (!text.ok() || text.len != 4) return -1;
  int n = 0;
  for (char c : text.view()) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

Status AppHeadPhaseLoad() {
  ScratchScope scope;
  // Each later step runs only while s is still kOk, so the first failing step's status is
  // returned.
  Status s = HelpSetFolder(PathFolderFile(StrOf("Help"), 2));
  if (s == kOk) s = AppLoadConfigFiles(StrFromC(kAppConfigFiles));
  if (s == kOk) s = ExpExecute(StrOf("RLV=1"));
  if (s == kOk) s = SessionStateCheck(1);
  return s;
}

Status AppHeadCommandCheck() { return SessionStateCheck(2); }

Status AppHeadMenuCommand(StrPair) { return kStNotAvailable; }

Status AppHeadTaskClose() { return ErrIncident(kStNotAvailable, StrOf("TaskClose"), false); }

Status AppHeadTaskLowLevel() { return ErrIncident(kStNotAvailable, StrOf("TaskLowLevel"), false); }

StrPair AppHeadErrorName(Status status) {
  // ErrCodeName gives "Indefinido" for 121 and below and for an empty or
  // missing item.
  return ErrCodeName(status);
}

Status AppHeadDefaultLanguage() {
  return DynStrSet(sl::kSettings, sl::kLanguage, StrItem(StrFromC(kLanguages), ',', kDefaultLanguageItem));
}

AppFunctions AppHeadFunctions(StrPair (*message_text)(StrPair number)) {
  return AppFunctions{&AppHeadMenuCommand, &AppHeadTaskClose, &AppHeadTaskLowLevel,
                      &AppHeadErrorName,   &AppHeadDefaultLanguage, message_text};
}

uint16_t AppHeadModuleFile(std::span<const uint8_t> files, int position) {
  // Negative positions and those at or past the end give 0; with files {3, 7}, position 1 gives 7
  // and position 2 gives 0.
  if (position < 0 || static_cast<size_t>(position) >= files.size()) return 0;
  return files[static_cast<size_t>(position)];
}

StrPair AppHeadMessageText(const MsgTable& table, StrPair number) {
  int n = NumberOf(number);
  if (n < 0) return StrPair{};
  std::string_view v = number.view();
  // Above "0999" the application's table; the engine's own texts come from
  // its three tables, which split at "0040" and "0089" the same way.
  if (v > "0999") return table.Find(static_cast<uint16_t>(n));
  return EngineMessageText(static_cast<uint16_t>(n));
}

}  // namespace eng::apphead
