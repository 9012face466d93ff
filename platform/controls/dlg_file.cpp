/*
 * Runs the open and save file dialog, and supplies the wildcard matching and folder listing that
 * the folder browser also uses. RunFileDialog builds a DlgFrame with a folder label, a name edit,
 * a list and an optional filter combo. Its lambdas share local state: the shown folder, the active
 * pattern and a per-row record of which rows are folders. refill rebuilds the list through
 * Listing, while open_folder and take_name change the folder or pattern and call refill; on_enter
 * and on_command route keys and clicks to them. take_name is the only place that sets the answer
 * and finishes with ok.
 */
#include "platform/controls/dlg_file.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/controls/ctl_button.h"
#include "platform/controls/ctl_combo.h"
#include "platform/controls/ctl_edit.h"
#include "platform/controls/ctl_list.h"
#include "platform/controls/ctl_static.h"
#include "platform/controls/dlg_modal.h"
#include "platform/winsys/win_core.h"

namespace plat {

namespace fs = std::filesystem;

// Greedy matching with backtracking to the last '*'. For "*.TXT" against "a.txt", '*' records
// star=0 and mark=0, and '.' then fails on 'a'. The pattern restarts after the star with ni=1, and
// ".txt" then matches letter by letter regardless of case.
bool WildcardMatch(std::string_view p, std::string_view n) {
  // star stays npos until a '*' is seen; mark is the name position up to which that '*' currently
  // swallows characters.
  size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
  // The cast to unsigned char keeps bytes above 0x7F from reaching toupper as negative values,
  // which it does not accept.
  auto up = [](char c) { return std::toupper(static_cast<unsigned char>(c)); };
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || (p[pi] != '*' && up(p[pi]) == up(n[ni])))) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (star != std::string_view::npos) {
      // On a mismatch, the last '*' takes one more character of the name and the pattern is
      // retried just after the '*'.
      pi = star + 1;
      ni = ++mark;
    } else {
      // With no earlier '*' to widen, a mismatch cannot be recovered.
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  // "*.*" also takes names without a dot.
  return pi == p.size() || p.substr(pi) == ".*";
}

namespace {

// An empty folder lists ".". An error opening or advancing the iterator ends the loop and keeps
// the names gathered so far. An entry whose type cannot be read counts as not a directory, so it
// is listed as a file.
std::vector<std::string> Listing(const std::string& folder, bool folders, std::string_view patterns) {
  std::vector<std::string> out;
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code e2;
    const bool is_dir = it->is_directory(e2);
    if (is_dir != folders) continue;
    std::string name = it->path().filename().string();
    if (!folders) {
      bool hit = patterns.empty();
      size_t start = 0;
      // Walks the ';'-separated pieces, stripping leading spaces and skipping empty pieces;
      // "*.TXT; *.LOG" tries "*.TXT" and then "*.LOG". An empty pattern string lets every file
      // through.
      while (!hit && start <= patterns.size()) {
        size_t semi = patterns.find(';', start);
        if (semi == std::string_view::npos) semi = patterns.size();
        std::string_view one = patterns.substr(start, semi - start);
        while (!one.empty() && one.front() == ' ') one.remove_prefix(1);
        if (!one.empty() && WildcardMatch(one, name)) hit = true;
        start = semi + 1;
      }
      if (!hit) continue;
    }
    out.push_back(std::move(name));
  }
  // Sorting uses plain string comparison, so it is by bytes and uppercase names come before
  // lowercase ones.
  std::sort(out.begin(), out.end());
  return out;
}

bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// lexically_normal resolves "." and ".." without touching the disk; when absolute fails, the text
// is returned as given.
std::string Absolute(const std::string& folder) {
  std::error_code ec;
  fs::path p = fs::absolute(folder.empty() ? fs::path(".") : fs::path(folder), ec);
  if (ec) return folder;
  return p.lexically_normal().string();
}

// lexically_normal can leave a trailing '/' (for example "/tmp/."), which would be listed as
// "/tmp/". This drops it but keeps a lone "/" root.
std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == '/' && s.size() > 1) s.pop_back();
  return s;
}

}  // namespace

std::vector<std::string> ListFolders(const std::string& folder) { return Listing(folder, true, {}); }
std::vector<std::string> ListFiles(const std::string& folder, std::string_view patterns) {
  return Listing(folder, false, patterns);
}

std::string RunFileDialog(WinSystem& ws, const FileDlgRequest& r) {
  const int cols = 56, rows = 18;
  DlgFrame dlg(ws, r.owner, kFileDlgClass, r.title.empty() ? (r.save ? "Guardar como" : "Abrir") : r.title, cols,
               rows);
  // If the dialog window could not be created, the result is the same empty answer as a cancel.
  if (!ws.IsWindow(dlg.window())) return {};
  Hwnd box = dlg.window();

  std::vector<FileDlgFilter> filters = r.filters;
  // An out-of-range filter_index falls back to the first filter.
  size_t fsel = r.filter_index < filters.size() ? r.filter_index : 0;
  std::string name = r.initial_name;
  std::string pattern = filters.empty() ? std::string() : filters[fsel].pattern;
  // A wildcard initial name overrides the chosen filter's pattern, and the name field starts
  // empty.
  if (HasWildcard(name)) {
    pattern = name;
    name.clear();
  }
  std::string folder = Trimmed(Absolute(r.folder));
  std::vector<std::string> folders_shown;  // per list row: the folder name, or empty for a file

  Hwnd folder_label = CreateStatic(ws, box, kFileDlgFolder, dlg.Cells(2, 1, cols - 4, 1), folder);
  Hwnd name_edit = CreateEdit(ws, box, kFileDlgName, dlg.Cells(2, 2, cols - 4, 1), 0, name);
  Hwnd list = CreateListBox(ws, box, kFileDlgList, dlg.Cells(2, 4, cols - 4, rows - 10), kLbsNotify);
  Hwnd combo = kNoWindow;
  if (!filters.empty()) {
    combo = CreateCombo(ws, box, kFileDlgFilter, dlg.Cells(2, rows - 5, cols - 4, 4), kCbsDropDown);
    for (const auto& f : filters) ComboAdd(ws, combo, f.label);
    ComboSetSel(ws, combo, static_cast<int>(fsel));
  }
  Hwnd ok = CreateButton(ws, box, kFileDlgOk, dlg.Cells(cols - 26, rows - 2, 10, 1), r.save ? "Guardar" : "Abrir");
  Hwnd cancel = CreateButton(ws, box, kFileDlgCancel, dlg.Cells(cols - 14, rows - 2, 12, 1), "Cancelar");
  // The tracking order here is the Tab order. When there are no filters the combo is kNoWindow,
  // and Track skips it.
  for (Hwnd h : {name_edit, list, combo, ok, cancel}) dlg.Track(h);
  dlg.SetKeys({{"Tab", "campo"}, {"Enter", "abrir carpeta o aceptar"}, {"Esc", "cancelar"}});

  auto refill = [&] {
    ListBoxClear(ws, list);
    folders_shown.clear();
    // The root has no relative path, so ".." is offered everywhere except at the root.
    if (fs::path(folder).has_relative_path()) {
      ListBoxAdd(ws, list, "..");
      folders_shown.push_back("..");
    }
    for (const auto& f : ListFolders(folder)) {
      ListBoxAdd(ws, list, "[" + f + "]");
      folders_shown.push_back(f);
    }
    for (const auto& f : ListFiles(folder, pattern)) {
      ListBoxAdd(ws, list, f);
      // An empty entry marks a file row, which keeps folders_shown aligned index by index with the
      // list rows.
      folders_shown.emplace_back();
    }
    ListBoxSetSel(ws, list, 0);
    ws.SetText(folder_label, folder);
  };
  auto open_folder = [&](const std::string& sub) {
    std::error_code ec;
    // ".." is taken lexically through parent_path, not by asking the disk.
    fs::path p = sub == ".." ? fs::path(folder).parent_path() : fs::path(folder) / sub;
    // A missing or unreadable target leaves the folder and the listing unchanged.
    if (!fs::is_directory(p, ec)) return false;
    folder = Trimmed(p.lexically_normal().string());
    refill();
    return true;
  };
  std::string answer;
  // Takes the name field: a pattern filters, a folder opens, a name answers.
  auto take_name = [&] {
    std::string typed = ws.GetText(name_edit);
    while (!typed.empty() && typed.back() == ' ') typed.pop_back();
    while (!typed.empty() && typed.front() == ' ') typed.erase(0, 1);
    if (typed.empty()) return;
    fs::path p(typed);
    // Relative names resolve against the shown folder, never the process's current folder.
    fs::path full = p.is_absolute() ? p : fs::path(folder) / p;
    if (HasWildcard(p.filename().string())) {
      std::error_code ec;
      if (p.has_parent_path() && fs::is_directory(full.parent_path(), ec))
        folder = Trimmed(full.parent_path().lexically_normal().string());
      pattern = p.filename().string();
      ws.SetText(name_edit, "");
      refill();
      return;
    }
    std::error_code ec;
    if (fs::is_directory(full, ec)) {
      folder = Trimmed(full.lexically_normal().string());
      ws.SetText(name_edit, "");
      refill();
      return;
    }
    // "informe" with default_ext "pdf" becomes "informe.pdf"; a name that already has any
    // extension is kept as typed.
    if (r.save && !r.default_ext.empty() && !full.has_extension()) full += "." + r.default_ext;
    if (!r.save && !fs::is_regular_file(full, ec)) return;  // open wants an existing file
    if (r.save && !fs::is_directory(full.parent_path(), ec)) return;  // and save an existing folder
    // This is the only place that sets answer, normalised lexically, before finishing with ok.
    answer = full.lexically_normal().string();
    dlg.Finish(true);
  };
  auto activate_row = [&](int row) {
    // ListBoxGetSel's result is range-checked here before it indexes folders_shown.
    if (row < 0 || row >= static_cast<int>(folders_shown.size())) return;
    if (!folders_shown[static_cast<size_t>(row)].empty()) {
      open_folder(folders_shown[static_cast<size_t>(row)]);
      return;
    }
    // A file row is copied into the name field and goes through take_name, so the open and save
    // checks apply to it as well.
    ws.SetText(name_edit, ListBoxText(ws, list, row));
    take_name();
  };
  dlg.on_enter = [&](Hwnd h) {
    if (h == list) {
      activate_row(ListBoxGetSel(ws, list));
      return true;
    }
    if (h == cancel) {
      dlg.Finish(false);
      return true;
    }
    // Returning false lets Enter on the combo fall through to the combo's own handling.
    if (h == combo) return false;
    // Enter anywhere else, such as in the name field or on OK, takes the name.
    take_name();
    return true;
  };
  dlg.on_command = [&](int id, int code) {
    if (id == kFileDlgOk && code == kCmdClicked) take_name();
    if (id == kFileDlgCancel && code == kCmdClicked) dlg.Finish(false);
    if (id == kFileDlgList && code == kCmdDblClick) activate_row(ListBoxGetSel(ws, list));
    // A selection change on a file row fills the name field; a folder row leaves the field as it
    // is.
    if (id == kFileDlgList && code == kCmdSelChange) {
      int row = ListBoxGetSel(ws, list);
      if (row >= 0 && row < static_cast<int>(folders_shown.size()) && folders_shown[static_cast<size_t>(row)].empty())
        ws.SetText(name_edit, ListBoxText(ws, list, row));
    }
    // Both the selection change and the end of the drop-down selection re-list with the new
    // pattern.
    if (id == kFileDlgFilter && (code == kCmdSelChange || code == kCmdSelEndOk)) {
      int i = ComboGetSel(ws, combo);
      if (i >= 0 && static_cast<size_t>(i) < filters.size()) {
        pattern = filters[static_cast<size_t>(i)].pattern;
        refill();
      }
    }
  };
  // The first listing must exist before Run, which then focuses the name field.
  refill();
  // A cancel, quit or lost window gives an empty string even if answer was set.
  if (!dlg.Run(name_edit)) return {};
  return answer;
}

}  // namespace plat
