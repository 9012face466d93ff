// Both programs on real terminals of 80 x 25 and 120 x 40 (a private tmux
// server), as their users meet them:
// - a value a field proposes is replaced by typing: today's date in a new
//   delivery note (the note saved with the date typed, on disk), the closing
//   date the year-end form proposes;
// - lists open on an item and Enter picks it at once, Down goes on to the
//   next: the customers' button grid and the items' list of a note, the
//   account list of the journal (on the account the field holds);
// - every window's last row names its own keys, checked against the table of
//   windows (ui/windows/key_rows.h) window by window, never the keys of the
//   window behind;
// - menus are framed, a message box shows every line of a value whatever
//   ends them, the definitions folder is named as it is on disk, and a
//   terminal smaller than 80 x 25 says how large it must be.
// Skipped when tmux cannot start; every wait has a deadline.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/controls/msgbox_headless.h"
#include "tests/apps/program_run.h"
#include "tests/apps/sample_copy.h"
#include "tests/apps/truvesca_sample_records.h"
#include "tests/apps/truvesca_term_steps.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmux_pane.h"
#include "ui/windows/key_rows.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

struct Size {
  int cols;
  int rows;
};

constexpr const char* kMenuBar = "Procesos  Ficheros  Informes  Transacciones  Ayuda";
constexpr const char* kLoss = "Posible p\xC3\xA9rdida de datos";
// The platform's own rows: a menu of the bar, a menu of a field, the device
// dialog, a question.
constexpr const char* kBarMenuKeys = "Arriba/Abajo opci\xC3\xB3n   Izq./Der. otro men\xC3\xBA   Enter elegir   Esc cerrar";
constexpr const char* kFieldMenuKeys = "Arriba/Abajo opci\xC3\xB3n   Enter elegir   Esc cerrar";
constexpr const char* kDeviceKeys = "Tab campo   Enter aceptar   Esc cancelar";
constexpr const char* kQuestionKeys = "S S\xC3\xAD   N No   Esc No";

class ScreenKeysTermTest : public TempFolderTest, public ::testing::WithParamInterface<Size> {
 protected:
  // A fresh copy of the sample, `prepare` run on it without a terminal, the
  // program started at the size (or the one given); false when tmux cannot
  // start.
  bool Start(TmuxPane& pane, const std::string& title, const std::string& exe, const std::string& prepare,
             int cols = 0, int rows = 0) {
    fs::remove_all(dir_ / "s");
    work_ = CopySample(title, dir_ / "s");
    if (!prepare.empty()) {
      const RunResult r = RunProgram(exe, work_, {prepare});
      EXPECT_EQ(r.exit_code, 0) << r.err;
    }
    std::string error;
    return pane.StartLogged(work_, exe, error, cols ? cols : GetParam().cols, rows ? rows : GetParam().rows);
  }
  int LastRowIndex(int rows = 0) const { return (rows ? rows : GetParam().rows) - 1; }
  std::string LastRow(TmuxPane& pane, int rows = 0) {
    std::istringstream in(pane.Pane());
    std::string row;
    for (int r = 0; std::getline(in, row); ++r)
      if (r == LastRowIndex(rows)) return row;
    return {};
  }
  // The row as the table lays it out on this terminal, as the pane shows it.
  std::string Keys(WinKeys which) const {
    return " " + plat::Cp1252ToUtf8(plat::KeyRowText(WinKeyRow(which), GetParam().cols - 2));
  }
  // Polls the last row until it is the wanted one.
  ::testing::AssertionResult LastRowIs(TmuxPane& pane, const std::string& want, int rows = 0) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    std::string got;
    while (std::chrono::steady_clock::now() < end) {
      got = LastRow(pane, rows);
      if (got == want) return ::testing::AssertionSuccess();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ::testing::AssertionFailure() << "last row \"" << got << "\", wanted \"" << want << "\":\n" << pane.Pane();
  }
  // F10, `right` menus along the bar, `down` items down, Enter.
  static void Menu(TmuxPane& pane, int right, int down) {
    pane.Keys("F10");
    for (int i = 0; i < right; ++i) pane.Keys("Right");
    for (int i = 0; i < down; ++i) pane.Keys("Down");
    pane.Keys("Enter");
  }
  // Esc until the text is gone, a question about dropping what was typed
  // answered yes.
  static ::testing::AssertionResult EscapeFrom(TmuxPane& pane, const std::string& text) {
    for (int i = 0; i < 4; ++i) {
      pane.Keys("Escape");
      if (pane.WaitGone(text, 1500)) return ::testing::AssertionSuccess();
      if (pane.Pane().find(kLoss) != std::string::npos) pane.Keys("s");
      if (pane.WaitGone(text, 1500)) return ::testing::AssertionSuccess();
    }
    return Gone(pane, text);
  }

  fs::path work_;
};

// Before: typing a date into the note's Fecha went in front of today's date
// ("«2024022612-12-26» no es una fecha válida"); the user had to erase it
// first. After: the proposed value is selected when its field takes the
// focus, so typing replaces it; in the year-end form the same for the
// closing date it proposes.
TEST_P(ScreenKeysTermTest, ATypedValueReplacesTheProposedOne) {
  TmuxPane pane("keys-date");
  if (!Start(pane, "Truvesca", TRUVESCA_EXE, "/RUN:'PrcExec mes.prx'")) GTEST_SKIP() << "tmux cannot start";
  ASSERT_TRUE(Shows(pane, kMenuBar));
  ASSERT_TRUE(trterm::OpenNotes(pane));
  pane.Literal("301");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "Nueva alta"));
  pane.Literal("20240226");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "Fecha  26-02-24"));
  EXPECT_EQ(pane.Pane().find("no es una fecha"), std::string::npos) << pane.Pane();
  for (const char* value : {"21", "01"}) {
    pane.Literal(value);
    pane.Keys("Tab");
  }
  ASSERT_TRUE(Shows(pane, "Edici\xC3\xB3n de l\xC3\xADneas"));
  for (const char* value : {"TORNILLOS", "10", "1.50"}) {
    pane.Literal(value);
    pane.Keys("Tab");
  }
  ASSERT_TRUE(Shows(pane, "15,00"));
  pane.Keys("C-End");
  ASSERT_TRUE(Gone(pane, "TORNILLOS"));
  // The note on disk with the date typed.
  auto has_note = [&] {
    for (const std::string& r : trsample::Records(work_ / "albara_ventas.FD", trsample::kNotes))
      if (r.rfind("301|20240226|21|", 0) == 0) return true;
    return false;
  };
  for (int i = 0; i < 160 && !has_note(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(has_note()) << ::testing::PrintToString(trsample::Records(work_ / "albara_ventas.FD", trsample::kNotes));

  // pelmora's year-end form proposes the year's last day: typed over.
  TmuxPane pl("keys-date-pl");
  if (!Start(pl, "Pelmora", PELMORA_EXE, "/RUN:'PrcExec ejercicio.prx'")) GTEST_SKIP() << "tmux cannot start";
  ASSERT_TRUE(Shows(pl, kMenuBar));
  Menu(pl, 0, 4);
  ASSERT_TRUE(Shows(pl, "Cierre del ejercicio"));
  pl.Keys("Enter");
  ASSERT_TRUE(Shows(pl, "Fecha de cierre             31-12-24"));
  pl.Literal("300624");
  pl.Keys("Tab");
  EXPECT_TRUE(Shows(pl, "Fecha de cierre             30-06-24"));
  EXPECT_TRUE(EscapeFrom(pl, "Fecha de cierre"));
}

// Before: the lists opened with nothing highlighted: Enter did nothing and the
// first Down took the last item; a focused button looked like the others.
// After: a list opens on an item, drawn reversed, Enter picks it at once and
// Down goes on to the next.
TEST_P(ScreenKeysTermTest, AListOpensOnAnItemAndEnterPicksIt) {
  TmuxPane pane("keys-lists");
  if (!Start(pane, "Truvesca", TRUVESCA_EXE, "/RUN:'PrcExec mes.prx'")) GTEST_SKIP() << "tmux cannot start";
  ASSERT_TRUE(Shows(pane, kMenuBar));
  ASSERT_TRUE(trterm::OpenNotes(pane));
  pane.Literal("301");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "Nueva alta"));
  pane.Literal("20240226");
  pane.Keys("Tab");
  // A code that is no customer and Enter: the customers' buttons, the first
  // highlighted; Down and Enter take the second.
  pane.Literal("0");
  pane.Keys("Enter");
  ASSERT_TRUE(Shows(pane, "22  Construcciones Gil"));
  EXPECT_TRUE(LastRowIs(pane, Keys(WinKeys::kList)));
  EXPECT_NE(pane.PaneWithAttributes().find("\x1b[44m[     21  Talleres Ruiz"), std::string::npos)
      << "the first button drawn reversed:\n"
      << pane.PaneWithAttributes();
  pane.Keys("Down");
  pane.Keys("Enter");
  ASSERT_TRUE(Shows(pane, "22 Construcciones Gil"));
  pane.Keys("Tab");
  pane.Literal("01");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "Edici\xC3\xB3n de l\xC3\xADneas"));
  // The first letters of an item and Enter: the items that begin so; Enter
  // takes the first at once.
  pane.Literal("TOR");
  pane.Keys("Enter");
  ASSERT_TRUE(Shows(pane, "TORNILLOS  Tornillos"));
  pane.Keys("Enter");
  ASSERT_TRUE(Gone(pane, "TORNILLOS  Tornillos"));
  EXPECT_TRUE(Shows(pane, "TORNILLOS  |"));

  // pelmora's account list opens on the account the field holds: Down and
  // Enter take the next account of the chart, not the second of the list.
  TmuxPane pl("keys-lists-pl");
  if (!Start(pl, "Pelmora", PELMORA_EXE, "/RUN:'PrcExec ejercicio.prx'")) GTEST_SKIP() << "tmux cannot start";
  ASSERT_TRUE(Shows(pl, kMenuBar));
  Menu(pl, 1, 4);
  ASSERT_TRUE(Shows(pl, "Modo Mantenimiento"));
  pl.Literal("30-04-24");
  pl.Keys("Tab");
  ASSERT_TRUE(Shows(pl, "|62100000|"));
  pl.Keys("Tab Tab Tab");
  ASSERT_TRUE(Shows(pl, "Cuenta: Arrendamientos"));
  pl.Keys("F1");
  ASSERT_TRUE(Shows(pl, "Lista de cuentas"));
  pl.Keys("Down");
  pl.Keys("Enter");
  ASSERT_TRUE(Shows(pl, "62100000  Arrendamientos"));
  EXPECT_TRUE(LastRowIs(pl, Keys(WinKeys::kList))) << "the list's own keys, not the journal's";
  pl.Keys("Down");
  pl.Keys("Enter");
  ASSERT_TRUE(Gone(pl, "62100000  Arrendamientos"));
  EXPECT_TRUE(Shows(pl, "|62800000|"));
  EXPECT_TRUE(Shows(pl, "Cuenta: Suministros"));
}

// Before: forms said "Enter aceptar" where Enter moves to the next field,
// "Otro procedimiento..." showed the main window's keys and the account list
// the journal's. After: each window's last row is its own row of the table.
TEST_P(ScreenKeysTermTest, EveryWindowShowsItsOwnKeys) {
  struct Step {
    const char* what;
    int right, down;        // a menu item (right < 0: none)
    const char* before;     // then these keys (tmux names), if any
    const char* literal;    // then this text, if any
    const char* after;      // then these keys, if any
    const char* shows;      // the window is there
    std::string row;        // its last row
    const char* leave;      // Esc until this is gone (null: stay)
  };
  struct Program {
    const char* title;
    std::string exe;
    const char* prepare;
    std::vector<Step> steps;
  };
  const Program programs[] = {
      {"Pelmora",
       PELMORA_EXE,
       "/RUN:'PrcExec ejercicio.prx'",
       {
           {"the main window", -1, 0, nullptr, nullptr, nullptr, kMenuBar, Keys(WinKeys::kMain), nullptr},
           {"a menu of the bar", -1, 0, "F10", nullptr, nullptr, "Cuadro de amortizaci",
            std::string(" ") + kBarMenuKeys, nullptr},
           {"the same menu, moved along the bar", -1, 0, "Right", nullptr, nullptr, "Cuentas por grupo",
            std::string(" ") + kBarMenuKeys, nullptr},
           {"Plan de cuentas", -1, 0, "Enter", nullptr, nullptr, "Plan de cuentas  |", Keys(WinKeys::kMaint),
            "Plan de cuentas  |"},
           {"Diario de asientos", 1, 4, nullptr, nullptr, nullptr, "Modo Mantenimiento", Keys(WinKeys::kDocument),
            nullptr},
           {"its lines", -1, 0, nullptr, "30-04-24", "Tab", "Cuenta: Arrendamientos", Keys(WinKeys::kDocument),
            nullptr},
           {"the menu of an account field", -1, 0, "Tab Tab Tab F1", nullptr, nullptr, "Lista de cuentas",
            std::string(" ") + kFieldMenuKeys, nullptr},
           {"the journal again", -1, 0, "Escape", nullptr, nullptr, "Cuenta: Arrendamientos",
            Keys(WinKeys::kDocument), "Modo Mantenimiento"},
           {"Otro procedimiento...", 0, 3, nullptr, nullptr, nullptr, "Selecci\xC3\xB3n de Fichero",
            Keys(WinKeys::kList), "Selecci\xC3\xB3n de Fichero"},
           {"the year-end form", 0, 4, "Enter", nullptr, nullptr, "Fecha de cierre", Keys(WinKeys::kForm), nullptr},
           {"the main window again", -1, 0, "Escape", nullptr, nullptr, kMenuBar, Keys(WinKeys::kMain), nullptr},
           {"a report's limits", 2, 2, nullptr, nullptr, nullptr, "Desde la fecha", Keys(WinKeys::kForm),
            "Desde la fecha"},
           {"a question", -1, 0, "Escape", nullptr, nullptr, "Recuerde sus Copias",
            std::string(" ") + kQuestionKeys, nullptr},
       }},
      {"Truvesca",
       TRUVESCA_EXE,
       "/RUN:'PrcExec mes.prx'",
       {
           {"the main window", -1, 0, nullptr, nullptr, nullptr, kMenuBar, Keys(WinKeys::kMain), nullptr},
           {"Clientes", 1, 0, nullptr, nullptr, nullptr, "Clientes  |", Keys(WinKeys::kMaint), "Clientes  |"},
           {"Albaranes", 1, 2, nullptr, nullptr, nullptr, "Albaranes de venta", Keys(WinKeys::kDocument),
            nullptr},
           {"a new note", -1, 0, nullptr, "301", "Tab", "Nueva alta", Keys(WinKeys::kDocument), nullptr},
           {"the customers' buttons", -1, 0, "Tab", "0", "Enter", "Talleres Ruiz", Keys(WinKeys::kList), nullptr},
           {"the note again", -1, 0, "Escape", nullptr, nullptr, "Nueva alta", Keys(WinKeys::kDocument),
            "Albaranes de venta"},
           {"the invoicing run", 0, 4, nullptr, nullptr, nullptr, "Primera factura", Keys(WinKeys::kForm),
            "Primera factura"},
           {"the customer list's limits", 2, 0, nullptr, nullptr, nullptr, "Desde el cliente",
            Keys(WinKeys::kForm), nullptr},
           {"the device dialog", -1, 0, nullptr, "21", "Enter Enter", "Selecci\xC3\xB3n de Dispositivo",
            std::string(" ") + kDeviceKeys, "Selecci\xC3\xB3n de Dispositivo"},
           {"the main window again", -1, 0, nullptr, nullptr, nullptr, kMenuBar, Keys(WinKeys::kMain), nullptr},
       }},
  };
  for (const Program& p : programs) {
    SCOPED_TRACE(p.title);
    TmuxPane pane(std::string("keys-rows-") + p.title);
    if (!Start(pane, p.title, p.exe, p.prepare)) GTEST_SKIP() << "tmux cannot start";
    for (const Step& s : p.steps) {
      SCOPED_TRACE(s.what);
      if (s.right >= 0) Menu(pane, s.right, s.down);
      if (s.before) pane.Keys(s.before);
      if (s.literal) pane.Literal(s.literal);
      if (s.after) pane.Keys(s.after);
      ASSERT_TRUE(Shows(pane, s.shows));
      EXPECT_TRUE(LastRowIs(pane, s.row));
      if (s.leave) { ASSERT_TRUE(EscapeFrom(pane, s.leave)); }
    }
  }
}

// Menus are framed; a value whose lines end in a CR alone, LF or CR LF shows
// every line in its box; the About box names the definitions folder as it is
// on disk ("apps"), and a terminal smaller than 80 x 25 says how large it
// must be until it is made so.
TEST_P(ScreenKeysTermTest, MenusBoxesFoldersAndASmallTerminal) {
  for (const auto& [title, exe] : {std::pair<std::string, std::string>{"Pelmora", PELMORA_EXE},
                                   std::pair<std::string, std::string>{"Truvesca", TRUVESCA_EXE}}) {
    SCOPED_TRACE(title);
    TmuxPane pane("keys-misc-" + title);
    if (!Start(pane, title, exe, "", 70, 20)) GTEST_SKIP() << "tmux cannot start";
    const char* small = "Terminal demasiado peque\xC3\xB1" "a: agr\xC3\xA1ndela a 80 x 25 o m\xC3\xA1s";
    ASSERT_TRUE(Shows(pane, kMenuBar));
    EXPECT_TRUE(LastRowIs(pane, std::string(" ") + small, 20));
    pane.Resize(GetParam().cols, GetParam().rows);
    EXPECT_TRUE(LastRowIs(pane, Keys(WinKeys::kMain)));

    // The first menu: a blank frame row under the bar, its items a column in,
    // the frame's colour on both sides of an item, a blank row under them.
    pane.Keys("F10");
    ASSERT_TRUE(Shows(pane, "  Otro procedimiento..."));
    int col = 0, row = 0;
    ASSERT_TRUE(pane.Find("Otro procedimiento...", false, &col, &row));
    EXPECT_EQ(col, 2);
    std::vector<std::string> rows, attrs;
    {
      std::istringstream a(pane.Pane()), b(pane.PaneWithAttributes());
      for (std::string r; std::getline(a, r);) rows.push_back(r);
      for (std::string r; std::getline(b, r);) attrs.push_back(r);
    }
    ASSERT_GT(rows.size(), 8u);
    EXPECT_EQ(rows[1], "") << "the frame's top";
    EXPECT_NE(rows[2].find_first_not_of(' '), std::string::npos) << "the first item, highlighted";
    const std::string line = attrs[static_cast<size_t>(row)];
    EXPECT_EQ(line.rfind(" \x1b[39m\x1b[49m Otro procedimiento...", 0), 0u) << "the frame's left side: " << line;
    EXPECT_EQ(line.substr(line.size() - 10), "\x1b[37m\x1b[44m") << "the frame's right side: " << line;
    pane.Keys("Escape");
    ASSERT_TRUE(Gone(pane, "Otro procedimiento..."));

    // Ayuda, Acerca de.
    pane.Keys("F10");
    pane.Keys("Left");
    pane.Keys("Down");
    pane.Keys("Enter");
    EXPECT_TRUE(Shows(pane, "Definiciones: " + fs::canonical(work_ / ".." / "apps").string()));
    pane.Keys("Enter");
    ASSERT_TRUE(Gone(pane, "Definiciones"));
  }

  // A procedure's message of an address kept with its line breaks.
  for (const auto& [title, exe] : {std::pair<std::string, std::string>{"Pelmora", PELMORA_EXE},
                                   std::pair<std::string, std::string>{"Truvesca", TRUVESCA_EXE}}) {
    SCOPED_TRACE(title);
    fs::remove_all(dir_ / "s");
    work_ = CopySample(title, dir_ / "s");
    std::ofstream(work_ / ".." / "apps" / "lineas.prx", std::ios::binary)
        << "A$='Calle Mayor 1'+FN$CHRS(13)+'50001 Zaragoza'+FN$CHRS(10)+'Espa'+FN$CHRS(241)+'a'\r\nMESSAGE A$\r\n";
    TmuxPane pane("keys-box-" + title);
    std::string error;
    const std::string command =
        ShellQuote(exe) + " " + ShellQuote("/RUN:'PrcExec lineas.prx'") + " 2>../stderr.txt; echo $? >../exit.txt";
    if (!pane.Start(work_.string(), command, error, GetParam().cols, GetParam().rows))
      GTEST_SKIP() << "tmux cannot start";
    ASSERT_TRUE(Shows(pane, "Calle Mayor 1"));
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0, c3 = 0, r3 = 0;
    ASSERT_TRUE(pane.Find("Calle Mayor 1", false, &c1, &r1));
    ASSERT_TRUE(pane.Find("50001 Zaragoza", false, &c2, &r2)) << pane.Pane();
    ASSERT_TRUE(pane.Find("Espa\xC3\xB1" "a", false, &c3, &r3)) << pane.Pane();
    EXPECT_EQ(r2, r1 + 1);
    EXPECT_EQ(r3, r1 + 2);
    EXPECT_EQ(c2, c1);
    EXPECT_EQ(c3, c1);
    pane.Keys("Enter");
    EXPECT_EQ(WaitFirstLine(work_.parent_path() / "exit.txt"), "0");
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenKeysTermTest, ::testing::Values(Size{80, 25}, Size{120, 40}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                           return std::to_string(info.param.cols) + "x" + std::to_string(info.param.rows);
                         });

}  // namespace
}  // namespace eng::test
