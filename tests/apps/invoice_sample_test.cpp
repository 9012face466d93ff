// The sample invoice of truvesca, printed by the built program: its number
// from a sample series of the year, its VAT by rate, its total in words and
// the customer's account with its IBAN; the invoices' own series is left
// alone, so that no number of it goes to an invoice that is never stored.
// The month's invoices printed in one run (Informes, "Facturas impresas"):
// between two invoices or two dates, each invoice whole on its own page, to
// a text file and to a PDF.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/text/cp1252.h"
#include "tests/apps/program_run.h"
#include "tests/apps/sample_copy.h"
#include "tests/apps/truvesca_term_steps.h"
#include "tests/support/temp_folder.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

class InvoiceSampleTest : public TempFolderTest {};

TEST_F(InvoiceSampleTest, TheDemoInvoiceUsesTheInvoicingFunctions) {
  fs::path work = CopySample("Truvesca", dir_);
  RunResult r = RunProgram(TRUVESCA_EXE, work, {"/RUN:'PrcExec demo.prx'"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string demo = ReadFile(work / "DEMO.TXT");
  const std::string lines[] = {
      std::string(Cp1252("Factura nº M24/   1\r\n").view()),
      "IVA 21% sobre      82,65       17,36\r\n",
      "Son:\r\n  cien euros con un\r\n  c\xE9ntimo\r\n",
      "Cuenta ES91 2100 0418 45 0200051332\r\n",
  };
  for (const std::string& line : lines) EXPECT_NE(demo.find(line), std::string::npos) << line << demo;
  std::string counters = ReadFile(work / "TRCOUNT.DAT");
  ASSERT_EQ(counters.size(), 8192u);
  EXPECT_EQ(counters.substr(4096, 8), "       1");

  // The next invoice, on a fresh copy holding this counters file, takes the
  // next number of the series.
  fs::path again = CopySample("Truvesca", dir_ / "again");
  fs::copy_file(work / "TRCOUNT.DAT", again / "TRCOUNT.DAT");
  ASSERT_EQ(RunProgram(TRUVESCA_EXE, again, {"/RUN:'PrcExec demo.prx'"}).exit_code, 0);
  EXPECT_NE(ReadFile(again / "DEMO.TXT").find(std::string(Cp1252("Factura nº M24/   2\r\n").view())),
            std::string::npos);
}

TEST_F(InvoiceSampleTest, TheDemoLeavesTheInvoiceSeriesAlone) {
  fs::path work = CopySample("Truvesca", dir_);
  ASSERT_EQ(RunProgram(TRUVESCA_EXE, work, {"/RUN:'PrcExec mes.prx'"}).exit_code, 0);
  for (int run = 0; run < 2; ++run) ASSERT_EQ(RunProgram(TRUVESCA_EXE, work, {"/RUN:'PrcExec demo.prx'"}).exit_code, 0);
  // The number the invoice window proposes for F24: the one after the last
  // stored invoice (0005).
  {
    std::ofstream next(work.parent_path() / "apps" / "siguiente.prx", std::ios::binary);
    next << "FILESEL('facturas;2')\r\nSERIE{14}='F24'\r\n"
            "WRITE('SIGUIENTE.TXT';-3;EXEC$('factura.prx';'NUMERO'))\r\nFILESEL('RESTORE')\r\n";
  }
  RunResult r = RunProgram(TRUVESCA_EXE, work, {"/RUN:'PrcExec siguiente.prx'"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadFile(work / "SIGUIENTE.TXT"), "0006");
  EXPECT_NE(ReadFile(work / "DEMO.TXT").find(std::string(Cp1252("Factura nº M24/   2\r\n").view())),
            std::string::npos);
}

// The range print from a script: its limits, then the device.
RunResult PrintRange(const fs::path& work, const std::string& limits, const std::string& device) {
  std::ofstream(work / "limits.txt", std::ios::binary) << "Report INFORMES,2\n" << limits << "\n" << device << "\n";
  return RunProgram(TRUVESCA_EXE, work, {"/INPUT:limits.txt"});
}

TEST_F(InvoiceSampleTest, InvoicesArePrintedInOneRunBetweenTwoInvoicesOrDates) {
  const fs::path work = trterm::InvoicedMonth(dir_);
  struct Case {
    const char* what;
    const char* limits;
    std::vector<std::string> printed;
  } cases[] = {
      {"two invoices", "'F240006','F240007','',''", {"F24-0006", "F24-0007"}},
      {"from an invoice to the last", "'F240007','','',''", {"F24-0007", "F24-0008"}},
      {"between two dates", "'','','20240229','20240229'", {"F24-0006", "F24-0007", "F24-0008"}},
      {"invoices and dates", "'F240001','F249999','20240112','20240113'", {"F24-0002", "F24-0003"}},
      {"no limits", "'','','',''",
       {"F24-0001", "F24-0002", "F24-0003", "F24-0004", "F24-0005", "F24-0006", "F24-0007", "F24-0008"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(work / "printed.TXT");
    RunResult r = PrintRange(work, c.limits, "printed.TXT /LP:60");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Each invoice begins a page of 60 lines with the seller's name.
    const std::string text = ReadFile(work / "printed.TXT");
    std::vector<std::string> printed;
    size_t line = 0;
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find("\r\n", at);
      if (end == std::string::npos) end = text.size();
      const std::string row = text.substr(at, end - at);
      const size_t n = row.find("mero F24-");
      if (n != std::string::npos) {
        printed.push_back(row.substr(n + 5, 8));
        EXPECT_EQ(line % 60, 1u) << row;  // the number stands on each page's second line
      }
      if (row.rfind("Suministros", 0) == 0) { EXPECT_EQ(line % 60, 0u); }
      at = end + 2;
      ++line;
    }
    EXPECT_EQ(printed, c.printed);
  }
}

// The printed invoice's total in words with its units, built from the words
// of the euros and of the cents: "un" before the unit, "de" after millions,
// the singular for one.
TEST_F(InvoiceSampleTest, ThePrintedTotalInWordsCarriesItsUnits) {
  const fs::path work = CopySample("Truvesca", dir_);
  const struct {
    const char* amount;
    const char* words;
  } cases[] = {
      {"100.01", "cien euros con un c\xE9ntimo"},
      {"1", "un euro"},
      {"21", "veinti\xFAn euros"},
      {"0.5", "cero euros con cincuenta c\xE9ntimos"},
      {"31.01", "treinta y un euros con un c\xE9ntimo"},
      {"75.63", "setenta y cinco euros con sesenta y tres c\xE9ntimos"},
      {"1000000", "un mill\xF3n de euros"},
      {"2000000.21", "dos millones de euros con veinti\xFAn c\xE9ntimos"},
  };
  std::string proc = "DEVICE 'letras.txt'\r\n", want;
  for (const auto& c : cases) {
    proc += std::string("PRT#=") + c.amount + "\r\nDPRINT EXEC$('factura.prx';'LETRA')+FN$CHRS(13)+FN$CHRS(10)\r\n";
    want += std::string(c.words) + "\r\n";
  }
  proc += "ENDDEVICE\r\n";
  std::ofstream(work.parent_path() / "apps" / "letras.prx", std::ios::binary) << proc;
  RunResult r = RunProgram(TRUVESCA_EXE, work, {"/RUN:'PrcExec letras.prx'"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadFile(work / "letras.txt"), want);
}

// An invoice longer than a page goes on over the next: the page's header
// again, its note named again, and each of the note's lines printed once,
// then the totals; the next invoice on a page of its own.
TEST_F(InvoiceSampleTest, AnInvoiceLongerThanAPageGoesOnOverTheNext) {
  const fs::path work = trterm::InvoicedMonth(dir_);
  // Note 203 (invoice F24 0007) gets lines 2 to 70: quantity n at 1.00.
  std::ofstream(work.parent_path() / "apps" / "lineas.prx", std::ios::binary)
      << "FILESEL('lineas_albaran')\r\nN=1\r\nDO_WHILE N<70\r\nN=N+1\r\nFILELOCATE('NEW';lineas_albaran)\r\n"
         "ALBARAN{8}=203\r\nN_LINE{8}=N\r\nARTICULO{8}='CEMENTO'\r\nCANTIDAD{8}=N\r\nPRECIO{8}=1\r\n"
         "RC_INSERT 'lineas_albaran'\r\nLOOP\r\nFILESEL('RESTORE')\r\n";
  ASSERT_EQ(RunProgram(TRUVESCA_EXE, work, {"/RUN:'PrcExec lineas.prx'"}).exit_code, 0);
  RunResult r = PrintRange(work, "'F240007','F240008','',''", "printed.TXT /LP:60");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string text = ReadFile(work / "printed.TXT");
  auto count = [&](const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("mero F24-0007"), 2u) << text;
  EXPECT_EQ(count("mero F24-0008"), 1u) << text;
  EXPECT_EQ(count("n    203 de 14-02-2024"), 2u) << text;
  EXPECT_EQ(count("10,00       6,50        65,00"), 1u) << text;
  for (int n = 2; n <= 70; ++n) {
    const std::string amount = (n < 10 ? " " : "") + std::to_string(n) + ",00";
    EXPECT_EQ(count("Cemento gris 25 kg             " + amount + "       1,00        " + amount), 1u) << n;
  }
  EXPECT_EQ(count("TOTAL FACTURA"), 2u) << text;
  EXPECT_LT(text.find("70,00       1,00"), text.find("TOTAL FACTURA")) << text;
  EXPECT_LT(text.find("TOTAL FACTURA"), text.find("mero F24-0008")) << text;
}

TEST_F(InvoiceSampleTest, ARangeOfInvoicesInAPdfHasAPageForEachWithAllItCarries) {
  if (!trterm::HavePdfToText()) GTEST_SKIP() << "pdftotext is not installed";
  const fs::path work = trterm::InvoicedMonth(dir_);
  RunResult r = PrintRange(work, "'F240006','','',''", "range.pdf /LP:60");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(Shell("pdfinfo " + ShellQuote((work / "range.pdf").string())).find("Pages:           3\n"),
            std::string::npos);
  const std::string text = trterm::PdfText(work / "range.pdf");
  std::vector<std::string> pages;
  for (size_t at = 0, ff; (ff = text.find('\f', at)) != std::string::npos; at = ff + 1) pages.push_back(text.substr(at, ff - at));
  ASSERT_EQ(pages.size(), 3u) << text;
  const std::vector<std::vector<std::string>> wanted = {
      {"N\xC3\xBAmero F24-0006", "Cliente 21 Talleres Ruiz", "Albar\xC3\xA1n 201 de 05-02-2024",
       "TORNILLOS Tornillos de 4 mm 100,00 0,15 15,00", "PINTURA Pintura blanca 4 l 2,00 18,75 37,50",
       "IVA 21 % sobre 62,50 13,13 EUR", "TOTAL FACTURA 75,63 EUR",
       "Son: setenta y cinco euros con sesenta y tres c\xC3\xA9ntimos", "Forma de pago: Transferencia bancaria",
       "29-03-2024 75,63 EUR"},
      {"N\xC3\xBAmero F24-0007", "Cliente 22 Construcciones Gil", "CEMENTO Cemento gris 25 kg 10,00 6,50 65,00",
       "TOTAL FACTURA 78,65 EUR", "Forma de pago: Recibo domiciliado", "IBAN de cargo: ES56 0049 1500 0337 9574 2288",
       "29-04-2024 78,65 EUR"},
      {"N\xC3\xBAmero F24-0008", "ARENA Arena fina 25 kg 5,00 3,00 15,00", "TOTAL FACTURA 18,15 EUR",
       "Son: dieciocho euros con quince c\xC3\xA9ntimos", "Forma de pago: Pagar\xC3\xA9", "29-03-2024 9,08 EUR", "29-04-2024 9,07 EUR"},
  };
  for (size_t i = 0; i < pages.size(); ++i) {
    // The seller heads every page.
    EXPECT_NE(pages[i].find("Suministros Arag\xC3\xB3n, S.L. FACTURA"), std::string::npos) << pages[i];
    EXPECT_NE(pages[i].find("NIF B50999888"), std::string::npos) << pages[i];
    EXPECT_NE(pages[i].find("Pol\xC3\xADgono Malpica, calle E 14"), std::string::npos) << pages[i];
    for (const std::string& want : wanted[i]) EXPECT_NE(pages[i].find(want), std::string::npos) << want << "\n" << pages[i];
  }
  // No invoice's notes reach another's page.
  EXPECT_EQ(pages[0].find("CEMENTO"), std::string::npos);
  EXPECT_EQ(pages[1].find("TORNILLOS"), std::string::npos);
}

}  // namespace
}  // namespace eng::test
