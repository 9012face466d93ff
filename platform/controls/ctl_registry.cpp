// The class procedure of each built-in window kind.
#include "platform/controls/ctl_button.h"
#include "platform/controls/ctl_combo.h"
#include "platform/controls/ctl_edit.h"
#include "platform/controls/ctl_list.h"
#include "platform/controls/ctl_listview.h"
#include "platform/controls/ctl_progress.h"
#include "platform/controls/ctl_static.h"
#include "platform/winsys/win_core.h"

namespace plat {

// Maps a window kind to its class procedure; all four button kinds share ButtonProc.
WndProc ClassProc(WinKind kind) {
  switch (kind) {
    case WinKind::kEdit: return &EditProc;
    case WinKind::kButton:
    case WinKind::kCheckBox:
    case WinKind::kBitmapButton:
    case WinKind::kOwnerDrawButton: return &ButtonProc;
    case WinKind::kStatic: return &StaticProc;
    case WinKind::kListBox: return &ListBoxProc;
    case WinKind::kComboBox: return &ComboProc;
    case WinKind::kListView: return &ListViewProc;
    case WinKind::kProgress: return &ProgressProc;
    // Top-level windows, and any kind not listed, fall through to the default procedure.
    case WinKind::kTop: break;
  }
  return &WinSystem::DefProc;
}

}  // namespace plat
