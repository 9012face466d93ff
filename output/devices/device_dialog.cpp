/*
 * Builds and runs the device selection dialog and turns what it holds into a device text.
 * DevSelectRun takes the scripted answer or calls RunWindow, which lays the controls out from the
 * lengths of the device names and labels and hands Ok to DevSelectOkText; that function only reads
 * a DevSelectChoice, so the text can be built without a window. ReportAskDevice loops over
 * DevSelectRun and AskFreeName until it has a name or is cancelled. DevSelectDocumentName and
 * DevSelectProposedFile share Out().proposed_name, which feeds the save dialog's initial name.
 */
#include "output/devices/device_dialog.h"

#include <algorithm>
#include <vector>

#include "core/files/file_dlg_kinds.h"
#include "core/files/folders.h"
#include "core/files/script_io.h"
#include "core/messages/log.h"
#include "core/messages/msg_box.h"
#include "core/messages/msg_catalog.h"
#include "core/start/cmd_line.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "core/text/str_case.h"
#include "output/devices/child_programs.h"
#include "output/devices/device.h"
#include "output/devices/output_messages.h"
#include "output/devices/output_state.h"
#include "output/devices/prn_codes.h"
#include "platform/controls/ctl_button.h"
#include "platform/controls/ctl_combo.h"
#include "platform/controls/ctl_edit.h"
#include "platform/controls/ctl_static.h"
#include "platform/controls/dlg_file.h"
#include "platform/controls/dlg_modal.h"
#include "platform/winsys/win_core.h"
#include "platform/winsys/win_messages.h"

namespace eng {

namespace {

// Hooks installed through OutputSetJournal and OutputSetDevNameAsker; null means the built-in
// behaviour is used.
OutputJournalFn g_journal = nullptr;
DevNameAsker g_name_asker = nullptr;

// Commas separate items; with `quoted`, commas between a pair of ' or " stay in the item and the
// quotes are dropped. For example "'N,8,1','N,7,1'" gives "N,8,1" and "N,7,1". An empty list gives
// one empty item.
std::vector<std::string> Split(std::string_view list, bool quoted) {
  std::vector<std::string> out;
  std::string cur;
  char q = 0;
  for (char c : list) {
    if (quoted && q) {
      if (c == q) q = 0;
      else cur += c;
    } else if (quoted && (c == '\'' || c == '"')) {
      q = c;
    } else if (c == ',') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

// Built once on first use and shared by the dialog and DevSelectOkText, so list indices mean the
// same in both.
const std::vector<std::string>& Devices() {
  static const std::vector<std::string> d = Split(kDevSelectDevices, false);
  return d;
}

// The catalog text is copied into a std::string before the scratch scope ends; a failed or empty
// lookup gives the fallback.
std::string Message(uint16_t n, std::string_view fallback) {
  ScratchScope scope;
  StrPair t = MsgCatalogText(n);
  return t.ok() && !t.empty() ? std::string(t.view()) : std::string(fallback);
}

// Only ASCII letters change; other bytes are kept as they are.
std::string Upper(std::string t) {
  for (char& c : t)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return t;
}

constexpr std::string_view kOptionNames[4] = {" /LP:", " /WD:", " /ST:", " /VW:"};

// An empty result when no temporary file is obtained, which DevSelectOkText treats like a cancel.
std::string TempName(std::string_view ext) {
  ScratchScope scope;
  StrPair t = PathTempFile(StrOf("dev"));
  if (!t.ok()) return {};
  return std::string(t.view()) + "." + std::string(ext);
}

// No window system gives an empty name, the same as a cancelled save dialog.
std::string SaveName(plat::WinSystem* ws, plat::Hwnd owner, std::string_view ext) {
  if (!ws) return {};
  plat::FileDlgRequest r;
  r.save = true;
  r.title = Message(82, "Selecci\xF3n de Dispositivo");
  // The file types of the kind, filled with its pattern, then every file.
  const FileDlgKindSpec spec = FileDlgSpecOf(ext == "PDF" ? kFileDlgKindPdf : kFileDlgKindTxt);
  r.filters = FileDlgFilters(spec.filter);
  r.default_ext = spec.ext;
  r.initial_name = DevSelectProposedFile(ext);
  r.owner = owner;
  return plat::RunFileDialog(*ws, r);
}

// The dialog on the window system; the device text, empty when cancelled.
std::string RunWindow(plat::WinSystem& ws, std::string_view text) {
  // With the fallback labels, the longest device is "WINPRN" (6) and the longest label "Paridad:"
  // (8), so labels start at column 10 and controls at 6+8+2+4 = 20.
  const auto& devices = Devices();
  std::vector<std::string> labels = Split(Message(83, "Vel.:,Paridad:,Lineas:,Ancho:,Paso:,Mostrar"), false);
  labels.resize(6);
  std::vector<std::string> speeds = Split(kDevSelectSpeeds, true), formats = Split(kDevSelectFormats, true);
  size_t longest_dev = 0, longest_label = 0, longest_speed = 0;
  for (const auto& d : devices) longest_dev = std::max(longest_dev, d.size());
  for (const auto& l : labels) longest_label = std::max(longest_label, l.size());
  for (const auto& s : formats) longest_speed = std::max(longest_speed, s.size());
  const int label_col = static_cast<int>(longest_dev) + 4;
  const int control_col = static_cast<int>(longest_dev + longest_label) + 2 + 4;
  // At least 11 rows are kept so that the six labels, spaced two rows apart, and the four edits
  // fit; the 4 extra rows hold the buttons.
  const int rows = std::max(static_cast<int>(devices.size()), 11) + 4;
  const int cols = control_col + static_cast<int>(longest_speed) + 6;
  ViewerWindowHost* host = Out().config.host;
  plat::Hwnd owner = host ? host->TopWindow() : ws.Active();
  plat::DlgFrame dlg(ws, owner, "DevSel", Message(82, "Selecci\xF3n de Dispositivo"), cols, rows);
  if (!ws.IsWindow(dlg.window())) return {};
  plat::Hwnd box = dlg.window();
  // Its own keys on the legend line, not those of the window below.
  ws.SetLegend(box, "Tab campo   Enter aceptar   Esc cancelar");
  // The dialog is an engine window while it runs: on top of the window
  // stack with a screen record of its own (no definition file: open flag 2),
  // so the window layer's current window and grid are the dialog's. The
  // record goes when the dialog does, whatever way it ends.
  SysVarSet(kVarScrStat, static_cast<int16_t>(SysVarBits(kVarScrStat) | 2));
  Status opened = host ? host->OpenScreen(box, "DEVSEL,1," + std::to_string(cols) + "," + std::to_string(rows), 2, 1, 2)
                       : Status{kOk};
  // The bit is cleared straight after OpenScreen, so it affects only this open.
  SysVarSet(kVarScrStat, static_cast<int16_t>(SysVarBits(kVarScrStat) & ~2));
  if (opened != kOk) return {};
  // Its destructor closes the screen record on every return from here on, including a cancel.
  struct ScreenRecord {
    ViewerWindowHost* host;
    plat::Hwnd window;
    ~ScreenRecord() {
      if (host) host->CloseScreen(window);
    }
  } record{host, box};

  plat::Hwnd combo = plat::CreateCombo(ws, box, kDevSelCombo, dlg.Cells(1, 1, static_cast<int>(longest_dev) + 2,
                                                                         static_cast<int>(devices.size()) + 1));
  for (const auto& d : devices) plat::ComboAdd(ws, combo, d);
  for (size_t i = 0; i < 6; ++i)
    plat::CreateStatic(ws, box, 0, dlg.Cells(label_col, 1 + 2 * static_cast<int>(i), static_cast<int>(longest_label), 1),
                       labels[i]);
  plat::Hwnd speed = plat::CreateCombo(ws, box, kDevSelSpeed, dlg.Cells(control_col, 1, 8, 1), plat::kCbsDropDown);
  plat::Hwnd format = plat::CreateCombo(ws, box, kDevSelFormat, dlg.Cells(control_col, 3, 9, 1), plat::kCbsDropDown);
  for (const auto& s : speeds) plat::ComboAdd(ws, speed, s);
  for (const auto& f : formats) plat::ComboAdd(ws, format, f);
  std::array<plat::Hwnd, 4> edits{};
  const int widths[4] = {4, 4, 4, 1};
  std::string dev_text(text);
  const char* opts[4] = {"/LP", "/WD", "/ST", nullptr};
  // The first three edits start with the /LP, /WD and /ST numbers of the incoming text; a missing
  // or zero value leaves the edit empty. The fourth starts with the yes letter.
  for (int i = 0; i < 4; ++i) {
    std::string initial;
    if (opts[i]) {
      uint16_t v = DeviceOptionNumber(dev_text, opts[i], 0);
      if (v) initial = std::to_string(v);
    } else {
      initial = std::string(1, MsgYesLetter());
    }
    edits[static_cast<size_t>(i)] =
        plat::CreateEdit(ws, box, kDevSelLines + i, dlg.Cells(control_col, 5 + 2 * i, widths[i] + 1, 1), 0, initial);
    // The limit is the number of characters typed (4, 4, 4, 1); the cell is one wider.
    ws.Send(edits[static_cast<size_t>(i)], plat::kEmLimitText, static_cast<uint64_t>(widths[i]), 0);
  }
  plat::Hwnd lpt = plat::CreateButton(ws, box, kDevSelLpt, dlg.Cells(1, rows - 2, 12, 1), "Lpt Config");
  plat::Hwnd ok = plat::CreateButton(ws, box, kDevSelOk, dlg.Cells(cols - 8, rows - 2, 6, 1), "Ok");
  for (plat::Hwnd h : {combo, speed, format, edits[0], edits[1], edits[2], edits[3], lpt, ok}) dlg.Track(h);

  // Edit i is enabled by bit 2+i of the mask, hence 4 << i. The Lpt Config button is enabled only
  // for LPT1-LPT6 (indices 1-6).
  auto enable = [&](int index) {
    uint8_t mask = DevSelectOptionMask(index);
    ws.Enable(speed, mask & 1);
    ws.Enable(format, mask & 2);
    for (int i = 0; i < 4; ++i) ws.Enable(edits[static_cast<size_t>(i)], mask & (4 << i));
    ws.Enable(lpt, index >= 1 && index <= 6);
    // A file is shown when a program can show it; otherwise its name is
    // asked, so that the user knows where it goes.
    if (const char letter = DevSelectViewLetter(index)) ws.SetText(edits[3], std::string(1, letter));
  };
  // Selecting CON first and enabling its controls makes the window match the selection before the
  // first change message.
  plat::ComboSetSel(ws, combo, 0);
  enable(0);

  std::string result;
  // With nothing selected a message is shown and the dialog stays open. Disabled edits are left
  // empty, so their options never reach the device text.
  auto press_ok = [&] {
    int sel = plat::ComboGetSel(ws, combo);
    if (sel < 0) {
      ScratchScope scope;
      MsgBox(StrOf(Message(84, "No se ha seleccionado nada")), StrPair{}, 1);
      return;
    }
    DevSelectChoice c;
    c.device = sel;
    c.speed = plat::ComboGetSel(ws, speed);
    c.format = plat::ComboGetSel(ws, format);
    for (size_t i = 0; i < 4; ++i)
      if (ws.IsEnabled(edits[i])) c.edits[i] = ws.GetText(edits[i]);
    // `result` is set only here, and it is returned only when the dialog finishes with Ok.
    result = DevSelectOkText(c, TempName, [&](std::string_view ext) { return SaveName(&ws, box, ext); });
    dlg.Finish(true);
  };
  // The editor of the selected port's codes; its failure (no codes file, a
  // value out of range) is told, and the dialog stays.
  auto lpt_config = [&] {
    int sel = plat::ComboGetSel(ws, combo);
    Status s = sel >= 1 && sel <= 6 ? LptConfigEdit(static_cast<uint16_t>(sel)) : Status{kOk};
    if (s >= kStFirstError) MsgErrorBox(OutRecord(s));
    if (ws.IsWindow(lpt)) ws.SetFocus(lpt);
  };
  // Enter on the Lpt Config button presses it; anywhere else it is Ok.
  dlg.on_enter = [&](plat::Hwnd h) {
    if (h == lpt) lpt_config();
    else press_ok();
    return true;
  };
  // A double click on the list accepts the choice like Ok.
  dlg.on_command = [&](int id, int code) {
    if (id == kDevSelOk && code == plat::kCmdClicked) press_ok();
    if (id == kDevSelLpt && code == plat::kCmdClicked) lpt_config();
    if (id == kDevSelCombo && code == plat::kCmdSelChange) enable(plat::ComboGetSel(ws, combo));
    if (id == kDevSelCombo && code == plat::kCmdDblClick) press_ok();
    if (id == kDevSelCombo && code == plat::kCmdSelEndOk) SysVarSet(kVarLastKey, 4);
  };
  bool done = dlg.Run(combo);
  return done ? result : std::string();
}

// A free device or file name for DEV: the installed form, the INPUT script,
// else a one-field dialog.
std::string AskFreeName() {
  std::string title = Message(82, "Selecci\xF3n de Dispositivo");
  std::string name;
  if (g_name_asker) {
    // A failed asker yields an empty name, which makes ReportAskDevice show the dialog again.
    if (g_name_asker(title, name) != kOk) return {};
  } else {
    const ScriptInput scripted = ScriptWindowAnswer(&name);
    if (scripted == kScriptEnd) return {};
    if (scripted == kScriptNone) {
      plat::WinSystem* ws = Out().config.win;
      if (!ws) return {};
      plat::DlgFrame dlg(*ws, ws->Active(), "DevName", title, 56, 4);
      if (!ws->IsWindow(dlg.window())) return {};
      plat::Hwnd edit = plat::CreateEdit(*ws, dlg.window(), 2000, dlg.Cells(2, 1, 51, 1));
      dlg.Track(edit);
      dlg.on_enter = [&](plat::Hwnd) {
        name = ws->GetText(edit);
        dlg.Finish(true);
        return true;
      };
      // Closing the dialog without Enter clears any typed name.
      if (!dlg.Run(edit)) name.clear();
    }
  }
  // Blanks around the name are trimmed, then one pair of matching quotes is removed: "  'a b'  "
  // becomes "a b".
  size_t a = name.find_first_not_of(' '), b = name.find_last_not_of(' ');
  name = a == std::string::npos ? std::string() : name.substr(a, b - a + 1);
  if (name.size() >= 2 && (name.front() == '\'' || name.front() == '"') && name.back() == name.front())
    name = name.substr(1, name.size() - 2);
  return name;
}

}  // namespace

char DevSelectViewLetter(int device) {
  if (device != kDevSelPdf && device != kDevSelTxt) return 0;
  // Viewer 3 is looked up for PDF and viewer 1 for TXT; no viewer path gives the no letter.
  return ChildViewerPath(device == kDevSelPdf ? 3 : 1).empty() ? MsgNoLetter() : MsgYesLetter();
}

uint8_t DevSelectOptionMask(int device) {
  // Indices 0-6 (CON, LPT1-LPT6) get /LP, /WD and /ST; PDF and TXT also get /VW; 9 and 10 (COM1:,
  // COM2:) get speed, format and /LP, /WD, /ST; DEV and WINPRN get none.
  if (device >= 0 && device <= 6) return 0x1C;
  if (device == kDevSelPdf || device == kDevSelTxt) return 0x3C;
  if (device == 9 || device == 10) return 0x1F;
  return 0x00;
}

std::string DevSelectOkText(const DevSelectChoice& c, const std::function<std::string(std::string_view)>& temp_name,
                            const std::function<std::string(std::string_view)>& save_name) {
  const auto& devices = Devices();
  // A choice outside the list, such as -1, gives an empty text.
  if (c.device < 0 || c.device >= static_cast<int>(devices.size())) return {};
  std::string name = devices[static_cast<size_t>(c.device)];
  if (DeviceKindOf(name) & kDevSerial) {
    std::vector<std::string> speeds = Split(kDevSelectSpeeds, true), formats = Split(kDevSelectFormats, true);
    // A missing or out-of-range speed or format falls back to the first. Device 10 with speed 1
    // and format 4 gives "COM2:4800,N,8,2".
    size_t s = c.speed >= 0 && c.speed < static_cast<int>(speeds.size()) ? static_cast<size_t>(c.speed) : 0;
    size_t f = c.format >= 0 && c.format < static_cast<int>(formats.size()) ? static_cast<size_t>(c.format) : 0;
    name += speeds[s] + "," + Upper(formats[f]);
  } else if (name == "PDF" || name == "TXT") {
    const std::string ext = name;
    // A yes in /VW writes to a fresh temporary file to be shown; otherwise the user names the file
    // in the save dialog.
    name = DeviceTextIsYes(c.edits[3]) ? temp_name(ext) : save_name(ext);
  }
  if (name.empty()) return {};
  // Only non-empty edits add an option, each with a leading blank, as in "LPT3 /LP:66 /WD:132".
  for (size_t i = 0; i < 4; ++i)
    if (!c.edits[i].empty()) name += std::string(kOptionNames[i]) + c.edits[i];
  return name;
}

// Only ASCII letters, digits, "-" and "_" are kept: "Factura 12/3" becomes "Factura123". The
// previous proposal is saved first so that the destructor can restore it.
DevSelectDocumentName::DevSelectDocumentName(std::string_view document) : previous_(Out().proposed_name) {
  std::string name;
  for (char c : document)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') name += c;
  Out().proposed_name = name;
}

DevSelectDocumentName::~DevSelectDocumentName() { Out().proposed_name = previous_; }

std::string DevSelectProposedFile(std::string_view ext) {
  const std::string& name = Out().proposed_name;
  // With "Factura123" and "PDF" this gives "Factura123.PDF".
  return name.empty() ? std::string() : name + "." + std::string(ext);
}

void OutputSetJournal(OutputJournalFn fn) { g_journal = fn; }
void OutputSetDevNameAsker(DevNameAsker fn) { g_name_asker = fn; }

// An installed journal replaces the default. The default writes only while _OUTHND is non-zero and
// the output option names a file.
void OutputJournal(std::string_view line) {
  if (g_journal) return g_journal(line);
  if (SysVarGet(kVarOutHnd) == 0) return;
  ScratchScope scope;
  StrPair file = CmdOption(kOptOutput);
  if (file.ok() && !file.empty()) LogAppendLine(file, StrOf(line));
}

std::string DevSelectRun(std::string_view text) {
  std::string result;
  // The INPUT script answers as it answers every window: a blank line
  // cancels the dialog when nobody is there (a person gets the dialog).
  const ScriptInput scripted = ScriptWindowAnswer(&result);
  if (scripted == kScriptNone) {
    if (plat::WinSystem* ws = Out().config.win) result = RunWindow(*ws, text);
  }
  // Every answer is stored and journalled, an empty one included.
  DynStrSet(sl::kWork, sl::kDeviceSpec, StrOf(result));
  OutputJournal(result);
  return result;
}

Status ReportAskDevice(std::string& text) {
  SysVarSet(kVarSysCompat, static_cast<int16_t>(SysVarBits(kVarSysCompat) | 128));
  for (;;) {
    std::string answer = DevSelectRun(text);
    if (answer.empty()) return kStCancelled;
    // The comparison ignores the options and letter case, so "dev /LP:66" also asks a free name.
    if (Upper(DeviceStripOptions(answer)) != "DEV") {
      text = answer;
      return kOk;
    }
    // An empty free name goes round the loop and shows the dialog again; only an empty dialog
    // answer ends the loop as cancelled.
    std::string name = AskFreeName();
    if (!name.empty()) {
      text = name;
      return kOk;
    }
  }
}

}  // namespace eng
