// The month-end invoicing run as a whole program against SQLite doing the
// same reads and writes as a whole program: 600 open delivery notes of 150
// customers (four each) become one invoice per customer, each invoice its
// lines (one per note), its header with the totals, a registry record and
// one or two payments, and its notes marked with the invoice.
//
// Durability is the same on both sides: each invoice is one unit that a
// kill or a power loss leaves whole or absent. The data files write a
// journal (synced) before an invoice's first record and remove it once
// every file's records and index are synced; SQLite runs one transaction
// per invoice with synchronous=FULL and its rollback journal (journal_mode
// DELETE): the journal synced before the database changes, the database
// synced before the journal is deleted, the deletion itself not synced, as
// the data files' journal removal is not.
//
// This program is the driver and, started again by it with a mode, each
// side: "seed-engine"/"seed-sqlite" make the notes in a folder (not timed),
// "run-engine"/"run-sqlite" run the invoicing there (timed from the start
// of the process to its exit, with its processor time from the kernel's
// accounting). Each run must make its 150 invoices of the 600 notes, else
// its side is reported as failed. The rounds interleave the two sides; medians are printed,
// with the ratio (SQLite's time over ours: 1 or more is the goal).
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/store/dyn_strings.h"
#include "core/store/obj_table.h"
#include "core/store/runtime.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/store/var_store.h"
#include "core/text/scratch_arena.h"
#include "data/dict/dict_load.h"
#include "data/records/session_state.h"
#include "tests/apps/truvesca_inv_run_fixture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace eng;
using namespace eng::test::invrun;

constexpr int kCustomers = 150;
constexpr int kNotesEach = 4;
constexpr int kRounds = 5;

// Customer c (0-based): numbers from 1001, clear of the one the sample's
// customer condition refuses.
long CustomerOf(int c) { return 1001 + c; }

// The notes of the month: note i belongs to customer i % 150, so that a
// customer's notes lie apart in the notes file, as a month's do.
std::vector<SampleNote> MonthNotes(std::vector<std::string>* keep) {
  static const char* const items[] = {"TORNILLO", "PAN", "ACEITE", "BROCA", "LIBRO", "TABLERO", "BARNIZ"};
  static const long vats[] = {21, 4, 10};
  keep->clear();
  keep->reserve(kCustomers * kNotesEach);
  std::vector<SampleNote> notes;
  for (int i = 0; i < kCustomers * kNotesEach; ++i) {
    char num[8];
    std::snprintf(num, sizeof num, "N%04d", i + 1);
    keep->push_back(num);
    notes.push_back({nullptr, CustomerOf(i % kCustomers), items[i % 7], long(1 + i % 13), long(95 + (i * 37) % 4000),
                     vats[i % 3]});
  }
  for (size_t i = 0; i < notes.size(); ++i) notes[i].num = (*keep)[i].c_str();
  return notes;
}

int Fail(const char* what, unsigned status) {
  std::fprintf(stderr, "%s: %u\n", what, status);
  return 3;
}

// ---- the data files (the run as the program runs it) ----

Status EngineStart() {
  CoreRuntimeReset();
  MemSetLimits(kArenaProgramKb, 0xFFFF);
  if (Status s = DynStrInit()) return s;
  if (Status s = ObjTableInit()) return s;
  if (Status s = VarInitSystem()) return s;
  if (Status s = DynStrSet(sl::kSettings, sl::kIdentity, StrOf("IRTEST01:Demo"))) return s;
  SysVarSet(kVarPrecis, 2);
  SysVarSet(kVarDx, 2);
  if (Status s = DictLoad(StrOf(""), StrOf("IR"), StrOf(""))) return s;
  if (Status s = SessionStateCheck(1)) return s;
  for (uint16_t f : {kNotas, kFacturas, kRegistro, kCobros}) {
    Status s = DataFileOpen(f, 0);
    if (s != kOk && s != 2) return s;
  }
  return kOk;
}

Status EngineEnd() {
  for (uint16_t f : {kCobros, kRegistro, kFacturas, kNotas}) DataFileClose(f);
  return SessionStateCheck(0);
}

int EngineSeed() {
  WriteDictionary();
  if (Status s = EngineStart()) return Fail("start", s);
  std::vector<std::string> keep;
  if (Status s = SeedNotes(MonthNotes(&keep))) return Fail("seed", s);
  if (Status s = EngineEnd()) return Fail("end", s);
  return 0;
}

int EngineRun() {
  if (Status s = EngineStart()) return Fail("start", s);
  SampleTotals totals;
  truvesca::InvRunResult result;
  if (Status s = truvesca::InvRun(kFiles, SampleWindow(&totals), &result)) return Fail("run", s);
  if (Status s = EngineEnd()) return Fail("end", s);
  if (result.invoices != kCustomers || result.notes != kCustomers * kNotesEach) return Fail("invoices", result.invoices);
  return 0;
}

// ---- SQLite ----

sqlite3* g_db = nullptr;

void Check(int rc) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(g_db));
    std::exit(3);
  }
}

void Exec(const char* sql) { Check(sqlite3_exec(g_db, sql, nullptr, nullptr, nullptr)); }

struct Stmt {
  sqlite3_stmt* st = nullptr;
  explicit Stmt(const char* sql) { Check(sqlite3_prepare_v2(g_db, sql, -1, &st, nullptr)); }
  ~Stmt() { sqlite3_finalize(st); }
  Stmt& Text(int i, const std::string& v) {
    sqlite3_bind_text(st, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Stmt& Int(int i, long long v) {
    sqlite3_bind_int64(st, i, v);
    return *this;
  }
  int Step() {
    const int rc = sqlite3_step(st);
    Check(rc);
    return rc;
  }
  void Done() {
    Step();
    sqlite3_reset(st);
  }
  long long Col(int c) { return sqlite3_column_int64(st, c); }
  std::string ColText(int c) {
    const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
    return p ? p : "";
  }
};

void SqliteOpen() {
  Check(sqlite3_open("invoicing.db", &g_db));
  Exec("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;");
}

int SqliteSeed() {
  SqliteOpen();
  Exec("CREATE TABLE notas(num TEXT PRIMARY KEY, cliente INTEGER, item TEXT, qty INTEGER, price INTEGER,"
       " iva INTEGER, fac TEXT) WITHOUT ROWID;"
       "CREATE TABLE facturas(serie TEXT, num TEXT, n_line INTEGER, cliente INTEGER, nota TEXT, item TEXT,"
       " qty INTEGER, importe INTEGER, iva INTEGER, base INTEGER, cuota INTEGER, total INTEGER, ivas TEXT,"
       " letras TEXT, PRIMARY KEY(serie, num, n_line)) WITHOUT ROWID;"
       "CREATE TABLE registro(serie TEXT, num TEXT, cliente INTEGER, total INTEGER, PRIMARY KEY(serie, num))"
       " WITHOUT ROWID;"
       "CREATE TABLE cobros(serie TEXT, num TEXT, plazo INTEGER, importe INTEGER, PRIMARY KEY(serie, num, plazo))"
       " WITHOUT ROWID;");
  std::vector<std::string> keep;
  Exec("BEGIN");
  {
    Stmt add("INSERT INTO notas VALUES(?1,?2,?3,?4,?5,?6,'')");
    for (const SampleNote& n : MonthNotes(&keep))
      add.Text(1, n.num).Int(2, n.cliente).Text(3, n.item).Int(4, n.qty).Int(5, n.price).Int(6, n.iva).Done();
  }
  Exec("COMMIT");
  return sqlite3_close(g_db) == SQLITE_OK ? 0 : 3;
}

// The same steps as the data files' run: the open notes read in key order,
// customers in numeric order; per invoice, in one transaction, the next
// free number sought, each note read again and its line written, the
// header with the totals by VAT rate and the total in words, the registry
// record, the payments (two at 200.00 or more), the notes marked.
int SqliteInvoices() {
  struct Note {
    std::string num;
    long long cliente;
  };
  std::vector<Note> notes;
  {
    Stmt open("SELECT num, cliente FROM notas WHERE fac = '' ORDER BY num");
    while (open.Step() == SQLITE_ROW) notes.push_back({open.ColText(0), open.Col(1)});
  }
  std::vector<long long> customers;
  for (const Note& n : notes) customers.push_back(n.cliente);
  std::sort(customers.begin(), customers.end());
  customers.erase(std::unique(customers.begin(), customers.end()), customers.end());

  Stmt taken("SELECT 1 FROM facturas WHERE serie=?1 AND num=?2 AND n_line=0");
  Stmt note("SELECT num, cliente, item, qty, price, iva, fac FROM notas WHERE num=?1");
  Stmt line("INSERT INTO facturas(serie,num,n_line,cliente,nota,item,qty,importe,iva)"
            " VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9)");
  Stmt head("INSERT INTO facturas(serie,num,n_line,cliente,base,cuota,total,ivas,letras)"
            " VALUES(?1,?2,0,?3,?4,?5,?6,?7,?8)");
  Stmt reg("INSERT INTO registro VALUES(?1,?2,?3,?4)");
  Stmt pay("INSERT INTO cobros VALUES(?1,?2,?3,?4)");
  Stmt mark("UPDATE notas SET fac=?1 WHERE num=?2");
  const std::string series = "A ";
  long long number = 1;
  int invoices = 0;
  for (long long customer : customers) {
    Exec("BEGIN");
    std::string num;
    for (;; ++number) {
      char text[8];
      std::snprintf(text, sizeof text, "%06lld", number);
      num = text;
      taken.Text(1, series).Text(2, num);
      const bool used = taken.Step() == SQLITE_ROW;
      sqlite3_reset(taken.st);
      if (!used) break;
    }
    long base = 0;
    std::string vat;
    int n_line = 0;
    std::vector<std::string> marked;
    for (const Note& n : notes) {
      if (n.cliente != customer) continue;
      note.Text(1, n.num);
      if (note.Step() != SQLITE_ROW) return Fail("note", 0);
      const long amount = long(note.Col(3) * note.Col(4));
      const long rate = long(note.Col(5));
      line.Text(1, series).Text(2, num).Int(3, ++n_line).Int(4, note.Col(1)).Text(5, note.ColText(0));
      line.Text(6, note.ColText(2)).Int(7, note.Col(3)).Int(8, amount).Int(9, rate);
      sqlite3_reset(note.st);
      line.Done();
      base += amount;
      truvesca::VatAdd(vat, DecValue(rate) * 100, amount);
      marked.push_back(n.num);
    }
    long quota = 0;
    std::string rates;
    for (size_t i = 0; i < truvesca::VatCount(vat); ++i) {
      truvesca::VatTotalEntry e = truvesca::VatEntryAt(vat, i);
      const long q = long((e.total * (e.rate / 100) + 50) / 100);
      quota += q;
      rates += std::to_string(e.rate / 100) + "%:" + std::to_string(e.total) + "/" + std::to_string(q) + ";";
    }
    const long total = base + quota;
    std::string words;
    if (Status s = truvesca::TxtnNumberWords(total, &words)) return Fail("words", s);
    head.Text(1, series).Text(2, num).Int(3, customer).Int(4, base).Int(5, quota).Int(6, total).Text(7, rates);
    head.Text(8, words).Done();
    reg.Text(1, series).Text(2, num).Int(3, customer).Int(4, total).Done();
    const long terms = total >= 20000 ? 2 : 1;
    for (long t = 1; t <= terms; ++t)
      pay.Text(1, series).Text(2, num).Int(3, t).Int(4, terms == 1 ? total : t == 1 ? total / 2 : total - total / 2).Done();
    for (const std::string& m : marked) mark.Text(1, series + num).Text(2, m).Done();
    Exec("COMMIT");
    ++invoices;
    ++number;
  }
  if (invoices != kCustomers) return Fail("invoices", unsigned(invoices));
  return 0;
}

int SqliteRun() {
  SqliteOpen();
  const int rc = SqliteInvoices();
  return rc == 0 && sqlite3_close(g_db) == SQLITE_OK ? 0 : 3;
}

// ---- the driver ----

struct Timing {
  double wall = 0, user = 0, sys = 0;
  bool ok = false;
};

Timing Spawn(const std::string& self, const std::string& mode, const std::string& folder) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string arg0 = self;
  char* argv[] = {arg0.data(), const_cast<char*>(mode.c_str()), nullptr};
  Timing t;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return t;
  int status = 0;
  rusage use{};
  while (::wait4(pid, &status, 0, &use) < 0) {
  }
  t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  t.user = double(use.ru_utime.tv_sec) + use.ru_utime.tv_usec / 1e6;
  t.sys = double(use.ru_stime.tv_sec) + use.ru_stime.tv_usec / 1e6;
  t.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return t;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

int Driver() {
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const char* tmp = std::getenv("TMPDIR");
  std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench-invoicing-XXXXXX";
  if (!::mkdtemp(base.data())) return 3;
  const char* sides[2] = {"engine", "sqlite"};
  std::vector<double> wall[2], user[2], sys[2];
  bool whole = true;
  for (int round = 0; round < kRounds; ++round) {
    for (int side = 0; side < 2; ++side) {
      const std::string folder = base + "/" + sides[side] + std::to_string(round);
      fs::create_directories(folder);
      if (!Spawn(self, std::string("seed-") + sides[side], folder).ok) {
        std::printf("%s: the notes could not be made\n", sides[side]);
        whole = false;
        continue;
      }
      ::sync();  // the seeding's write-back does not run during the timing
      const Timing t = Spawn(self, std::string("run-") + sides[side], folder);
      if (!t.ok) {
        std::printf("%s: the run failed or made the wrong invoices\n", sides[side]);
        whole = false;
        continue;
      }
      wall[side].push_back(t.wall);
      user[side].push_back(t.user);
      sys[side].push_back(t.sys);
      fs::remove_all(folder);
    }
  }
  std::error_code ec;
  fs::remove_all(base, ec);
  std::printf("Invoicing run: %d notes of %d customers into %d invoices, one transaction each, synced\n"
              "(whole programs, medians of %d runs, the sides interleaved)\n",
              kCustomers * kNotesEach, kCustomers, kCustomers, kRounds);
  std::printf("%-12s %10s %10s %10s %12s\n", "side", "elapsed s", "user s", "system s", "ms/invoice");
  for (int side = 0; side < 2; ++side)
    std::printf("%-12s %10.3f %10.3f %10.3f %12.2f\n", side ? "sqlite" : "data files", Median(wall[side]),
                Median(user[side]), Median(sys[side]), Median(wall[side]) * 1000 / kCustomers);
  const double ours = Median(wall[0]), theirs = Median(wall[1]);
  std::printf("ratio (sqlite time / ours, elapsed) %.2f   goal >= 1.00\n", ours > 0 ? theirs / ours : 0);
  return whole ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "seed-engine") return EngineSeed();
  if (mode == "run-engine") return EngineRun();
  if (mode == "seed-sqlite") return SqliteSeed();
  if (mode == "run-sqlite") return SqliteRun();
  if (!mode.empty() && mode.rfind("--benchmark", 0) != 0) {
    std::fprintf(stderr, "usage: %s [seed-engine|run-engine|seed-sqlite|run-sqlite]\n", argv[0]);
    return 2;
  }
  return Driver();
}
