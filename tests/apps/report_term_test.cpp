// Pelmora's report from the Informes menu in a real terminal (a private tmux
// server): the limits form, the device form with the viewer ("CON") chosen,
// the report in the viewer (its caption, its key row, its help on F1), Esc
// closing the viewer and then the limits form that comes back; the same
// report again with the keyboard alone; and the way out; the profit and
// loss the same way, its dates typed in the form; the account limits picked
// from the list F1 offers on each of them.
// Skipped when tmux cannot start; every wait has a deadline.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "tests/apps/program_run.h"
#include "tests/apps/sample_copy.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmux_pane.h"

namespace eng::test {
namespace {

class ReportTermTest : public TempFolderTest {};

// Starts pelmora over `work` in the pane (its standard error and exit code
// written beside `work`) and opens the Informes menu; false when tmux cannot
// start, with the reason in `error`.
bool StartAtInformes(TmuxPane& pane, const std::filesystem::path& work, std::string& error, int columns = 80,
                     int rows = 25) {
  if (!pane.StartLogged(work, PELMORA_EXE, error, columns, rows))
    return false;
  EXPECT_TRUE(pane.WaitFor("Informes  Transacciones")) << pane.Pane();
  pane.Keys("F10");
  pane.Keys("Right");
  pane.Keys("Right");
  return true;
}

TEST_F(ReportTermTest, BalancesFromTheMenuIntoTheViewer) {
  const std::filesystem::path work = CopySample("Pelmora", dir_);
  ASSERT_EQ(RunProgram(PELMORA_EXE, work, {"/RUN:'PrcExec cuentas.prx'"}).exit_code, 0);
  TmuxPane pane("report-term");
  std::string error;
  if (!StartAtInformes(pane, work, error)) GTEST_SKIP() << "tmux cannot start: " << error;

  // Informes, its first item: the limits form; Ok with no limits.
  ASSERT_TRUE(pane.WaitFor("Saldos del plan de cuentas")) << pane.Pane();
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitFor("Desde la cuenta")) << pane.Pane();
  ASSERT_TRUE(pane.ClickOn("[    Ok    ]")) << pane.Pane();
  // The device form offers the viewer first; Ok takes it.
  ASSERT_TRUE(pane.WaitFor("Selecci\xC3\xB3n de Dispositivo")) << pane.Pane();
  ASSERT_TRUE(pane.ClickOn("Ok")) << pane.Pane();
  ASSERT_TRUE(pane.WaitFor("PLAN DE CUENTAS CON SALDOS")) << pane.Pane();
  EXPECT_NE(pane.Pane().find("57200001 Bancos"), std::string::npos) << pane.Pane();
  // The viewer says what it is and its keys; F1 tells them in a box.
  EXPECT_NE(pane.Pane().find(" Informe "), std::string::npos) << pane.Pane();
  EXPECT_TRUE(Shows(pane, "RePág/AvPág página"));
  pane.Keys("F1");
  ASSERT_TRUE(Shows(pane, "Esc lo cierra"));
  pane.Keys("Enter");
  ASSERT_TRUE(Gone(pane, "Esc lo cierra"));

  // Esc closes the viewer; the limits form comes back.
  pane.Keys("Escape");
  ASSERT_TRUE(pane.WaitGone("PLAN DE CUENTAS CON SALDOS")) << pane.Pane();
  ASSERT_TRUE(pane.WaitFor("Desde la cuenta")) << pane.Pane();

  // The same report with the keyboard alone: Enter moves to the second limit
  // and Enter on the last field confirms the form; Enter takes the device.
  pane.Keys("Enter");
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitFor("Selecci\xC3\xB3n de Dispositivo")) << pane.Pane();
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitFor("PLAN DE CUENTAS CON SALDOS")) << pane.Pane();
  pane.Keys("Escape");
  ASSERT_TRUE(pane.WaitGone("PLAN DE CUENTAS CON SALDOS")) << pane.Pane();

  // The limits form comes back once more and Esc drops it.
  ASSERT_TRUE(pane.WaitFor("Desde la cuenta")) << pane.Pane();
  pane.Keys("Escape");
  ASSERT_TRUE(pane.WaitGone("Desde la cuenta")) << pane.Pane();
  pane.Keys("Escape");
  ASSERT_TRUE(pane.WaitFor("Recuerde sus Copias de Seguridad")) << pane.Pane();
  pane.Keys("s");
  std::string exit_code = WaitFirstLine(work.parent_path() / "exit.txt");
  EXPECT_EQ(exit_code, "0") << pane.Pane();
  EXPECT_EQ(ReadFile(work.parent_path() / "stderr.txt"), "") << "nothing went to standard error";
}

// The profit and loss from the Informes menu over the demo year: the dates
// typed in the limits form (the second field comes with today's date, which
// is cleared first), the viewer chosen in the device form, the statement in
// the viewer with its result line, and BALANCE.TXT rewritten beside it.
TEST_F(ReportTermTest, ProfitAndLossFromTheMenuIntoTheViewer) {
  const std::filesystem::path work = CopySample("Pelmora", dir_);
  for (const char* prx : {"cuentas.prx", "acumulados.prx"})
    ASSERT_EQ(RunProgram(PELMORA_EXE, work, {std::string("/RUN:'PrcExec ") + prx + "'"}).exit_code, 0) << prx;
  TmuxPane pane("pyg-term");
  std::string error;
  if (!StartAtInformes(pane, work, error)) GTEST_SKIP() << "tmux cannot start: " << error;

  // Informes, its fifth item.
  ASSERT_TRUE(pane.WaitFor("P\xC3\xA9rdidas y ganancias")) << pane.Pane();
  for (int i = 0; i < 4; ++i) pane.Keys("Down");
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitFor("Desde la fecha")) << pane.Pane();
  pane.Literal("01-01-24");
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitFor("01-01-24")) << pane.Pane();
  EXPECT_EQ(pane.Pane().find("20240101"), std::string::npos) << "the date as typed, not as stored:\n" << pane.Pane();
  for (int i = 0; i < 10; ++i) pane.Keys("BSpace");
  pane.Literal("31-12-24");
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitFor("Selecci\xC3\xB3n de Dispositivo")) << pane.Pane();
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitFor("PÉRDIDAS Y GANANCIAS")) << pane.Pane();
  const std::string shown = pane.Pane();
  EXPECT_NE(shown.find("Del 01-01-24 al 31-12-24"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Gastos                                20,00"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Resultado                             87,00"), std::string::npos) << shown;
  EXPECT_NE(ReadFile(work / "BALANCE.TXT").find("Resultado           87,00\r\n"), std::string::npos);

  // Esc closes the viewer; the limits form comes back and Esc drops it.
  pane.Keys("Escape");
  ASSERT_TRUE(pane.WaitGone("PÉRDIDAS Y GANANCIAS")) << pane.Pane();
  ASSERT_TRUE(pane.WaitFor("Desde la fecha")) << pane.Pane();
  pane.Keys("Escape");
  ASSERT_TRUE(pane.WaitGone("Desde la fecha")) << pane.Pane();
  pane.Keys("Escape");
  ASSERT_TRUE(pane.WaitFor("Recuerde sus Copias de Seguridad")) << pane.Pane();
  pane.Keys("s");
  EXPECT_EQ(WaitFirstLine(work.parent_path() / "exit.txt"), "0") << pane.Pane();
  EXPECT_EQ(ReadFile(work.parent_path() / "stderr.txt"), "") << "nothing went to standard error";
}

// The trial balance of a range of accounts over the sample year, both limits
// picked from the list F1 offers in the limits form (120x40): a list closed
// with Esc leaves the typed text; the account picked shows in its field; the
// report in the viewer holds exactly the accounts of the range, and its
// totals are theirs; a balance of -12.000,00 keeps its thousands point.
TEST_F(ReportTermTest, AccountLimitsPickedFromTheList) {
  const std::filesystem::path work = CopySample("Pelmora", dir_);
  ASSERT_EQ(RunProgram(PELMORA_EXE, work, {"/RUN:'PrcExec ejercicio.prx'"}).exit_code, 0);
  TmuxPane pane("limits-list-term");
  std::string error;
  if (!StartAtInformes(pane, work, error, 120, 40)) GTEST_SKIP() << "tmux cannot start: " << error;

  ASSERT_TRUE(Shows(pane, "Saldos del plan de cuentas"));
  pane.Keys("Enter");
  ASSERT_TRUE(Shows(pane, "Desde la cuenta (F1: lista)"));
  EXPECT_TRUE(Shows(pane, "Hasta la cuenta (F1: lista)"));
  // F1 offers the list and the chart; the list closed with Esc picks nothing.
  pane.Literal("4");
  pane.Keys("F1");
  ASSERT_TRUE(Shows(pane, "Plan de cuentas"));
  pane.Keys("Enter");
  ASSERT_TRUE(Shows(pane, "10000000  Capital social"));
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "Capital social"));
  const std::string typed = RowWith(pane, "Desde la cuenta (F1: lista)");
  EXPECT_EQ(typed.substr(typed.find(')') + 1), " 4") << "a blank between the label and its field\n" << pane.Pane();
  // Each limit picked with the mouse from the list.
  const struct {
    const char* item;
    const char* field;
  } picks[] = {{"17000000  Deudas a l/p", "Desde la cuenta (F1: lista) 17000000"},
               {"43000002  Bodegas Lomas", "Hasta la cuenta (F1: lista) 43000002"}};
  for (const auto& pick : picks) {
    pane.Keys("F1");
    ASSERT_TRUE(Shows(pane, "Plan de cuentas"));
    pane.Keys("Enter");
    ASSERT_TRUE(Shows(pane, pick.item));
    ASSERT_TRUE(ClickOn(pane, pick.item, 2));
    ASSERT_TRUE(Gone(pane, "Capital social")) << "the list closes";
    EXPECT_TRUE(Shows(pane, pick.field));
    if (&pick == &picks[0]) pane.Keys("Tab");
  }
  // Enter on the last limit confirms the form; Enter takes the viewer.
  pane.Keys("Enter");
  ASSERT_TRUE(Shows(pane, "Selecci\xC3\xB3n de Dispositivo"));
  pane.Keys("Enter");
  ASSERT_TRUE(Shows(pane, "PLAN DE CUENTAS CON SALDOS"));
  const std::string shown = pane.Pane();
  std::set<std::string> accounts;
  std::istringstream rows(shown);
  // The viewer is centred: its rows start where its text does.
  for (std::string line; std::getline(rows, line);) {
    line.erase(0, std::min(line.find_first_not_of(' '), line.size()));
    if (line.size() > 9 && line.find_first_not_of("0123456789") == 8 && line[8] == ' ') accounts.insert(line.substr(0, 8));
  }
  EXPECT_EQ(accounts, (std::set<std::string>{"17000000", "21600000", "21700000", "30000000", "40000001", "40000002",
                                              "43000001", "43000002"}))
      << shown;
  // A balance of ten thousand or more below zero keeps its thousands point.
  EXPECT_NE(shown.find("17000000 Deudas a l/p con entidades de            12.000,00 -12.000,00"), std::string::npos)
      << shown;
  EXPECT_NE(shown.find("Totales                                 13.639,41 23.091,71  -9.452,30"), std::string::npos) << shown;

  // Esc closes the viewer; the form comes back with the limits picked.
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "PLAN DE CUENTAS CON SALDOS"));
  EXPECT_TRUE(Shows(pane, "Desde la cuenta (F1: lista) 17000000"));
  EXPECT_TRUE(Shows(pane, "Hasta la cuenta (F1: lista) 43000002"));
  pane.Keys("Escape");
  ASSERT_TRUE(Gone(pane, "Desde la cuenta"));
  pane.Keys("Escape");
  ASSERT_TRUE(Shows(pane, "Recuerde sus Copias de Seguridad"));
  pane.Keys("s");
  EXPECT_EQ(WaitFirstLine(work.parent_path() / "exit.txt"), "0") << pane.Pane();
  EXPECT_EQ(ReadFile(work.parent_path() / "stderr.txt"), "") << "nothing went to standard error";
}

}  // namespace
}  // namespace eng::test
