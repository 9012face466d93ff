// Windows whose confirmation runs an application hook, in both programs: a
// window whose definition names a document (DOCNAME$, the samples' Informes
// item "(ventana)") prints it, without a terminal from an INPUT script and
// in a terminal, where it stays open for another range until Esc; a window
// of no data file and no OPEN$ opens, is confirmed and closes. Terminal
// tests are skipped when tmux cannot start; every wait has a deadline.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/apps/program_run.h"
#include "tests/apps/sample_copy.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmux_pane.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

class HookWindowsTest : public TempFolderTest {
 protected:
  static RunResult RunScript(const std::string& exe, const fs::path& work, const std::string& script,
                             const std::vector<std::string>& more = {}) {
    std::ofstream(work / "script.txt", std::ios::binary) << script;
    std::vector<std::string> args = {"/INPUT:script.txt"};
    args.insert(args.end(), more.begin(), more.end());
    return RunProgram(exe, work, args);
  }
};

TEST_F(HookWindowsTest, ADocumentWindowPrintsItsDocumentOnConfirmation) {
  struct Case {
    const char* title;
    const char* exe;
    const char* fill;    // the procedure that fills the books
    const char* script;  // the window, its values, the device
    const char* file;
    std::vector<std::string> printed;
    std::vector<std::string> left_out;
  };
  const Case cases[] = {
      {"Pelmora", PELMORA_EXE, "ejercicio.prx",
       "AcceptRun IMPRIME,1,60,8\n'17000000','43000002'\nSALDOS.TXT\n", "SALDOS.TXT",
       {"PLAN DE CUENTAS CON SALDOS", "17000000 Deudas a l/p", "43000002 Bodegas Lomas",
        "Totales                                 13.639,41 23.091,71  -9.452,30"},
       {"10000000", "57200001"}},
      {"Truvesca", TRUVESCA_EXE, "demo.prx", "AcceptRun IMPRIME,1,60,8\n'2','2'\nCLIENTES.TXT\n", "CLIENTES.TXT",
       {"LISTADO DE CLIENTES", "     2 Ferreter\xED" "a Central, S.A.", "Fin del listado"},
       {"Distribuciones del Norte"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const fs::path work = CopySample(c.title, dir_ / LowerName(c.title));
    ASSERT_EQ(RunProgram(c.exe, work, {"/RUN:'PrcExec " + std::string(c.fill) + "'"}).exit_code, 0);
    const RunResult r = RunScript(c.exe, work, c.script);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string text = ReadFile(work / c.file);
    for (const std::string& line : c.printed) EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    for (const std::string& code : c.left_out) EXPECT_EQ(text.find(code), std::string::npos) << code << "\n" << text;
  }
}

// A window of no data file, no OPEN$ and a PRCNAME$ (hook 6): it opens with
// every file closed, takes its value, is confirmed and goes.
TEST_F(HookWindowsTest, AHookWindowWithoutFilesOpensAndCloses) {
  for (const auto& [title, exe] : {std::pair{"Pelmora", PELMORA_EXE}, std::pair{"Truvesca", TRUVESCA_EXE}}) {
    SCOPED_TRACE(title);
    const fs::path work = CopySample(title, dir_ / LowerName(title));
    std::ofstream(work / ".." / "apps" / "DOCP.PPN", std::ios::binary)
        << "01 WINNAME$:=\"Numero\"\r\n01 FD$:=\"NUM\"\r\n01 PRCNAME$:=\"X\"\r\n";
    std::ofstream(work / ".." / "apps" / "DOCP.PAN", std::ios::binary) << "01 00302Numero\r\n01 10320000105N\r\n";
    const RunResult r = RunScript(exe, work, "AcceptRun DOCP,1,40,6\n'21'\n", {"/OUTPUT:'journal.txt'"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFile(work / "journal.txt"), "AcceptRun DOCP,1,40,6\r\n'   21'\r\n") << "opened and confirmed";
  }
}

// From the menu in a terminal: the document prints on the console viewer,
// the window stays with its values for another range, Esc closes it.
TEST_F(HookWindowsTest, TheSampleDocumentWindowStaysForAnotherRange) {
  const fs::path work = CopySample("Pelmora", dir_);
  ASSERT_EQ(RunProgram(PELMORA_EXE, work, {"/RUN:'PrcExec ejercicio.prx'"}).exit_code, 0);
  TmuxPane pane("docwin-term");
  pane.SetSize(120, 40);
  std::string error;
  if (!pane.StartLogged(work, PELMORA_EXE, error)) GTEST_SKIP() << "tmux cannot start: " << error;
  ASSERT_TRUE(Shows(pane, "Informes  Transacciones"));
  pane.Keys("F10");
  pane.Keys("Right Right");
  ASSERT_TRUE(Shows(pane, "Saldos entre dos cuentas (ventana)"));
  pane.Keys("Down Down Down Down Down Down Enter");  // the last item
  ASSERT_TRUE(Shows(pane, "Hasta la cuenta"));
  struct Range {
    const char* from;
    const char* to;
    const char* shown;
    const char* not_shown;
  };
  bool first = true;
  for (const Range& r : {Range{"17000000", "21600000", "Mobiliario", "Bodegas Lomas"},
                         Range{"43000001", "43000002", "Bodegas Lomas", "Mobiliario"}}) {
    SCOPED_TRACE(r.from);
    // Back from the viewer the cursor stands on the last field.
    if (!first) pane.Keys("BTab");
    first = false;
    pane.Literal(r.from);
    pane.Keys("Tab");
    pane.Literal(r.to);
    pane.Keys("C-End");
    ASSERT_TRUE(Shows(pane, "Selecci\xC3\xB3n de Dispositivo"));
    pane.Keys("Enter");  // the console viewer
    ASSERT_TRUE(Shows(pane, r.shown));
    EXPECT_EQ(pane.Pane().find(r.not_shown), std::string::npos) << pane.Pane();
    pane.Keys("Escape");
    ASSERT_TRUE(Gone(pane, r.shown));
    // The window is still there, with the range it printed.
    ASSERT_TRUE(Shows(pane, std::string("Hasta la cuenta   ") + r.to));
  }
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "Hasta la cuenta"));
  pane.Keys("Escape");
  ASSERT_TRUE(Shows(pane, "Recuerde sus Copias de Seguridad"));
  pane.Keys("s");
  EXPECT_EQ(WaitFirstLine(work.parent_path() / "exit.txt"), "0") << pane.Pane();
  EXPECT_EQ(ReadFile(work.parent_path() / "stderr.txt"), "");
  EXPECT_FALSE(fs::exists(work / "cuentas.lock"));
}

}  // namespace
}  // namespace eng::test
