// pelmora's journal window in a real terminal (a private tmux server) over
// the sample year: lines passed over are left as stored, byte for byte; a
// line needs an account and an amount before it is written; the lines of a
// new entry are numbered as they are written, without a question each; and
// the rows of an entry deleted one by one take their own records. Skipped
// when tmux cannot start; every wait has a deadline.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/apps/pelmora_journal_disk.h"
#include "tests/apps/pelmora_term_steps.h"
#include "tests/apps/program_run.h"
#include "tests/apps/sample_copy.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmux_pane.h"

namespace eng::test {
namespace {

constexpr const char* kQuestion = "Datos Cambiados";
// The new line under a day's lines: its number and accounts blank.
constexpr const char* kNewRow = "|   |        |        |                    |";

// The sample year's books in a fresh copy of the sample.
std::filesystem::path SampleYear(const std::filesystem::path& to) {
  const std::filesystem::path work = CopySample("Pelmora", to);
  EXPECT_EQ(RunProgram(PELMORA_EXE, work, {"/RUN:'PrcExec ejercicio.prx'"}).exit_code, 0);
  return work;
}

// Ficheros > Diario de asientos, the day typed: its lines fill the grid
// (`first` shows), the cursor on the first line.
::testing::AssertionResult OpenDay(TmuxPane& pane, const char* day, const std::string& first) {
  if (auto r = plterm::OpenFicheros(pane, "Diario de asientos", 5, "Modo Mantenimiento"); !r) return r;
  pane.Literal(day);
  pane.Keys("Tab");
  return Shows(pane, first);
}

// Waits until the day's lines on disk are `want`.
bool WaitDay(const std::filesystem::path& work, const std::string& day, const std::vector<std::string>& want) {
  for (int waited = 0; waited <= 8000; waited += 50) {
    if (DayOnDisk(work / "diario.FD", day) == want) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

class PelmoraJournalLinesTermTest : public TempFolderTest {};

// 29-02-24 holds texts longer than the grid's Concepto column ("Pago
// Seguridad Social de enero"). The cursor passes down over every line to the
// new one and back up to the first: nothing is asked and the journal keeps
// every byte, at both terminal sizes.
TEST_F(PelmoraJournalLinesTermTest, PassingOverADayWithLongTextsAsksNothingAndChangesNoByte) {
  for (auto [cols, rows] : {std::pair{80, 25}, std::pair{120, 40}}) {
    SCOPED_TRACE(std::to_string(cols) + "x" + std::to_string(rows));
    const std::filesystem::path work = SampleYear(dir_ / std::to_string(cols));
    const std::string before = FileBytes(work / "diario.FD");
    TmuxPane pane("journal-pass-term");
    std::string error;
    if (!pane.StartLogged(work, PELMORA_EXE, error, cols, rows)) GTEST_SKIP() << "tmux cannot start: " << error;
    ASSERT_TRUE(OpenDay(pane, "29-02-24", "    14|  2|        |57200001|"));
    for (int i = 0; i < 8; ++i) pane.Keys("Down");
    ASSERT_TRUE(Shows(pane, kNewRow)) << "the new line under the day's lines";
    for (int i = 0; i < 8; ++i) pane.Keys("Up");
    ASSERT_TRUE(Shows(pane, "Cuenta: Arrendamientos")) << "back on the first line";
    EXPECT_EQ(pane.Pane().find(kQuestion), std::string::npos) << pane.Pane();
    EXPECT_EQ(FileBytes(work / "diario.FD"), before);
    EXPECT_EQ(DayOnDisk(work / "diario.FD", "20240229")[3], "13|1|47600000||796.95|Pago Seguridad Social de enero");
  }
}

// A new line is refused while it has neither a debit nor a credit account,
// or no amount, whichever way the cursor leaves it; the box says what the
// line lacks, the cursor stays on it, and nothing reaches the journal.
TEST_F(PelmoraJournalLinesTermTest, ALineWithoutAnAccountOrAnAmountIsRefused) {
  struct Case {
    const char* name;
    const char* debit;
    const char* amount;
    const char* leave;
  };
  const Case cases[] = {
      {"text only, up", "", "", "Up"},
      {"text only, down", "", "", "Down"},
      {"account without amount", "62800000", "", "Down"},
      {"amount 0", "62800000", "0", "Up"},
      {"amount without account", "", "10", "Down"},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path work = SampleYear(dir_ / std::to_string(++run));
    const std::string before = FileBytes(work / "diario.FD");
    TmuxPane pane("journal-refuse-term");
    std::string error;
    if (!pane.StartLogged(work, PELMORA_EXE, error, 120, 40)) GTEST_SKIP() << "tmux cannot start: " << error;
    ASSERT_TRUE(OpenDay(pane, "29-02-24", "    14|  2|        |57200001|"));
    for (int i = 0; i < 8; ++i) pane.Keys("Down");
    ASSERT_TRUE(Shows(pane, kNewRow));
    // From the line number: the debit account, the credit left blank, the
    // text, the amount.
    pane.Keys("Tab");
    for (const char* value : {c.debit, "", "Solo texto"}) {
      if (*value) pane.Literal(value);
      pane.Keys("Tab");
    }
    if (*c.amount) pane.Literal(c.amount);
    pane.Keys(c.leave);
    ASSERT_TRUE(Shows(pane, "Una línea lleva una cuenta de cargo o de abono, y un importe"));
    pane.Keys("Enter");
    ASSERT_TRUE(Gone(pane, "Una línea lleva"));
    EXPECT_TRUE(Shows(pane, "|   |" + std::string(c.debit) + std::string(8 - std::string(c.debit).size(), ' ') +
                                "|        |Solo texto"))
        << "the line stays, unwritten";
    EXPECT_EQ(FileBytes(work / "diario.FD"), before);
  }
}

// A three-line entry typed on a day without entries, the line numbers left
// blank: Down writes each line as it is left, numbered 1, 2 and 3, without a
// question, and puts the cursor on the next line's number, so the next line
// is typed from there. The text longer than the grid's column is kept whole.
TEST_F(PelmoraJournalLinesTermTest, AnEntryTypedWithBlankLineNumbersIsNumberedOneToThree) {
  const std::filesystem::path work = SampleYear(dir_);
  TmuxPane pane("journal-number-term");
  std::string error;
  if (!pane.StartLogged(work, PELMORA_EXE, error, 80, 25)) GTEST_SKIP() << "tmux cannot start: " << error;
  ASSERT_TRUE(plterm::OpenFicheros(pane, "Diario de asientos", 5, "Modo Mantenimiento"));
  pane.Literal("01-06-24");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "escriba la primera en la fila vac"));
  pane.Keys("Enter");
  ASSERT_TRUE(Gone(pane, "escriba la primera"));
  // The cursor on the first line's date: on to its number.
  pane.Keys("Tab");
  pane.Keys("Tab");
  struct Line {
    const char *debit, *credit, *text, *amount;
  };
  const Line lines[] = {{"62800000", "", "Material de oficina y papeleria", "100"},
                        {"47200000", "", "IVA material de oficina", "21"},
                        {"", "57200001", "Pago material de oficina", "121"}};
  std::vector<std::string> want;
  int n = 0;
  for (const Line& l : lines) {
    ++n;
    pane.Keys("Tab");  // the number left blank
    for (const char* value : {l.debit, l.credit, l.text}) {
      if (*value) pane.Literal(value);
      pane.Keys("Tab");
    }
    pane.Literal(l.amount);
    pane.Keys("Down");
    want.push_back("25|" + std::to_string(n) + "|" + l.debit + "|" + l.credit + "|" + l.amount + ".00|" + l.text);
    ASSERT_TRUE(WaitDay(work, "20240601", want)) << ::testing::PrintToString(DayOnDisk(work / "diario.FD", "20240601"))
                                                 << pane.Pane();
    ASSERT_TRUE(Shows(pane, "    25|  " + std::to_string(n) + "|"));
    EXPECT_EQ(pane.Pane().find(kQuestion), std::string::npos) << pane.Pane();
  }
  EXPECT_TRUE(Shows(pane, "01-06-24|    26|   |")) << "balanced: the next line opens the next entry";
}

// Writes a line without a line number into entry 14 of 29-02-24, as an
// earlier version let a line with a text alone be written.
void AddUnnumberedLine(const std::filesystem::path& work) {
  std::ofstream prx(work.parent_path() / "apps" / "sin_linea.prx", std::ios::binary);
  prx << "DEF_FN SIN_LINEA\nFILESEL('diario;2')\nFILELOCATE('NEW';diario)\nFECHA{9}='20240229'\nASIENTO{9}=14\n"
         "CONCEPTO{9}='Solo texto'\nRC_INSERT 'diario'\nFILESEL('RESTORE')\nRETURN\n";
  prx.close();
  EXPECT_EQ(RunProgram(PELMORA_EXE, work, {"/RUN:'PrcExec sin_linea.prx'"}).exit_code, 0);
}

// F8 on the rows of 29-02-24 one after another: a new line the check
// refused (no record: the journal is untouched), the day's last line, a line
// in the middle of an entry, a line without a number left by an earlier
// version, the day's first line. Each takes its own record and the lines
// after it in its entry move up, numbered from 1; the day opened again
// shows what the journal holds, and Down past it writes nothing.
TEST_F(PelmoraJournalLinesTermTest, RowsOfAnEntryDeletedInTurnTakeTheirOwnRecords) {
  const std::filesystem::path work = SampleYear(dir_);
  AddUnnumberedLine(work);
  const std::filesystem::path journal = work / "diario.FD";
  const std::string rent = "|Alquiler de febrero", social = "|Pago Seguridad Social de enero",
                    interest = "|Intereses del pr\xE9stamo";
  // A line without a number sorts after the numbered lines of its entry.
  std::vector<std::string> day = {"12|1|62100000||850.00" + rent,     "12|2|47200000||178.50" + rent,
                                  "12|3||57200001|1028.50" + rent,    "13|1|47600000||796.95" + social,
                                  "13|2||57200001|796.95" + social,   "14|1|66200000||45.83" + interest,
                                  "14|2||57200001|45.83" + interest, "14|||||Solo texto"};
  ASSERT_EQ(DayOnDisk(journal, "20240229"), day);
  TmuxPane pane("journal-delete-term");
  std::string error;
  if (!pane.StartLogged(work, PELMORA_EXE, error, 80, 25)) GTEST_SKIP() << "tmux cannot start: " << error;
  ASSERT_TRUE(OpenDay(pane, "29-02-24", "    14|  2|        |57200001|"));
  // F8 on the row the cursor stands on (`account` names it), answered yes;
  // the day on disk then is `after`.
  auto remove = [&](const char* account, std::vector<std::string> after) -> ::testing::AssertionResult {
    if (auto r = Shows(pane, std::string("Cuenta: ") + account); !r) return r;
    pane.Keys("F8");
    if (auto r = Shows(pane, "Anular Registro(s)?"); !r) return r;
    pane.Keys("s");
    if (auto r = Gone(pane, "Anular Registro(s)?"); !r) return r;
    if (!WaitDay(work, "20240229", after))
      return ::testing::AssertionFailure() << ::testing::PrintToString(DayOnDisk(journal, "20240229")) << pane.Pane();
    day = after;
    return ::testing::AssertionSuccess();
  };

  // The new line under the day, a text alone: refused, then deleted.
  for (int i = 0; i < 8; ++i) pane.Keys("Down");
  ASSERT_TRUE(Shows(pane, kNewRow));
  pane.Keys("Tab Tab Tab");
  pane.Literal("Solo texto");
  pane.Keys("Up");
  ASSERT_TRUE(Shows(pane, "Una línea lleva una cuenta"));
  pane.Keys("Enter");
  ASSERT_TRUE(Gone(pane, "Una línea lleva"));
  ASSERT_TRUE(remove("  ", day));
  {
    const std::string shown = pane.Pane();
    const size_t first = shown.find("Solo texto");
    EXPECT_EQ(shown.find("Solo texto", first + 1), std::string::npos) << "the row is gone\n" << shown;
  }

  // The day's last line, where the cursor went.
  ASSERT_TRUE(remove("Banco Norte", {day[0], day[1], day[2], day[3], day[4], day[5], day[7]}));
  // Up to the middle of entry 12.
  for (int i = 0; i < 5; ++i) pane.Keys("Up");
  ASSERT_TRUE(remove("H.P. IVA soportado", {day[0], "12|2||57200001|1028.50" + rent, day[3], day[4], day[5], day[6]}));
  // Down to the line without a number: the line after it stays line 1.
  for (int i = 0; i < 3; ++i) pane.Keys("Down");
  ASSERT_TRUE(Shows(pane, "    14|   |        |        |Solo texto"));
  ASSERT_TRUE(remove("  ", {day[0], day[1], day[2], day[3], day[4]}));
  EXPECT_EQ(day[4], "14|1|66200000||45.83" + interest);
  // The day's first line.
  for (int i = 0; i < 4; ++i) pane.Keys("Up");
  ASSERT_TRUE(remove("Arrendamientos", {"12|1||57200001|1028.50" + rent, day[2], day[3], day[4]}));

  // The day opened again shows the journal's lines; Down over them and past
  // the new line writes nothing.
  const std::string stored = FileBytes(journal);
  pane.Keys("Escape");
  // Entry 12 no longer balances: leaving the lines asks first.
  if (pane.WaitFor("descuadrado", 3000)) pane.Keys("s");
  if (pane.WaitFor("Posible p\xC3\xA9rdida de datos", 2000)) pane.Keys("s");
  ASSERT_TRUE(Shows(pane, "B\xC3\xBAsqueda"));
  pane.Literal("29-02-24");
  pane.Keys("Tab");
  ASSERT_TRUE(Shows(pane, "29-02-24|    12|  1|        |57200001|"));
  EXPECT_TRUE(Shows(pane, "29-02-24|    14|  1|66200000|"));
  for (int i = 0; i < 6; ++i) pane.Keys("Down");
  pane.Keys("Up");
  ASSERT_TRUE(Shows(pane, "Cuenta: Intereses de deudas")) << "back on the day's last line";
  EXPECT_EQ(pane.Pane().find(kQuestion), std::string::npos) << pane.Pane();
  EXPECT_EQ(FileBytes(journal), stored);
}

}  // namespace
}  // namespace eng::test
