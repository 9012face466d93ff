/*
 * Parses commands into a verb word and a rest, and runs them. AppRunCommand runs them through the
 * installed action callback; AppRunCommandList runs them directly through AppVerbDispatch. The
 * per-verb services, the chooser and the screen hooks all live in Core().verbs.services. An empty
 * slot makes a verb fall back to a core answer or to a not-available incident. A PrcExec pattern
 * lists the matching files and offers them in the chooser round after round.
 */
#include "core/start/app_verbs.h"

#include <string>
#include <vector>

#include "core/expr/exp_diagnose.h"
#include "core/expr/exp_eval.h"
#include "core/expr/exp_parm_file.h"
#include "core/expr/macros.h"
#include "core/files/def_lines.h"
#include "core/files/folders.h"
#include "core/files/os_services.h"
#include "core/messages/err_register.h"
#include "core/messages/msg_box.h"
#include "core/messages/msg_catalog.h"
#include "core/proc/exec_run.h"
#include "core/start/help.h"
#include "core/store/dyn_strings.h"
#include "core/store/module_parms.h"
#include "core/store/runtime.h"
#include "core/store/string_lists.h"
#include "core/text/cp1252.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_build.h"
#include "core/text/str_case.h"
#include "core/text/str_items.h"
#include "core/text/str_search.h"

namespace eng {
namespace {

AppVerbServices& Services() { return Core().verbs.services; }

// These seven verbs are the only ones that may hold a higher-layer service. AppVerbServiceSet
// refuses every other verb, so the other slots of the verbs array stay null.
bool ServedThroughService(uint16_t verb) {
  switch (verb) {
    case kVerbAcceptRun:
    case kVerbMantAux:
    case kVerbReport:
    case kVerbReorg:
    case kVerbCopy:
    case kVerbFileTrans:
    case kVerbFontSet:
      return true;
    default:
      return false;
  }
}

// A verb whose layer has not installed its service: not available, with the
// verb named in the incident text.
Status ServiceMissing(uint16_t verb) {
  // Verb numbers start at 1 and AppVerbs at 0, so verb 11 (Report) is named by AppVerbs[10].
  return ErrIncident(kStNotAvailable, StrOf(AppVerbs[verb - 1]), false);
}

constexpr std::string_view kCommandTrim = " \t\r\n";

// The common exit of a window handler when the window layer has installed
// none: a status of 122 and above, or the status of a confirmation, is the
// answer; a close request answers 4; anything else 24.
Status CloseOnExitDefault(uint16_t action, Status status) {
  // The class is the low byte. For example, action 0x031C has class 28 and, with status 0, answers
  // 4; class 25 returns its own status; class 16 with status 0 answers 24.
  const uint16_t cls = action & 0xFF;
  if (status >= kStFirstWarning || cls == 25) return status;
  return cls == 28 ? 4 : 24;
}

// The end of a transaction: 121 is its message given as detail text (the
// records counted or processed), shown already unless a batch mode left it
// to the caller; the transaction succeeded, whatever the message says.
Status TransEnded(Status s) {
  // Only 121 is rewritten. The box appears when the incident text is readable and not empty, and
  // the result is 0 either way; any other status passes through unchanged.
  if (s != kStDetailText) return s;
  ScratchScope scope;
  StrPair message = ErrIncidentText();
  if (message.ok() && !message.empty()) MsgErrorBox(kStDetailText);
  return kOk;
}

// The folder part of a pattern, with its separator ("" when it has none).
std::string_view FolderOf(std::string_view pattern) {
  // For example, "C:\app\*.prx" gives "C:\app\", and "*.prx" gives an empty folder, so the listed
  // names are used bare.
  size_t cut = pattern.find_last_of("/\\");
  return cut == std::string_view::npos ? std::string_view() : pattern.substr(0, cut + 1);
}

}  // namespace

Status AppVerbServiceSet(uint16_t verb, AppVerbFn fn) {
  // A refused verb stores nothing. A null fn clears the slot, after which AppVerbDispatch falls
  // back to the verb's core answer.
  if (!ServedThroughService(verb)) return kStDataError;
  Services().verbs[verb] = fn;
  return kOk;
}

void AppChooserSet(AppChoiceSelectFn select, AppChoiceCloseFn close) {
  Services().choice_select = select;
  Services().choice_close = close;
}

void AppScreenServicesSet(AppScreenDefFn definition, AppCloseOnExitFn close_on_exit) {
  Services().screen_definition = definition;
  Services().close_on_exit = close_on_exit;
}

Status AppVerbNotServed() {
  ScratchScope scope;
  return ErrIncident(kStDataError, MsgText("0031"), false);
}

Status AppVerbUnknown(StrPair command) {
  ScratchScope scope;
  static constexpr auto kOpen = Cp1252(": «");
  static constexpr auto kClose = Cp1252("»");
  const std::string note = MsgText("0031").str() + std::string(kOpen.view()) + std::string(StrTrim(command, 3).view()) +
                           std::string(kClose.view());
  return ErrIncident(kStDataError, StrOf(note), false);
}

// This is a linear, byte-exact search over the 19 names. "Help" is index 14 and returns 15, "help"
// returns 0, and a failure pair also gives 0.
uint16_t AppVerbNumber(StrPair word) {
  if (!word.ok()) return kVerbNone;
  for (uint16_t i = 0; i < kAppVerbCount; ++i) {
    if (word.view() == AppVerbs[i]) return static_cast<uint16_t>(i + 1);
  }
  return kVerbNone;
}

AppCommand AppParseVerb(StrPair command) {
  AppCommand out;
  StrPair text = MacroExpand(command, kMacroInQuotes);
  // A failed expansion keeps verb 0 and puts the macro's own error in the low half of the word
  // instead of 163.
  if (!text.ok()) {
    out.verb_and_status = AppVerbWord(kVerbNone, StrError(text));
    return out;
  }
  text = StrTrimSet(text, 3, StrOf(kCommandTrim));
  // For example, "Report,LISTADO" holds no blank, so "," splits it into verb 12 and rest
  // "LISTADO". "PrcExec demo.prx" splits at the blank instead.
  const char sep = StrFindChar(text, ' ', false) != kNotFound ? ' ' : ',';
  const uint16_t verb = AppVerbNumber(StrItem(text, sep, 1));
  if (verb == kVerbNone) {
    out.verb_and_status = AppVerbWord(kVerbNone, kStDataError);
    return out;
  }
  out.verb_and_status = AppVerbWord(verb, kOk);
  out.rest = StrItemRest(text, sep);
  return out;
}

Status AppRunCommand(StrPair command, AppActionCallback default_callback) {
  // The default is installed only when no callback exists yet, so the first call fixes the
  // callback for the rest of the run.
  if (!AppGetActionCallback()) AppSetActionCallback(default_callback);
  AppActionCallback callback = AppGetActionCallback();
  ScratchScope scope;
  AppCommand parsed = AppParseVerb(command);
  if (!callback) return AppVerbNotServed();
  // A failed parse is passed on too, so an application callback can handle words that are not
  // verbs itself.
  const Status status = callback(parsed.verb_and_status, parsed.rest);
  // A command whose verb is unknown is named in the message.
  if (status == kStDataError && AppParseStatusOf(parsed.verb_and_status) != kOk) AppVerbUnknown(command);
  // The filter a command's forms left for its reports ends with the command:
  // the next command's reports start without it.
  DynStrSet(sl::kWork, sl::kAcceptCondition, StrOf(""));
  return status;
}

Status AppVerbDispatch(uint32_t verb_and_status, StrPair rest) {
  const uint16_t verb = AppVerbOf(verb_and_status);
  // Neither unknown words nor macro errors reach a verb: both answer 163 here.
  if (AppParseStatusOf(verb_and_status) != kOk) return AppVerbNotServed();
  // A failure pair as argument is replaced by an empty text before any verb sees it.
  if (!rest.ok()) rest = StrPair{};
  switch (verb) {
    case kVerbPrcExec:
      return AppPrcExec(rest, nullptr);
    case kVerbHelp:
      return HelpCommand(rest);
    case kVerbExpEval: {
      const Status s = ExpExecute(rest);
      // Only statuses from kStFirstError up get the diagnostic with the expression's text;
      // warnings return without it.
      if (s >= kStFirstError) ExpTellTextFailure(s, "ExpEval", rest.view());
      return s;
    }
    case kVerbMantAux:
      // Without a service, MantAux falls back to the core parameter half, FontSet to 0, and the
      // other served verbs to a not-available incident.
      if (AppVerbFn fn = Services().verbs[verb]) return fn(rest);
      return AppMantAuxParms(rest);
    case kVerbFontSet:
      if (AppVerbFn fn = Services().verbs[verb]) return fn(rest);
      return kOk;
    case kVerbFileTrans:
      // FileTrans alone passes through TransEnded, so its 121 detail message turns into success.
      if (AppVerbFn fn = Services().verbs[verb]) return TransEnded(fn(rest));
      return ServiceMissing(verb);
    case kVerbAcceptRun:
    case kVerbReport:
    case kVerbReorg:
    case kVerbCopy:
      if (AppVerbFn fn = Services().verbs[verb]) return fn(rest);
      return ServiceMissing(verb);
    // Menu, Accept, the Mant* and Ln* navigation verbs, Perform and WizzSelect have no core
    // answer.
    default:
      return AppVerbNotServed();
  }
}

StrPair AppAddDefaultVerb(StrPair command, uint16_t verb) {
  if (!command.ok()) return command;
  bool parses;
  {
    ScratchScope scope;
    parses = AppParseStatusOf(AppParseVerb(command).verb_and_status) == kOk;
  }
  // For example, ("demo.prx", 12) gives "Report demo.prx", while ("Help x", 12) is copied
  // unchanged. A verb of 0 or above 19 also leaves the command as it is.
  if (parses || verb == kVerbNone || verb > kAppVerbCount) return ScratchPair(command);
  std::string out(AppVerbs[verb - 1]);
  out += ' ';
  out.append(command.view());
  if (out.size() > kMaxText) return StrFail(kStStringTooLong);
  return ScratchText(out);
}

Status AppPrcExec(StrPair argument, void (*callback)()) {
  if (!argument.ok()) argument = StrPair{};
  // Without "*", the argument goes straight to ExecRunMenuProc with the callback, and no chooser
  // is involved.
  if (StrFindChar(argument, '*', false) == kNotFound) return ExecRunMenuProc(argument, callback);

  ScratchScope scope;
  std::vector<std::string> files;
  {
    ScratchScope list_scope;
    StrPair pattern = PathFolderFile(argument, kPathDefault);
    if (!pattern.ok()) return StrError(pattern);
    const std::string folder(FolderOf(pattern.view()));
    StrPair names = SysDirList(pattern);
    // Only "nothing matches" is the missing file below; a listing that
    // failed otherwise (more names than a text holds) is its own failure.
    if (!names.ok() && StrError(names) != kStFileNotFound) return StrError(names);
    if (names.ok()) {
      // The listing separates names with NUL characters. Each name is bare, so it is joined to the
      // pattern's folder part.
      for (uint16_t i = 1, n = StrItemCount(names, '\0'); i <= n; ++i) {
        std::string path = folder + StrItem(names, '\0', i).str();
        ScratchScope probe;
        // Folders matching the pattern are no procedures.
        if (SysFileAttr(StrOf(path)) & kAttrFolder) continue;
        files.push_back(std::move(path));
      }
    }
  }
  if (files.empty()) {
    static constexpr auto kNone = Cp1252(": ningún fichero coincide con «");
    static constexpr auto kClose = Cp1252("»");
    const std::string note = MsgText("0031").str() + std::string(kNone.view()) + std::string(argument.view()) +
                             std::string(kClose.view());
    return ErrIncident(kStFileNotFound, StrOf(note), false);
  }

  // The matches are joined with commas for DefFilesTitles; choice n is then taken as files[n - 1].
  std::string list;
  for (size_t i = 0; i < files.size(); ++i) {
    if (i) list += ',';
    list += files[i];
  }
  const AppVerbServices& svc = Services();
  Status status = kOk;
  while (status == kOk) {
    // Each round rebuilds the titles in a fresh scratch scope, so repeated runs do not accumulate
    // scratch entries.
    ScratchScope round;
    StrPair titles = DefFilesTitles(StrOf(list));
    if (!titles.ok()) return StrError(titles);
    // Without a chooser the answer is 0, which ends the loop with status 0 before anything runs.
    // The value 0xFFFF (nothing shown) exceeds the count and ends it as well.
    uint16_t choice = svc.choice_select ? svc.choice_select(MsgText("0088"), titles, kAppPrcChooserMode) : 0;
    // Cancelled, nothing shown, or an answer outside the list: the loop ends.
    if (choice == 0 || choice > files.size()) break;
    // The chooser is closed before the chosen procedure runs, and only when a choice was made.
    if (svc.choice_close) svc.choice_close();
    status = ExecRunMenuProc(StrOf(files[choice - 1]), callback);
  }
  return status;
}

Status AppRunCommandList(StrPair list, uint16_t* position, StrPair skip) {
  if (!list.ok()) return StrError(list);
  const uint16_t count = StrItemCount(list, ',');
  // A position of 0 or 1 both start at the first item; a null position starts at 1.
  uint16_t first = position && *position > 1 ? *position : 1;
  // The mark taken here is restored after every item, so one command's scratch entries are
  // released before the next command runs.
  const uint16_t mark = ScratchMark(-1);
  Status status = kOk;
  uint16_t taken = 0;
  for (uint16_t i = first; i <= count; ++i) {
    taken = i;
    // Each item is evaluated as a text expression first; an evaluation error becomes that item's
    // status.
    StrPair command = ExpEvalStr(StrItem(list, ',', i));
    if (!command.ok()) {
      status = StrError(command);
    } else {
      AppCommand parsed = AppParseVerb(command);
      const uint16_t verb = AppVerbOf(parsed.verb_and_status);
      if (AppParseStatusOf(parsed.verb_and_status) != kOk) {
        status = AppVerbUnknown(command);
      } else if (skip.ok() && StrFindChar(skip, static_cast<char>(verb), true) != kNotFound) {
        status = kAppVerbSkipped;
      } else {
        status = AppVerbDispatch(parsed.verb_and_status, parsed.rest);
      }
    }
    ScratchMark(mark);
    // Any non-zero status stops the list, the skip warning included.
    if (status) break;
  }
  // Resuming from the stored position repeats the item that stopped. When no item was taken (an
  // empty list, or a start beyond the count), the position is left untouched.
  if (position && taken) *position = taken;
  return status;
}

Status AppAcceptStepsHook(uint16_t action) {
  Status status = kOk;
  // Only a confirmation runs the steps. COND$ is stored first, and a failure there leaves STEPS$
  // unrun.
  if ((action & 0xFF) == 25) {
    ScratchScope scope;
    status = DynStrSet(sl::kWork, sl::kAcceptCondition, ParmGet(kParmCond));
    if (status == kOk) {
      StrPair steps = ParmGet(kParmSteps);
      status = AppRunCommandList(steps, nullptr, StrPair{});
    }
  }
  // Every action reaches an exit step, the window layer's with flag 16 when one is installed,
  // otherwise CloseOnExitDefault.
  if (AppCloseOnExitFn fn = Services().close_on_exit) return fn(action, status, 16);
  return CloseOnExitDefault(action, status);
}

Status AppMantAuxParms(StrPair argument) {
  ScratchScope scope;
  switch (StrItemInt(argument, ',', 1)) {
    case 0: {
      StrPair file = ParmGet(kParmParmFile);
      StrPair items = ParmGet(kParmParmFileWrite);
      // An unset or empty file name or item list is no error: nothing is written and the answer is
      // 0.
      if (!file.ok() || !items.ok() || file.empty() || items.empty()) return kOk;
      return ExpSaveParmFile(file, items);
    }
    case 1: {
      // An argument of "1,0" pops the parameter stack; "1,1" pushes the current screen's
      // definition.
      if (StrItemInt(argument, ',', 2) == 0) return ParmPop();
      AppScreenDefFn fn = Services().screen_definition;
      if (!fn) return AppVerbNotServed();
      StrPair definition = fn();
      if (!definition.ok()) return StrError(definition);
      return DynStrPush(sl::kModuleParms, definition);
    }
    default:
      return kStDataError;
  }
}

}  // namespace eng
