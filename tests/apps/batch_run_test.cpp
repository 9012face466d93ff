// Both programs without a terminal, as a scheduled job runs them: the
// window layer works over the headless front end, so the year-end close and
// its undo, and a month's invoicing run, take their forms from an INPUT
// script and leave their records on disk; a window that nobody can answer
// cancels the run with 122 and one line naming it; a run without RUN ends
// after its INPUT lines with their status, no main window waiting.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "tests/apps/pelmora_close_steps.h"
#include "tests/apps/program_run.h"
#include "tests/apps/sample_copy.h"
#include "tests/apps/truvesca_sample_records.h"
#include "tests/support/temp_folder.h"

namespace eng::test {
namespace {

// The close run from a script: its question, answered yes, then its end.
constexpr const char* kCloseAskedAndDone =
    "pelmora: \xC2\xBF" "Cerrar el ejercicio del 01-01-2024 al 31-12-2024? -> S\xC3\xAD\n"
    "pelmora: Proceso Completado Satisfactoriamente";

namespace fs = std::filesystem;

class BatchRunTest : public TempFolderTest {
 protected:
  // Runs the program in the work folder with `script` as its INPUT file.
  static RunResult RunScript(const std::string& exe, const fs::path& work, const std::string& script) {
    std::ofstream(work / "script.txt", std::ios::binary) << script;
    return RunProgram(exe, work, {"/INPUT:script.txt"});
  }
};

// A window nobody can answer: with no script, or after the script's last
// line. Either way the run ends with 122 and exactly one line naming the
// window, and the session is closed.
TEST_F(BatchRunTest, AWindowNobodyCanAnswerCancelsTheRunAndIsNamed) {
  struct Case {
    const char* what;
    const char* exe;
    const char* title;
    const char* run;     // the /RUN command, or null for the script
    const char* script;  // the INPUT script's lines
    const char* window;
  };
  const Case cases[] = {
      {"a year-end window", PELMORA_EXE, "Pelmora", "/RUN:'AcceptRun PLCIE,1,60,16'", nullptr,
       "Cierre del ejercicio  |"},
      {"the table chooser", PELMORA_EXE, "Pelmora", "/RUN:'Reorg'", nullptr, "Selecci\xC3\xB3n de Tabla"},
      {"the limits of a report", PELMORA_EXE, "Pelmora", "/RUN:'Report,PLLIS,1'", nullptr,
       "Captura de Límites de Informe"},
      {"a maintenance window", TRUVESCA_EXE, "Truvesca", "/RUN:'MantMain CLIENTES,1,64,12,2'", nullptr, "Clientes  |"},
      {"the invoicing run's window", TRUVESCA_EXE, "Truvesca", "/RUN:'AcceptRun TRFAC,1,60,14'", nullptr,
       "Facturación de albaranes  |"},
      {"a year-end window after the script", PELMORA_EXE, "Pelmora", nullptr,
       "PrcExec cuentas.prx\nAcceptRun PLCIE,1,60,16\n", "Cierre del ejercicio  |"},
      {"a report's limits after the script", PELMORA_EXE, "Pelmora", nullptr, "Report,PLLIS,2\n",
       "Captura de Límites de Informe"},
      {"the device after the script", PELMORA_EXE, "Pelmora", nullptr, "PrcExec cuentas.prx\nReport,PLLIS,2\n'20240101','20241231'\n",
       "Selecci\xC3\xB3n de Dispositivo"},
      {"a transaction's table after the script", PELMORA_EXE, "Pelmora", nullptr, "FileTrans 52\n",
       "Selecci\xC3\xB3n de Tabla"},
      {"a procedure's chooser after the script", TRUVESCA_EXE, "Truvesca", nullptr, "PrcExec *.prx\n",
       "Selecci\xC3\xB3n de Fichero"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_ / "case");
    const fs::path work = CopySample(c.title, dir_ / "case");
    RunResult r = c.run ? RunProgram(c.exe, work, {c.run}) : RunScript(c.exe, work, c.script);
    EXPECT_EQ(r.exit_code, 122) << r.err;
    const std::string line = LowerName(c.title) + ": la ventana «" + c.window;
    EXPECT_EQ(r.err.rfind(line, 0), 0u) << r.err;
    const size_t end = r.err.find('\n');
    ASSERT_NE(end, std::string::npos);
    EXPECT_NE(r.err.substr(0, end).find("» espera una respuesta y no hay terminal ni guion que pueda darla: cancelado"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(end + 1, r.err.size()) << "one line: " << r.err;
    EXPECT_EQ(ReadFile(work / (c.title[0] == 'P' ? "PLFSTAT.DAT" : "TRFSTAT.DAT")), "0") << "the session closed";
  }
}

// A table named on the command line that the dictionary does not have: the
// message names it.
TEST_F(BatchRunTest, ATableTheDictionaryDoesNotHaveIsNamed) {
  const fs::path work = CopySample("Pelmora", dir_);
  struct Case {
    const char* run;
    int status;
    const char* named;
  };
  for (const Case& c : {Case{"/RUN:'Reorg nada'", 164, "nada\xC2\xBB\n"}, Case{"/RUN:'FileTrans 52,nada'", 168, ": nada\n"},
                        Case{"/RUN:'FileTrans 128,nada'", 168, ": nada\n"}}) {
    SCOPED_TRACE(c.run);
    RunResult r = RunProgram(PELMORA_EXE, work, {c.run});
    EXPECT_EQ(r.exit_code, c.status) << r.err;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Indefinido"), std::string::npos) << r.err;
  }
}

TEST_F(BatchRunTest, WithoutRunTheScriptsStatusEndsTheRunAndNoMainWindowWaits) {
  const fs::path work = CopySample("Truvesca", dir_);
  RunResult r = RunScript(TRUVESCA_EXE, work, "PrcExec albaranes.prx\nPrcExec resumen.prx\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "truvesca: Clientes: 2\n") << "three added, one deleted";
  r = RunScript(TRUVESCA_EXE, work, "PrcExec nada.prx\n");
  EXPECT_EQ(r.exit_code, 164) << r.err;
}

// The window statements of a procedure without a terminal: its text windows
// open, are written in and read from the script, switched and closed; an
// accept form, the progress window and the chooser take their turns; what
// the procedure read is what the script answered. PRINT with no window to
// print in names its cause.
constexpr const char* kScreenProcedure =
    "WINOPEN 40,10,'Datos,Primera linea'\n"
    "COLOR 1,2\n"
    "LOCATE 4,2\n"
    "PRINT 'Nombre'\n"
    "LOCATE 5,2\n"
    "ACCEPT \"'Nombre:':'A10':NOM$\"\n"
    "READ ''\n"
    "WINOPEN 30,5,'Otra'\n"
    "WINSELECT 1\n"
    "WINCLOSE ''\n"
    "WINCLOSE ''\n"
    "BOUNDS \"'Desde:':'D8':D$,'Hasta:':'D8':H$\"\n"
    "WINOPEN 0,3,'PROGRESS'\n"
    "WINPROG 1\n"
    "WINPROG 'Paso'\n"
    "WINCLOSE 'PROGRESS'\n"
    "WINMENU 'Elija','Uno,Dos,Tres'\n"
    "M=_STAT\n"
    "WRITE('PANTALLA.TXT';-3;FN$TRIM(NOM$)+'|'+D$+'|'+H$+'|'+FN$MASK('#';M))\n";

TEST_F(BatchRunTest, WindowStatementsWorkWithoutATerminal) {
  const fs::path work = CopySample("Pelmora", dir_);
  std::ofstream(work / ".." / "apps" / "pantalla.prx", std::ios::binary) << kScreenProcedure;
  RunResult r = RunScript(PELMORA_EXE, work, "PrcExec pantalla.prx\n'ANA'\n'20240101','20241231'\nTres\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(work / "PANTALLA.TXT"), "ANA|20240101|20241231|3");

  std::ofstream(work / ".." / "apps" / "suelto.prx", std::ios::binary) << "LOCATE 2,2\nPRINT 'abc'\n";
  r = RunProgram(PELMORA_EXE, work, {"/RUN:'PrcExec suelto.prx'"});
  EXPECT_EQ(r.exit_code, 179) << r.err;
  EXPECT_NE(r.err.find("PRINT: no hay ninguna ventana abierta donde escribir"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Indefinido"), std::string::npos) << r.err;
}

// The screen statements that speak to the person or wait for one, without a
// terminal: a message is written to standard error, a question takes its
// safe answer (no), a timed wait passes, and a wait for a key nobody can
// press cancels the run, saying so, and stops the procedure where it waited.
// A progress window a procedure's step opened and left goes with the
// procedure: nobody is left waiting on it.
TEST_F(BatchRunTest, MessagesAndWaitsWithoutATerminal) {
  struct Case {
    const char* procedure;
    int exit_code;
    const char* err;
    const char* written;  // what the procedure wrote in ESTADO.TXT, or null
  };
  const Case cases[] = {
      {"MESSAGE 'Hola'\nWRITE('ESTADO.TXT';-3;'fin')\n", 0, "pelmora: Hola\n", "fin"},
      {"MESSAGE 'Seguir','S'\nWRITE('ESTADO.TXT';-3;CHK$(_STAT==0;'no';'si'))\n", 0, "pelmora: Seguir -> No\n", "no"},
      {"WAIT 10\nWRITE('ESTADO.TXT';-3;'fin')\n", 0, "", "fin"},
      {"WINPROG 'Paso'\nWRITE('ESTADO.TXT';-3;'fin')\n", 0, "", "fin"},
      {"WAIT 'KEY'\nWRITE('ESTADO.TXT';-3;'fin')\n", 122,
       "pelmora: el programa espera una respuesta y no hay terminal ni guion que pueda darla: cancelado\n"
       "pelmora: Cancelado por el usuario (122): ../apps/habla.prx, línea 1: WAIT 'KEY'\n",
       nullptr},
      {"BOUNDS \"'Desde:':'D8':D$\"\nWRITE('ESTADO.TXT';-3;'fin')\n", 122,
       "pelmora: la ventana «Límites» espera una respuesta y no hay terminal ni guion que pueda darla: cancelado\n"
       "pelmora: Cancelado por el usuario (122): ../apps/habla.prx, línea 1: BOUNDS \"'Desde:':'D8':D$\"\n",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.procedure);
    fs::remove_all(dir_ / "case");
    const fs::path work = CopySample("Pelmora", dir_ / "case");
    std::ofstream(work / ".." / "apps" / "habla.prx", std::ios::binary) << c.procedure;
    RunResult r = RunProgram(PELMORA_EXE, work, {"/RUN:'PrcExec habla.prx'"});
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_EQ(r.err, c.err);
    if (c.written) {
      EXPECT_EQ(ReadFile(work / "ESTADO.TXT"), c.written);
    } else {
      EXPECT_FALSE(fs::exists(work / "ESTADO.TXT")) << "the procedure stopped at the wait";
    }
  }
}

// A blank script line answering the device dialog cancels it quietly, as it
// does a form: the report is not printed, a procedure's DEVICE sees 122 in
// _STAT, and the script and the procedure go on to a run that ends with 0.
TEST_F(BatchRunTest, ABlankLineCancelsTheDeviceDialogAndTheScriptGoesOn) {
  struct Case {
    const char* what;
    const char* script;
    const char* err;
    const char* device;  // the _STAT the procedure's DEVICE left, or null
  };
  const Case cases[] = {
      {"a report's device", "PrcExec cuentas.prx\nReport,PLLIS,2\n'20240101','20241231'\n\nPrcExec estado.prx\n",
       "", nullptr},
      {"a procedure's device", "PrcExec dispositivo.prx\n\nPrcExec estado.prx\n", "", "122"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_ / "case");
    const fs::path work = CopySample("Pelmora", dir_ / "case");
    std::ofstream(work / ".." / "apps" / "dispositivo.prx", std::ios::binary)
        << "DEVICE ''\nWRITE('DEVICE.TXT';-3;FN$MASK('###';_STAT))\n";
    std::ofstream(work / ".." / "apps" / "estado.prx", std::ios::binary) << "WRITE('ESTADO.TXT';-3;'fin')\n";
    const RunResult r = RunScript(PELMORA_EXE, work, c.script);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(ReadFile(work / "ESTADO.TXT"), "fin") << "the script went on";
    if (c.device) EXPECT_EQ(ReadFile(work / "DEVICE.TXT"), c.device);
    for (const auto& e : fs::directory_iterator(work))
      EXPECT_NE(e.path().extension(), ".PDF") << "nothing printed: " << e.path();
  }
}

// A report asked its limits and its device from a script, written to a PDF
// file: the trial balance of March to May gives the accounts moved then
// their sums, and the accounts moved only in January none.
TEST_F(BatchRunTest, AReportWithLimitsToAPdfFileFromAScript) {
  const fs::path work = CopySample("Pelmora", dir_);
  RunResult r = RunScript(PELMORA_EXE, work,
                          "PrcExec cuentas.prx\nPrcExec acumulados.prx\n"
                          "Report,PLLIS,2\n'20240310','20240520'\nSUMAS.PDF\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(ReadFile(work / "SUMAS.PDF").rfind("%PDF-", 0), 0u);
  int code = -1;
  const std::string text = Shell("pdftotext -layout '" + (work / "SUMAS.PDF").string() + "' -", &code);
  if (code == 127) GTEST_SKIP() << "pdftotext is not installed";
  auto row = [&](const std::string& account) {
    const size_t at = text.find(account);
    return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
  };
  // 43000001: sales of 10 March (60) and 20 May (40), the payment of 15 April (40).
  const std::string customer = row("43000001");
  EXPECT_NE(customer.find("Clientes nacionales"), std::string::npos) << text;
  EXPECT_NE(customer.find("100,00"), std::string::npos) << customer;
  EXPECT_NE(customer.find("60,00"), std::string::npos) << customer;
  // Moved in January only: no sums, a balance of 0,00.
  for (const char* january : {"10000000", "60000000"}) {
    EXPECT_NE(row(january), "") << text;
    EXPECT_EQ(row(january).find(','), row(january).rfind(',')) << text;
    EXPECT_TRUE(row(january).ends_with(" 0,00")) << text;
  }
  EXPECT_NE(text.find("Del 10-03-24 al 20-05-24"), std::string::npos) << text;
}

// One journal line of pelmora's sample: its date, entry, debit and credit
// accounts, amount in cents and description.
struct JournalLine {
  std::string date;
  int entry = 0;
  std::string debit, credit;
  long cents = 0;
  std::string text;
};

std::vector<JournalLine> Journal(const fs::path& work) {
  std::vector<JournalLine> out;
  // FECHA 8, ASIENTO 6, N_LINE 3, TIPO 1, CTA_DEBE 8, CTA_HABER 8, IMPORTE 14, CONCEPTO 40.
  for (const std::string& r : trsample::Records(work / "diario.FD", {8, 6, 3, 1, 8, 8, 14, 40})) {
    std::vector<std::string> f;
    size_t at = 0;
    for (size_t bar; (bar = r.find('|', at)) != std::string::npos; at = bar + 1) f.push_back(r.substr(at, bar - at));
    f.push_back(r.substr(at));
    f.resize(8);
    JournalLine l;
    l.date = f[0];
    l.entry = std::atoi(f[1].c_str());
    l.debit = f[4];
    l.credit = f[5];
    l.cents = std::lround(std::atof(f[6].c_str()) * 100);
    l.text = f[7];
    out.push_back(l);
  }
  return out;
}

// Each account's balance (debit less credit, cents) over the lines up to a date.
std::map<std::string, long> Balances(const std::vector<JournalLine>& lines, const std::string& until) {
  std::map<std::string, long> out;
  for (const JournalLine& l : lines) {
    if (l.date > until) continue;
    if (!l.debit.empty()) out[l.debit] += l.cents;
    if (!l.credit.empty()) out[l.credit] -= l.cents;
  }
  std::erase_if(out, [](const auto& kv) { return kv.second == 0; });
  return out;
}

// The year-end processes of the sample's demo year from a script. The
// close: every entry it wrote balances; after it each account's 2024
// balance is nothing, the profit and loss accounts went to the result
// account, the opening entry of 2025 gives the balance sheet back, and the
// year moves on. The undo leaves the journal and the year as they were. The
// regeneration gives every account the totals of its journal lines again;
// the renumbering numbers the entries on from the number given, in order.
TEST_F(BatchRunTest, TheYearEndProcessesRunFromAScript) {
  const fs::path work = CopySample("Pelmora", dir_);
  RunResult r = RunScript(PELMORA_EXE, work, "PrcExec cuentas.prx\nPrcExec acumulados.prx\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<JournalLine> before = Journal(work);
  ASSERT_EQ(before.size(), 14u);
  const std::map<std::string, long> year = Balances(before, "20241231");

  // The close window as the menu opens it: closing date, next opening,
  // regularisation, closing and opening entries.
  // A script that confirms the form has chosen the close: its question is
  // answered yes and told on the error output.
  r = RunScript(PELMORA_EXE, work, "AcceptRun PLCIE,1,60,16\n'20241231','20250101','1','1','1'\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.rfind(kCloseAskedAndDone, 0), 0u) << r.err;
  const std::vector<JournalLine> after = Journal(work);
  ASSERT_GT(after.size(), before.size());
  std::map<std::pair<std::string, int>, long> entries;  // (date, entry): debit less credit
  for (size_t i = before.size(); i < after.size(); ++i) {
    const JournalLine& l = after[i];
    EXPECT_TRUE(l.date == "20241231" || l.date == "20250101") << l.date;
    entries[{l.date, l.entry}] += (l.debit.empty() ? 0 : l.cents) - (l.credit.empty() ? 0 : l.cents);
  }
  EXPECT_EQ(entries.size(), 3u) << "regularisation, closing, opening";
  for (const auto& [entry, difference] : entries) EXPECT_EQ(difference, 0) << entry.first << " " << entry.second;
  EXPECT_TRUE(Balances(after, "20241231").empty()) << "every balance of the year is closed";

  std::map<std::string, long> opening;  // the balance sheet, the year's result on the result account
  for (const auto& [account, cents] : year) {
    const bool result = account[0] == '6' || account[0] == '7';
    opening[result ? "12900000" : account] += cents;
  }
  std::vector<JournalLine> next;
  for (const JournalLine& l : after)
    if (l.date == "20250101") next.push_back(l);
  EXPECT_EQ(Balances(next, "20250101"), opening);
  EXPECT_NE(ReadFile(work / ".." / "data" / "PLPARINI.DAT").find("FAPE$='20250101'"), std::string::npos);

  r = RunScript(PELMORA_EXE, work, "AcceptRun PLCIE,2,60,8\n'20241231'\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<JournalLine> undone = Journal(work);
  ASSERT_EQ(undone.size(), before.size());
  EXPECT_EQ(Balances(undone, "20251231"), Balances(before, "20251231"));
  EXPECT_NE(ReadFile(work / ".." / "data" / "PLPARINI.DAT").find("FAPE$='20240101'"), std::string::npos);

  std::ofstream(work / ".." / "apps" / "cero.prx", std::ios::binary)
      << "FILESEL('cuentas;2')\nS=FILELOCATE('TOP';cuentas)\nDO_WHILE S==0\nDEBE_ACTUAL{8}=0\n"
         "HABER_ACTUAL{8}=0\nRC_WRITE 'cuentas'\nS=FILELOCATE('NXT';cuentas)\nLOOP\nFILESEL('RESTORE')\n";
  r = RunScript(PELMORA_EXE, work,
                "PrcExec cero.prx\nAcceptRun PLCIE,3,60,8\n'20240101','20241231'\n"
                "AcceptRun PLCIE,4,60,10\n'20240101','20241231','101'\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::map<std::string, std::pair<long, long>> totals;  // account: debit and credit of the journal
  for (const JournalLine& l : before) {
    if (!l.debit.empty()) totals[l.debit].first += l.cents;
    if (!l.credit.empty()) totals[l.credit].second += l.cents;
  }
  size_t accounts = 0;
  // CODIGO 8, NOMBRE 40, DEBE_ACTUAL 14, HABER_ACTUAL 14.
  for (const std::string& c : trsample::Records(work / "cuentas.FD", {8, 40, 14, 14})) {
    // A total of 0 is stored blank, and the trailing blank fields are left out.
    std::vector<std::string> f;
    size_t at = 0;
    for (size_t bar; (bar = c.find('|', at)) != std::string::npos; at = bar + 1) f.push_back(c.substr(at, bar - at));
    f.push_back(c.substr(at));
    f.resize(4);
    const std::string code = f[0];
    const long debit = std::lround(std::atof(f[2].c_str()) * 100);
    const long credit = std::lround(std::atof(f[3].c_str()) * 100);
    EXPECT_EQ(debit, totals[code].first) << c;
    EXPECT_EQ(credit, totals[code].second) << c;
    ++accounts;
  }
  EXPECT_EQ(accounts, 6u);
  const std::vector<JournalLine> renumbered = Journal(work);
  ASSERT_EQ(renumbered.size(), before.size());
  std::map<std::pair<std::string, int>, int> numbers;  // (date, old entry): new entry
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(renumbered[i].date, before[i].date);
    EXPECT_EQ(renumbered[i].cents, before[i].cents);
    numbers[{before[i].date, before[i].entry}] = renumbered[i].entry;
  }
  int number_expected = 101;
  for (const auto& [entry, number] : numbers) EXPECT_EQ(number, number_expected++) << entry.first << " " << entry.second;
  EXPECT_EQ(ReadFile(work / "PLFSTAT.DAT"), "0");
}

// The live records of a data file, in key order of their bytes.
std::vector<std::string> LiveRecords(const fs::path& file, size_t length) {
  const std::string bytes = ReadFile(file);
  std::vector<std::string> out;
  for (size_t at = 0; at + length <= bytes.size(); at += length)
    if (bytes[at] != '\x1B') out.push_back(bytes.substr(at, length));
  std::sort(out.begin(), out.end());
  return out;
}

// The sample year, as a bookkeeper keeps it: loaded, its balances
// regenerated, the trial balance and the profit and loss printed, the year
// closed and the close undone, each from a script. Every entry balances;
// the printed totals are the journal's; the closing entry leaves no
// balance in 2024 and the opening entry gives the balance sheet back; the
// log names the steps; the undo gives back the records and the year.
TEST_F(BatchRunTest, TheSampleYearPrintedClosedAndReopened) {
  const fs::path work = CopySample("Pelmora", dir_);
  RunResult r = RunScript(PELMORA_EXE, work,
                          "PrcExec ejercicio.prx\nAcceptRun PLCIE,3,60,8\n'20240101','20241231'\n"
                          "Report,PLLIS,2\n'20240101','20241231'\nSUMAS.TXT /LP:60\n\n"
                          "Report,PLLIS,3\n'20240101','20241231'\nPYG.TXT /LP:60\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<JournalLine> year = Journal(work);
  ASSERT_EQ(year.size(), 63u);
  std::map<std::pair<std::string, int>, long> entries;  // (date, entry): debit less credit
  std::map<char, long> groups;                          // balance by group of accounts
  long debits = 0;
  for (const JournalLine& l : year) {
    EXPECT_EQ(l.debit.empty(), !l.credit.empty()) << l.date << " " << l.entry;
    entries[{l.date, l.entry}] += l.debit.empty() ? -l.cents : l.cents;
    groups[(l.debit.empty() ? l.credit : l.debit)[0]] += l.debit.empty() ? -l.cents : l.cents;
    if (!l.debit.empty()) debits += l.cents;
  }
  ASSERT_EQ(entries.size(), 24u);
  for (const auto& [entry, difference] : entries) EXPECT_EQ(difference, 0) << entry.first << " " << entry.second;
  for (char g = '1'; g <= '7'; ++g) {
    if (g == '3') continue;  // no stock movements before the year's end
    EXPECT_NE(groups[g], 0) << "group " << g << " has movements";
  }
  EXPECT_EQ(debits, 7423439);
  const long result = -(groups['6'] + groups['7']);  // income less expenses
  EXPECT_EQ(result, -363050);

  const std::string sums = ReadFile(work / "SUMAS.TXT");
  EXPECT_NE(sums.find("Totales                                  74.234,39  74.234,39"), std::string::npos) << sums;
  EXPECT_NE(sums.find("10000000 Capital social                             30.000,00 -30.000,00"), std::string::npos)
      << sums;
  EXPECT_NE(sums.find("57200001 Banco Norte, c/c                46.900,50  11.647,93  35.252,57"), std::string::npos)
      << sums;
  const std::string pyg = ReadFile(work / "PYG.TXT");
  // Expenses and income as amounts; the result carries the sign (a loss).
  EXPECT_NE(pyg.find("Gastos                            10.610,50"), std::string::npos) << pyg;
  EXPECT_NE(pyg.find("Ingresos                           6.980,00"), std::string::npos) << pyg;
  EXPECT_NE(pyg.find("Resultado                         -3.630,50"), std::string::npos) << pyg;

  const std::vector<std::string> journal = LiveRecords(work / "diario.FD", 88);
  const std::vector<fs::path> files = {work / "diario.FD",      work / "diario.DIR",     work / "cuentas.FD",
                                       work / "cuentas.DIR",    work / "acumulados.FD",  work / "acumulados.DIR",
                                       work / ".." / "data" / "PLPARINI.DAT"};
  std::vector<std::string> bytes;
  for (const fs::path& f : files) bytes.push_back(ReadFile(f));

  r = RunScript(PELMORA_EXE, work, "AcceptRun PLCIE,1,60,16\n'20241231','20250101','1','1','1'\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.rfind(kCloseAskedAndDone, 0), 0u) << r.err;
  const std::vector<JournalLine> closed = Journal(work);
  std::map<std::pair<std::string, int>, long> written;
  for (size_t i = year.size(); i < closed.size(); ++i) {
    const JournalLine& l = closed[i];
    written[{l.date, l.entry}] += l.debit.empty() ? -l.cents : l.cents;
  }
  EXPECT_EQ(written.size(), 3u) << "regularisation, closing, opening";
  for (const auto& [entry, difference] : written) EXPECT_EQ(difference, 0) << entry.first << " " << entry.second;
  EXPECT_TRUE(Balances(closed, "20241231").empty()) << "the closing entry cancels every balance";
  std::map<std::string, long> opening;
  for (const auto& [account, cents] : Balances(year, "20241231"))
    opening[account[0] == '6' || account[0] == '7' ? "12900000" : account] += cents;
  std::vector<JournalLine> next;
  for (const JournalLine& l : closed)
    if (l.date == "20250101") next.push_back(l);
  EXPECT_EQ(Balances(next, "20250101"), opening) << "the opening entry restores the balance sheet";
  EXPECT_EQ(opening["12900000"], 363050) << "the loss";
  std::vector<std::string> steps;
  std::istringstream log(ReadFile(work / "CLOSEYEAR.LOG"));
  for (std::string line; std::getline(log, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("Step#", 0) == 0) steps.push_back(line);
  }
  EXPECT_EQ(steps, PelmoraCloseSteps());

  // Undone at once: the books are the very files the close found.
  r = RunScript(PELMORA_EXE, work, "AcceptRun PLCIE,2,60,8\n'20241231'\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.rfind("pelmora: Proceso Completado Satisfactoriamente", 0), 0u) << r.err;
  for (size_t i = 0; i < files.size(); ++i) EXPECT_TRUE(ReadFile(files[i]) == bytes[i]) << files[i];
  EXPECT_NE(bytes.back().find("FAPE$='20240101'"), std::string::npos);

  // Closed again and an entry of the new year posted: the undo takes the
  // close's entries out and keeps the new one.
  r = RunScript(PELMORA_EXE, work, "AcceptRun PLCIE,1,60,16\n'20241231','20250101','1','1','1'\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::ofstream(work / ".." / "apps" / "enero.prx", std::ios::binary)
      << "FILESEL('diario;2')\nFILELOCATE('NEW';diario)\nFECHA{9}='20250115'\nASIENTO{9}=2\nN_LINE{9}=1\n"
         "CTA_DEBE{9}='57000000'\nIMPORTE{9}=FN#VALN('20.50')\nCONCEPTO{9}='Ingreso en caja'\nRC_INSERT 'diario'\n"
         "FILELOCATE('NEW';diario)\nFECHA{9}='20250115'\nASIENTO{9}=2\nN_LINE{9}=2\n"
         "CTA_HABER{9}='57200001'\nIMPORTE{9}=FN#VALN('20.50')\nCONCEPTO{9}='Ingreso en caja'\nRC_INSERT 'diario'\n"
         "FILESEL('RESTORE')\n";
  r = RunScript(PELMORA_EXE, work, "PrcExec enero.prx\nAcceptRun PLCIE,2,60,8\n'20241231'\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> kept = LiveRecords(work / "diario.FD", 88);
  EXPECT_EQ(kept.size(), journal.size() + 2) << "the new year's entry stays";
  std::erase_if(kept, [](const std::string& l) { return l.rfind("20250115", 0) == 0; });
  EXPECT_EQ(kept, journal);
  EXPECT_NE(ReadFile(work / ".." / "data" / "PLPARINI.DAT").find("FAPE$='20240101'"), std::string::npos);
}

// A backup into a folder the script names and a restore of one file from
// it, with no window shown; a backup with no folder named takes the one
// proposed.
TEST_F(BatchRunTest, BackupAndRestoreFromAScript) {
  const fs::path work = CopySample("Pelmora", dir_);
  ASSERT_EQ(RunScript(PELMORA_EXE, work, "PrcExec cuentas.prx\n").exit_code, 0);
  const std::string chart = ReadFile(work / "cuentas.FD"), journal = ReadFile(work / "diario.FD");
  RunResult r = RunScript(PELMORA_EXE, work, "Copy 0\n'copia'\nCopy 0\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadFile(work / "copia" / "cuentas.FD"), chart);
  EXPECT_EQ(ReadFile(work / "copia" / "diario.FD"), journal);
  EXPECT_EQ(ReadFile(work / "Backups" / "diario.FD"), journal) << "the folder proposed";
  std::ofstream(work / ".." / "apps" / "baja.prx", std::ios::binary)
      << "FILESEL('cuentas;2')\nIF FILEFIND('43000001';cuentas;1)==0\nRC_DELETE 'cuentas'\nENDIF\nFILESEL('RESTORE')\n";
  ASSERT_EQ(RunScript(PELMORA_EXE, work, "PrcExec baja.prx\n").exit_code, 0);
  ASSERT_NE(ReadFile(work / "cuentas.FD"), chart);
  r = RunScript(PELMORA_EXE, work, "Copy 1\n'copia/cuentas.FD'\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadFile(work / "cuentas.FD"), chart);
  EXPECT_EQ(ReadFile(work / "diario.FD"), journal);
}

// The sample's procedures that load the business, its month and the demo
// check before they add: run a second time they end well and add nothing.
TEST_F(BatchRunTest, TheSampleProceduresCanRunTwice) {
  const fs::path work = CopySample("Truvesca", dir_);
  auto files = [&] {
    std::string all;
    for (const char* f : {"clientes.FD", "articulos.FD", "albara_ventas.FD", "lineas_albaran.FD", "facturas.FD",
                          "registro.FD"})
      all += std::string(f) + ":" + ReadFile(work / f) + "\n";
    return all;
  };
  for (const char* procedure : {"mes.prx", "demo.prx"}) {
    SCOPED_TRACE(procedure);
    RunResult r = RunScript(TRUVESCA_EXE, work, std::string("PrcExec ") + procedure + "\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string once = files();
    r = RunScript(TRUVESCA_EXE, work, std::string("PrcExec ") + procedure + "\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err.find("Clave Repetida"), std::string::npos) << r.err;
    EXPECT_EQ(files(), once);
  }
  // Twelve customers of the business and the demo's two.
  EXPECT_EQ(trsample::Records(work / "clientes.FD", trsample::kCustomers).size(), 14u);
}

// Pelmora's first menu procedure (demo.prx: the depreciation table, then the
// demo chart and journal) on the sample year that a terminal run loads first,
// and on its own books a second time: it ends well, writes its table and
// adds nothing to books that hold accounts.
TEST_F(BatchRunTest, PelmorasDemoAddsNothingToBooksThatHoldAccounts) {
  for (const char* first : {"ejercicio.prx", "demo.prx"}) {
    SCOPED_TRACE(first);
    const fs::path work = CopySample("Pelmora", dir_ / first);
    RunResult r = RunScript(PELMORA_EXE, work, std::string("PrcExec ") + first + "\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string chart = ReadFile(work / "cuentas.FD"), journal = ReadFile(work / "diario.FD");
    ASSERT_FALSE(chart.empty());
    fs::remove(work / "DEMO.TXT");
    r = RunScript(PELMORA_EXE, work, "PrcExec demo.prx\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err.find("Clave Repetida"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(work / "cuentas.FD"), chart);
    EXPECT_EQ(ReadFile(work / "diario.FD"), journal);
    EXPECT_NE(ReadFile(work / "DEMO.TXT").find("CUADRO DE AMORTIZACI"), std::string::npos);
  }
}

// A month's invoicing run of truvesca's sample from a script: every note
// with a pay method goes into one invoice of its customer and pay method,
// numbered on from the invoices that exist; each invoice's header holds the
// base, VAT and total worked out in the test from its notes, and has one
// registry record and one payment of its total.
TEST_F(BatchRunTest, AMonthsInvoicingRunFromAScript) {
  const fs::path work = CopySample("Truvesca", dir_);
  RunResult r = RunScript(TRUVESCA_EXE, work, "PrcExec mes.prx\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // More notes of the month at 21, 10 and 4 %, several to an invoice.
  {
    std::ofstream extra(work.parent_path() / "apps" / "extra.prx", std::ios::binary);
    extra << "FILESEL('albara_ventas;2')\r\n"
             "L$='301;20240203;24;01;21;118.35|302;20240210;24;01;10;45.05|303;20240211;24;01;4;19.99|'\r\n"
             "L$=L$+'304;20240215;25;02;10;33.33|305;20240216;25;02;10;66.67|306;20240226;28;02;4;12.49|'\r\n"
             "L$=L$+'307;20240227;28;02;21;0.05|308;20240228;28;02;10;0.05'\r\n"
             "N=0\r\n"
             "DO_WHILE N<8\r\n"
             "N=N+1\r\n"
             "A$=FN$PARM(L$;N;124)\r\n"
             "FILELOCATE('NEW';albara_ventas)\r\n"
             "ALBARAN{4}=FN#VALN(FN$PARM(A$;1;59))\r\n"
             "FECHA{4}=FN$PARM(A$;2;59)\r\n"
             "CLIENTE{4}=FN#VALN(FN$PARM(A$;3;59))\r\n"
             "FPAGO{4}=FN$PARM(A$;4;59)\r\n"
             "IVA{4}=FN#VALN(FN$PARM(A$;5;59))\r\n"
             "BASE{4}=FN#VALN(FN$PARM(A$;6;59))\r\n"
             "RC_INSERT 'albara_ventas'\r\n"
             "LOOP\r\n"
             "FILESEL('RESTORE')\r\n";
  }
  r = RunScript(TRUVESCA_EXE, work, "PrcExec extra.prx\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const size_t old_invoices = trsample::Records(work / "facturas.FD", trsample::kInvoices).size();
  r = RunScript(TRUVESCA_EXE, work, "AcceptRun TRFAC,1,60,14\n'20240201','20240229','1','','','0'\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.rfind("truvesca: Proceso Completado Satisfactoriamente", 0), 0u) << r.err;

  auto fields = [](const std::string& record) { return trsample::Fields(record, 11); };
  auto cents = trsample::Cents;
  // Notes: number, date, customer, pay method, base, VAT %, invoice.
  std::map<std::string, std::vector<std::string>> invoiced;  // invoice -> its notes
  int open = 0;
  for (const std::string& n : trsample::Records(work / "albara_ventas.FD", trsample::kNotes)) {
    const std::vector<std::string> f = fields(n);
    if (f[1] < "20240201" || f[1] > "20240229") continue;
    if (f[3].empty()) {
      EXPECT_EQ(f[6], "") << "a note without a pay method stays open: " << n;
      ++open;
      continue;
    }
    ASSERT_FALSE(f[6].empty()) << n;
    invoiced[f[6]].push_back(n);
  }
  EXPECT_EQ(open, 1);
  ASSERT_EQ(invoiced.size(), 6u);
  size_t notes_invoiced = 0;
  for (const auto& [invoice, notes] : invoiced) notes_invoiced += notes.size();
  EXPECT_EQ(notes_invoiced, 12u);

  // Each invoice's base, VAT and total worked out here from its notes: a
  // note's lines at their own rates (a note without lines at the note's
  // rate), the bases added rate by rate, each rate's VAT rounded to cents
  // (half away from zero), then added.
  std::map<std::string, std::map<long, long>> note_lines;  // note -> rate -> base
  for (const std::string& l : trsample::Records(work / "lineas_albaran.FD", trsample::kNoteLines)) {
    const std::vector<std::string> f = trsample::Fields(l, 9);
    if (f[1].empty()) continue;  // the note's header
    note_lines[f[0]][std::stol(f[8])] += std::lround(std::atof(f[3].c_str()) * std::atof(f[4].c_str()) * 100);
  }
  std::map<std::string, std::array<long, 3>> expected;  // invoice -> base, VAT, total
  for (const auto& [invoice, notes] : invoiced) {
    std::map<long, long> base_by_rate;
    for (const std::string& n : notes) {
      const auto lines = note_lines.find(fields(n)[0]);
      if (lines == note_lines.end()) {
        base_by_rate[std::stol(fields(n)[5])] += cents(fields(n)[4]);
        continue;
      }
      for (const auto& [rate, base] : lines->second) base_by_rate[rate] += base;
    }
    long base = 0, vat = 0;
    for (const auto& [rate, b] : base_by_rate) {
      base += b;
      vat += (b * rate + 50) / 100;
    }
    expected[invoice] = {base, vat, base + vat};
  }

  // Invoices: series, number, line, customer, note, date, base, VAT, total.
  std::map<std::string, long> line_totals, header_totals;
  size_t headers = 0;
  for (const std::string& i : trsample::Records(work / "facturas.FD", trsample::kInvoices)) {
    const std::vector<std::string> f = fields(i);
    const std::string invoice = f[0] + f[1];
    if (!invoiced.count(invoice)) continue;
    EXPECT_EQ(cents(f[6]) + cents(f[7]), cents(f[8])) << i;
    if (f[2].empty()) {
      EXPECT_EQ((std::array<long, 3>{cents(f[6]), cents(f[7]), cents(f[8])}), expected[invoice]) << i;
      header_totals[invoice] = cents(f[8]);
      ++headers;
    } else {
      line_totals[invoice] += cents(f[8]);
    }
  }
  EXPECT_EQ(headers, invoiced.size());
  EXPECT_EQ(trsample::Records(work / "facturas.FD", trsample::kInvoices).size(),
            old_invoices + headers + notes_invoiced) << "a line per note";
  for (const auto& [invoice, total] : header_totals)
    EXPECT_LE(std::labs(line_totals[invoice] - total), 1) << invoice << ": the lines' rounding";
  std::map<std::string, long> registry, payments;
  for (const std::string& g : trsample::Records(work / "registro.FD", trsample::kRegistry)) {
    const std::vector<std::string> f = fields(g);
    registry[f[0] + f[1]] = cents(f[4]);
  }
  for (const std::string& p : trsample::Records(work / "vencimientos.FD", trsample::kPayments)) {
    const std::vector<std::string> f = fields(p);
    payments[f[0] + f[1]] += cents(f[4]);
  }
  for (const auto& [invoice, total] : header_totals) {
    EXPECT_EQ(registry[invoice], total) << invoice;
    EXPECT_EQ(payments[invoice], total) << invoice;
  }
  EXPECT_EQ(ReadFile(work / "TRFSTAT.DAT"), "0");
}

}  // namespace
}  // namespace eng::test
