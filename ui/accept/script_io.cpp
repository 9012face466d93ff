/*
 * Moves form values between the INPUT script, the current screen's fields and the OUTPUT journal.
 * ScriptReplayInput takes the script's next answer, stores it with ScriptStoreLine, confirms
 * through AcceptWinExit and closes the window; ScriptJournalFields writes the fields back out as
 * one quoted line.
 */
#include "ui/accept/script_io.h"

#include <string>
#include <vector>

#include "core/files/script_io.h"
#include "core/messages/err_register.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "core/text/str_items.h"
#include "ui/accept/accept_win.h"
#include "ui/fields/field_values.h"
#include "ui/screens/screen_dispatch.h"
#include "ui/screens/screen_table.h"
#include "ui/windows/action_codes.h"
#include "ui/windows/ui_state.h"

namespace eng {

namespace {

constexpr uint16_t kStoreInput = 118;

}  // namespace

Status ScriptStoreLine(StrPair line) {
  ScratchScope scope;
  const std::string text = line.ok() ? line.str() : std::string();
  const int fields = ScreenCurrent().field_count;
  StrPair t = StrOf(text);
  // An empty line counts as no items, so every field is stored empty.
  const uint16_t count = text.empty() ? 0 : StrItemCount(t, ',');
  std::vector<std::string> values;
  for (uint16_t i = 1; i <= count; ++i) values.push_back(StrUnquote(StrTrim(StrItem(t, ',', i), 3)).str());
  // All checks come before any store, so a refused line leaves the fields as they were: three
  // fields and "a,b,c,d" is refused.
  bool refused = static_cast<int>(values.size()) > fields;
  for (size_t i = 0; !refused && i < values.size(); ++i)
    refused = values[i].size() > ScreenFieldGet(static_cast<int>(i + 1)).display_len;
  if (refused) return ErrIncident(kStDataError, t, false);
  // Every field is stored, missing items as empty: "a" on three fields stores a, empty, empty.
  for (int n = 1; n <= fields; ++n) {
    const std::string v = n <= static_cast<int>(values.size()) ? values[n - 1] : std::string();
    if (Status s = ScreenFieldStore(kStoreInput, n, StrOf(v))) return s;
  }
  return kOk;
}

namespace {

// The answered window closes now: the script's next command must not find
// it still open (its record current, its close still to come).
void CloseAnswered(plat::Hwnd window) {
  // A live window gets a close message; otherwise the close action is dispatched without a window.
  plat::WinSystem* ws = UiWs();
  if (ws && ws->IsWindow(window)) {
    ws->Send(window, plat::kWmClose);
  } else {
    ScreenActionDispatch(plat::kNoWindow, kAcCloseWindow);
  }
}

}  // namespace

Status ScriptReplayInput(plat::Hwnd window) {
  std::string line;
  const ScriptInput got = ScriptWindowAnswer(&line);
  if (got == kScriptNone) return kOk;
  if (got == kScriptEnd) {
    CloseAnswered(window);
    return kStCancelled;
  }
  ScratchScope scope;
  if (Status s = ScriptStoreLine(StrOf(line))) return s;
  Status s = AcceptWinExit(kActionOk);
  // A warning or worse from the confirmation is returned before the close, leaving the window
  // open.
  if (s >= kStFirstWarning) return s;
  CloseAnswered(window);
  return kOk;
}

void ScriptJournalFields() {
  ScratchScope scope;
  const int fields = ScreenCurrent().field_count;
  if (fields == 0) return;
  std::vector<std::string> values;
  for (int n = 1; n <= fields; ++n) {
    StrPair raw = ScreenFieldRaw(n);
    std::string v = raw.ok() ? raw.str() : std::string();
    while (!v.empty() && v.back() == ' ') v.pop_back();
    values.push_back(v);
  }
  StrPair line = ScriptQuoteValues(values);
  if (line.ok()) ScriptJournalLine(line);
}

}  // namespace eng
