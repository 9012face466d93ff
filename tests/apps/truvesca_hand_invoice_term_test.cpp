// Truvesca's invoice and customer windows as a clerk uses them, in a real
// terminal (a private tmux server) on a copy of the sample with its month:
// - an invoice made by hand: the number proposed by the series counter, the
//   customer's name beside the code, a note of another customer refused, the
//   base, the VAT by rate, the total and the words worked out under the lines
//   as they are typed; Tab to the empty row below and Ctrl+End saves no
//   phantom line; the saved invoice carries its notes' amounts, its totals,
//   its registry record and payment, and prints (to a PDF proposed the
//   invoice's name) with the customer's name and address, each note with
//   its articles, dates as day-month-year, the VAT table and the due date. A filter set in the
//   customer window before does not reach the invoice window.
//   Typed without its zeros (6), the invoice is found as stored (0006).
// - the customer screen: pay days that are not days, and control digits that
//   do not belong to the account, are refused; empty control digits are
//   worked out, the IBAN shown, and bank codes kept with their zeros.
// - a delivery note whose customer and items are picked from lists: Enter on
//   a customer code that is none lists the customers; Enter on an item that
//   is none lists the items whose code begins with what was typed, or all.
// Skipped when tmux cannot start; every wait has a deadline.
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
using trsample::kCustomers;
using trsample::Records;
using namespace trterm;

class TruvescaHandInvoiceTermTest : public TempFolderTest {};

TEST_F(TruvescaHandInvoiceTermTest, AnInvoiceTypedByHandIsWorkedOutSavedAndPrinted) {
  TmuxPane pane("truvesca-hand");
  fs::path work;
  if (!StartOnMonth(pane, dir_, &work)) GTEST_SKIP() << "tmux cannot start";

  // A filter in the customer window, which ends with the window.
  ASSERT_TRUE(OpenCustomers(pane));
  pane.Keys("F6");
  ASSERT_TRUE(Shows(pane, "DIAS_PAGO:"));
  pane.Keys("Tab");
  pane.Literal("Talleres Ruiz Y");
  pane.Keys("C-End");
  ASSERT_TRUE(Shows(pane, "Fin de fichero"));
  pane.Keys("Enter");
  ASSERT_TRUE(Gone(pane, "Fin de fichero"));
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "D\xC3\xAD" "as pago"));

  // The series proposes the number after its last invoice (0005).
  ASSERT_TRUE(OpenInvoices(pane));
  pane.Literal("F24");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "Factura  0006"));
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "Nueva alta"));
  // The invoice's date, typed over today's, then its customer.
  pane.Literal("20240229");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "Fecha  29-02-24"));
  pane.Literal("21");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "Cliente        21  Talleres Ruiz"));

  // Note 203 is customer 22's: refused, the cursor stays on it.
  pane.Literal("203");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "El albar\xC3\xA1n 203 no existe, es de otro cliente o ya est\xC3\xA1 en otra factura"));
  pane.Keys("Enter");
  ASSERT_TRUE(Gone(pane, "es de otro cliente"));
  pane.Keys("End BSpace BSpace BSpace");
  pane.Literal("201");
  pane.Keys("Tab");
  pane.Literal("202");
  pane.Keys("Tab");
  // The totals of the two notes under the lines; the cursor waits on the
  // empty row below, which Ctrl+End leaves out.
  ASSERT_TRUE(Shows(pane, "Base        62,50"));
  EXPECT_TRUE(Shows(pane, "IVA  13,13"));
  EXPECT_TRUE(Shows(pane, "Total  75,63"));
  EXPECT_TRUE(Shows(pane, "IVA por tipos 21% de 62,50: 13,13"));
  EXPECT_TRUE(Shows(pane, "Son         setenta y cinco con sesenta y tres"));
  pane.Keys("F5");
  ASSERT_TRUE(Shows(pane, "n Activada"));
  pane.Keys("C-End");
  ASSERT_TRUE(PrintToPdf(pane, "F240006.PDF"));
  const fs::path pdf = work / "F240006.PDF";
  ASSERT_TRUE(WaitFile(pdf)) << pane.Pane() << ReadFile(work.parent_path() / "stderr.txt");
  EXPECT_EQ(pane.Pane().find("SINTAXERROR"), std::string::npos) << pane.Pane();
  ASSERT_TRUE(Shows(pane, "B\xC3\xBAsqueda"));

  std::vector<std::string> invoices = Records(work / "facturas.FD", trsample::kInvoices);
  ASSERT_EQ(invoices.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(invoices.begin() + 5, invoices.end()),
            (std::vector<std::string>{
                "F24|0006||21||20240229|62.50|13.13|75.63|21;62.5;13.13|setenta y cinco con sesenta y tres",
                "F24|0006|1|21|201|20240205|25.00|5.25|30.25",
                "F24|0006|2|21|202|20240212|37.50|7.88|45.38",
            }));
  const std::vector<std::string> notes = Records(work / "albara_ventas.FD", trsample::kNotes);
  EXPECT_EQ(std::vector<std::string>(notes.begin(), notes.begin() + 3),
            (std::vector<std::string>{"201|20240205|21|01|25.00||F240006", "202|20240212|21|01|37.50||F240006",
                                      "203|20240214|22|02|65.00"}));
  const std::vector<std::string> registry = Records(work / "registro.FD", trsample::kRegistry);
  EXPECT_EQ(registry.back(), "F24|0006|20240229|21|75.63");
  EXPECT_EQ(Records(work / "vencimientos.FD", trsample::kPayments),
            (std::vector<std::string>{"F24|0006|1|20240329|75.63"}));

  // The next invoice of the series is proposed as 0007; 6 finds 0006.
  pane.Literal("F24");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "Factura  0007"));
  pane.Keys("End BSpace BSpace BSpace BSpace");
  pane.Literal("6");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "Modificaci")) << "invoice 6 is found";
  EXPECT_TRUE(Shows(pane, "Factura  0006"));
  EXPECT_TRUE(Shows(pane, "Cliente        21  Talleres Ruiz"));
  EXPECT_TRUE(Shows(pane, "202|12-02-24 |        37,50|"));
  EXPECT_TRUE(Shows(pane, "Total  75,63"));
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "Talleres Ruiz")) << "an invoice only looked at closes without a question";
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "Serie"));
  EXPECT_EQ(Records(work / "facturas.FD", trsample::kInvoices).size(), 8u) << "nothing written by looking";
  EXPECT_TRUE(Quit(pane, work));

  if (!HavePdfToText()) GTEST_SKIP() << "pdftotext is not installed: the PDF's text is not checked";
  const std::string text = PdfText(pdf);
  for (const char* want :
       {"N\xC3\xBAmero F24-0006", "Fecha 29-02-2024", "Cliente 21 Talleres Ruiz",
        "Direcci\xC3\xB3n Calle del Coso 12", "50001 Zaragoza", "NIF B50123456", "Albar\xC3\xA1n 201 de 05-02-2024",
        "TORNILLOS Tornillos de 4 mm 100,00 0,15 15,00", "BROCAS Brocas de 6 mm 4,00 2,50 10,00",
        "Albar\xC3\xA1n 202 de 12-02-2024", "PINTURA Pintura blanca 4 l 2,00 18,75 37,50",
        "Base imponible 62,50 EUR", "IVA 21 % sobre 62,50 13,13 EUR", "Total IVA 13,13 EUR",
        "TOTAL FACTURA 75,63 EUR", "Son: setenta y cinco euros con sesenta y tres c\xC3\xA9ntimos",
        "Forma de pago: Transferencia bancaria", "29-03-2024 75,63 EUR"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
}

TEST_F(TruvescaHandInvoiceTermTest, TheCustomerScreenChecksPayDaysAndTheBankAccount) {
  TmuxPane pane("truvesca-customer");
  fs::path work;
  if (!StartOnMonth(pane, dir_, &work)) GTEST_SKIP() << "tmux cannot start";
  ASSERT_TRUE(OpenCustomers(pane));
  pane.Literal("23");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "Librer\xC3\xAD" "a Sol"));
  // Name, NIF, address, town, pay method: to the pay days.
  pane.Keys("Tab Tab Tab Tab Tab");
  pane.Literal("Y");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "D\xC3\xAD" "as de pago: n\xC3\xBA" "meros del 1 al 31 separados por comas"));
  pane.Keys("Enter");
  ASSERT_TRUE(Gone(pane, "separados por comas"));
  pane.Keys("BSpace");
  pane.Literal("5,20");
  pane.Keys("Tab");
  // A new account: the control digits typed wrong are refused.
  for (int i = 0; i < 4; ++i) {
    pane.Keys("End BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace");
    pane.Literal(i == 0 ? "2100" : i == 1 ? "418" : i == 2 ? "99" : "200051332");
    pane.Keys("Tab");
  }
  ASSERT_TRUE(Shows(pane, "Cuenta bancaria no v\xC3\xA1lida"));
  pane.Keys("Enter");
  ASSERT_TRUE(Gone(pane, "Cuenta bancaria no"));
  // Left empty, they are worked out; the IBAN shows; the zeros stay.
  pane.Keys("BTab End BSpace BSpace Tab");
  ASSERT_TRUE(Shows(pane, "IBAN        ES91 2100 0418 4502 0005 1332"));
  EXPECT_TRUE(Shows(pane, "Banco       2100  Sucursal 0418  Control 45"));
  pane.Keys("C-End");
  ASSERT_TRUE(HasRecords(work / "clientes.FD", kCustomers,
                         {"21|Talleres Ruiz|B50123456|Calle del Coso 12|50001 Zaragoza|2100|0418|45|0200051332|ES91|01",
                          "22|Construcciones Gil|B22034567|Avenida Pirineos 8|22004 Huesca|0049|1500|03|3795742288|ES56|02",
                          "23|Librer\xED" "a Sol|17234567K|Plaza Mayor 1|44001 Teruel|2100|0418|45|0200051332|ES91||5,20",
                          "24|Ferreter\xED" "a Almud\xE9var|B22145678|Calle Mayor 40|22270 Almud\xE9var|0081|0200|22|3179419893|ES30|01|5,20",
                          "25|Cafeter\xED" "a La Plaza|B50234561|Plaza de Espa\xF1" "a 3|50001 Zaragoza|2038|1102|13|1161042648|ES60|02",
                          "26|Pinturas Ebro|B50345672|Camino de Cabald\xF3s 5|50013 Zaragoza|0075|0036|21|7157461338|ES21|01",
                          "27|Hostal Monegros|B22456783|Carretera de Huesca 3|22200 Sari\xF1" "ena|3058|0905|18|1300026767|ES12|01",
                          "28|Cooperativa del Cinca|F22567894|Calle Industria 2|22400 Monz\xF3n|2085|8300|70|9979544025|ES79|02|10,25",
                          "29|Reformas Alto Arag\xF3n|B22678905|Calle Baja 9|22700 Jaca|0128|0120|13|2823296038|ES93|01",
                          "30|Papeler\xED" "a Goya|B50789016|Calle Goya 22|50006 Zaragoza|1465|0100|91|5070378921|ES09|01",
                          "31|Bar El Tubo|B50890127|Calle Est\xE9" "banes 4|50003 Zaragoza|2095|0611|09|2703729684|ES31|02",
                          "32|Almacenes Vega|B44901238|Avenida Sagunto 15|44002 Teruel|0030|1130|48|5192983756|ES34|01"}))
      << pane.Pane();
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "D\xC3\xAD" "as pago"));
  EXPECT_TRUE(Quit(pane, work));
}

TEST_F(TruvescaHandInvoiceTermTest, ANoteTakesItsCustomerAndItsItemsFromLists) {
  TmuxPane pane("truvesca-lists");
  fs::path work;
  if (!StartOnMonth(pane, dir_, &work)) GTEST_SKIP() << "tmux cannot start";
  ASSERT_TRUE(OpenNotes(pane));
  pane.Literal("206");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "Nueva alta"));
  pane.Keys("End BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace");
  pane.Literal("20240226");
  pane.Keys("Tab");
  // 0 is no customer: Enter lists them all, the first highlighted; the
  // fourth is picked.
  pane.Literal("0");
  pane.Keys("Enter");
  ASSERT_TRUE(Shows(pane, "32  Almacenes Vega"));
  EXPECT_TRUE(Shows(pane, "21  Talleres Ruiz"));
  pane.Keys("Down Down Down Enter");
  ASSERT_TRUE(Gone(pane, "Almacenes Vega"));
  ASSERT_TRUE(Shows(pane, "Cliente        24 Ferreter\xC3\xAD" "a Almud\xC3\xA9var"));
  pane.Keys("Tab");
  pane.Literal("01");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "Edici\xC3\xB3n de l\xC3\xADneas"));
  // The item picked, its quantity and price, and on to the next line.
  auto amounts = [&](const char* quantity, const char* price) {
    for (const char* amount : {quantity, price}) {
      pane.Keys("Tab");
      pane.Literal(amount);
    }
    pane.Keys("Tab");
  };
  // "C" begins two item codes: those two are listed, with their prices.
  pane.Literal("C");
  pane.Keys("Enter");
  ASSERT_TRUE(Shows(pane, "CEMENTO  Cemento gris 25 kg  6,50"));
  EXPECT_TRUE(Shows(pane, "CAFE  Caf\xC3\xA9 molido 250 g  1,99"));
  EXPECT_EQ(pane.Pane().find("TORNILLOS"), std::string::npos) << pane.Pane();
  pane.Keys("Down Enter");
  ASSERT_TRUE(Gone(pane, "Cemento gris"));
  ASSERT_TRUE(Shows(pane, "CEMENTO"));
  amounts("10", "6.50");
  // "X" begins none: all nine are listed; the last is picked (Up from the
  // first goes round to it).
  pane.Literal("X");
  pane.Keys("Enter");
  ASSERT_TRUE(Shows(pane, "TORNILLOS  Tornillos de 4 mm  0,15"));
  EXPECT_TRUE(Shows(pane, "AGUA  Agua mineral 1,5 l  0,35"));
  pane.Keys("Up Enter");
  ASSERT_TRUE(Gone(pane, "Tornillos de 4 mm"));
  amounts("100", "0.15");
  ASSERT_TRUE(Shows(pane, "Total 96,80"));
  pane.Keys("C-End");
  ASSERT_TRUE(HasRecords(work / "lineas_albaran.FD", trsample::kNoteLines,
                         {"201|||||20240205|21|01", "201|1|TORNILLOS|100.00|0.15||||21",
                          "201|2|BROCAS|4.00|2.50||||21", "202|||||20240212|21|01", "202|1|PINTURA|2.00|18.75||||21",
                          "203|||||20240214|22|02", "203|1|CEMENTO|10.00|6.50||||21", "204|||||20240220|22|03",
                          "204|1|ARENA|5.00|3.00||||21", "205|||||20240222|23", "205|1|LIBROS|3.00|12.00||||4",
                          "206|||||20240226|24|01",
                          "206|1|CEMENTO|10.00|6.50|20240226|24|01|21",
                          "206|2|TORNILLOS|100.00|0.15|20240226|24|01|21"}))
      << pane.Pane();
  EXPECT_EQ(Records(work / "albara_ventas.FD", trsample::kNotes).back(), "206|20240226|24|01|80.00");
  ASSERT_TRUE(Shows(pane, "B\xC3\xBAsqueda"));
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "Albaranes de venta"));
  EXPECT_TRUE(Quit(pane, work));
}

}  // namespace
}  // namespace eng::test
