/*
 * Keeps the window layer's state in the core runtime's untyped slot, creating it on first use, and
 * installs the window system and the font chooser.
 */
#include "ui/windows/ui_state.h"

#include <memory>

#include "core/store/runtime.h"

namespace eng {

UiState& Ui() {
  std::shared_ptr<void>& p = Core().ui_layer;
  if (!p) p = std::make_shared<UiState>();
  return *static_cast<UiState*>(p.get());
}

plat::WinSystem* UiWs() { return Ui().ws; }

void UiSetWinSystem(plat::WinSystem* ws) {
  Ui().ws = ws;
  if (ws) {
    GeomSize cell = FontCellSize();
    ws->SetCellSize(cell.w, cell.h);
  }
}

void UiSetChooser(UiChooser chooser) { Ui().chooser = std::move(chooser); }

}  // namespace eng
