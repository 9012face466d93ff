// pelmora's journal window in a real terminal (a private tmux server): the
// day typed, a balanced two-line entry typed line by line; each line is
// written with the journal's rules when the cursor leaves it, so the journal
// and the accounts' month totals change on disk while the window is still
// open. An operation posted from the menu reaches the journal too. Skipped
// when tmux cannot start; every wait has a deadline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/apps/pelmora_journal_disk.h"
#include "tests/apps/program_run.h"
#include "tests/apps/sample_copy.h"
#include "tests/support/temp_folder.h"
#include "tests/apps/pelmora_term_steps.h"
#include "tests/support/tmux_pane.h"

namespace eng::test {
namespace {

// Period records: CTA. 8, FECHA 8, D_VDOS 14, H_VDOS 14, DIARIO 2.
constexpr size_t kPeriodLength = 8 + 8 + 14 + 14 + 2;

// Debit and credit of an account's month record as stored ("" when none).
std::string MonthOnDisk(const std::filesystem::path& file, const std::string& key) {
  std::ifstream f(file, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  const std::string bytes = ss.str();
  for (size_t at = 0; at + kPeriodLength <= bytes.size(); at += kPeriodLength) {
    if (bytes.compare(at, key.size(), key) != 0) continue;
    auto trim = [](std::string t) {
      t.erase(0, t.find_first_not_of(' '));
      t.erase(t.find_last_not_of(' ') + 1);
      return t;
    };
    return trim(bytes.substr(at + 16, 14)) + "/" + trim(bytes.substr(at + 30, 14));
  }
  return {};
}

bool WaitMonth(const std::filesystem::path& file, const std::string& key, const std::string& want, int ms = 8000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (MonthOnDisk(file, key) == want) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// A line typed field by field from its date, as a user types it, without
// waiting between fields; Down leaves the line, which is confirmed and
// written.
struct JournalLine {
  const char* entry;
  const char* line;
  const char* debit;
  const char* credit;
  const char* text;
  const char* amount;
};

void TypeLine(TmuxPane& pane, const JournalLine& l) {
  for (const char* value : {"01-06-24", l.entry, l.line, l.debit, l.credit, l.text}) {
    if (*value) pane.Literal(value);
    pane.Keys("Tab");
  }
  pane.Literal(l.amount);
  pane.Keys("Down");
}

// Ficheros, the fifth item: the journal window, maintenance mode, on
// 01-06-24. The day has no lines yet: the window suggests the insertion
// mode; once the box is answered the cursor stands on the new line's date.
::testing::AssertionResult OpenEmptyDay(TmuxPane& pane) {
  if (auto r = plterm::OpenFicheros(pane, "Diario de asientos", 5, "Modo Mantenimiento"); !r) return r;
  pane.Literal("01-06-24");
  pane.Keys("Tab");
  if (auto r = Shows(pane, "Mensaje Informativo"); !r) return r;
  pane.Keys("Enter");
  if (!pane.WaitGone("Mensaje Informativo")) return ::testing::AssertionFailure() << pane.Pane();
  if (auto r = Shows(pane, "Edición de líneas"); !r) return r << "the lines keep the cursor";
  return ::testing::AssertionSuccess();
}

// A new line left: written at once, without a question; `row` is the grid
// row as it shows once written (its line number given).
::testing::AssertionResult Written(TmuxPane& pane, const std::string& row) {
  if (auto r = Shows(pane, row); !r) return r;
  if (pane.Pane().find("Datos Cambiados") != std::string::npos)
    return ::testing::AssertionFailure() << "a question on a new line\n" << pane.Pane();
  return ::testing::AssertionSuccess();
}

// Answers the question that confirms a stored line changed and left.
::testing::AssertionResult ConfirmLine(TmuxPane& pane) {
  if (auto r = Shows(pane, "Datos Cambiados. Confirmar"); !r) return r;
  pane.Keys("s");
  if (!pane.WaitGone("Datos Cambiados. Confirmar")) return ::testing::AssertionFailure() << pane.Pane();
  return ::testing::AssertionSuccess();
}

class PelmoraJournalTermTest : public TempFolderTest {};

TEST_F(PelmoraJournalTermTest, ABalancedEntryTypedOnScreenReachesTheJournalAndTheMonthTotals) {
  const std::filesystem::path work = CopySample("Pelmora", dir_);
  // The chart the lines' accounts must belong to.
  ASSERT_EQ(RunProgram(PELMORA_EXE, work, {"/RUN:'PrcExec cuentas.prx'"}).exit_code, 0);
  const std::filesystem::path months = work / "acumulados.FD";

  TmuxPane pane("journal-term");
  std::string error;
  if (!pane.StartLogged(work, PELMORA_EXE, error))
    GTEST_SKIP() << "tmux cannot start: " << error;
  ASSERT_TRUE(OpenEmptyDay(pane));

  TypeLine(pane, {"1", "1", "57200001", "", "Venta", "50"});
  ASSERT_TRUE(Written(pane, "     1|  1|57200001|"));
  EXPECT_TRUE(WaitMonth(months, "5720000120240601", "50.00/")) << pane.Pane();
  EXPECT_TRUE(WaitMonth(months, "572     20240601", "50.00/")) << "the group's month too\n" << pane.Pane();

  // The cursor went down to the new line's number, its first blank field:
  // back to its date.
  for (int i = 0; i < 2; ++i) pane.Keys("BTab");
  TypeLine(pane, {"1", "2", "", "70000000", "Venta", "50"});
  ASSERT_TRUE(Written(pane, "     1|  2|        |70000000|"));
  EXPECT_TRUE(WaitMonth(months, "7000000020240601", "/50.00")) << pane.Pane();
  EXPECT_TRUE(WaitMonth(months, "700     20240601", "/50.00")) << pane.Pane();
  EXPECT_EQ(MonthOnDisk(months, "5720000120240601"), "50.00/") << "the first line's month is untouched";

  std::vector<std::string> day = JournalOnDisk(work / "diario.FD");
  std::erase_if(day, [](const std::string& l) { return l.rfind("20240601|", 0) != 0; });
  EXPECT_EQ(day, (std::vector<std::string>{"20240601|1|1|57200001||50.00|Venta", "20240601|1|2||70000000|50.00|Venta"}))
      << pane.Pane();
}

// Ctrl+End ends the day. Pressed on the new line under an entry that does
// not balance, the entry is refused with its difference, and the cursor
// stays on the line so that the missing line can be typed; then the day
// ends by a click on [Grabar].
TEST_F(PelmoraJournalTermTest, AnEntryThatDoesNotBalanceIsRefusedAtTheEndAndCanBeMended) {
  const std::filesystem::path work = CopySample("Pelmora", dir_);
  // The chart the lines' accounts must belong to.
  ASSERT_EQ(RunProgram(PELMORA_EXE, work, {"/RUN:'PrcExec cuentas.prx'"}).exit_code, 0);

  TmuxPane pane("journal-end-term");
  std::string error;
  if (!pane.StartLogged(work, PELMORA_EXE, error))
    GTEST_SKIP() << "tmux cannot start: " << error;
  ASSERT_TRUE(OpenEmptyDay(pane));

  TypeLine(pane, {"1", "1", "57200001", "", "Venta", "50"});
  ASSERT_TRUE(Written(pane, "     1|  1|57200001|"));
  pane.Keys("C-End");
  ASSERT_TRUE(Shows(pane, "Asiento descuadrado: 1 del 01-06-24, diferencia 50,00"));
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitGone("Asiento descuadrado")) << pane.Pane();
  EXPECT_TRUE(Shows(pane, "Edición de líneas")) << "the window stays on the day";

  // The cursor stands on the new line's number, as after Down.
  for (int i = 0; i < 2; ++i) pane.Keys("BTab");
  TypeLine(pane, {"1", "2", "", "70000000", "Venta", "50"});
  ASSERT_TRUE(Written(pane, "     1|  2|        |70000000|"));
  // [Grabar] saves as Ctrl+Fin does (it was shown disabled while the lines
  // were edited).
  ASSERT_TRUE(pane.ClickOn("[ Grabar ]")) << pane.Pane();
  ASSERT_TRUE(Shows(pane, "Búsqueda")) << "the balanced day ends";
  EXPECT_EQ(pane.Pane().find("descuadrado"), std::string::npos) << pane.Pane();
  std::vector<std::string> day = JournalOnDisk(work / "diario.FD");
  std::erase_if(day, [](const std::string& l) { return l.rfind("20240601|", 0) != 0; });
  EXPECT_EQ(day, (std::vector<std::string>{"20240601|1|1|57200001||50.00|Venta", "20240601|1|2||70000000|50.00|Venta"}))
      << pane.Pane();
}

// A day of the sample's journal opened again: its entry shows; a new line
// takes the day and the entry being typed; Esc with the entry unbalanced
// asks, "No" goes back to the lines; the entry completed is stored on the
// day typed with its cents, no record holds a date alone, and the day opened
// again shows the new entry.
TEST_F(PelmoraJournalTermTest, ADayShowsItsEntriesAndKeepsANewEntryOnThatDay) {
  const std::filesystem::path work = CopySample("Pelmora", dir_);
  ASSERT_EQ(RunProgram(PELMORA_EXE, work, {"/RUN:'PrcExec cuentas.prx'"}).exit_code, 0);

  TmuxPane pane("journal-day-term");
  std::string error;
  if (!pane.StartLogged(work, PELMORA_EXE, error))
    GTEST_SKIP() << "tmux cannot start: " << error;
  ASSERT_TRUE(plterm::OpenFicheros(pane, "Diario de asientos", 5, "Modo Mantenimiento"));
  pane.Literal("20-05-24");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "     6|  2|        |70000000|Venta"));
  EXPECT_TRUE(Shows(pane, "     6|  1|43000001|"));
  EXPECT_TRUE(Shows(pane, "Cuenta: Clientes nacionales")) << "the line's account by its name";
  EXPECT_EQ(pane.Pane().find("|     7|"), std::string::npos) << "the other days stay out\n" << pane.Pane();

  // Down twice: the new line under the entry, with the day and the next
  // entry's number.
  pane.Keys("Down");
  pane.Keys("Down");
  ASSERT_TRUE(Shows(pane, "20-05-24|     7|"));
  // The cursor stands on the line number, the first field left blank. An
  // account that is not in the chart is refused where it is typed. The
  // entry number proposed is kept.
  for (const char* value : {"1", "57299999"}) {
    if (*value) pane.Literal(value);
    pane.Keys("Tab");
  }
  ASSERT_TRUE(Shows(pane, "Datos incorrectos"));
  pane.Keys("Enter");
  ASSERT_TRUE(Gone(pane, "Datos incorrectos"));
  for (const char* value : {"57200001", "", "Venta"}) {
    if (*value) pane.Literal(value);
    pane.Keys("Tab");
  }
  EXPECT_TRUE(Shows(pane, "Cuenta: Bancos")) << "the name of the account typed";
  pane.Literal("12,34");
  pane.Keys("Down");
  ASSERT_TRUE(Written(pane, "     7|  1|57200001|"));
  EXPECT_TRUE(Shows(pane, "20-05-24|     7|   |")) << "the entry does not balance: its number again";

  pane.Keys("Escape");
  ASSERT_TRUE(Shows(pane, "Asiento descuadrado: 7 del 20-05-24, diferencia 12,34"));
  pane.Keys("n");
  ASSERT_TRUE(pane.WaitGone("Asiento descuadrado")) << pane.Pane();
  EXPECT_TRUE(Shows(pane, "Edici\xC3\xB3n de l\xC3\xAD" "neas")) << "back to the lines";
  // The window's close box, the "x" that ends its caption, asks the same.
  {
    std::istringstream rows(pane.Pane());
    std::string row;
    int r = 0;
    while (std::getline(rows, row) && row.find("Diario  |") == std::string::npos) ++r;
    ASSERT_NE(row.find("Diario  |"), std::string::npos) << pane.Pane();
    pane.Click(static_cast<int>(row.find_last_not_of(' ')), r);
  }
  ASSERT_TRUE(Shows(pane, "el asiento descuadrado?"));
  pane.Keys("n");
  ASSERT_TRUE(Gone(pane, "Asiento descuadrado"));
  EXPECT_TRUE(Shows(pane, "Edici\xC3\xB3n de l\xC3\xAD" "neas")) << "the window stays";

  // The cursor stands on the new line's number.
  for (const char* value : {"2", "", "70000000", "Venta"}) {
    if (*value) pane.Literal(value);
    pane.Keys("Tab");
  }
  pane.Literal("12,34");
  pane.Keys("Down");
  ASSERT_TRUE(Written(pane, "     7|  2|        |70000000|"));
  EXPECT_TRUE(Shows(pane, "20-05-24|     8|")) << "balanced: the next entry's number";
  pane.Keys("Escape");
  if (pane.WaitFor("Posible p\xC3\xA9rdida de datos", 2000)) pane.Keys("s");
  ASSERT_TRUE(Shows(pane, "B\xC3\xBA" "squeda"));
  EXPECT_EQ(pane.Pane().find("descuadrado"), std::string::npos) << pane.Pane();

  std::vector<std::string> day = JournalOnDisk(work / "diario.FD");
  // Every record is a line: an account and an amount, never a date alone.
  for (const std::string& l : day) {
    std::vector<std::string> f;
    std::stringstream cells(l);
    for (std::string c; std::getline(cells, c, '|');) f.push_back(c);
    f.resize(7);
    EXPECT_TRUE(!(f[3].empty() && f[4].empty()) && !f[5].empty()) << l;
  }
  std::erase_if(day, [](const std::string& l) { return l.rfind("20240520|", 0) != 0; });
  EXPECT_EQ(day, (std::vector<std::string>{"20240520|6|1|43000001||40.00|Venta", "20240520|6|2||70000000|40.00|Venta",
                                          "20240520|7|1|57200001||12.34|Venta", "20240520|7|2||70000000|12.34|Venta"}))
      << pane.Pane();

  // The day opened again shows the entry.
  pane.Literal("20-05-24");
  pane.Keys("Tab");
  EXPECT_TRUE(Shows(pane, "     7|  2|        |70000000|Venta"));
}

// Accounts picked from the list in the journal window, at the terminal's
// usual size and at a larger one, over the sample year's chart: F1 on the
// debit account offers the field's windows, "Lista de cuentas" lists every
// account by code and name, the one picked goes into the field and its name
// shows under the lines; on the credit account the list closed with Esc
// leaves the field as it was, and a second pick fills it. The balanced
// entry so typed is stored on the day with the accounts picked.
TEST_F(PelmoraJournalTermTest, AccountsPickedFromTheListMakeABalancedEntry) {
  struct Size {
    int columns, rows;
  };
  for (const Size size : {Size{120, 40}, Size{80, 25}}) {
    const std::string name = std::to_string(size.columns) + "x" + std::to_string(size.rows);
    SCOPED_TRACE(name);
    const std::filesystem::path work = CopySample("Pelmora", dir_ / name);
    ASSERT_EQ(RunProgram(PELMORA_EXE, work, {"/RUN:'PrcExec ejercicio.prx'"}).exit_code, 0);
    TmuxPane pane("journal-pick-term");
    std::string error;
    if (!pane.StartLogged(work, PELMORA_EXE, error, size.columns, size.rows))
      GTEST_SKIP() << "tmux cannot start: " << error;
    // Ficheros, Diario de asientos, from the keyboard; a day without entries.
    ASSERT_TRUE(Shows(pane, plterm::kMenuBar));
    pane.Keys("F10");
    ASSERT_TRUE(Shows(pane, "Fin de ejercicio"));
    pane.Keys("Right");
    ASSERT_TRUE(Shows(pane, "Diario de asientos"));
    for (int i = 0; i < 4; ++i) pane.Keys("Down");
    pane.Keys("Enter");
    ASSERT_TRUE(Shows(pane, "Modo Mantenimiento"));
    EXPECT_TRUE(Shows(pane, "F1: lista de cuentas")) << "the window names the key";
    pane.Literal("01-06-24");
    pane.Keys("Tab");
    ASSERT_TRUE(Shows(pane, "Mensaje Informativo"));
    pane.Keys("Enter");
    ASSERT_TRUE(Gone(pane, "Mensaje Informativo"));
    ASSERT_TRUE(Shows(pane, "Edici\xC3\xB3n de l\xC3\xAD" "neas"));

    // Line 1: its number, then F1 on the debit account.
    pane.Keys("Tab");
    pane.Keys("Tab");
    pane.Literal("1");
    pane.Keys("Tab");
    pane.Keys("F1");
    ASSERT_TRUE(Shows(pane, "Lista de cuentas"));
    EXPECT_TRUE(Shows(pane, "Operación predefinida")) << "the field's other windows";
    pane.Keys("Down");
    pane.Keys("Enter");
    // Every account of the chart, by code and name, the first highlighted
    // (the field is empty); the 17th is the bank's.
    ASSERT_TRUE(Shows(pane, "57200001  Banco Norte, c/c"));
    EXPECT_TRUE(Shows(pane, "10000000  Capital social"));
    for (int i = 0; i < 16; ++i) pane.Keys("Down");
    pane.Keys("Enter");
    ASSERT_TRUE(Gone(pane, "Capital social")) << "the list closes";
    ASSERT_TRUE(Shows(pane, "Cuenta: Banco Norte, c/c")) << "the name of the account picked";
    EXPECT_TRUE(Shows(pane, "|57200001|"));
    for (const char* value : {"", "Venta"}) {
      pane.Keys("Tab");
      if (*value) pane.Literal(value);
    }
    pane.Keys("Tab");
    pane.Literal("12,34");
    pane.Keys("Down");
    ASSERT_TRUE(Written(pane, "    25|  1|57200001|"));

    // Line 2, from its number (where the cursor lands on a new line): the
    // credit account; the list left with Esc changes nothing.
    pane.Literal("2");
    pane.Keys("Tab");
    pane.Keys("Tab");
    pane.Keys("F1");
    ASSERT_TRUE(Shows(pane, "Plan de cuentas"));
    pane.Keys("Enter");
    ASSERT_TRUE(Shows(pane, "10000000  Capital social"));
    pane.Keys("Escape");
    ASSERT_TRUE(Gone(pane, "Capital social"));
    EXPECT_EQ(pane.Pane().find("|70000000|"), std::string::npos) << pane.Pane();
    pane.Keys("F1");
    ASSERT_TRUE(Shows(pane, "Plan de cuentas"));
    pane.Keys("Enter");
    ASSERT_TRUE(Shows(pane, "10000000  Capital social"));
    // The 24th, below the list's last row at 80x25: the list scrolls to it.
    for (int i = 0; i < 23; ++i) pane.Keys("Down");
    pane.Keys("Enter");
    ASSERT_TRUE(Shows(pane, "Cuenta: Ventas de mercaderías"));
    pane.Keys("Tab");
    pane.Literal("Venta");
    pane.Keys("Tab");
    pane.Literal("12,34");
    pane.Keys("Down");
    ASSERT_TRUE(Written(pane, "    25|  2|        |70000000|"));
    pane.Keys("Escape");
    if (pane.WaitFor("Posible p\xC3\xA9rdida de datos", 2000)) pane.Keys("s");
    ASSERT_TRUE(Shows(pane, "B\xC3\xBA" "squeda"));
    EXPECT_EQ(pane.Pane().find("descuadrado"), std::string::npos) << pane.Pane();

    std::vector<std::string> day = JournalOnDisk(work / "diario.FD");
    std::erase_if(day, [](const std::string& l) { return l.rfind("20240601|", 0) != 0; });
    EXPECT_EQ(day, (std::vector<std::string>{"20240601|25|1|57200001||12.34|Venta", "20240601|25|2||70000000|12.34|Venta"}))
        << pane.Pane();
  }
}

// Ficheros > Asiento predefinido opens the operation window straight above
// the main window: the form confirmed past its last field posts the entry's
// two lines, no box comes up and the program goes on.
TEST_F(PelmoraJournalTermTest, AnOperationPostedFromTheMenuReachesTheJournal) {
  const std::filesystem::path work = CopySample("Pelmora", dir_);
  // The chart the operation's accounts must belong to.
  ASSERT_EQ(RunProgram(PELMORA_EXE, work, {"/RUN:'PrcExec cuentas.prx'"}).exit_code, 0);

  TmuxPane pane("oper-term");
  std::string error;
  if (!pane.StartLogged(work, PELMORA_EXE, error))
    GTEST_SKIP() << "tmux cannot start: " << error;

  // Ficheros, the item below the journal window.
  ASSERT_TRUE(plterm::OpenFicheros(pane, "Asiento predefinido", 6, "Vencimientos (1/0)"));

  // Amount, date, entry number, debit and credit accounts, text, no
  // schedule; the Tab past the last field confirms the form. A debit
  // account the chart lacks is refused where it is typed; the accounts are
  // then picked from the chart's list.
  for (const char* value : {"50", "01-06-24", "8", "43099999"}) {
    pane.Literal(value);
    pane.Keys("Tab");
  }
  ASSERT_TRUE(Shows(pane, "Datos incorrectos"));
  pane.Keys("Enter");
  ASSERT_TRUE(Gone(pane, "Datos incorrectos"));
  // The two accounts picked with the mouse from the list F1 offers on each.
  EXPECT_TRUE(Shows(pane, "F1 en una cuenta: lista de cuentas"));
  for (const std::string item : {"43000001  Clientes", "70000000  Ventas"}) {
    pane.Keys("F1");
    ASSERT_TRUE(Shows(pane, "Plan de cuentas"));
    pane.Keys("Enter");
    ASSERT_TRUE(Shows(pane, item));
    ASSERT_TRUE(ClickOn(pane, item, 2)) << pane.Pane();
    ASSERT_TRUE(Gone(pane, "Capital social")) << "the list closes";
    pane.Keys("Tab");
  }
  EXPECT_TRUE(Shows(pane, "Cuenta de abono   70000000"));
  EXPECT_TRUE(Shows(pane, "Cuenta de cargo   43000001"));
  for (const char* value : {"Cuota", "0"}) {
    pane.Literal(value);
    pane.Keys("Tab");
  }
  ASSERT_TRUE(pane.WaitGone("Vencimientos (1/0)")) << pane.Pane();
  const std::vector<std::string> want{"20240601|8|1|43000001||50.00|Cuota", "20240601|8|2||70000000|50.00|Cuota"};
  bool posted = false;
  for (int waited = 0; waited <= 8000 && !posted; waited += 50) {
    std::vector<std::string> day = JournalOnDisk(work / "diario.FD");
    std::erase_if(day, [](const std::string& l) { return l.rfind("20240601|", 0) != 0; });
    posted = day == want;
    if (!posted) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(posted) << ::testing::PrintToString(JournalOnDisk(work / "diario.FD")) << pane.Pane();
  const std::string shown = pane.Pane();
  EXPECT_EQ(shown.find("AcRegistryOperDev"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Error"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Procesos  Ficheros  Informes  Transacciones  Ayuda"), std::string::npos)
      << "the program goes on\n" << shown;
}

// Registry lines: FECHA 8, ASIENTO 6, N_LINE 3, TEXTO 40, VENCE 8,
// IMPORTE 14; the live ones as "due date|amount" in file order.
std::vector<std::string> ScheduleOnDisk(const std::filesystem::path& file) {
  std::ifstream f(file, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  const std::string bytes = ss.str();
  std::vector<std::string> out;
  for (size_t at = 0; at + 79 <= bytes.size(); at += 79) {
    if (bytes[at] == '\x1B') continue;
    std::string amount = bytes.substr(at + 65, 14);
    amount.erase(0, amount.find_first_not_of(' '));
    out.push_back(bytes.substr(at + 57, 8) + "|" + amount);
  }
  return out;
}

// An operation of 300,00 in 7 monthly payments typed in the operation
// window: the schedule shows six payments of 42,86 and a last one of 42,84;
// its Ok stores those due dates and amounts, which sum to the operation.
TEST_F(PelmoraJournalTermTest, AScheduleTypedOnScreenIsStoredAsShown) {
  const std::filesystem::path work = CopySample("Pelmora", dir_);
  ASSERT_EQ(RunProgram(PELMORA_EXE, work, {"/RUN:'PrcExec cuentas.prx'"}).exit_code, 0);
  TmuxPane pane("schedule-term");
  std::string error;
  if (!pane.StartLogged(work, PELMORA_EXE, error))
    GTEST_SKIP() << "tmux cannot start: " << error;
  ASSERT_TRUE(plterm::OpenFicheros(pane, "Asiento predefinido", 6, "Vencimientos (1/0)"));
  for (const char* value : {"300", "15-02-25", "8", "43000001", "70000000", "Cuota", "1"}) {
    pane.Literal(value);
    pane.Keys("Tab");
  }
  ASSERT_TRUE(Shows(pane, "Primer vencimiento:"));
  // First due date, payments, days and months between them.
  for (const char* value : {"15-02-25", "7", "0", "1"}) {
    pane.Literal(value);
    pane.Keys("Tab");
  }
  ASSERT_TRUE(Shows(pane, "15-08-25  |    42,84|"));
  EXPECT_TRUE(Shows(pane, "15-07-25  |    42,86|"));
  // The schedule's Ok: the first one of the pane.
  ASSERT_TRUE(ClickOn(pane, "[    Ok    ]", 5)) << pane.Pane();
  const std::vector<std::string> want{"20250215|42.86", "20250315|42.86", "20250415|42.86", "20250515|42.86",
                                      "20250615|42.86", "20250715|42.86", "20250815|42.84"};
  bool stored = false;
  for (int waited = 0; waited <= 8000 && !stored; waited += 50) {
    stored = ScheduleOnDisk(work / "registro_lineas.FD") == want;
    if (!stored) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(stored) << ::testing::PrintToString(ScheduleOnDisk(work / "registro_lineas.FD")) << pane.Pane();
  long cents = 0;
  for (const std::string& r : ScheduleOnDisk(work / "registro_lineas.FD"))
    cents += std::lround(std::atof(r.substr(9).c_str()) * 100);
  EXPECT_EQ(cents, 30000) << "the payments sum to the operation";
  const std::vector<std::string> posted{"20250215|8|1|43000001||300.00|Cuota", "20250215|8|2||70000000|300.00|Cuota"};
  std::vector<std::string> entry;
  for (int waited = 0; waited <= 8000 && entry != posted; waited += 50) {
    entry = JournalOnDisk(work / "diario.FD");
    std::erase_if(entry, [](const std::string& l) { return l.rfind("20250215|", 0) != 0; });
    if (entry != posted) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(entry, posted) << pane.Pane();
}

// A day read: Esc on a line typed on asks before putting it back; once the
// lines are as stored, Esc leaves them for the search without a question,
// and Esc again closes the window; the journal on disk is as it was. The
// legend says "Esc salir".
TEST_F(PelmoraJournalTermTest, EscOnADayReadAndUnchangedLeavesWithoutAQuestion) {
  const std::filesystem::path work = CopySample("Pelmora", dir_);
  ASSERT_EQ(RunProgram(PELMORA_EXE, work, {"/RUN:'PrcExec cuentas.prx'"}).exit_code, 0);
  const std::vector<std::string> journal = JournalOnDisk(work / "diario.FD");
  TmuxPane pane("journal-term");
  std::string error;
  if (!pane.StartLogged(work, PELMORA_EXE, error))
    GTEST_SKIP() << "tmux cannot start: " << error;
  ASSERT_TRUE(plterm::OpenFicheros(pane, "Diario de asientos", 5, "Modo Mantenimiento"));
  pane.Literal("02-01-24");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "02-01-24|     1|  1|57200001|"));
  ASSERT_TRUE(Shows(pane, "Edici\xC3\xB3n de l\xC3\xAD" "neas"));
  EXPECT_TRUE(Shows(pane, "Esc salir"));
  // Typed on the first line's credit account: Esc asks before putting the
  // line back; its safe answer keeps what was typed.
  for (int i = 0; i < 4; ++i) pane.Keys("Tab");
  pane.Literal("XYZ");
  pane.Keys("Escape");
  ASSERT_TRUE(Shows(pane, "Posible p\xC3\xA9rdida"));
  pane.Keys("Escape");
  ASSERT_TRUE(pane.WaitGone("Posible p\xC3\xA9rdida")) << pane.Pane();
  EXPECT_TRUE(Shows(pane, "|57200001|XYZ")) << "No keeps the text";
  pane.Keys("Escape");
  ASSERT_TRUE(Shows(pane, "Posible p\xC3\xA9rdida"));
  pane.Keys("s");
  ASSERT_TRUE(pane.WaitGone("Posible p\xC3\xA9rdida")) << pane.Pane();
  ASSERT_TRUE(pane.WaitGone("XYZ")) << "S\xC3\xAD puts the line back";
  pane.Keys("Escape");
  ASSERT_TRUE(Shows(pane, "B\xC3\xBA" "squeda")) << "the lines are left";
  EXPECT_EQ(pane.Pane().find("Posible p\xC3\xA9rdida"), std::string::npos) << pane.Pane();
  pane.Keys("Escape");
  ASSERT_TRUE(pane.WaitGone("Diario  |")) << "the window closes";
  EXPECT_EQ(JournalOnDisk(work / "diario.FD"), journal);
}

// The lines of entry 6 of 31-01-24 in the sample year (the January wages:
// 64000000 debit 2100.00; 47510000, 47600000 and 57200001 credit 252.00,
// 133.35 and 1714.65) as "line|debit|credit|amount|text".
std::vector<std::string> WagesOnDisk(const std::filesystem::path& work) {
  std::vector<std::string> out;
  for (const std::string& l : JournalOnDisk(work / "diario.FD"))
    if (l.rfind("20240131|6|", 0) == 0) out.push_back(l.substr(11));
  return out;
}

// The sample year's day 31-01-24 in the journal window: three entries, the
// cursor on the first line.
::testing::AssertionResult OpenWagesDay(TmuxPane& pane) {
  if (auto r = plterm::OpenFicheros(pane, "Diario de asientos", 5, "Modo Mantenimiento"); !r) return r;
  pane.Literal("31-01-24");
  pane.Keys("Tab");
  if (auto r = Shows(pane, "31-01-24|     7|  2|"); !r) return r;
  return Shows(pane, "Cuenta: Arrendamientos");
}

// A line deleted from the middle of an entry: the lines after it move up on
// disk and in the grid, 1..n without a gap, at both terminal sizes. A line
// inserted there again, typed without a number, takes the deleted line's
// number and the lines after it move down; the entry balances again and the
// month totals are as before; after each, Up reaches the day's first line.
TEST_F(PelmoraJournalTermTest, LinesDeletedAndInsertedKeepTheEntryNumberedOneToN) {
  for (auto [cols, rows] : {std::pair{80, 25}, std::pair{120, 40}}) {
    SCOPED_TRACE(std::to_string(cols) + "x" + std::to_string(rows));
    const std::filesystem::path work = CopySample("Pelmora", dir_ / std::to_string(cols));
    ASSERT_EQ(RunProgram(PELMORA_EXE, work, {"/RUN:'PrcExec ejercicio.prx'"}).exit_code, 0);
    const std::vector<std::string> wages = WagesOnDisk(work);
    ASSERT_EQ(wages, (std::vector<std::string>{"1|64000000||2100.00|N\xF3mina de enero",
                                               "2||47510000|252.00|N\xF3mina de enero",
                                               "3||47600000|133.35|N\xF3mina de enero",
                                               "4||57200001|1714.65|N\xF3mina de enero"}));
    const std::filesystem::path months = work / "acumulados.FD";
    const std::string withheld = MonthOnDisk(months, "4751000020240101");
    ASSERT_EQ(withheld, "/252.00");
    TmuxPane pane("journal-order-term");
    std::string error;
    if (!pane.StartLogged(work, PELMORA_EXE, error, cols, rows)) GTEST_SKIP() << "tmux cannot start: " << error;
    ASSERT_TRUE(OpenWagesDay(pane));

    // F8 on line 2 of the wages.
    for (int i = 0; i < 4; ++i) pane.Keys("Down");
    ASSERT_TRUE(Shows(pane, "Cuenta: H.P. acreedora por retenciones"));
    pane.Keys("F8");
    ASSERT_TRUE(Shows(pane, "Anular Registro(s)?"));
    pane.Keys("s");
    ASSERT_TRUE(Shows(pane, "     6|  2|        |47600000|"));
    EXPECT_TRUE(Shows(pane, "     6|  3|        |57200001|"));
    EXPECT_EQ(WagesOnDisk(work), (std::vector<std::string>{"1|64000000||2100.00|N\xF3mina de enero",
                                                           "2||47600000|133.35|N\xF3mina de enero",
                                                           "3||57200001|1714.65|N\xF3mina de enero"}))
        << pane.Pane();
    EXPECT_TRUE(WaitMonth(months, "4751000020240101", "/")) << MonthOnDisk(months, "4751000020240101");
    for (int i = 0; i < 4; ++i) pane.Keys("Up");
    ASSERT_TRUE(Shows(pane, "Cuenta: Arrendamientos")) << "Up reaches the day's first line";

    // F9 on the line now second, and the deleted line typed again without
    // its number: it takes 2, the others move down.
    for (int i = 0; i < 4; ++i) pane.Keys("Down");
    ASSERT_TRUE(Shows(pane, "Cuenta: Seguridad Social acreedora"));
    pane.Keys("F9");
    ASSERT_TRUE(Shows(pane, "     6|   |        |        |"));
    for (const char* value : {"", "", "", "", "47510000", "Retenciones"}) {
      if (*value) pane.Literal(value);
      pane.Keys("Tab");
    }
    pane.Literal("252");
    pane.Keys("Down");
    ASSERT_TRUE(Written(pane, "     6|  2|        |47510000|Retenciones"));
    EXPECT_TRUE(Shows(pane, "     6|  3|        |47600000|"));
    EXPECT_TRUE(Shows(pane, "     6|  4|        |57200001|"));
    EXPECT_EQ(WagesOnDisk(work), (std::vector<std::string>{"1|64000000||2100.00|N\xF3mina de enero",
                                                           "2||47510000|252.00|Retenciones",
                                                           "3||47600000|133.35|N\xF3mina de enero",
                                                           "4||57200001|1714.65|N\xF3mina de enero"}))
        << pane.Pane();
    EXPECT_TRUE(WaitMonth(months, "4751000020240101", withheld)) << MonthOnDisk(months, "4751000020240101");
    for (int i = 0; i < 5; ++i) pane.Keys("Up");
    ASSERT_TRUE(Shows(pane, "Cuenta: Arrendamientos")) << "Up reaches the day's first line";
    EXPECT_TRUE(Shows(pane, "31-01-24|     5|  1|62100000|"));
    pane.Keys("Up");
    ASSERT_TRUE(Shows(pane, "No hay datos")) << "nothing of the day above its first line";
    pane.Keys("Enter");
    ASSERT_TRUE(Gone(pane, "No hay datos"));
    EXPECT_EQ(JournalOnDisk(work / "diario.FD").size(), 63u) << "no line twice, none lost";
  }
}

// A line given the number of another line of its entry: the next time the
// cursor reaches one of the two, the entry is renumbered; the grid is read
// again from its first row, so the lines above stay, and the cursor stands
// on the line it went to.
TEST_F(PelmoraJournalTermTest, ALineGivenATakenNumberIsRenumberedAndTheGridKeepsTheDay) {
  const std::filesystem::path work = CopySample("Pelmora", dir_);
  ASSERT_EQ(RunProgram(PELMORA_EXE, work, {"/RUN:'PrcExec ejercicio.prx'"}).exit_code, 0);
  TmuxPane pane("journal-unique-term");
  std::string error;
  if (!pane.StartLogged(work, PELMORA_EXE, error, 120, 40)) GTEST_SKIP() << "tmux cannot start: " << error;
  ASSERT_TRUE(OpenWagesDay(pane));
  // Line 3 of the wages given number 2, then left down.
  for (int i = 0; i < 5; ++i) pane.Keys("Down");
  ASSERT_TRUE(Shows(pane, "Cuenta: Seguridad Social acreedora"));
  pane.Keys("Tab Tab");
  pane.Literal("2");
  pane.Keys("Down");
  ASSERT_TRUE(ConfirmLine(pane));
  ASSERT_TRUE(Shows(pane, "     6|  2|        |47600000|"));
  // Up onto it: the two lines 2 become 2 and 3.
  pane.Keys("Up");
  ASSERT_TRUE(Shows(pane, "     6|  3|        |47510000|"));
  EXPECT_TRUE(Shows(pane, "     6|  2|        |47600000|"));
  EXPECT_TRUE(Shows(pane, "31-01-24|     5|  1|62100000|")) << "the day's first line stays";
  EXPECT_TRUE(Shows(pane, "Cuenta: Seguridad Social acreedora")) << "the cursor on the line it went to";
  EXPECT_EQ(WagesOnDisk(work), (std::vector<std::string>{"1|64000000||2100.00|N\xF3mina de enero",
                                                         "2||47600000|133.35|N\xF3mina de enero",
                                                         "3||47510000|252.00|N\xF3mina de enero",
                                                         "4||57200001|1714.65|N\xF3mina de enero"}))
      << pane.Pane();
  for (int i = 0; i < 4; ++i) pane.Keys("Up");
  EXPECT_TRUE(Shows(pane, "Cuenta: Arrendamientos")) << "Up reaches the day's first line";
  EXPECT_EQ(pane.Pane().find("No hay datos"), std::string::npos) << pane.Pane();
}

// A line inserted and left empty stays a blank row of the grid, no record.
// Gone back to, it is a new line: F8 on it takes the row out and deletes
// no record (not the line the file's cursor stood on before).
TEST_F(PelmoraJournalTermTest, F8OnALineThatIsNoRecordDeletesNothing) {
  const std::filesystem::path work = CopySample("Pelmora", dir_);
  ASSERT_EQ(RunProgram(PELMORA_EXE, work, {"/RUN:'PrcExec ejercicio.prx'"}).exit_code, 0);
  const std::vector<std::string> journal = JournalOnDisk(work / "diario.FD");
  TmuxPane pane("journal-blank-term");
  std::string error;
  if (!pane.StartLogged(work, PELMORA_EXE, error, 80, 25)) GTEST_SKIP() << "tmux cannot start: " << error;
  ASSERT_TRUE(OpenWagesDay(pane));
  for (int i = 0; i < 4; ++i) pane.Keys("Down");
  pane.Keys("F9");
  ASSERT_TRUE(Shows(pane, "     6|   |        |        |"));
  pane.Keys("Up");
  ASSERT_TRUE(Shows(pane, "Cuenta: Sueldos y salarios")) << "on the line above, without a question";
  EXPECT_EQ(pane.Pane().find("Datos Cambiados"), std::string::npos) << pane.Pane();
  pane.Keys("Down");
  ASSERT_TRUE(Shows(pane, "Cuenta:  "));
  pane.Keys("F8");
  ASSERT_TRUE(Shows(pane, "Anular Registro(s)?"));
  pane.Keys("s");
  ASSERT_TRUE(Gone(pane, "Anular Registro(s)?"));
  ASSERT_TRUE(Shows(pane, "     6|  2|        |47510000|"));
  EXPECT_TRUE(Shows(pane, "     6|  1|64000000|"));
  EXPECT_EQ(JournalOnDisk(work / "diario.FD"), journal);
  EXPECT_EQ(WagesOnDisk(work).size(), 4u);
}

}  // namespace
}  // namespace eng::test
