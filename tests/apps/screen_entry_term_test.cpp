// What a person types and reads in truvesca's windows, in a real terminal (a
// private tmux server) at 80 x 25 and at 120 x 40: dates and amounts shown
// and taken as people write them, the same in the field being edited as in
// the grid; a date, a number or a text the field cannot take refused with a
// message that says why, the typed text kept for correction; a new record
// the file refuses left as typed; labels, buttons and captions shortened so
// that they still read; the messages in Spanish with their accents. Each
// step asserts on the pane, also that the old wrong form is gone. Skipped
// when tmux cannot start; every wait has a deadline.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "tests/apps/program_run.h"
#include "tests/apps/sample_copy.h"
#include "tests/apps/truvesca_term_steps.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmux_pane.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

struct PaneSize {
  int columns, rows;
};

std::string SizeName(const ::testing::TestParamInfo<PaneSize>& info) {
  return std::to_string(info.param.columns) + "x" + std::to_string(info.param.rows);
}

class ScreenEntryTermTest : public TempFolderTest, public ::testing::WithParamInterface<PaneSize> {
 protected:
  // The sample with a month of notes, and the pane started on the program.
  bool StartProgram(TmuxPane& pane, const std::string& args = "", const std::string& copy = "a") {
    work_ = CopySample("Truvesca", dir_ / copy);
    RunResult r = RunProgram(TRUVESCA_EXE, work_, {"/RUN:'PrcExec mes.prx'"}, "mes");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    pane.SetSize(GetParam().columns, GetParam().rows);
    std::string error;
    const std::string command = ShellQuote(TRUVESCA_EXE) + (args.empty() ? "" : " " + ShellQuote(args)) +
                                " 2>../stderr.txt; echo $? >../exit.txt";
    if (!pane.Start(work_.string(), command, error)) return false;
    return true;
  }

  fs::path work_;
};

// A left click on the first cell of a text the pane shows.
::testing::AssertionResult ClickOn(TmuxPane& pane, const std::string& text) {
  if (eng::test::ClickOn(pane, text, 1)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << text << "\" is not shown:\n" << pane.Pane();
}

TEST_P(ScreenEntryTermTest, DatesAndAmountsAreTypedAndShownAsPeopleWriteThem) {
  TmuxPane pane("entry-dates");
  if (!StartProgram(pane)) GTEST_SKIP() << "tmux cannot start";
  ASSERT_TRUE(trterm::OpenNotes(pane));
  // The caption's date, like every date of the window: day, month, year.
  EXPECT_TRUE(std::regex_search(RowWith(pane, "Albaranes de venta"), std::regex("\\| +[0-3][0-9]-[01][0-9]-[0-9][0-9] +\\|")))
      << pane.Pane();

  pane.Literal("201");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "TORNILLOS"));
  EXPECT_NE(RowWith(pane, "Fecha").find("05-02-24"), std::string::npos) << pane.Pane();
  EXPECT_EQ(pane.Pane().find("20240205"), std::string::npos) << "the stored form is not shown:\n" << pane.Pane();

  // A date that does not exist is refused and stays as typed.
  pane.Literal("32/13/24");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "no es una fecha válida"));
  EXPECT_NE(pane.Pane().find("FECHA: «32/13/24»"), std::string::npos) << pane.Pane();
  pane.Keys("Enter");
  ASSERT_TRUE(Gone(pane, "no es una fecha válida"));
  EXPECT_NE(RowWith(pane, "Fecha").find("32/13/24"), std::string::npos) << "kept for correction:\n" << pane.Pane();
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "no es una fecha válida")) << "still refused, never today's date";
  pane.Keys("Enter");
  ASSERT_TRUE(Gone(pane, "no es una fecha válida"));

  // Typed without separators and with a four-digit year it is taken whole.
  pane.Keys("Home S-End");
  pane.Literal("29022024");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "29-02-24"));
  EXPECT_EQ(RowWith(pane, "Fecha").find("32/13/24"), std::string::npos) << pane.Pane();

  // Into the lines: the line being edited shows its amounts as the others.
  pane.Keys("Tab Tab Tab");
  ASSERT_TRUE(Shows(pane, "Edición de líneas"));
  EXPECT_NE(RowWith(pane, "TORNILLOS").find("100,00"), std::string::npos) << pane.Pane();
  EXPECT_NE(RowWith(pane, "TORNILLOS").find("0,15"), std::string::npos) << pane.Pane();
  EXPECT_EQ(pane.Pane().find("100.00"), std::string::npos) << pane.Pane();

  // A quantity that is no number is refused, not cut to its digits.
  pane.Literal("12x5");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "CANTIDAD: «12x5» no es un número"));
  pane.Keys("Enter");
  ASSERT_TRUE(Gone(pane, "no es un número"));
  EXPECT_NE(RowWith(pane, "TORNILLOS").find("12x5"), std::string::npos) << pane.Pane();
  pane.Keys("Home S-End");
  pane.Literal("1,234");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "el campo admite como mucho 2 decimales"));
  pane.Keys("Enter");
  ASSERT_TRUE(Gone(pane, "decimales"));
  pane.Keys("Home S-End");
  pane.Literal("12,5");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "12,50"));
  EXPECT_EQ(pane.Pane().find("Mensaje Informativo"), std::string::npos) << pane.Pane();
}

TEST_P(ScreenEntryTermTest, ALongTextIsSignalledAndARefusedNewRecordStaysAsTyped) {
  TmuxPane pane("entry-texts");
  if (!StartProgram(pane)) GTEST_SKIP() << "tmux cannot start";
  ASSERT_TRUE(trterm::MenuItem(pane, 1, 0));
  ASSERT_TRUE(Shows(pane, "Búsqueda"));
  ASSERT_TRUE(ClickOn(pane, "[Nuevo"));
  ASSERT_TRUE(Shows(pane, "Nueva alta"));

  // Customer 21 exists already: the new record will be refused.
  pane.Literal("21");
  pane.Keys("Tab");
  const std::string name = "Construcciones y Reformas del Levante Sur SL";  // 44 characters, the field 40
  pane.Literal(name);
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "el texto tiene 44 caracteres y el campo admite 40"));
  EXPECT_NE(pane.Pane().find("NOMBRE:"), std::string::npos) << pane.Pane();
  pane.Keys("Enter");
  ASSERT_TRUE(Gone(pane, "el texto tiene"));
  EXPECT_NE(RowWith(pane, "Nombre").find("Sur SL"), std::string::npos) << "nothing cut:\n" << pane.Pane();

  pane.Keys("Home S-End");
  pane.Literal("Reformas Levante");
  // Enter through the remaining fields (NIF, address, payment and bank
  // fields); past the last one the record is saved.
  for (int i = 0; i < 20; ++i) {
    pane.Keys("Enter");
    if (pane.WaitFor("Clave Repetida", 1000)) break;
  }
  ASSERT_TRUE(Shows(pane, "Clave Repetida"));
  pane.Keys("Enter");
  ASSERT_TRUE(Gone(pane, "Clave Repetida"));
  EXPECT_NE(RowWith(pane, "Nombre").find("Reformas Levante"), std::string::npos) << "the form is not blanked:\n"
                                                                              << pane.Pane();
  EXPECT_NE(RowWith(pane, "Código").find("21"), std::string::npos) << pane.Pane();
  EXPECT_TRUE(Shows(pane, "Nueva alta"));
  EXPECT_NE(ReadFile(work_ / "clientes.FD").find("Talleres Ruiz"), std::string::npos) << "the stored one is kept";
  EXPECT_EQ(ReadFile(work_ / "clientes.FD").find("Reformas Levante"), std::string::npos);
}

TEST_P(ScreenEntryTermTest, LabelsButtonsAndCaptionsReadWhole) {
  TmuxPane pane("entry-labels");
  if (!StartProgram(pane)) GTEST_SKIP() << "tmux cannot start";
  ASSERT_TRUE(trterm::OpenNotes(pane));
  // Eight buttons in 64 columns: shortened word by word, the two "Anular"
  // buttons told apart.
  const std::string bar = RowWith(pane, "[Buscar]");
  for (const char* shown : {"[Cance.]", "[Grabar]", "[Inser.]", "[A.Lin.]", "[Impor.]", "[A.Doc.]", "[M.Imp.]"})
    EXPECT_NE(bar.find(shown), std::string::npos) << shown << " in\n" << pane.Pane();
  for (const char* stub : {"[Anular]", "[Cancel]", "[Modo I]"})
    EXPECT_EQ(bar.find(stub), std::string::npos) << stub << " in\n" << pane.Pane();
  // The caption drops its last parts whole rather than cut one.
  const std::string caption = RowWith(pane, "Albaranes de venta");
  EXPECT_TRUE(caption.find("norvique") == std::string::npos || caption.find("www.norvique.example") != std::string::npos)
      << pane.Pane();
  EXPECT_NE(caption.find("work"), std::string::npos) << pane.Pane();
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "Albaranes de venta"));

  // The customers' footer button carries its own brackets.
  ASSERT_TRUE(trterm::MenuItem(pane, 1, 0));
  ASSERT_TRUE(Shows(pane, "Búsqueda"));
  EXPECT_NE(RowWith(pane, "Búsqueda").find("[ 1 ]"), std::string::npos) << pane.Pane();
  EXPECT_EQ(pane.Pane().find("[[ 1]"), std::string::npos) << pane.Pane();
}

TEST_P(ScreenEntryTermTest, AProcedurePromptAtItsCursorIsShownWhole) {
  TmuxPane pane("entry-accept");
  work_ = CopySample("Truvesca", dir_);
  std::ofstream(work_ / ".." / "apps" / "nombre.prx", std::ios::binary)
      << "WINOPEN 40,10,'Datos,Escriba su nombre'\r\n"
         "LOCATE 6,2\r\n"
         "ACCEPT \"'Nombre:':'A10':NOM$\"\r\n"
         "READ ''\r\n"
         "WINCLOSE ''\r\n"
         "WRITE('nombre.txt';-3;NOM$)\r\n";
  pane.SetSize(GetParam().columns, GetParam().rows);
  std::string error;
  if (!pane.Start(work_.string(), ShellQuote(TRUVESCA_EXE) + " \"/RUN:'PrcExec nombre.prx'\" 2>../stderr.txt", error))
    GTEST_SKIP() << "tmux cannot start: " << error;
  ASSERT_TRUE(Shows(pane, "Escriba su nombre"));
  ASSERT_TRUE(Shows(pane, "Nombre:"));
  pane.Literal("ANA");
  ASSERT_TRUE(Shows(pane, "Nombre:ANA")) << "the field follows its prompt";
  pane.Keys("Enter");
  for (int waited = 0; waited < 8000 && ReadFile(work_ / "nombre.txt").empty(); waited += 50)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ReadFile(work_ / "nombre.txt").substr(0, 3), "ANA") << ReadFile(work_ / ".." / "stderr.txt");
}

TEST_P(ScreenEntryTermTest, TextsCarryTheirAccentsAndFailuresNameTheirCause) {
  TmuxPane pane("entry-texts-es");
  if (!StartProgram(pane, "/RUN:'Frobnicate 1'")) GTEST_SKIP() << "tmux cannot start";
  // An unknown command is named.
  ASSERT_TRUE(Shows(pane, "Proceso no definido: «Frobnicate 1»"));
  pane.Keys("Enter");
  ASSERT_TRUE(Gone(pane, "Frobnicate"));
  ASSERT_EQ(WaitFirstLine(work_ / ".." / "exit.txt"), "163");

  TmuxPane second("entry-accents");
  if (!StartProgram(second, "", "b")) GTEST_SKIP() << "tmux cannot start";
  ASSERT_TRUE(trterm::MenuItem(second, 1, 0));
  ASSERT_TRUE(Shows(second, "Búsqueda"));
  EXPECT_TRUE(Shows(second, "Código"));
  EXPECT_TRUE(Shows(second, "Días pago"));
  EXPECT_EQ(second.Pane().find("Busqueda"), std::string::npos) << second.Pane();
  second.Keys("Escape");
  ASSERT_TRUE(Gone(second, "Código"));
  ASSERT_TRUE(trterm::OpenNotes(second));
  EXPECT_TRUE(Shows(second, "Albarán"));
  EXPECT_TRUE(Shows(second, "Artículo"));
  second.Keys("Escape");
  ASSERT_TRUE(Gone(second, "Albaranes de venta"));
  ASSERT_TRUE(trterm::OpenRun(second));
  EXPECT_TRUE(Shows(second, "Facturación de albaranes"));
  EXPECT_TRUE(Shows(second, "Desde el albarán"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenEntryTermTest, ::testing::Values(PaneSize{80, 25}, PaneSize{120, 40}), SizeName);

// Failures without a terminal name the file, the command or the table and
// the cause.
class ScreenMessagesTest : public TempFolderTest {};

TEST_F(ScreenMessagesTest, FailuresNameWhatFailedAndWhy) {
  const fs::path work = CopySample("Truvesca", dir_);
  struct Case {
    const char* what;
    const char* command;
    int exit_code;
    const char* said;
  };
  const Case cases[] = {
      {"an unknown command", "/RUN:'Frobnicate 1'", 163, "Proceso no definido: «Frobnicate 1»"},
      {"a table the dictionary lacks", "/RUN:'Reorg nofile'", 164,
       "Reorg: el diccionario no tiene ninguna tabla llamada «nofile»"},
      {"no procedure file matches", "/RUN:'PrcExec *.zzz'", 164, "ningún fichero coincide con «*.zzz»"},
  };
  for (const Case& c : cases) {
    RunResult r = RunProgram(TRUVESCA_EXE, work, {c.command}, "run");
    EXPECT_EQ(r.exit_code, c.exit_code) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << c.what << ": " << r.err;
  }
  // The session state file cannot be opened (a folder stands in its place):
  // its path and the reason are named.
  fs::remove(work / "TRFSTAT.DAT");
  fs::create_directory(work / "TRFSTAT.DAT");
  RunResult r = RunProgram(TRUVESCA_EXE, work, {"/RUN:'PrcExec demo.prx'"}, "state");
  EXPECT_EQ(r.exit_code, 131) << r.err;
  EXPECT_NE(r.err.find("no se puede abrir el fichero de estado de la sesión"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find((work / "TRFSTAT.DAT").string()), std::string::npos) << "its whole path:\n" << r.err;
  EXPECT_NE(r.err.find("es una carpeta, no un fichero"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace eng::test
