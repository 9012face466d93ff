// Printing for real: the built programs print through a CUPS daemon of the
// test's own (tests/support/cups_server.h), whose queues write what they
// receive. A raw job arrives byte for byte, a report printed on a printer
// arrives as the same bytes its text file holds, a drawn (WINPRN) job
// arrives as pages whose text pdftotext finds (a range of invoices one sheet
// each, no blank sheet after the last), a failed report prints
// nothing, and with no daemon, or a daemon without printers, the user is
// told so at once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/apps/program_run.h"
#include "tests/apps/sample_copy.h"
#include "tests/apps/truvesca_term_steps.h"
#include "tests/support/cups_server.h"
#include "tests/support/temp_folder.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

class CupsPrintTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    std::string why;
    if (cups_.Start({"Office", "Back"}, why)) return;
    // Continuous integration installs the daemon (scripts/install-deps):
    // there, a daemon that does not start is a failure, not a skip.
    const char* ci = std::getenv("CI");
    if (ci && *ci) FAIL() << why;
    GTEST_SKIP() << why;
  }
  // Runs one command of a program in the work folder with the jobs sent to
  // the test's daemon; the exit code, standard error in *err.
  int Run(const std::string& exe, const fs::path& work, const std::string& command, std::string* err,
          const std::string& server = "") const {
    int code = -1;
    *err = Shell("cd '" + work.string() + "' && env " + (server.empty() ? cups_.ServerEnv() : server) + " '" + exe +
                     "' \"/RUN:'" + command + "'\" </dev/null 2>&1",
                 &code);
    return code;
  }
  static void Proc(const fs::path& work, const std::string& name, const std::string& body) {
    std::ofstream(work.parent_path() / "apps" / name, std::ios::binary) << body;
  }
  CupsServer cups_;
};

TEST_F(CupsPrintTest, PelmoraPrintsRawReportsAndDrawnPages) {
  fs::path work = CopySample("Pelmora", dir_);
  std::string err;
  ASSERT_EQ(Run(PELMORA_EXE, work, "PrcExec cuentas.prx", &err), 0) << err;
  // A failed report on the printer prints nothing.
  Proc(work, "fail.prx", "_SYSCOMPAT=128\r\nFILESEL('cuentas')\r\nREPORT 'Office,NOPE.PDC'\r\n");
  EXPECT_EQ(Run(PELMORA_EXE, work, "PrcExec fail.prx", &err), 164) << err;
  // Raw bytes, a report on the printer and on a file, then a drawn page.
  Proc(work, "print.prx",
       "_SYSCOMPAT=128\r\n"
       "DEVICE 'Office'\r\nDPRINT 'Hola impresora \xF1'+FN$CHRS(13)+FN$CHRS(10)\r\n"
       "DPRINT FN$CHRS(27)+'@crudo',1\r\nENDDEVICE\r\n"
       "FILESEL('cuentas')\r\nREPORT 'Office,SALDOS.PDC'\r\nREPORT 'saldos.txt,SALDOS.PDC'\r\nFILESEL('RESTORE')\r\n"
       "DEVICE 'WINPRN'\r\nDPRINT 'P\xE1gina dibujada'+FN$CHRS(13)+FN$CHRS(10)\r\nENDDEVICE\r\n");
  ASSERT_EQ(Run(PELMORA_EXE, work, "PrcExec print.prx", &err), 0) << err;
  std::vector<std::string> jobs = cups_.AwaitJobs(3);
  ASSERT_EQ(jobs.size(), 3u) << cups_.Log();
  EXPECT_EQ(jobs[0], "Hola impresora \xF1\r\n\x1B@crudo");
  EXPECT_EQ(jobs[1], ReadFile(work / "saldos.txt"));
  ASSERT_EQ(jobs[2].rfind("%PDF", 0), 0u);
  std::ofstream(dir_ / "drawn.pdf", std::ios::binary) << jobs[2];
  std::string text = Shell("pdftotext '" + (dir_ / "drawn.pdf").string() + "' -");
  EXPECT_NE(text.find("P\xC3\xA1gina dibujada"), std::string::npos) << text;
  EXPECT_EQ(cups_.Jobs().size(), 3u) << "the failed report sent no job";
}

TEST_F(CupsPrintTest, TruvescaPrintsOnAPortRedirectedToAPrinter) {
  fs::path work = CopySample("Truvesca", dir_);
  // LPT1 redirected to the second queue: the sample's printer codes of LPT1
  // reach the printer (condensed on for the character 0F, condensed off when
  // the device ends, the "off" codes when it closes).
  Proc(work, "lpt.prx",
       "_SYSCOMPAT=128\r\nLPT1$='Back'\r\nDEVICE 'LPT1'\r\nDPRINT FN$CHRS(15)+'Factura'+FN$CHRS(13)+FN$CHRS(10)\r\n"
       "ENDDEVICE\r\n");
  std::string err;
  ASSERT_EQ(Run(TRUVESCA_EXE, work, "PrcExec lpt.prx", &err), 0) << err;
  std::vector<std::string> jobs = cups_.AwaitJobs(1);
  ASSERT_EQ(jobs.size(), 1u) << cups_.Log();
  const std::string reset = "\x12\x1BW0\x1B-0\x1B" "F\x1B" "5";
  EXPECT_EQ(jobs[0], "\x0F" "Factura\r\n\x12" + reset);
}

TEST_F(CupsPrintTest, TruvescaDrawsOnThePrinterItsScriptNames) {
  fs::path work = CopySample("Truvesca", dir_);
  // The device dialog and then the print dialog answered by the INPUT script.
  Proc(work, "w.prx", "DEVICE ''\r\nDPRINT 'Albar\xE1n impreso'+FN$CHRS(13)+FN$CHRS(10)\r\nENDDEVICE\r\n");
  std::ofstream(work / "script.txt", std::ios::binary) << "PrcExec w.prx\nWINPRN\nBack\n";
  int code = -1;
  std::string err = Shell("cd '" + work.string() + "' && env " + cups_.ServerEnv() + " '" TRUVESCA_EXE
                          "' /INPUT:script.txt </dev/null 2>&1",
                          &code);
  ASSERT_EQ(code, 0) << err;
  std::vector<std::string> jobs = cups_.AwaitJobs(1);
  ASSERT_EQ(jobs.size(), 1u) << cups_.Log();
  std::ofstream(dir_ / "drawn.pdf", std::ios::binary) << jobs[0];
  EXPECT_NE(Shell("pdftotext '" + (dir_ / "drawn.pdf").string() + "' -").find("Albar\xC3\xA1n impreso"),
            std::string::npos);
}

// The month's invoices printed in one run on a drawn printer: one sheet
// for each invoice (no blank sheet after the last), each with what the
// invoice carries.
TEST_F(CupsPrintTest, TruvescaPrintsARangeOfInvoicesAsOneSheetEach) {
  const fs::path work = trterm::InvoicedMonth(dir_);
  // The range's limits, the device dialog (the drawn printer, as a person
  // chooses it: no options) and the print dialog answered by the INPUT
  // script.
  std::ofstream(work / "script.txt", std::ios::binary)
      << "Report INFORMES,2\n'F240006','','',''\nWINPRN\nBack\n";
  int code = -1;
  std::string err = Shell("cd '" + work.string() + "' && env " + cups_.ServerEnv() + " '" TRUVESCA_EXE
                          "' /INPUT:script.txt </dev/null 2>&1",
                          &code);
  ASSERT_EQ(code, 0) << err;
  std::vector<std::string> jobs = cups_.AwaitJobs(1);
  ASSERT_EQ(jobs.size(), 1u) << cups_.Log();
  std::ofstream(dir_ / "range.pdf", std::ios::binary) << jobs[0];
  EXPECT_NE(Shell("pdfinfo '" + (dir_ / "range.pdf").string() + "'").find("Pages:           3\n"), std::string::npos);
  const std::string text = trterm::PdfText(dir_ / "range.pdf");
  std::vector<std::string> sheets;
  for (size_t at = 0, ff; (ff = text.find('\f', at)) != std::string::npos; at = ff + 1) sheets.push_back(text.substr(at, ff - at));
  ASSERT_EQ(sheets.size(), 3u) << text;
  const char* numbers[] = {"F24-0006", "F24-0007", "F24-0008"};
  const char* lines[] = {"TORNILLOS Tornillos de 4 mm 100,00 0,15 15,00", "CEMENTO Cemento gris 25 kg 10,00 6,50 65,00",
                         "ARENA Arena fina 25 kg 5,00 3,00 15,00"};
  const char* due[] = {"29-03-2024 75,63 EUR", "29-04-2024 78,65 EUR", "29-04-2024 9,07 EUR"};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(numbers[i]);
    for (const char* want : {"Suministros Arag\xC3\xB3n, S.L.", numbers[i], lines[i], due[i], " euros con "})
      EXPECT_NE(sheets[i].find(want), std::string::npos) << want << "\n" << sheets[i];
  }
}

TEST_F(CupsPrintTest, WithNoDaemonOrNoPrinterTheUserIsToldAndNothingHangs) {
  fs::path work = CopySample("Pelmora", dir_);
  Proc(work, "p.prx", "_SYSCOMPAT=128\r\nDEVICE 'Office'\r\nDPRINT 'x'\r\nENDDEVICE\r\n");
  Proc(work, "w.prx", "_SYSCOMPAT=128\r\nDEVICE 'WINPRN'\r\nDPRINT 'x'\r\nENDDEVICE\r\n");
  // A daemon that runs but has no printer at all.
  CupsServer empty;
  std::string why;
  ASSERT_TRUE(empty.Start({}, why)) << why;
  const std::string none = "CUPS_SERVER=" + (dir_ / "no-daemon.sock").string();
  const std::string no_service = "no hay ninguna impresora disponible: el servicio de impresi\xC3\xB3n (CUPS) no responde";
  struct Case {
    const char* what;
    std::string server;
    const char* proc;
    int status;
    std::string told;
  };
  const Case cases[] = {
      {"no daemon, a printer named", none, "p.prx", 141, "Error Interno(Devices): Office: " + no_service},
      {"no daemon, drawn pages", none, "w.prx", 141, "Error Interno(Devices): WINPRN: " + no_service},
      {"no printer, a printer named", empty.ServerEnv(), "p.prx", 141,
       "Error Interno(Devices): Office: no hay ninguna impresora disponible"},
      {"no printer, drawn pages", empty.ServerEnv(), "w.prx", 141,
       "Error Interno(Devices): WINPRN: no hay ninguna impresora disponible"},
  };
  for (const Case& c : cases) {
    std::string err;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run(PELMORA_EXE, work, std::string("PrcExec ") + c.proc, &err, c.server), c.status) << c.what << "\n" << err;
    // A generous bound: the spooler is given a few seconds, never more.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << c.what;
    EXPECT_NE(err.find(c.told), std::string::npos) << c.what << "\n" << err;
    EXPECT_FALSE(fs::exists(work / "Office")) << c.what << ": a printer name does not become a file";
  }
  EXPECT_TRUE(empty.Jobs().empty());
  EXPECT_TRUE(cups_.Jobs().empty());
}

}  // namespace
}  // namespace eng::test
