/*
 * Runs the modal folder browser on a DlgFrame, showing a path label, a list of ".." and
 * subfolders, and OK and Cancel buttons. The shown folder lives in a local string that open_row
 * changes and refill re-lists through ListFolders. names keeps one entry per row, so a row index
 * maps back to a folder name. OK answers whatever folder is shown when the dialog finishes;
 * Cancel, Esc or closing return an empty string.
 */
#include "platform/controls/dlg_folder.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/controls/ctl_button.h"
#include "platform/controls/ctl_list.h"
#include "platform/controls/ctl_static.h"
#include "platform/controls/dlg_file.h"
#include "platform/controls/dlg_modal.h"
#include "platform/winsys/win_core.h"

namespace plat {

namespace fs = std::filesystem;

std::string RunFolderDialog(WinSystem& ws, const FolderDlgRequest& r) {
  const int cols = 56, rows = 16;
  DlgFrame dlg(ws, r.owner, kFolderDlgClass, r.title, cols, rows);
  if (!ws.IsWindow(dlg.window())) return {};
  Hwnd box = dlg.window();

  std::error_code ec;
  // An empty start means the current folder; the path is made absolute and then normalised
  // lexically.
  fs::path start = fs::absolute(r.start.empty() ? fs::path(".") : fs::path(r.start), ec).lexically_normal();
  // lexically_normal keeps a trailing separator, which leaves an empty filename, so "/home/x/"
  // becomes "/home/x". The root has no relative path and is left alone.
  if (start.has_relative_path() && start.filename().empty()) start = start.parent_path();
  std::string folder = start.string();
  std::vector<std::string> names;  // per row

  if (!r.prompt.empty()) CreateStatic(ws, box, 0, dlg.Cells(2, 1, cols - 4, 1), r.prompt);
  Hwnd path = CreateStatic(ws, box, kFolderDlgPath, dlg.Cells(2, 2, cols - 4, 1), folder);
  Hwnd list = CreateListBox(ws, box, kFolderDlgList, dlg.Cells(2, 4, cols - 4, rows - 8), kLbsNotify);
  Hwnd ok = CreateButton(ws, box, kFolderDlgOk, dlg.Cells(cols - 26, rows - 2, 10, 1), "Aceptar");
  Hwnd cancel = CreateButton(ws, box, kFolderDlgCancel, dlg.Cells(cols - 14, rows - 2, 12, 1), "Cancelar");
  for (Hwnd h : {list, ok, cancel}) dlg.Track(h);
  dlg.SetKeys({{"Enter", "abrir carpeta"}, {"Tab", "Aceptar o Cancelar"}, {"Esc", "cancelar"}});

  auto refill = [&] {
    ListBoxClear(ws, list);
    names.clear();
    if (fs::path(folder).has_relative_path()) {
      ListBoxAdd(ws, list, "..");
      names.push_back("..");
    }
    for (const auto& f : ListFolders(folder)) {
      ListBoxAdd(ws, list, "[" + f + "]");
      names.push_back(f);
    }
    ListBoxSetSel(ws, list, 0);
    ws.SetText(path, folder);
  };
  auto open_row = [&](int row) {
    if (row < 0 || row >= static_cast<int>(names.size())) return;
    const std::string& n = names[static_cast<size_t>(row)];
    // ".." is resolved lexically through parent_path.
    fs::path p = n == ".." ? fs::path(folder).parent_path() : fs::path(folder) / n;
    std::error_code e2;
    // A row that no longer names a directory leaves the folder and the list as they are.
    if (!fs::is_directory(p, e2)) return;
    folder = p.lexically_normal().string();
    refill();
  };
  // Enter on the list opens the selected row, Enter on OK finishes with ok, and Enter on any other
  // tracked control cancels.
  dlg.on_enter = [&](Hwnd h) {
    if (h == list)
      open_row(ListBoxGetSel(ws, list));
    else
      dlg.Finish(h == ok);
    return true;
  };
  dlg.on_command = [&](int id, int code) {
    if (id == kFolderDlgOk && code == kCmdClicked) dlg.Finish(true);
    if (id == kFolderDlgCancel && code == kCmdClicked) dlg.Finish(false);
    if (id == kFolderDlgList && code == kCmdDblClick) open_row(ListBoxGetSel(ws, list));
  };
  refill();
  // The list gets the first focus; the folder shown at the finish is the answer.
  if (!dlg.Run(list)) return {};
  return folder;
}

}  // namespace plat
