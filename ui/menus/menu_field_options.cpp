/*
 * Builds and runs the option menu that a screen field offers on the help key. ScreenFieldWinAction
 * collects HELP$ and the field's WINDOWS$ entries inside scratch scopes, and offers them through
 * Choose when there is more than one option. It then turns the choice into a command and
 * dispatches it by verb. The accept form and the verb runner are function pointers stored in the
 * UI state by ScreenFieldOptionServicesSet. Until they are set, an Accept or any other verb
 * reports the verb as not available.
 */
#include "ui/menus/menu_field_options.h"

#include <vector>

#include "core/messages/err_register.h"
#include "core/messages/msg_catalog.h"
#include "core/start/app_verbs.h"
#include "core/start/help.h"
#include "core/store/module_parms.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "core/text/str_format.h"
#include "core/text/str_items.h"
#include "platform/controls/ctl_menu.h"
#include "platform/winsys/win_core.h"
#include "ui/fields/field_values.h"
#include "ui/screens/screen_parms.h"
#include "ui/screens/screen_table.h"
#include "ui/windows/ui_state.h"
#include "ui/windows/win_stack.h"

namespace eng {

namespace {

// A failed StrPair reads as empty text, so missing items fall into the empty-text cases below.
std::string Text(StrPair p) { return p.ok() ? std::string(p.view()) : std::string(); }

std::string Item(const std::string& list, char sep, uint16_t n) {
  ScratchScope scope;
  return Text(StrTrim(StrItem(StrOf(list), sep, n), 3));
}

// Entry n of the field's item, without the quotes that keep its commas and
// semicolons inside it (as the field window reads it).
std::string Entry(const std::string& entries, uint16_t n) {
  ScratchScope scope;
  return Text(ScreenDefEntryItem(StrOf(entries), n));
}

// The choice among the options in a popup menu at the position; 0 cancelled.
uint16_t Choose(const std::vector<std::string>& options, HookPositionFn position) {
  plat::WinSystem* ws = UiWs();
  if (!ws) return 0;
  const int menu = ws->MenuCreate();
  // Ids start at kFieldOptionFirstId, 1700, just above the menu bar's 1500-1699, so option i gets
  // id 1700 + i.
  for (size_t i = 0; i < options.size(); ++i) ws->MenuAppend(menu, options[i], kFieldOptionFirstId + static_cast<int>(i));
  const uint32_t at = position ? position() : 0;
  // The callback packs x in the high 16 bits and y in the low 16: 0x00640032 gives x 100, y 50.
  // Without a callback the menu opens at 0,0.
  const plat::Point px{static_cast<int>(at >> 16), static_cast<int>(at & 0xFFFF)};
  const int id = plat::PopupMenuTrack(*ws, WinTop(), menu, px);
  // Any id below 1700, including a cancelled track, answers 0; id 1701 answers option 2.
  return id >= kFieldOptionFirstId ? static_cast<uint16_t>(id - kFieldOptionFirstId + 1) : 0;
}

Status NotInstalled(uint16_t verb) {
  ScratchScope scope;
  // Verb numbers are 1-based, hence the - 1 into AppVerbs.
  return ErrIncident(kStNotAvailable, StrOf(AppVerbs[verb - 1]), false);
}

Status RunHelp(const std::string& entry) {
  ScratchScope scope;
  const Status s = HelpShowEntry(StrOf(entry));
  // Only statuses from kStFirstError fall back to the information box; a warning is returned
  // unchanged.
  if (s < kStFirstError) return s;
  const std::string text = Text(MsgText("0072")) + "\r\n" + entry;
  MsgInfoBox(MsgText("0071"), StrOf(text));
  return kOk;
}

}  // namespace

void ScreenFieldOptionServicesSet(FieldAcceptFn accept, FieldVerbFn run_verb) {
  Ui().field_accept = accept;
  Ui().field_run_verb = run_verb;
}

Status ScreenFieldWinAction(uint16_t window_record, HookPositionFn position) {
  ScreenWin* w = ScreenWinGet(window_record);
  if (!w) return kOk;
  const int field = w->current_field;
  SysVarSet(kVarCurEdFld, static_cast<int16_t>(field));
  std::string help, entries;
  {
    ScratchScope scope;
    help = Text(ScreenParmItem(kParmHelp, 0));
    const ScreenFieldDesc f = ScreenFieldGet(field);
    // The field's item, its entries joined by ";" (quoted when they hold commas).
    if (f.status == kOk && f.windows) entries = Text(ScreenFieldWindowsEntries(ScreenDefSpan(f.windows)));
  }
  const uint16_t entry_count = entries.empty() ? 0 : StrItemCount(StrOf(entries), ';');
  // Choice numbers are shifted by one when the help option takes place 1.
  const uint16_t first_entry = help.empty() ? 1 : 2;  // the option number of entry 1
  std::vector<std::string> options;
  if (!help.empty()) options.push_back(Text(MsgText("0070")));
  // With HELP$ and one entry, or with two entries, the list is built. A lone entry without HELP$
  // leaves options empty, and choice 1 is taken below.
  if (options.size() + entry_count > 1) {
    for (uint16_t k = 1; k <= entry_count; ++k) {
      // The label is the entry's ninth ","-item; entry 3 without one shows message 0073 formatted
      // with "3".
      std::string text = Item(Entry(entries, k), ',', 9);
      if (text.empty()) {
        ScratchScope scope;
        const std::string number = std::to_string(k);
        text = Text(StrFormat(kMaxText, MsgText("0073"), {FmtArg(std::string_view(number))}));
      }
      options.push_back(text);
    }
  }
  // With one option no menu is shown and option 1 is taken, which is the help option whenever
  // HELP$ exists.
  const uint16_t choice = options.size() > 1 ? Choose(options, position) : 1;
  if (choice == 0) return kOk;

  std::string command;
  if (!help.empty() && choice == 1) {
    char digits[8];
    // The field number keeps its last two digits: field 7 gives "07", field 123 gives "23".
    std::snprintf(digits, sizeof digits, "%02d", field % 100);
    // HELP$ "Manual" with field 7 gives "Help Manual,7"; HELP$ "Manual,Sec" gives "Help
    // Manual,Sec07".
    command = std::string("Help ") + help + (StrItemCount(StrOf(help), ',') == 1 ? "," + std::to_string(field) : digits);
  } else {
    // The choice minus the help option's place gives the entry number: with HELP$, choice 2 is
    // entry 1.
    const std::string entry = Entry(entries, static_cast<uint16_t>(choice - first_entry + 1));
    if (entry == kCalculatorEntry) {
      command = kCalculatorCommand;
    } else if (entry == kAddAppletEntry) {
      command = kAddAppletCommand;
    } else {
      ScratchScope scope;
      command = Text(AppAddDefaultVerb(StrOf(entry), kVerbMantMain));
    }
  }
  ScratchScope scope;
  const AppCommand parsed = AppParseVerb(StrOf(command));
  const uint16_t verb = AppVerbOf(parsed.verb_and_status);
  // Options are empty only with no HELP$ and at most one entry; the command built from entry 1
  // then runs only when it is an Accept.
  if (options.empty() && verb != kVerbAccept) {
    // Neither a help entry nor a field window: the application's help.
    if (entry_count == 0) HelpCommand(StrPair{});
    return kOk;
  }
  switch (verb) {
    case kVerbAccept: {
      if (!Ui().field_accept) return NotInstalled(verb);
      std::string last;
      const Status s = Ui().field_accept(parsed.rest, &last);
      if (s == kOk && !last.empty()) {
        ScratchScope inner;
        // The last value is trimmed and unquoted before it is stored into the current field.
        ScreenFieldStore(118, field, StrUnquote(StrTrim(StrOf(last), 3)));
      }
      return s;
    }
    case kVerbHelp:
      return RunHelp(Text(parsed.rest));
    default: {
      // A command that names no verb is reported under MantMain's name.
      if (!Ui().field_run_verb) return NotInstalled(verb ? verb : static_cast<uint16_t>(kVerbMantMain));
      const Status s = Ui().field_run_verb(field, StrOf(command));
      // Success answers kFieldOptionRan, 32, instead of kOk; a failure is returned as it is.
      return s == kOk ? kFieldOptionRan : s;
    }
  }
}

}  // namespace eng
