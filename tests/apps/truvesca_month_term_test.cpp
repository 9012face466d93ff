// A month of truvesca's sample as a clerk goes through it, in a real
// terminal (a private tmux server) on a copy of the sample with its month:
// - the invoicing run dates every invoice with the date its form proposes
//   (the range's last day), its lines keeping their notes' dates; payments
//   follow each invoice's pay method; a run or a hand-made invoice dated out
//   of the order of the series' numbers is refused, naming the invoice in
//   the way;
// - only the last invoice of a series is deleted: an earlier one is refused
//   with why; the last goes with its registry record and payments, its note
//   is open again, its number is proposed again, and the next run invoices
//   the note under that number;
// - a note mixing 21 % and 10 % items: the totals under the grid follow each
//   field of a line and each deleted line, VAT worked out per rate; the
//   saved header holds no line's fields, each line its item's rate; its
//   invoice's VAT table has both rates and its payment falls on the
//   customer's pay day;
// - Ctrl+End in the customer screen runs every field's check: a wrong
//   field is refused with its message, the cursor on it, nothing saved.
// Skipped when tmux cannot start; every wait has a deadline.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <utility>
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

class TruvescaMonthTermTest : public TempFolderTest {
 protected:
  // February's run from the menu with the date the form proposes.
  static ::testing::AssertionResult RunFebruary(TmuxPane& pane) {
    if (auto r = OpenRun(pane); !r) return r;
    FillRun(pane, "20240201", "20240229", "1", "0");
    return RunCompleted(pane);
  }
  // The run's form filled with an invoice date of its own, then Ctrl+End.
  static ::testing::AssertionResult RunDated(TmuxPane& pane, const char* from, const char* to, const char* date) {
    if (auto r = OpenRun(pane); !r) return r;
    for (const char* value : {from, to, "1"}) {
      pane.Literal(value);
      pane.Keys("Tab");
    }
    pane.Keys("Tab Tab");
    pane.Literal("0");
    pane.Keys("Tab");
    pane.Literal(date);
    pane.Keys("C-End");
    return ::testing::AssertionSuccess();
  }
  static std::string Files(const fs::path& work) {
    std::string all;
    for (const char* f : {"facturas.FD", "albara_ventas.FD", "registro.FD", "vencimientos.FD"}) all += ReadFile(work / f);
    return all;
  }
  // The live records of the invoicing files, sorted (a record written
  // again may take another place in its file).
  static std::vector<std::string> Snapshot(const fs::path& work) {
    std::vector<std::string> all;
    for (const auto& [file, fields] : {std::pair{"facturas.FD", trsample::kInvoices},
                                       std::pair{"albara_ventas.FD", trsample::kNotes},
                                       std::pair{"registro.FD", trsample::kRegistry},
                                       std::pair{"vencimientos.FD", trsample::kPayments}})
      for (const std::string& r : Records(work / file, fields)) all.push_back(std::string(file) + ":" + r);
    std::sort(all.begin(), all.end());
    return all;
  }
  // Esc from a shown invoice back to its key, Esc from the key closes the
  // window.
  static ::testing::AssertionResult CloseInvoices(TmuxPane& pane) {
    for (int i = 0; i < 2; ++i) {
      if (pane.Pane().find("B\xC3\xBAsqueda") != std::string::npos) {
        pane.Keys("Escape");
        return Gone(pane, "IVA por tipos");
      }
      pane.Keys("Escape");
      if (auto r = Shows(pane, "B\xC3\xBAsqueda"); !r) return r;
    }
    return Gone(pane, "IVA por tipos");
  }
  // Ficheros, Facturas: invoice `number` of F24 shown.
  static ::testing::AssertionResult ShowInvoice(TmuxPane& pane, const char* number, const char* customer) {
    if (auto r = OpenInvoices(pane); !r) return r;
    pane.Literal("F24");
    pane.Keys("Tab");
    pane.Literal(number);
    pane.Keys("Tab");
    return Shows(pane, customer);
  }
};

TEST_F(TruvescaMonthTermTest, InvoicesAreDatedByTheirIssueInTheOrderOfTheirNumbers) {
  TmuxPane pane("truvesca-month-dates");
  fs::path work;
  if (!StartOnMonth(pane, dir_, &work)) GTEST_SKIP() << "tmux cannot start";
  ASSERT_TRUE(RunFebruary(pane));
  // Every invoice of the run is dated the range's last day; its lines keep
  // their notes' dates. Payments: pay method 01 one at 30 days, 02 one at
  // 60 days, 03 two a month apart, the second taking the cent left over.
  const std::vector<std::string> invoices = Records(work / "facturas.FD", trsample::kInvoices);
  ASSERT_EQ(invoices.size(), 12u);
  EXPECT_EQ(std::vector<std::string>(invoices.begin() + 5, invoices.end()),
            (std::vector<std::string>{
                "F24|0006|1|21|201|20240205|25.00|5.25|30.25",
                "F24|0006|2|21|202|20240212|37.50|7.88|45.38",
                "F24|0006||21||20240229|62.50|13.13|75.63|21;62.5;13.13|setenta y cinco con sesenta y tres",
                "F24|0007|1|22|203|20240214|65.00|13.65|78.65",
                "F24|0007||22||20240229|65.00|13.65|78.65|21;65;13.65|setenta y ocho con sesenta y cinco",
                "F24|0008|1|22|204|20240220|15.00|3.15|18.15",
                "F24|0008||22||20240229|15.00|3.15|18.15|21;15;3.15|dieciocho con quince",
            }));
  const std::vector<std::string> registry = Records(work / "registro.FD", trsample::kRegistry);
  ASSERT_EQ(registry.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(registry.begin() + 5, registry.end()),
            (std::vector<std::string>{"F24|0006|20240229|21|75.63", "F24|0007|20240229|22|78.65",
                                      "F24|0008|20240229|22|18.15"}));
  EXPECT_EQ(Records(work / "vencimientos.FD", trsample::kPayments),
            (std::vector<std::string>{"F24|0006|1|20240329|75.63", "F24|0007|1|20240429|78.65",
                                      "F24|0008|1|20240329|9.08", "F24|0008|2|20240429|9.07"}));
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "Primera factura"));

  // A run dated before F24 0008 is refused, naming it; nothing is written.
  const std::string before = Files(work);
  ASSERT_TRUE(RunDated(pane, "20240301", "20240331", "20240215"));
  ASSERT_TRUE(Shows(pane, "La factura F24 0008 es del 29-02-2024"));
  pane.Keys("Enter");
  ASSERT_TRUE(Gone(pane, "La factura F24 0008"));
  EXPECT_EQ(Files(work), before);
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "Primera factura"));

  // A hand-made correction of 0006 dated after 0007 is refused with
  // Ctrl+End too, the date field keeping the cursor; nothing is written.
  ASSERT_TRUE(ShowInvoice(pane, "6", "Talleres Ruiz"));
  ASSERT_TRUE(Shows(pane, "Fecha  29-02-24"));
  pane.Literal("20240301");
  pane.Keys("C-End");
  ASSERT_TRUE(Shows(pane, "La factura F24 0007 es del 29-02-2024: la 0006 no puede ser posterior"));
  pane.Keys("Enter");
  ASSERT_TRUE(Gone(pane, "no puede ser posterior"));
  EXPECT_EQ(Files(work), before);
  EXPECT_TRUE(Shows(pane, "Talleres Ruiz")) << "the invoice stays to be corrected";
}

TEST_F(TruvescaMonthTermTest, OnlyTheLastInvoiceOfASeriesIsDeletedAndItsNoteIsInvoicedAgain) {
  TmuxPane pane("truvesca-month-delete");
  fs::path work;
  if (!StartOnMonth(pane, dir_, &work)) GTEST_SKIP() << "tmux cannot start";
  ASSERT_TRUE(RunFebruary(pane));
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "Primera factura"));
  const std::string before = Files(work);
  const std::vector<std::string> invoiced = Snapshot(work);

  // 0006 is not the last of F24: refused with why, nothing goes.
  ASSERT_TRUE(ShowInvoice(pane, "6", "Talleres Ruiz"));
  pane.Keys("F11");
  ASSERT_TRUE(Shows(pane, "Anular Registro"));
  pane.Keys("s");
  ASSERT_TRUE(Shows(pane, "La factura F24 0006 no es la \xC3\xBAltima de su serie (0007 va detr\xC3\xA1s)"));
  pane.Keys("Enter");
  ASSERT_TRUE(Gone(pane, "no es la \xC3\xBAltima"));
  EXPECT_EQ(Files(work), before);
  ASSERT_TRUE(CloseInvoices(pane));

  // 0008, the last: it goes with its registry record and payments, and its
  // note 204 is open again.
  ASSERT_TRUE(ShowInvoice(pane, "8", "Construcciones Gil"));
  pane.Keys("F11");
  ASSERT_TRUE(Shows(pane, "Anular Registro"));
  pane.Keys("s");
  ASSERT_TRUE(Shows(pane, "Documento anulado"));
  EXPECT_TRUE(HasRecords(work / "albara_ventas.FD", trsample::kNotes,
                         {"201|20240205|21|01|25.00||F240006", "202|20240212|21|01|37.50||F240006",
                          "203|20240214|22|02|65.00||F240007", "204|20240220|22|03|15.00",
                          "205|20240222|23||36.00"}));
  for (const auto& [file, fields] : {std::pair{"facturas.FD", trsample::kInvoices},
                                     std::pair{"registro.FD", trsample::kRegistry},
                                     std::pair{"vencimientos.FD", trsample::kPayments}})
    for (const std::string& r : Records(work / file, fields)) EXPECT_EQ(r.find("F24|0008"), std::string::npos) << r;

  // The series proposes 0008 again: no gap.
  pane.Literal("F24");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "Factura  0008"));
  ASSERT_TRUE(CloseInvoices(pane));

  // The next run invoices the note again, under the same number.
  ASSERT_TRUE(OpenRun(pane));
  FillRun(pane, "20240201", "20240229", "1", "0");
  ASSERT_TRUE(Shows(pane, "Proceso Completado Satisfactoriamente: 1 factura, 1 albar\xC3\xA1n"));
  EXPECT_EQ(Snapshot(work), invoiced);
}

TEST_F(TruvescaMonthTermTest, ANoteMixingRatesIsTaxedRateByRate) {
  TmuxPane pane("truvesca-month-vat");
  fs::path work;
  if (!StartOnMonth(pane, dir_, &work)) GTEST_SKIP() << "tmux cannot start";
  ASSERT_TRUE(OpenNotes(pane));
  // Customer 24 pays on the 5th and the 20th. Tornillos at 21 %, café at
  // 10 %: the VAT is each rate's on its own base.
  const Note note{"406", "20240306", "24", "01", {{"TORNILLOS", "10", "1.50"}, {"CAFE", "4", "2.00"}}};
  ASSERT_TRUE(TypeNote(pane, note));
  ASSERT_TRUE(Shows(pane, "Base 23,00          IVA 3,95           Total 26,95"));
  // A quantity changed: the totals follow as soon as the field is left.
  pane.Keys("Up Up Tab");
  pane.Literal("20");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "Base 38,00          IVA 7,10           Total 45,10"));
  // F8 on the café line (Tab from the price goes on to it) takes it out of
  // the totals at once.
  pane.Keys("Tab");
  pane.Keys("F8");
  ASSERT_TRUE(Shows(pane, "Base 30,00          IVA 6,30           Total 36,30"));
  ASSERT_TRUE(Gone(pane, "CAFE"));
  // Back again on the row it left, then saved.
  for (const char* value : {"CAFE", "4", "2.00"}) {
    pane.Literal(value);
    pane.Keys("Tab");
  }
  ASSERT_TRUE(Shows(pane, "Base 38,00          IVA 7,10           Total 45,10"));
  pane.Keys("C-End");
  ASSERT_TRUE(Shows(pane, "Documento grabado"));
  // The header record holds no line's item, quantity, price or rate; each
  // line its item's rate.
  std::vector<std::string> lines;
  for (const std::string& r : Records(work / "lineas_albaran.FD", trsample::kNoteLines))
    if (r.rfind("406|", 0) == 0) lines.push_back(r);
  EXPECT_EQ(lines, (std::vector<std::string>{"406|||||20240306|24|01", "406|1|TORNILLOS|20.00|1.50|20240306|24|01|21",
                                             "406|2|CAFE|4.00|2.00|20240306|24|01|10"}));
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "Albaranes de venta"));

  // March's run: the invoice's VAT table holds both rates, each rate's VAT
  // on its base; the payment 30 days after the 31st moves to the 5th.
  ASSERT_TRUE(OpenRun(pane));
  FillRun(pane, "20240301", "20240331", "1", "0");
  ASSERT_TRUE(RunCompleted(pane));
  const std::vector<std::string> invoices = Records(work / "facturas.FD", trsample::kInvoices);
  ASSERT_GE(invoices.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(invoices.end() - 2, invoices.end()),
            (std::vector<std::string>{
                "F24|0006|1|24|406|20240306|38.00|7.10|45.10",
                "F24|0006||24||20240331|38.00|7.10|45.10|21;30;6.3|10;8;.8|cuarenta y cinco con diez",
            }));
  EXPECT_EQ(Records(work / "vencimientos.FD", trsample::kPayments),
            (std::vector<std::string>{"F24|0006|1|20240505|45.10"}));
}

TEST_F(TruvescaMonthTermTest, CtrlEndInTheCustomerScreenRunsEveryFieldsCheck) {
  struct Case {
    int tabs;  // from the name to the field typed into
    const char* typed;
    const char* refusal;
  };
  const Case cases[] = {
      {5, "Y", "D\xC3\xAD" "as de pago: n\xC3\xBAmeros del 1 al 31 separados por comas"},
      {8, "99", "Cuenta bancaria no v\xC3\xA1lida"},
  };
  TmuxPane pane("truvesca-month-customer");
  fs::path work;
  if (!StartOnMonth(pane, dir_, &work)) GTEST_SKIP() << "tmux cannot start";
  const std::string customers = ReadFile(work / "clientes.FD");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(OpenCustomers(pane));
    pane.Literal("21");
    pane.Keys("Tab");
    ASSERT_TRUE(Shows(pane, "Talleres Ruiz"));
    for (int i = 0; i < c.tabs; ++i) pane.Keys("Tab");
    pane.Literal(c.typed);
    pane.Keys("C-End");
    ASSERT_TRUE(Shows(pane, c.refusal));
    pane.Keys("Enter");
    ASSERT_TRUE(Gone(pane, c.refusal));
    EXPECT_EQ(ReadFile(work / "clientes.FD"), customers);
    // The record stays on screen as typed; Esc drops it (asked).
    EXPECT_TRUE(Shows(pane, "Talleres Ruiz"));
    pane.Keys("Escape");
    ASSERT_TRUE(Shows(pane, "Posible p\xC3\xA9rdida de datos"));
    pane.Keys("s");
    pane.Keys("Escape");
    ASSERT_TRUE(Gone(pane, "D\xC3\xAD" "as pago"));
  }
  EXPECT_EQ(ReadFile(work / "clientes.FD"), customers);
}

}  // namespace
}  // namespace eng::test
