// The steps the terminal tests take in truvesca's sample (a private tmux
// pane): the program started on its menu bar, the delivery note window, the
// invoicing run and the invoice window opened from the menus, a note typed,
// the run's window filled, a print sent to a PDF file through the device
// dialog, the program ended; polls of the data files and
// of a printed file, and the text of a PDF (pdftotext). Each step answers
// an assertion result that carries the pane when something did not show in
// time; every wait has a deadline.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/apps/program_run.h"
#include "tests/apps/sample_copy.h"
#include "tests/apps/truvesca_sample_records.h"
#include "tests/support/tmux_pane.h"

namespace eng::test::trterm {

namespace fs = std::filesystem;

inline constexpr const char* kMenuBar = "Procesos  Ficheros  Informes  Transacciones  Ayuda";

using eng::test::Gone;
using eng::test::Shows;

// Starts the program in the work folder, its error output and exit code
// beside the folder; false when tmux cannot start.
inline bool Start(TmuxPane& pane, const fs::path& work, std::string& error) {
  return pane.StartLogged(work, TRUVESCA_EXE, error);
}

// Opens a menu item: F10 opens the first menu, `right` moves to a later
// menu, `down` to the item, Enter runs it.
inline ::testing::AssertionResult MenuItem(TmuxPane& pane, int right, int down) {
  pane.Keys("F10");
  if (auto r = Shows(pane, "Albaranes del mes de muestra"); !r) return r;
  for (int i = 0; i < right; ++i) pane.Keys("Right");
  // Ficheros is open once its last item shows.
  if (right == 1)
    if (auto r = Shows(pane, "Artículos con lector"); !r) return r;
  std::string keys;
  for (int i = 0; i < down; ++i) keys += "Down ";
  pane.Keys(keys + "Enter");
  return ::testing::AssertionSuccess();
}

// Ficheros, Albaranes: the delivery note window, waiting for a note's key.
inline ::testing::AssertionResult OpenNotes(TmuxPane& pane) {
  if (auto r = MenuItem(pane, 1, 2); !r) return r;
  if (auto r = Shows(pane, "Albaranes de venta"); !r) return r;
  return Shows(pane, "Búsqueda");
}

// Procesos, Facturación de albaranes: the invoicing run's window.
inline ::testing::AssertionResult OpenRun(TmuxPane& pane) {
  if (auto r = MenuItem(pane, 0, 4); !r) return r;
  return Shows(pane, "Primera factura");
}

// Ficheros, Facturas: the invoice window, waiting for an invoice's key.
inline ::testing::AssertionResult OpenInvoices(TmuxPane& pane) {
  if (auto r = MenuItem(pane, 1, 3); !r) return r;
  return Shows(pane, "Búsqueda");
}

// Fills the run's window (the notes' dates, the first number, the
// confirmation switch) and confirms it with Ctrl+End.
inline void FillRun(TmuxPane& pane, const char* from, const char* to, const char* number, const char* confirm) {
  pane.Literal(from);
  pane.Keys("Tab");
  pane.Literal(to);
  pane.Keys("Tab");
  pane.Literal(number);
  pane.Keys("Tab Tab Tab");
  pane.Literal(confirm);
  pane.Keys("Tab C-End");
}

// Waits for the box that ends a successful run and closes it.
inline ::testing::AssertionResult RunCompleted(TmuxPane& pane) {
  if (auto r = Shows(pane, "Proceso Completado Satisfactoriamente"); !r) return r;
  pane.Keys("Enter");
  return Gone(pane, "Proceso Completado");
}

struct NoteLine {
  const char* item;
  const char* quantity;
  const char* price;
};
struct Note {
  const char* number;
  const char* date;
  const char* customer;
  const char* pay;
  std::vector<NoteLine> lines;
};

// Types a new note in the delivery note window (waiting for a key): its
// number, its header (the date typed over today's, which the field proposes
// selected), then its lines (the VAT rate of each comes from its item); past
// a line's last field the cursor goes to the next line. Not saved.
inline ::testing::AssertionResult TypeNote(TmuxPane& pane, const Note& note) {
  pane.Literal(note.number);
  pane.Keys("Tab");
  if (auto r = Shows(pane, "Nueva alta"); !r) return r;
  for (const char* value : {note.date, note.customer, note.pay}) {
    pane.Literal(value);
    pane.Keys("Tab");
  }
  if (auto r = Shows(pane, "Edición de líneas"); !r) return r;
  for (const NoteLine& line : note.lines) {
    for (const char* value : {line.item, line.quantity, line.price}) {
      pane.Literal(value);
      pane.Keys("Tab");
    }
    if (auto r = Shows(pane, line.item); !r) return r;
  }
  return ::testing::AssertionSuccess();
}

// Esc on the menu bar asks to end the program; yes ends it with code 0.
inline ::testing::AssertionResult Quit(TmuxPane& pane, const fs::path& work) {
  pane.Keys("Escape");
  if (auto r = Shows(pane, "Recuerde sus Copias de Seguridad"); !r) return r;
  pane.Keys("s");
  const std::string code = WaitFirstLine(work.parent_path() / "exit.txt");
  if (code == "0") return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "exit code \"" << code << "\":\n"
                                       << pane.Pane() << ReadFile(work.parent_path() / "stderr.txt");
}

// Polls a data file until its live records are the wanted ones.
inline ::testing::AssertionResult HasRecords(const fs::path& file, const std::vector<size_t>& fields,
                                             const std::vector<std::string>& want, int ms = 8000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const std::vector<std::string> got = trsample::Records(file, fields);
    if (got == want) return ::testing::AssertionSuccess();
    if (std::chrono::steady_clock::now() >= end)
      return ::testing::AssertionFailure() << file.filename() << " holds " << ::testing::PrintToString(got);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// Answers the device dialog of a print with a PDF file: PDF (the eighth
// device), "Mostrar" N so that the save dialog asks the name, which must
// propose `proposed` (the document's name); Enter takes it.
inline ::testing::AssertionResult PrintToPdf(TmuxPane& pane, const std::string& proposed) {
  if (auto r = Shows(pane, "Selecci\xC3\xB3n de Dispositivo"); !r) return r;
  pane.Keys("Down Down Down Down Down Down Down");
  if (auto r = Shows(pane, "Mostrar   "); !r) return r;
  pane.Keys("Tab Tab Tab Tab End BSpace");
  pane.Literal("N");
  if (auto r = Shows(pane, "Mostrar   N"); !r) return r;
  pane.Keys("Enter");
  if (auto r = Shows(pane, "[Guardar ]"); !r) return r;
  if (auto r = Shows(pane, proposed); !r) return r;
  pane.Keys("Enter");
  return Gone(pane, "[Guardar ]");
}

// A copy of the sample with its month loaded (mes.prx).
inline fs::path LoadedMonth(const fs::path& dir) {
  fs::path work = CopySample("Truvesca", dir);
  EXPECT_EQ(RunProgram(TRUVESCA_EXE, work, {"/RUN:'PrcExec mes.prx'"}).exit_code, 0);
  return work;
}

// A copy of the sample with its month loaded, the program started on it and
// on its menu bar; false when tmux cannot start.
inline bool StartOnMonth(TmuxPane& pane, const fs::path& dir, fs::path* work) {
  *work = LoadedMonth(dir);
  std::string error;
  if (!Start(pane, *work, error)) return false;
  EXPECT_TRUE(Shows(pane, kMenuBar));
  return true;
}

// Ficheros, Clientes: the customer screen, waiting for a code.
inline ::testing::AssertionResult OpenCustomers(TmuxPane& pane) {
  if (auto r = MenuItem(pane, 1, 0); !r) return r;
  return Shows(pane, "D\xC3\xAD" "as pago");
}

// A copy of the sample with its month invoiced: F24 0001-0005 of January,
// then the run's F24 0006 (customer 21, notes 201 and 202), 0007 and 0008
// (customer 22, notes 203 and 204, two pay methods).
inline fs::path InvoicedMonth(const fs::path& dir) {
  fs::path work = LoadedMonth(dir);
  std::ofstream(work / "run.txt", std::ios::binary) << "AcceptRun TRFAC,1,60,14\n'20240201','20240229','1','','','0'\n";
  RunResult r = RunProgram(TRUVESCA_EXE, work, {"/INPUT:run.txt"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return work;
}

// Polls until the file exists with some bytes and its size is steady.
inline bool WaitFile(const fs::path& file, int ms = 8000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  std::uintmax_t last = 0;
  while (std::chrono::steady_clock::now() < end) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (!ec && size > 0 && size == last) return true;
    last = ec ? 0 : size;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

inline bool HavePdfToText() { return std::system("command -v pdftotext >/dev/null 2>&1") == 0; }

// The text of a PDF as pdftotext lays it out, each run of blanks made one
// blank (how wide a gap comes out is pdftotext's choice); empty when it
// fails.
inline std::string PdfText(const fs::path& pdf) {
  const fs::path text = fs::path(pdf).replace_extension(".txt");
  const std::string cmd = "pdftotext -layout " + ShellQuote(pdf.string()) + " " + ShellQuote(text.string());
  if (std::system(cmd.c_str()) != 0) return {};
  std::string out;
  for (char c : ReadFile(text))
    if (c != ' ' || out.empty() || out.back() != ' ') out += c;
  return out;
}

}  // namespace eng::test::trterm
