/*
 * Reads the display font file and, at start, registers its first line as the current font. It also
 * lets the user pick another line to become the first. ReadLines pushes the file as a parameter
 * definition and splits its text on ':' into lines. FontCfgLoad parses the first line's ';' items,
 * and FontCfgChoose reorders the lines and rewrites the file, so a choice only takes effect when
 * FontCfgLoad next runs.
 */
#include "ui/windows/font_cfg.h"

#include <string>
#include <vector>

#include "core/files/def_lines.h"
#include "core/files/streams.h"
#include "core/messages/err_register.h"
#include "core/store/dyn_strings.h"
#include "core/store/module_parms.h"
#include "core/store/string_lists.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "core/text/str_items.h"
#include "core/text/str_search.h"
#include "ui/menus/choose_list.h"
#include "ui/windows/fonts.h"
#include "ui/windows/ui_state.h"
#include "ui/windows/win_def.h"

namespace eng {

namespace {

// The file's lines, read as definition 0 of a keyless file; 0 or the push's
// status.
Status ReadLines(std::vector<std::string>& lines) {
  // The push must succeed before DynStrTop reads the pushed text; on success it is always matched
  // by the ParmPop below.
  Status s = ParmPushDef(StrOf(kFontCfgFile), 0, 0);
  if (s) return s;
  StrPair all = DynStrTop(sl::kModuleParms);
  const uint16_t n = StrItemCount(all, ':');
  // Items are numbered from 1, e.g. "a:b" gives n = 2 and the lines "a" and "b".
  for (uint16_t i = 1; i <= n; ++i) lines.push_back(StrItem(all, ':', i).str());
  ParmPop();
  return kOk;
}

}  // namespace

Status FontCfgLoad() {
  ScratchScope scope;
  std::vector<std::string> lines;
  Status s = ReadLines(lines);
  if (s) return s;
  // A file that pushes but holds no lines gives kStLowFailure and leaves the current font as it
  // is.
  if (lines.empty()) return kStLowFailure;
  StrPair line = StrOf(lines.front());
  // For example "16;8;BOLD;Mono" gives height 16, width 8, a bold font and the face "Mono".
  const int height = StrToInt(StrTrim(StrItem(line, ';', 1), 3));
  const int width = StrToInt(StrTrim(StrItem(line, ';', 2), 3));
  const bool bold = StrFind(StrItem(line, ';', 3), StrOf("BOLD"), true) != kNotFound;
  // A cell of no size, or one larger than a screen row, cannot lay out a
  // grid: such a line is refused and the current font stays.
  if (height < 1 || width < 1 || height > kFontMaxCell || width > kFontMaxCell) {
    ErrIncident(kStDataError, line, false);
    return kStDataError;
  }
  // Bold passes weight 1, which FontRegister turns into 700; otherwise 0 becomes 400.
  FontRegister(height, width, bold ? 1 : 0, StrTrim(StrItem(line, ';', 4), 3));
  return kOk;
}

Status FontCfgChoose() {
  ScratchScope scope;
  std::vector<std::string> lines;
  Status s = ReadLines(lines);
  if (s) return s;
  std::string choices;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) choices += ',';
    choices += lines[i];
  }
  UiChooser& chooser = Ui().chooser;
  // The installed chooser is preferred; either one answers a 1-based line number.
  const uint16_t k = chooser ? chooser(StrOf("Font"), StrOf(choices)) : ChooseFromList(StrOf("Font"), StrOf(choices));
  // 0 or a number past the last line counts as cancelled, and nothing is written.
  if (k == 0 || k > lines.size()) return kStCancelled;
  std::string chosen = lines[k - 1];
  // The chosen line moves to the front and the others keep their order, e.g. choosing 3 from A, B,
  // C gives C, A, B.
  lines.erase(lines.begin() + (k - 1));
  lines.insert(lines.begin(), chosen);
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) text += "\r\n";
    text += lines[i];
  }
  StrPair path = WinDefFilePath(StrOf("KVFONT"), kDefKindPpn);
  // When no definition path is found for KVFONT, the bare file name is written instead.
  std::string target = path.empty() ? std::string(kFontCfgFile) : path.str();
  return StrmWriteFile(StrOf(target), kStrmReplace, text.data(), text.size());
}

Status FontSetVerb() {
  const Status s = FontCfgChoose();
  // kStLowFailure and kStCancelled become kOk; any other status, such as a failed write, is passed
  // on.
  return s == kStLowFailure || s == kStCancelled ? Status{kOk} : s;
}

}  // namespace eng
