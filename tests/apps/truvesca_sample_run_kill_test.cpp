// truvesca itself, without a terminal, runs its sample's invoicing run from
// an INPUT script and is killed (SIGKILL) at random moments, round after
// round (fixed seed), with new delivery notes added before each run. After
// each kill the program is started again (its start recovers the session
// and takes back a half-written invoice), and then every invoice the runs
// made is whole — header with its totals, a line per note it took, its
// registry record, its payments, its notes marked with it — or absent with
// its notes open; no invoice number is used twice and the numbers follow on
// without a gap. A last run left alone invoices every open note.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/apps/program_run.h"
#include "tests/apps/sample_copy.h"
#include "tests/apps/truvesca_sample_records.h"
#include "tests/support/temp_folder.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;
using trsample::Records;

constexpr const char* kRunScript = "AcceptRun TRFAC,1,60,14\n'20240201','20240229','1','','','0'\n";

using trsample::Cents;

std::vector<std::string> Fields(const std::string& record) { return trsample::Fields(record, 11); }

class TruvescaSampleRunKillTest : public TempFolderTest {
 protected:
  RunResult RunScript(const std::string& script) {
    std::ofstream(work_ / "script.txt", std::ios::binary) << script;
    return RunProgram(TRUVESCA_EXE, work_, {"/INPUT:script.txt"});
  }

  // Adds `count` notes of February 2024 from number `first` on: customers
  // 21-32, pay methods 01-03 (one note in ten has none and stays open), VAT
  // at 21, 10 or 4 %, bases with cents.
  void AddNotes(int first, int count, std::mt19937& rng) {
    std::string list;
    for (int i = 0; i < count; ++i) {
      const int rates[] = {21, 10, 4};
      char item[96];
      std::snprintf(item, sizeof item, "%d;202402%02d;%d;%s;%d;%d.%02d|", first + i, 1 + int(rng() % 28),
                    21 + int(rng() % 12), rng() % 10 == 0 ? "" : (rng() % 2 ? "01" : "02"), rates[rng() % 3],
                    1 + int(rng() % 900), int(rng() % 100));
      list += "L$=L$+'" + std::string(item) + "'\r\n";
    }
    std::ofstream(work_.parent_path() / "apps" / "notas.prx", std::ios::binary)
        << "FILESEL('albara_ventas;2')\r\nL$=''\r\n" << list << "N=0\r\nDO_WHILE N<" << count
        << "\r\nN=N+1\r\nA$=FN$PARM(L$;N;124)\r\nFILELOCATE('NEW';albara_ventas)\r\n"
           "ALBARAN{4}=FN#VALN(FN$PARM(A$;1;59))\r\nFECHA{4}=FN$PARM(A$;2;59)\r\n"
           "CLIENTE{4}=FN#VALN(FN$PARM(A$;3;59))\r\nFPAGO{4}=FN$PARM(A$;4;59)\r\n"
           "IVA{4}=FN#VALN(FN$PARM(A$;5;59))\r\nBASE{4}=FN#VALN(FN$PARM(A$;6;59))\r\n"
           "RC_INSERT 'albara_ventas'\r\nLOOP\r\nFILESEL('RESTORE')\r\n";
    const RunResult r = RunScript("PrcExec notas.prx\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }

  // Runs the invoicing run and kills it `delay_ms` after its invoice
  // journal has come `invoices` times (on a disk so fast that the journal
  // is not seen: 0.3 s and 0.4 s per invoice after the session opened), unless it ends first.
  // True when the program was killed.
  bool RunAndKill(int invoices, int delay_ms) {
    std::ofstream(work_ / "run.txt", std::ios::binary) << kRunScript;
    const Child c = StartProgram(TRUVESCA_EXE, work_, {"/INPUT:run.txt"}, "kill");
    const fs::path journal = work_ / "facturas.IRJ";
    int status = 0;
    // The clock starts once the session is open: a slow start (a loaded
    // machine) must not turn a kill meant inside an invoice into one before.
    const auto started = std::chrono::steady_clock::now();
    while (ReadFile(work_ / "TRFSTAT.DAT") != "1" && std::chrono::steady_clock::now() < started + std::chrono::seconds(60)) {
      if (::waitpid(c.pid, &status, WNOHANG) == c.pid) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    const auto latest = std::chrono::steady_clock::now() + std::chrono::milliseconds(300 + 400 * invoices);
    int seen = 0;
    bool present = false;
    while (seen < invoices && std::chrono::steady_clock::now() < latest) {
      if (::waitpid(c.pid, &status, WNOHANG) == c.pid) return false;
      const bool now = fs::exists(journal);
      if (now && !present) ++seen;
      present = now;
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    ::kill(c.pid, SIGKILL);
    ::waitpid(c.pid, &status, 0);
    return WIFSIGNALED(status);
  }

  // Every invoice the runs made (those not in `before`) is whole, every note
  // is in one of them or open; the number of open notes with a pay method.
  int CheckInvoices(const std::set<std::string>& before) {
    std::map<std::string, std::vector<std::string>> notes;  // number -> fields
    for (const std::string& r : Records(work_ / "albara_ventas.FD", trsample::kNotes)) {
      const std::vector<std::string> f = Fields(r);
      EXPECT_EQ(notes.count(f[0]), 0u) << "note " << f[0] << " twice";
      notes[f[0]] = f;
    }
    std::map<std::string, std::vector<std::string>> headers;        // invoice -> header fields
    std::map<std::string, std::vector<std::string>> lines_of;       // invoice -> its notes
    std::map<std::string, std::string> invoice_of_line;             // note -> invoice of its line
    for (const std::string& r : Records(work_ / "facturas.FD", trsample::kInvoices)) {
      const std::vector<std::string> f = Fields(r);
      const std::string key = f[0] + f[1];
      if (before.count(key)) continue;
      if (f[2].empty()) {
        EXPECT_EQ(headers.count(key), 0u) << "invoice " << key << " twice";
        headers[key] = f;
        continue;
      }
      lines_of[key].push_back(f[4]);
      EXPECT_EQ(invoice_of_line.count(f[4]), 0u) << "note " << f[4] << " in two invoice lines";
      invoice_of_line[f[4]] = key;
    }
    int open = 0;
    for (const auto& [number, f] : notes) {
      const std::string& invoice = f[6];
      if (invoice.empty() || before.count(invoice)) {
        EXPECT_EQ(invoice_of_line.count(number), 0u) << "note " << number << " is open but in " << invoice_of_line[number];
        if (invoice.empty() && !f[3].empty()) ++open;
        continue;
      }
      EXPECT_TRUE(headers.count(invoice)) << "note " << number << " is marked with " << invoice << ", which has no header";
      EXPECT_EQ(invoice_of_line[number], invoice) << "note " << number;
    }
    for (const auto& [note, invoice] : invoice_of_line)
      EXPECT_TRUE(notes.count(note) && notes[note][6] == invoice) << invoice << " holds note " << note << " unmarked";

    std::map<std::string, int> registry;
    std::map<std::string, long> registry_total, paid;
    for (const std::string& r : Records(work_ / "registro.FD", trsample::kRegistry)) {
      const std::vector<std::string> f = Fields(r);
      if (before.count(f[0] + f[1])) continue;
      ++registry[f[0] + f[1]];
      registry_total[f[0] + f[1]] = Cents(f[4]);
    }
    for (const std::string& r : Records(work_ / "vencimientos.FD", trsample::kPayments)) {
      const std::vector<std::string> f = Fields(r);
      paid[f[0] + f[1]] += Cents(f[4]);
    }
    for (const auto& [invoice, n] : registry) EXPECT_TRUE(headers.count(invoice)) << "a registry record of " << invoice;
    for (const auto& [invoice, total] : paid)
      EXPECT_TRUE(headers.count(invoice) || before.count(invoice)) << "a payment of " << invoice;

    int number = 6;  // the sample's month has F24 0001-0005
    for (const auto& [invoice, h] : headers) {
      SCOPED_TRACE(invoice);
      char want[16];
      std::snprintf(want, sizeof want, "F24%04d", number++);
      EXPECT_EQ(invoice, want) << "the numbers follow on";
      EXPECT_FALSE(lines_of[invoice].empty()) << "a header without lines";
      long base = 0;
      for (const std::string& note : lines_of[invoice]) {
        if (!notes.count(note)) continue;  // told above: a line of a note that is not there
        EXPECT_EQ(notes[note][2], h[3]) << "the note's customer";
        base += Cents(notes[note][4]);
      }
      EXPECT_EQ(Cents(h[6]), base) << "the header's base is its notes'";
      EXPECT_EQ(Cents(h[6]) + Cents(h[7]), Cents(h[8]));
      EXPECT_FALSE(h[9].empty()) << "the VAT by rate";
      EXPECT_FALSE(h[10].empty()) << "the total in words";
      EXPECT_EQ(registry[invoice], 1) << "one registry record";
      EXPECT_EQ(registry_total[invoice], Cents(h[8]));
      EXPECT_EQ(paid[invoice], Cents(h[8])) << "the payments";
    }
    return open;
  }

  fs::path work_;
};

TEST_F(TruvescaSampleRunKillTest, EveryInvoiceIsWholeOrAbsentAfterAKillAndTheNextStart) {
  work_ = CopySample("Truvesca", dir_);
  ASSERT_EQ(RunScript("PrcExec mes.prx\n").exit_code, 0);
  std::set<std::string> before;
  for (const std::string& r : Records(work_ / "facturas.FD", trsample::kInvoices)) before.insert(Fields(r)[0] + Fields(r)[1]);
  ASSERT_EQ(before, (std::set<std::string>{"F240001", "F240002", "F240003", "F240004", "F240005"}));

  std::mt19937 rng(20261212);
  int next_note = 1001;
  int killed = 0, cut_off = 0;
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const int count = 4 + int(rng() % 8);
    AddNotes(next_note, count, rng);
    if (HasFatalFailure()) return;
    next_note += count;
    const int invoices = int(rng() % 4);
    const int delay_ms = int(rng() % 120);
    if (RunAndKill(invoices, delay_ms)) ++killed;
    if (fs::exists(work_ / "facturas.IRJ")) ++cut_off;
    // The next start: the session found open is recovered, the invoice
    // left half-written taken back.
    const RunResult start = RunScript("");
    ASSERT_EQ(start.exit_code, 0) << start.err;
    EXPECT_FALSE(fs::exists(work_ / "facturas.IRJ"));
    EXPECT_EQ(ReadFile(work_ / "TRFSTAT.DAT"), "0");
    CheckInvoices(before);
    if (HasFailure()) return;
  }
  EXPECT_GT(killed, 20) << "most runs were killed before they ended";
  EXPECT_GT(cut_off, 0) << "no kill came in the middle of an invoice";

  // A run left alone invoices every note that is still open.
  const RunResult r = RunScript(kRunScript);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(CheckInvoices(before), 0);
}

}  // namespace
}  // namespace eng::test
