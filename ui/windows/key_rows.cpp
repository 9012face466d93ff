/*
 * Builds the key-hint rows, one per kind of window, and hands the right one to the window system.
 * The rows are built once, on first use, inside a function-local static. Their labels pass through
 * Cp1252, which the Spanish text with accents relies on. WinKindKeys and WinFormKeys choose a
 * WinKeys value, WinKeyRow turns it into a row, and WinSetKeys installs that row on a window.
 */
#include "ui/windows/key_rows.h"

#include <string>

#include "core/text/cp1252.h"
#include "platform/winsys/win_core.h"
#include "ui/windows/ui_state.h"

namespace eng {

namespace {

// Works with any type that has view(); the text is copied into std::string, so the hint holds its
// own text.
template <typename K, typename A>
plat::KeyHint Hint(const K& key, const A& action, int rank) {
  return {std::string(key.view()), std::string(action.view()), rank};
}

struct Rows {
  plat::KeyRow none, main, maint, document, form, form_one, list, progress;
  // none is never filled and stays an empty row.
  Rows() {
    const auto f1 = Hint(Cp1252("F1"), Cp1252("ayuda"), 2);
    // Differs from f1 only in rank; it is used in the longer maintenance and document rows.
    const auto f1_last = Hint(Cp1252("F1"), Cp1252("ayuda"), 3);
    const auto next = Hint(Cp1252("Enter"), Cp1252("siguiente campo"), 0);
    // Enter past a form's last field accepts it: the legend says so.
    const auto next_accepts = Hint(Cp1252("Enter"), Cp1252("siguiente campo (al final, acepta)"), 0);
    const auto leave = Hint(Cp1252("Esc"), Cp1252("salir"), 0);
    const auto cancel = Hint(Cp1252("Esc"), Cp1252("cancelar"), 0);
    const auto save = Hint(Cp1252("Ctrl+Fin"), Cp1252("grabar"), 0);
    main = {f1, Hint(Cp1252("F10"), Cp1252("menú"), 0), leave};
    maint = {f1_last,
             next,
             save,
             Hint(Cp1252("RePág/AvPág"), Cp1252("ficha"), 2),
             Hint(Cp1252("F6"), Cp1252("buscar"), 3),
             Hint(Cp1252("F9"), Cp1252("alta"), 1),
             Hint(Cp1252("F8"), Cp1252("borrar"), 2),
             Hint(Cp1252("F10"), Cp1252("limpiar"), 1),
             leave};
    document = {f1_last,
                next,
                save,
                Hint(Cp1252("F9/F8"), Cp1252("insertar/borrar línea"), 2),
                Hint(Cp1252("F10/F11"), Cp1252("anular documento"), 1),
                leave};
    // A form with several fields offers both Enter and Ctrl+End to accept; form_one below has only
    // Enter.
    form = {f1, next_accepts, Hint(Cp1252("Ctrl+Fin"), Cp1252("aceptar"), 0), cancel};
    form_one = {f1, Hint(Cp1252("Enter"), Cp1252("aceptar"), 0), cancel};
    list = {Hint(Cp1252("Arriba/Abajo"), Cp1252("opción"), 0), Hint(Cp1252("Enter"), Cp1252("elegir"), 0), cancel};
    progress = {Hint(Cp1252("Esc"), Cp1252("detener"), 0)};
  }
};

const Rows& AllRows() {
  // Constructed on the first call and kept for the rest of the program, so the returned references
  // stay valid.
  static const Rows rows;
  return rows;
}

}  // namespace

const plat::KeyRow& WinKeyRow(WinKeys which) {
  const Rows& r = AllRows();
  switch (which) {
    case WinKeys::kMain: return r.main;
    case WinKeys::kMaint: return r.maint;
    case WinKeys::kDocument: return r.document;
    case WinKeys::kForm: return r.form;
    case WinKeys::kFormOne: return r.form_one;
    case WinKeys::kList: return r.list;
    case WinKeys::kProgress: return r.progress;
    case WinKeys::kNone: break;
  }
  // kNone and any value outside the enum get the empty row.
  return r.none;
}

WinKeys WinKindKeys(int kind) {
  switch (kind) {
    case 0: return WinKeys::kMain;
    // Kinds 1 and 2 share the document row and 5 and 6 the form row; any other kind number,
    // negatives included, gets kNone.
    case 1: case 2: return WinKeys::kDocument;
    case 3: return WinKeys::kMaint;
    case 4: return WinKeys::kList;
    case 5: case 6: return WinKeys::kForm;
    case 7: return WinKeys::kProgress;
    default: return WinKeys::kNone;
  }
}

void WinSetKeys(plat::Hwnd window, WinKeys which) {
  // Without a window system nothing is installed.
  if (plat::WinSystem* ws = UiWs()) ws->SetKeyRow(window, WinKeyRow(which));
}

// Exactly one editable field gets kFormOne; 0 or several get kForm.
WinKeys WinFormKeys(int editable_fields) { return editable_fields == 1 ? WinKeys::kFormOne : WinKeys::kForm; }

}  // namespace eng
