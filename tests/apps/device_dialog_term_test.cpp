// The device dialog in a real terminal (a private tmux server), with the
// keyboard alone: every field is reached with Tab past the disabled ones;
// with no viewer program "Mostrar" proposes N for a PDF, whose name the
// save dialog asks (offering the PDF files by their pattern), and the report lands under that name in the work folder,
// which a box tells; a text with "Mostrar" S is shown in the engine's
// viewer; a PDF with "Mostrar" S is written and a box says where it went
// and what to install, and the program ends with 0; the "Lpt
// Config" button opens the printer-codes editor, whose change reaches the
// codes file; WINPRN asks the printer in the print dialog, and the report
// reaches that printer of a CUPS daemon of the test's own as drawn pages.
// Skipped when tmux cannot start; every wait has a deadline.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/apps/program_run.h"
#include "tests/apps/sample_copy.h"
#include "tests/support/cups_server.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmux_pane.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

class DeviceDialogTermTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    work_ = CopySample("Pelmora", dir_);
    ASSERT_EQ(RunProgram(PELMORA_EXE, work_, {"/RUN:'PrcExec cuentas.prx'"}).exit_code, 0);
  }
  // Starts pelmora (no viewer program along PATH), runs Informes > its first
  // item and confirms the limits form: the device dialog is up.
  bool StartAtDialog(TmuxPane& pane, std::string& error, const std::string& env = "") {
    if (!pane.Start(work_.string(), "env PATH=/nonexistent " + env + " " + ShellQuote(PELMORA_EXE) +
                                        " 2>../stderr.txt; echo $? >../exit.txt",
                    error))
      return false;
    EXPECT_TRUE(pane.WaitFor("Informes  Transacciones")) << pane.Pane();
    pane.Keys("F10");
    pane.Keys("Right");
    pane.Keys("Right");
    EXPECT_TRUE(pane.WaitFor("Saldos del plan de cuentas")) << pane.Pane();
    pane.Keys("Enter");
    return ToDialog(pane);
  }
  // From the limits form (which comes back after each report) to the dialog.
  bool ToDialog(TmuxPane& pane) const {
    EXPECT_TRUE(pane.WaitFor("Desde la cuenta")) << pane.Pane() << ReadFile(work_.parent_path() / "stderr.txt");
    pane.Keys("Enter");
    pane.Keys("Enter");
    return pane.WaitFor("Selecci\xC3\xB3n de Dispositivo");
  }
  // Leaves the limits form when it is up (it comes back after a report
  // that printed), then the program.
  void Leave(TmuxPane& pane) {
    if (pane.WaitFor("Desde la cuenta", 1500)) {
      pane.Keys("Escape");
      ASSERT_TRUE(pane.WaitGone("Desde la cuenta")) << pane.Pane();
    }
    pane.Keys("Escape");
    ASSERT_TRUE(pane.WaitFor("Recuerde sus Copias de Seguridad")) << pane.Pane();
    pane.Keys("s");
    EXPECT_EQ(WaitFirstLine(work_.parent_path() / "exit.txt"), "0") << pane.Pane();
  }
  fs::path work_;
};

TEST_F(DeviceDialogTermTest, FilesWithNoViewerProgramAreNamedAskedOrShownInTheViewer) {
  TmuxPane pane("devsel-term");
  std::string error;
  if (!StartAtDialog(pane, error)) GTEST_SKIP() << "tmux cannot start: " << error;
  // PDF (the eighth device): with no program to show it "Mostrar" proposes
  // N, and Enter asks the file's name in the save dialog; the box says
  // where the report went.
  for (int i = 0; i < 7; ++i) pane.Keys("Down");
  ASSERT_TRUE(pane.WaitFor("Mostrar   N")) << pane.Pane();
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitFor("[Guardar ]")) << pane.Pane();
  EXPECT_TRUE(pane.WaitFor("Ficheros PDF (*.PDF)")) << "the file types filled in\n" << pane.Pane();
  pane.Literal("saldos");
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitFor("Fichero grabado: /")) << pane.Pane();
  EXPECT_TRUE(pane.WaitFor("saldos.PDF")) << pane.Pane();
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitFor("Desde la cuenta")) << pane.Pane();
  const fs::path pdf = work_ / "saldos.PDF";
  ASSERT_TRUE(fs::exists(pdf)) << pane.Pane();
  EXPECT_NE(Shell("pdftotext '" + pdf.string() + "' -").find("PLAN DE CUENTAS CON SALDOS"), std::string::npos);

  // TXT with "Mostrar" S: the text in the engine's viewer, captioned with
  // the file's path, its keys on the key row.
  ASSERT_TRUE(ToDialog(pane)) << pane.Pane();
  for (int i = 0; i < 8; ++i) pane.Keys("Down");
  for (int i = 0; i < 4; ++i) pane.Keys("Tab");
  pane.Literal("S");
  ASSERT_TRUE(pane.WaitFor("Mostrar   S")) << pane.Pane();
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitFor("PLAN DE CUENTAS CON SALDOS")) << pane.Pane();
  EXPECT_TRUE(pane.WaitFor(".TXT ")) << pane.Pane();
  EXPECT_TRUE(pane.WaitFor("RePág/AvPág página")) << pane.Pane();
  pane.Keys("Escape");
  ASSERT_TRUE(pane.WaitGone("PLAN DE CUENTAS CON SALDOS")) << pane.Pane();

  // PDF with "Mostrar" S: written all the same, and the box says where and
  // what would open it; no fatal error, and the limits come back.
  ASSERT_TRUE(ToDialog(pane)) << pane.Pane();
  for (int i = 0; i < 7; ++i) pane.Keys("Down");
  for (int i = 0; i < 4; ++i) pane.Keys("Tab");
  pane.Literal("S");
  ASSERT_TRUE(pane.WaitFor("Mostrar   S")) << pane.Pane();
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitFor("Fichero grabado: /")) << pane.Pane();
  std::string shown = pane.Pane();
  EXPECT_NE(shown.find("no hay ning\xC3\xBAn programa para abrir"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("CHILDEXECERROR"), std::string::npos) << shown;
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitGone("Fichero grabado")) << pane.Pane();
  Leave(pane);
}

TEST_F(DeviceDialogTermTest, LptConfigEditsTheCodesFile) {
  const fs::path codes = work_.parent_path() / "apps" / "KVPRNP00.DAT";
  const std::string before = ReadFile(codes);
  ASSERT_EQ(before.size(), 160u + 6 * 96u);
  TmuxPane pane("lptcfg-term");
  std::string error;
  if (!StartAtDialog(pane, error)) GTEST_SKIP() << "tmux cannot start: " << error;
  // LPT2, then Tab along Lineas, Ancho, Paso to the button; Enter opens the
  // editor's first form: width and lines of the port.
  pane.Keys("Down");
  pane.Keys("Down");
  for (int i = 0; i < 4; ++i) pane.Keys("Tab");
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitFor("Lpt2 Config")) << pane.Pane();
  ASSERT_TRUE(pane.WaitFor("Ancho: 80")) << pane.Pane();
  // The width becomes 132 (Enter, Enter leave the form's two fields); the
  // second form, the codes, is confirmed as shown with Ctrl+End.
  pane.Keys("End");
  for (int i = 0; i < 3; ++i) pane.Keys("BSpace");
  pane.Literal("132");
  ASSERT_TRUE(pane.WaitFor("Ancho:132")) << pane.Pane();
  pane.Keys("Enter");
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitFor("Condensado si: 15")) << pane.Pane();
  pane.Keys("C-End");
  ASSERT_TRUE(pane.WaitGone("Condensado si")) << pane.Pane();
  // Back in the device dialog; Esc cancels it.
  ASSERT_TRUE(pane.WaitFor("Selecci\xC3\xB3n de Dispositivo")) << pane.Pane();
  pane.Keys("Escape");
  Leave(pane);
  std::string after = ReadFile(codes);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(static_cast<unsigned char>(after[160 + 96 + 80]), 132u) << "LPT2's width";
  after[160 + 96 + 80] = before[160 + 96 + 80];
  EXPECT_EQ(after, before) << "nothing else changed";
}

TEST_F(DeviceDialogTermTest, WinprnPrintsOnThePrinterChosenInThePrintDialog) {
  CupsServer cups;
  std::string why;
  if (!cups.Start({"Office", "Back"}, why)) {
    const char* ci = std::getenv("CI");
    if (ci && *ci) FAIL() << why;
    GTEST_SKIP() << why;
  }
  TmuxPane pane("winprn-term");
  std::string error;
  if (!StartAtDialog(pane, error, cups.ServerEnv())) GTEST_SKIP() << "tmux cannot start: " << error;
  // WINPRN is the last device; the print dialog lists the daemon's printers,
  // the default first; Down and Enter choose the second.
  for (int i = 0; i < 12; ++i) pane.Keys("Down");
  ASSERT_TRUE(pane.WaitFor("WINPRN   Vel.:")) << pane.Pane();
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitFor("Impresora:")) << pane.Pane();
  ASSERT_TRUE(pane.WaitFor("Office")) << pane.Pane();
  ASSERT_TRUE(pane.WaitFor("Back")) << pane.Pane();
  pane.Keys("Down");
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitFor("Desde la cuenta")) << pane.Pane();
  std::vector<std::string> jobs = cups.AwaitJobs(1);
  ASSERT_EQ(jobs.size(), 1u) << cups.Log() << pane.Pane();
  ASSERT_EQ(jobs[0].rfind("%PDF", 0), 0u);
  std::ofstream(dir_ / "drawn.pdf", std::ios::binary) << jobs[0];
  EXPECT_NE(Shell("pdftotext '" + (dir_ / "drawn.pdf").string() + "' -").find("PLAN DE CUENTAS CON SALDOS"),
            std::string::npos);
  EXPECT_NE(cups.Log().find("[Job 1] Queued on \"Back\""), std::string::npos) << cups.Log();
  Leave(pane);
}

}  // namespace
}  // namespace eng::test
