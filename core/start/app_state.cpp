/*
 * Keeps the application's hand-over points and session flags in the runtime's AppState, reached
 * through Core().app, so each getter returns what the last setter stored. AppSetScreenSize records
 * the grid first and then forwards it to whichever grid services the window layer has installed.
 */
#include "core/start/app_state.h"

#include "core/store/runtime.h"

namespace eng {

void AppSetActionCallback(AppActionCallback callback) { Core().app.action = callback; }

AppActionCallback AppGetActionCallback() { return Core().app.action; }

void AppSetScreenSize(uint16_t columns, uint16_t rows, uint16_t left, uint16_t top, uint16_t right,
                      uint16_t bottom) {
  AppState& a = Core().app;
  a.grid.columns = columns;
  a.grid.rows = rows;
  a.grid.margins[0] = left;
  a.grid.margins[1] = top;
  a.grid.margins[2] = right;
  a.grid.margins[3] = bottom;
  // Either grid service may be missing; each installed one is called with the values just stored.
  if (a.services.grid_size) a.services.grid_size(columns, rows);
  if (a.services.grid_margins) a.services.grid_margins(left, top, right, bottom);
}

const AppGrid& AppGetGrid() { return Core().app.grid; }

void AppSetStartServices(const AppStartServices& services) { Core().app.services = services; }

const AppStartServices& AppGetStartServices() { return Core().app.services; }

Status AppSessionMakeDurable() {
  AppState& a = Core().app;
  // No pending write, or no held session file, gives 0 at once without touching the disk.
  if (!a.session_unsynced || !a.session_lock) return kOk;
  // A failed Sync leaves session_unsynced set, so the next call tries again.
  if (!a.session_lock->Sync()) return kStFileIo;
  a.session_unsynced = false;
  a.session_synced = true;
  return kOk;
}

void AppSessionMarkUnclean() { Core().app.session_unclean = true; }

bool AppSessionUnclean() { return Core().app.session_unclean; }

}  // namespace eng
