// An invoice printed from truvesca's invoice document window in a real
// terminal (a private tmux server): the sample month is invoiced from the
// menu, the invoice F24 0007 is opened in its document window, the print
// mark is set (F5) and the invoice saved; the device dialog asks where it
// goes, and a PDF is proposed the invoice's name (F240007.PDF), whose text
// (pdftotext, when installed) holds what the invoice carries: the seller,
// the customer, the note with its articles, the VAT by rate, the total with
// its currency and in words with its units, the payment method with the
// account charged and the due date; the invoice on disk is as it was.
// Printed again on the screen, the report viewer scrolls sideways to the
// amounts beyond its right edge. Deleted from the window, the last invoice of
// the series takes its registry record and its payments with it. Skipped when tmux cannot
// start; every wait has a deadline.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/apps/program_run.h"
#include "tests/apps/sample_copy.h"
#include "tests/apps/truvesca_sample_records.h"
#include "tests/apps/truvesca_term_steps.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmux_pane.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;
using trsample::Records;
using namespace trterm;

class TruvescaInvPrintTermTest : public TempFolderTest {};

TEST_F(TruvescaInvPrintTermTest, AnInvoiceFromTheRunIsPrintedToPdf) {
  const fs::path work = CopySample("Truvesca", dir_);
  ASSERT_EQ(RunProgram(TRUVESCA_EXE, work, {"/RUN:'PrcExec mes.prx'"}).exit_code, 0);
  TmuxPane pane("truvesca-invprint");
  std::string error;
  if (!Start(pane, work, error)) GTEST_SKIP() << "tmux cannot start: " << error;
  ASSERT_TRUE(Shows(pane, kMenuBar));

  // Procesos, Facturación de albaranes: February's notes from number 1 on.
  ASSERT_TRUE(OpenRun(pane));
  FillRun(pane, "20240201", "20240229", "1", "0");
  ASSERT_TRUE(RunCompleted(pane));
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "Primera factura"));

  // Ficheros, Facturas: the invoice by its series and number.
  ASSERT_TRUE(OpenInvoices(pane));
  const std::vector<std::string> invoices = Records(work / "facturas.FD", trsample::kInvoices);
  const std::vector<std::string> registry = Records(work / "registro.FD", trsample::kRegistry);
  const std::vector<std::string> payments = Records(work / "vencimientos.FD", trsample::kPayments);
  // An invoice of two notes saved as it stands: its header keeps the
  // invoice's totals (not its last line's) and its lines stay as they were.
  pane.Literal("F24");
  pane.Keys("Tab");
  pane.Literal("0006");
  pane.Keys("Tab");
  ASSERT_TRUE(pane.WaitFor("45,38")) << pane.Pane();
  pane.Keys("C-End");
  ASSERT_TRUE(pane.WaitGone("45,38")) << pane.Pane();
  EXPECT_EQ(Records(work / "facturas.FD", trsample::kInvoices), invoices);
  EXPECT_TRUE(Gone(pane, "Selecci\xC3\xB3n de Dispositivo")) << "printed without the print mark";

  pane.Literal("F24");
  pane.Keys("Tab");
  pane.Literal("0007");
  pane.Keys("Tab");
  ASSERT_TRUE(pane.WaitFor("Modificaci")) << pane.Pane();
  ASSERT_TRUE(pane.WaitFor("78,65")) << pane.Pane();

  // F5 marks the invoice for printing; Ctrl+End saves and prints it.
  pane.Keys("F5");
  ASSERT_TRUE(pane.WaitFor("n Activada")) << pane.Pane();
  pane.Keys("C-End");
  // The device is asked; a PDF file is proposed the invoice's name.
  ASSERT_TRUE(PrintToPdf(pane, "F240007.PDF"));
  const fs::path pdf = work / "F240007.PDF";
  ASSERT_TRUE(WaitFile(pdf)) << pane.Pane() << ReadFile(work / "../stderr.txt");
  ASSERT_TRUE(pane.WaitFor("Búsqueda")) << pane.Pane();
  EXPECT_EQ(ReadFile(pdf).rfind("%PDF", 0), 0u);
  // Saving the invoice to print it leaves its header and lines as they were.
  EXPECT_EQ(Records(work / "facturas.FD", trsample::kInvoices), invoices);

  // Printed again on the screen (CON, the first device): the viewer over the
  // window is narrower than the page, and Right scrolls it sideways to the
  // amounts and their currency at the end of the lines.
  pane.Literal("F24");
  pane.Keys("Tab");
  pane.Literal("0007");
  pane.Keys("Tab");
  ASSERT_TRUE(pane.WaitFor("78,65")) << pane.Pane();
  pane.Keys("C-End");
  ASSERT_TRUE(Shows(pane, "Selecci\xC3\xB3n de Dispositivo"));
  pane.Keys("Enter");
  ASSERT_TRUE(Shows(pane, "TOTAL FACTURA"));
  EXPECT_EQ(pane.Pane().find("13,65 EUR"), std::string::npos) << "the VAT's end lies beyond the edge\n" << pane.Pane();
  EXPECT_EQ(pane.Pane().find("78,65 EUR"), std::string::npos) << "the total's end lies beyond the edge\n" << pane.Pane();
  std::string right;
  for (int i = 0; i < 20; ++i) right += "Right ";
  pane.Keys(right);
  EXPECT_TRUE(Shows(pane, "13,65 EUR"));
  EXPECT_TRUE(Shows(pane, "78,65 EUR"));
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "TOTAL FACTURA"));
  ASSERT_TRUE(pane.WaitFor("Búsqueda")) << pane.Pane();

  // Deleted from the window (F11, confirmed), the last invoice of the
  // series goes with its registry record and its payments; the other
  // invoices stay whole.
  pane.Literal("F24");
  pane.Keys("Tab");
  pane.Literal("0008");
  pane.Keys("Tab");
  ASSERT_TRUE(pane.WaitFor("18,15")) << pane.Pane();
  pane.Keys("F11");
  ASSERT_TRUE(pane.WaitFor("Anular Registro")) << pane.Pane();
  pane.Keys("s");
  ASSERT_TRUE(pane.WaitGone("18,15")) << pane.Pane();
  auto without_0008 = [](std::vector<std::string> records) {
    std::erase_if(records, [](const std::string& r) { return r.rfind("F24|0008|", 0) == 0; });
    return records;
  };
  EXPECT_EQ(Records(work / "facturas.FD", trsample::kInvoices), without_0008(invoices));
  EXPECT_EQ(Records(work / "registro.FD", trsample::kRegistry), without_0008(registry));
  EXPECT_EQ(Records(work / "vencimientos.FD", trsample::kPayments), without_0008(payments));
  EXPECT_EQ(without_0008(payments).size(), payments.size() - 2);

  // Esc closes the window; Esc again asks to end the program.
  pane.Keys("Escape");
  ASSERT_TRUE(pane.WaitGone("Serie")) << pane.Pane();
  EXPECT_TRUE(Quit(pane, work));

  if (!HavePdfToText()) GTEST_SKIP() << "pdftotext is not installed: the PDF's text is not checked";
  const std::string got = PdfText(pdf);
  for (const char* want : {"Suministros Arag\xC3\xB3n, S.L. FACTURA", "NIF B50999888 N\xC3\xBAmero F24-0007",
                           "Pol\xC3\xADgono Malpica, calle E 14 Fecha 29-02-2024", "50016 Zaragoza",
                           "Cliente 22 Construcciones Gil", "NIF B22034567", "Direcci\xC3\xB3n Avenida Pirineos 8",
                           "22004 Huesca", "Albar\xC3\xA1n 203 de 14-02-2024",
                           "CEMENTO Cemento gris 25 kg 10,00 6,50 65,00", "Base imponible 65,00 EUR",
                           "IVA 21 % sobre 65,00 13,65 EUR", "Total IVA 13,65 EUR", "TOTAL FACTURA 78,65 EUR",
                           "Son: setenta y ocho euros con sesenta y cinco c\xC3\xA9ntimos",
                           "Forma de pago: Recibo domiciliado", "IBAN de cargo: ES56 0049 1500 0337 9574 2288",
                           "Vencimientos:\n 29-04-2024 78,65 EUR"})
    EXPECT_NE(got.find(want), std::string::npos) << want << "\n" << got;
}

}  // namespace
}  // namespace eng::test
