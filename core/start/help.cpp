/*
 * Finds help files along the application and help folders, opens files and web pages through the
 * viewer installed with HelpSetViewer, shows help entries read as definition lines in information
 * boxes, and fills the About box. HelpCommand chooses among these: a non-empty text gives the
 * About box, otherwise entry 1 of the application's own help file, then the online pages of the
 * family name, then the local index. Most functions open a ScratchScope so the scratch texts they
 * build are released on return; a result that must outlive it is handed back with scope.Keep or
 * copied into a std::string.
 */
#include "core/start/help.h"

#include <string>

#include "core/files/def_lines.h"
#include "core/files/folders.h"
#include "core/files/os_services.h"
#include "core/messages/err_register.h"
#include "core/messages/msg_box.h"
#include "core/messages/msg_catalog.h"
#include "core/numbers/dec_value.h"
#include "core/store/dyn_strings.h"
#include "core/store/runtime.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_build.h"
#include "core/text/str_case.h"
#include "core/text/str_format.h"
#include "core/text/str_items.h"

namespace eng {

namespace {

// The string-store list that HelpShowEntry takes the caption line from with DynStrTop, then pops.
constexpr uint16_t kLineQueue = 37;

// Opens the help in the viewer. A viewer that cannot open it is said in a
// box that names what could not be opened; the help command itself has
// done its part (0) either way.
Status View(std::string_view file) {
  HelpViewFn viewer = Core().help.viewer;
  // The viewer gets the path in double quotes, as HelpViewFn expects.
  std::string quoted = "\"" + std::string(file) + "\"";
  Status s;
  {
    // The scope closes before the incident text is read below, so whatever scratch the viewer call
    // built is released first.
    ScratchScope scope;
    // With no viewer installed the status is kStNotAvailable, which then reaches the error box
    // like any other viewer failure.
    s = viewer ? viewer(StrOf(quoted), kHelpViewer) : Status{kStNotAvailable};
  }
  if (s == kOk) return kOk;
  ScratchScope scope;
  StrPair incident = ErrIncidentText();
  // The lowest layers fail with no name: a viewer program that did not start.
  if (s == kStLowFailure) s = kStChildExec;
  // An incident text already registered is kept; only when there is none is one made that names
  // the file, so the box says what could not be opened.
  if (!incident.ok() || incident.empty()) ErrIncident(s, StrOf("Ayuda: " + std::string(file)), false);
  MsgErrorBox(s);
  // The answer is 0 even after a failure, because the box has already told the user.
  return kOk;
}

// HelpFindFile's answer copied into a std::string before the scope releases its scratch entry;
// empty when nothing was found.
std::string Find(std::string_view name) {
  ScratchScope scope;
  return HelpFindFile(StrOf(name)).str();
}

}  // namespace

void HelpSetViewer(HelpViewFn fn) { Core().help.viewer = fn; }

StrPair HelpFindFile(StrPair name) {
  if (!name.ok()) return name;
  ScratchScope scope;
  std::string folders = DynStrGet(sl::kSettings, sl::kAppFolder).str() + "," +
                        DynStrGet(sl::kSettings, sl::kHelpFolder).str();
  // An empty name means the application's default file: a prefix of "ABC" looks for "ABCHELP.HLP".
  StrPair wanted = name.len ? name : StrConcat(AppPrefix(), StrOf("HELP.HLP"));
  StrPair found = PathFindFile(StrOf(folders), wanted);
  // The language-specific name is tried only when the plain name was not found; a failing search
  // skips it and answers empty below.
  if (found.ok() && found.len == 0) found = PathFindFile(StrOf(folders), MsgLangFileName(wanted, -1));
  if (!found.ok() || found.len == 0) return scope.Keep(StrPair{});
  std::string path = found.str();
  // A bare file name gets the current folder in front so the viewer receives a path with a folder;
  // an empty current folder leaves it as found.
  if (path.find_first_of("\\/") == std::string::npos) {
    std::string cwd = SysCurrentDir().str();
    if (!cwd.empty()) path = cwd + "/" + path;
  }
  return scope.Keep(StrOf(path));
}

Status HelpOpenIndex(StrPair prefix) {
  if (!prefix.ok()) return StrError(prefix);
  // A prefix of "ABC" looks for "ABCindex.html" first, then plain "index.html".
  std::string name = std::string(prefix.view()) + "index.html";
  std::string path = Find(name);
  if (path.empty()) {
    name = "index.html";
    path = Find(name);
  }
  if (path.empty()) {
    ScratchScope scope;
    // Message 0072 with the last name tried on its own line, under caption 0071.
    std::string text = MsgText("0072").str() + "\r\n" + name;
    MsgBox(StrOf(text), MsgText("0071"), 0);
    return kOk;
  }
  return View(path);
}

Status HelpCommand(StrPair text) {
  ScratchScope scope;
  if (text.ok() && text.len != 0) return HelpAboutBox(NumToText(SysVarGet(kVarPrecis)));
  // The application's own help file, when it ships one, is read where the
  // program runs (a terminal has no web browser to open pages in).
  if (StrPair own = HelpFindFile(StrPair{}); own.ok() && own.len != 0) {
    // When entry 1 cannot be shown, the command falls through to the online or local help instead
    // of failing.
    const Status shown = HelpShowEntry(StrOf(own.str() + ",1"));
    if (shown == kOk) return kOk;
  }
  // For an identity "A:B" the family is "B"; an empty or failing item means no online help.
  StrPair family = StrItem(DynStrGet(sl::kSettings, sl::kIdentity), ':', 2);
  if (family.ok() && family.len != 0) return View(PathJoin(StrOf(kHelpOnlineAddress), family).view());
  return HelpOpenIndex(AppPrefix());
}

Status HelpShowEntry(StrPair text) {
  if (!text.ok()) return StrError(text);
  ScratchScope scope;
  // For "guide.hlp,250" the file is "guide.hlp" and the key 250, which is read with line format 3;
  // keys up to 100 use format 1.
  StrPair file = StrTrim(StrItem(text, ',', 1), 3);
  int32_t key = StrItemInt(text, ',', 2);
  StrPair path = HelpFindFile(file);
  if (!path.ok() || path.len == 0) return kStFileNotFound;
  uint16_t count = DefLinesRead(path, key <= 100 ? 1 : 3, key);
  if (count == kDefNone || count == 0) return kStFileNotFound;
  // The caption is copied into scratch before the pop removes it from the list; the remaining
  // count - 1 lines form the body.
  StrPair caption = ScratchPair(DynStrTop(kLineQueue));
  DynStrPop(kLineQueue);
  StrPair body = DefLinesJoin(static_cast<uint16_t>(count - 1), StrOf("\r\n"));
  // These checks come after the pop, so the list is popped even when a text failed.
  if (!caption.ok()) return StrError(caption);
  if (!body.ok()) return StrError(body);
  MsgBox(body, caption, 0);
  return kOk;
}

Status HelpAboutBox(StrPair text) {
  ScratchScope scope;
  // A failing caller text is replaced by the empty text so the box is still filled.
  StrPair caller = text.ok() ? text : StrPair{};
  StrPair about = StrFormat(8192, MsgText("0076"),
                            {"2017", DynStrGet(sl::kSettings, sl::kTitle), StrOf(kAppVersion), "",
                             DynStrGet(sl::kSettings, sl::kLanguage), caller, "1700", PathProgram(0),
                             PathFolder(kPathDefault), PathFolder(kPathData)});
  if (!about.ok()) return StrError(about);
  MsgBox(about, MsgText("0075"), 0);
  return kOk;
}

// The caption comes first here but second in MsgBox.
uint16_t MsgInfoBox(StrPair caption, StrPair text) { return MsgBox(text, caption, 0); }

}  // namespace eng
