/*
 * Runs the printer chooser on a DlgFrame: a label, a list of the caller's printer names, and OK
 * and Cancel. It returns the index of the chosen name. The dialog widens to fit the longest name.
 * The choose lambda records the selection in chosen before Run destroys the windows, and every
 * path that does not pass through choose returns -1.
 */
#include "platform/controls/dlg_print.h"

#include <algorithm>

#include "platform/controls/ctl_button.h"
#include "platform/controls/ctl_list.h"
#include "platform/controls/ctl_static.h"
#include "platform/controls/dlg_modal.h"
#include "platform/winsys/win_core.h"

namespace plat {

int RunPrintDialog(WinSystem& ws, const PrintDlgRequest& r) {
  if (r.printers.empty()) return -1;
  const int n = static_cast<int>(r.printers.size());
  int cols = 40;
  // The width is at least 40 cells, or the longest name plus 6; a 50-character name gives 56.
  for (const auto& p : r.printers) cols = std::max(cols, static_cast<int>(p.size()) + 6);
  // The list shows 3 to 10 rows, and six more rows hold the label, the gaps and the buttons.
  const int list_rows = std::clamp(n, 3, 10);
  const int rows = list_rows + 6;
  DlgFrame dlg(ws, r.owner, kPrintDlgClass, r.title.empty() ? std::string_view("Imprimir") : r.title, cols, rows);
  if (!ws.IsWindow(dlg.window())) return -1;
  Hwnd box = dlg.window();
  // DlgFrame may narrow the dialog to fit the screen, so the real width is read back before the
  // buttons are placed from the right edge.
  cols = ws.GetRect(box).w / ws.metrics().cell_w;

  CreateStatic(ws, box, 0, dlg.Cells(2, 1, cols - 4, 1), "Impresora:");
  Hwnd list = CreateListBox(ws, box, kPrintDlgList, dlg.Cells(2, 2, cols - 4, list_rows), kLbsNotify);
  Hwnd ok = CreateButton(ws, box, kPrintDlgOk, dlg.Cells(cols - 26, rows - 2, 10, 1), "Aceptar");
  Hwnd cancel = CreateButton(ws, box, kPrintDlgCancel, dlg.Cells(cols - 14, rows - 2, 12, 1), "Cancelar");
  for (Hwnd h : {list, ok, cancel}) dlg.Track(h);
  dlg.SetKeys({{"Arriba/Abajo", "impresora"}, {"Enter", "aceptar"}, {"Tab", "campo"}, {"Esc", "cancelar"}});
  for (const auto& p : r.printers) ListBoxAdd(ws, list, p);
  ListBoxSetSel(ws, list, r.default_index >= 0 && r.default_index < n ? r.default_index : 0);

  // The choice is read before the dialog's windows go.
  int chosen = -1;
  auto choose = [&] {
    const int sel = ListBoxGetSel(ws, list);
    if (sel < 0 || sel >= n) return;  // nothing chosen: the dialog stays
    chosen = sel;
    dlg.Finish(true);
  };
  // Enter on any control except Cancel, including the list and OK, chooses the selected printer.
  dlg.on_enter = [&](Hwnd h) {
    if (h == cancel)
      dlg.Finish(false);
    else
      choose();
    return true;
  };
  dlg.on_command = [&](int id, int code) {
    if ((id == kPrintDlgOk && code == kCmdClicked) || (id == kPrintDlgList && code == kCmdDblClick)) choose();
    if (id == kPrintDlgCancel && code == kCmdClicked) dlg.Finish(false);
  };
  if (!dlg.Run(list)) return -1;
  return chosen;
}

}  // namespace plat
