// The keyed data file against SQLite on the same work: a file of 100,000
// records with two keys (CODE; NAME then CODE), measured in four phases:
//   add       every record added to an empty file, in random key order
//   locate    every record located by key 1, and again by key 2 (random order)
//   walk      every record read in key-1 order
//   rewrite   10% of the records rewritten, each changing key 2
// Each phase opens its file and closes it inside the timing. Two pairs run:
// the data file held exclusively against SQLite set up for a program that
// has its database alone, and the data file opened shared (each change
// under the change lock, each locate taking up other programs' changes)
// against SQLite set up for several programs (see "SQLite" below). Each
// runs five times (the shared pair three), the repetitions of all of them
// interleaved; the medians'
// items per second and the ratios (data file / SQLite, above 1 is faster)
// are printed at the end, by processor time and by elapsed time (which also
// counts the waits for the disk at each sync). Then two processes write and
// read one shared file at once, on each side (see "two processes at once").
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/keyed_workload.h"
#include "data/files/data_file_store.h"

namespace {

using namespace eng;

constexpr uint32_t kRecords = 100'000;
constexpr uint32_t kRewrites = kRecords / 10;
// The adds of the two-process run (SQLite's shared adds are slow).
constexpr uint32_t kTwoAdds = kRecords / 5;
// The workload of bench::MakeKeyedWorkload, and the folder of the files.
struct Workload : bench::KeyedWorkload {
  std::string folder;
};

using bench::Field;

Workload& Work() {
  static Workload w = [] {
    Workload w;
    static_cast<bench::KeyedWorkload&>(w) = bench::MakeKeyedWorkload(kRecords);
    const char* tmp = std::getenv("TMPDIR");
    std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench-data-XXXXXX";
    if (!::mkdtemp(base.data())) std::abort();
    w.folder = base;
    return w;
  }();
  return w;
}

DataFileLayout Layout() { return bench::KeyedLayout(); }

DataFileNames Names(const std::string& base) {
  const std::string p = Work().folder + "/" + base;
  return DataFileNames{p + ".FD", p + ".DIR", ""};
}

void RemovePair(const std::string& base) {
  std::filesystem::remove(Names(base).records);
  std::filesystem::remove(Names(base).index);
}

// The open flags of a run: the file held exclusively (one program has it),
// or opened shared (other programs may write it: every change under the
// change lock).
uint8_t OpenFlags(const benchmark::State& state) { return state.range(1) ? 0 : kOpenExclusive; }

// The file the reading phases use, built once and closed, and its copy that
// the rewrite phases change (so that the reading phases, in whatever order
// they run, find every record as it was added).
void Built() {
  static bool built = [] {
    RemovePair("built");
    DataFileStore s;
    if (s.Open(Names("built"), Layout(), kOpenExclusive) != kOk) std::abort();
    for (const std::string& r : Work().records)
      if (s.Add(r, 1, nullptr) != kOk) std::abort();
    if (s.Close() != kOk) std::abort();
    RemovePair("rewritten");
    std::filesystem::copy_file(Names("built").records, Names("rewritten").records);
    std::filesystem::copy_file(Names("built").index, Names("rewritten").index);
    return true;
  }();
  (void)built;
}

// What round `round` of the rewrite phase writes into a record: key 2 (NAME)
// changes, and AMOUNT.
std::string RewrittenName(int round, const std::string& record) {
  return Field("RW" + std::to_string(round) + record.substr(12, 9), 24);
}
std::string RewrittenAmount(int round, uint32_t i) { return Field(std::to_string(round * 100 + i % 7) + ".50", 16); }

// ---- the data file ----
// Every phase opens the file and closes it (saving a changed index and
// syncing both files) inside the timing.

// Adds the records [from, to) of the workload; false on a failure.
bool AddRange(const std::string& base, uint8_t flags, size_t from, size_t to) {
  DataFileStore f;
  if (f.Open(Names(base), Layout(), flags) != kOk) return false;
  bool ok = true;
  for (size_t i = from; i < to && ok; ++i) ok = f.Add(Work().records[i], 1, nullptr) == kOk;
  return f.Close() == kOk && ok;
}

void EngineAdd(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    RemovePair("add");
    state.ResumeTiming();
    if (!AddRange("add", OpenFlags(state), 0, kRecords)) state.SkipWithError("add");
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
}

// The key values of the locate order in key k.
const std::vector<std::string>& LocateValues(uint16_t key) {
  static std::vector<std::string> values[3];
  std::vector<std::string>& v = values[key];
  if (v.empty()) {
    const DataFileLayout layout = Layout();
    for (uint32_t i : Work().locate_order) v.push_back(layout.Key(key).ValueOf(Work().records[i].data()));
  }
  return v;
}

// Locates every value in key k; false when one is not found.
bool LocateAll(const std::string& base, uint8_t flags, uint16_t key, std::string& out) {
  DataFileStore f;
  if (f.Open(Names(base), Layout(), flags) != kOk) return false;
  bool ok = true;
  for (const std::string& v : LocateValues(key)) {
    NdxResult r = f.Locate(key, v, &out);
    if (r.position != kNdxFound || r.error) ok = false;
  }
  return f.Close() == kOk && ok;
}

void EngineLocate(benchmark::State& state) {
  const uint16_t key = uint16_t(state.range(0));
  Built();
  LocateValues(key);
  std::string out;
  for (auto _ : state) {
    if (!LocateAll("built", OpenFlags(state), key, out)) state.SkipWithError("locate");
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
}

void EngineWalk(benchmark::State& state) {
  Built();
  std::string out;
  for (auto _ : state) {
    DataFileStore f;
    if (f.Open(Names("built"), Layout(), OpenFlags(state)) != kOk) state.SkipWithError("open");
    uint32_t n = 0;
    for (NdxResult r = f.Move(1, kNdxFirst, &out); r.position == kNdxFound; r = f.Move(1, kNdxNext, &out)) ++n;
    if (n != kRecords) state.SkipWithError("walk");
    benchmark::DoNotOptimize(out);
    if (f.Close() != kOk) state.SkipWithError("close");
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
}

// Rewrites the records rewrite_set[from, to) as round `round` does.
bool RewriteRange(const std::string& base, uint8_t flags, int round, size_t from, size_t to) {
  DataFileStore f;
  if (f.Open(Names(base), Layout(), flags) != kOk) return false;
  std::string out;
  bool ok = true;
  for (size_t k = from; k < to && ok; ++k) {
    const uint32_t i = Work().rewrite_set[k];
    NdxResult r = f.Locate(1, Work().records[i].substr(0, 10), &out);
    if (r.position != kNdxFound || r.error) {
      ok = false;
      break;
    }
    out.replace(10, 24, RewrittenName(round, out));
    out.replace(48, 16, RewrittenAmount(round, i));
    ok = f.Rewrite(r.recno, out, 1) == kOk;
  }
  return f.Close() == kOk && ok;
}

void EngineRewrite(benchmark::State& state) {
  Built();
  static int round = 0;
  for (auto _ : state) {
    ++round;
    if (!RewriteRange("rewritten", OpenFlags(state), round, 0, kRewrites)) state.SkipWithError("rewrite");
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRewrites);
}

// ---- SQLite ----
// Two sets of settings, each timed with its open, as on the other side:
//   alone   (beside the exclusive data file) what a program that has its
//           database to itself would choose: exclusive locking, WAL with a
//           sync per commit, and every phase (reads too) in one transaction;
//   shared  (beside the shared data file) what several programs on one
//           database would use: WAL with normal locking, every change its own
//           transaction and every read outside any long one (each locate a
//           statement of its own), synchronous=NORMAL (no sync per commit,
//           as a shared change of the data file is not synced either), a
//           busy wait for the other writers.
// Both: a page cache for the whole database, the key as the primary key of
// a table without rowid, key 2 as an index.

void Check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::abort();
  }
}

void Exec(sqlite3* db, const char* sql) { Check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db); }

sqlite3* OpenDb(const std::string& base, bool shared) {
  sqlite3* db = nullptr;
  Check(sqlite3_open((Work().folder + "/" + base + ".db").c_str(), &db), db);
  if (shared) {
    sqlite3_busy_timeout(db, 60'000);
    Exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA cache_size=-262144;"
             "PRAGMA temp_store=MEMORY;");
  } else {
    Exec(db,
         "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
         "PRAGMA cache_size=-262144; PRAGMA temp_store=MEMORY;");
  }
  return db;
}

bool SharedRun(const benchmark::State& state) { return state.range(1) != 0; }

// A phase's work inside one transaction when the database is had alone;
// shared, every statement is its own.
void Begin(sqlite3* db, bool shared) {
  if (!shared) Exec(db, "BEGIN");
}
void Commit(sqlite3* db, bool shared) {
  if (!shared) Exec(db, "COMMIT");
}

void RemoveDb(const std::string& base) {
  for (const char* ext : {".db", ".db-wal", ".db-shm"}) std::filesystem::remove(Work().folder + "/" + base + ext);
}

void CreateTable(sqlite3* db) {
  Exec(db,
       "CREATE TABLE IF NOT EXISTS t(code TEXT PRIMARY KEY, name TEXT, city TEXT, amount TEXT) WITHOUT ROWID;"
       "CREATE INDEX IF NOT EXISTS k2 ON t(name, code);");
}

void Bind(sqlite3_stmt* st, int i, const std::string& r, size_t at, size_t n) {
  sqlite3_bind_text(st, i, r.data() + at, int(n), SQLITE_STATIC);
}

// Inserts the records [from, to) of the workload.
void InsertRange(sqlite3* db, bool shared, size_t from, size_t to) {
  sqlite3_stmt* st;
  Check(sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?1,?2,?3,?4)", -1, &st, nullptr), db);
  Begin(db, shared);
  for (size_t i = from; i < to; ++i) {
    const std::string& r = Work().records[i];
    Bind(st, 1, r, 0, 10);
    Bind(st, 2, r, 10, 24);
    Bind(st, 3, r, 34, 14);
    Bind(st, 4, r, 48, 16);
    Check(sqlite3_step(st), db);
    sqlite3_reset(st);
  }
  Commit(db, shared);
  sqlite3_finalize(st);
}

// The database of the reading phases and its copy for the rewrite phases.
void BuiltDb() {
  static bool built = [] {
    for (const char* base : {"built", "rewritten"}) {
      RemoveDb(base);
      sqlite3* db = OpenDb(base, false);
      CreateTable(db);
      InsertRange(db, false, 0, kRecords);
      sqlite3_close(db);
    }
    return true;
  }();
  (void)built;
}

// The row's four columns into one record, as the data file reads one.
void ReadRow(sqlite3_stmt* st, std::string& out) {
  out.clear();
  for (int c = 0; c < 4; ++c)
    out.append(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), size_t(sqlite3_column_bytes(st, c)));
}

void SqliteAdd(benchmark::State& state) {
  const bool shared = SharedRun(state);
  for (auto _ : state) {
    state.PauseTiming();
    RemoveDb("add");
    state.ResumeTiming();
    sqlite3* db = OpenDb("add", shared);
    CreateTable(db);
    InsertRange(db, shared, 0, kRecords);
    sqlite3_close(db);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
}

// Locates the records of `order` by key 1 (or by key 2); false when one is
// missing.
bool LocateAll(sqlite3* db, bool shared, bool by_name, const std::vector<uint32_t>& order, std::string& out) {
  sqlite3_stmt* st;
  Check(sqlite3_prepare_v2(db,
                           by_name ? "SELECT code,name,city,amount FROM t WHERE name=?1 AND code=?2"
                                   : "SELECT code,name,city,amount FROM t WHERE code=?1",
                           -1, &st, nullptr),
        db);
  bool ok = true;
  Begin(db, shared);
  for (uint32_t i : order) {
    const std::string& r = Work().records[i];
    if (by_name) {
      Bind(st, 1, r, 10, 24);
      Bind(st, 2, r, 0, 10);
    } else {
      Bind(st, 1, r, 0, 10);
    }
    if (sqlite3_step(st) != SQLITE_ROW) ok = false;
    else ReadRow(st, out);
    sqlite3_reset(st);
  }
  Commit(db, shared);
  sqlite3_finalize(st);
  return ok;
}

void SqliteLocate(benchmark::State& state) {
  const bool by_name = state.range(0) == 2, shared = SharedRun(state);
  BuiltDb();
  std::string out;
  for (auto _ : state) {
    sqlite3* db = OpenDb("built", shared);
    if (!LocateAll(db, shared, by_name, Work().locate_order, out)) state.SkipWithError("locate");
    benchmark::DoNotOptimize(out);
    sqlite3_close(db);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
}

void SqliteWalk(benchmark::State& state) {
  const bool shared = SharedRun(state);
  BuiltDb();
  std::string out;
  for (auto _ : state) {
    sqlite3* db = OpenDb("built", shared);
    sqlite3_stmt* st;
    Check(sqlite3_prepare_v2(db, "SELECT code,name,city,amount FROM t ORDER BY code", -1, &st, nullptr), db);
    Begin(db, shared);
    uint32_t n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      ReadRow(st, out);
      ++n;
    }
    sqlite3_reset(st);
    Commit(db, shared);
    if (n != kRecords) state.SkipWithError("walk");
    benchmark::DoNotOptimize(out);
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
}

// Rewrites the records rewrite_set[from, to) as round `round` does.
bool RewriteRange(sqlite3* db, bool shared, int round, size_t from, size_t to) {
  std::string out, name, amount;
  sqlite3_stmt* get;
  sqlite3_stmt* put;
  Check(sqlite3_prepare_v2(db, "SELECT code,name,city,amount FROM t WHERE code=?1", -1, &get, nullptr), db);
  Check(sqlite3_prepare_v2(db, "UPDATE t SET name=?1, amount=?2 WHERE code=?3", -1, &put, nullptr), db);
  bool ok = true;
  Begin(db, shared);
  for (size_t k = from; k < to && ok; ++k) {
    const uint32_t i = Work().rewrite_set[k];
    const std::string& r = Work().records[i];
    Bind(get, 1, r, 0, 10);
    if (sqlite3_step(get) != SQLITE_ROW) ok = false;
    else ReadRow(get, out);
    sqlite3_reset(get);
    if (!ok) break;
    name = RewrittenName(round, out);
    amount = RewrittenAmount(round, i);
    sqlite3_bind_text(put, 1, name.data(), int(name.size()), SQLITE_STATIC);
    sqlite3_bind_text(put, 2, amount.data(), int(amount.size()), SQLITE_STATIC);
    Bind(put, 3, r, 0, 10);
    Check(sqlite3_step(put), db);
    sqlite3_reset(put);
  }
  Commit(db, shared);
  sqlite3_finalize(get);
  sqlite3_finalize(put);
  return ok;
}

void SqliteRewrite(benchmark::State& state) {
  const bool shared = SharedRun(state);
  BuiltDb();
  static int round = 0;
  for (auto _ : state) {
    ++round;
    sqlite3* db = OpenDb("rewritten", shared);
    if (!RewriteRange(db, shared, round, 0, kRewrites)) state.SkipWithError("rewrite");
    sqlite3_close(db);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRewrites);
}

// ---- two processes at once ----
// Each side's shared settings, with the work of one phase split between two
// processes released at the same moment (adds: the first 20,000 records of
// the workload into an empty file; locates: each process locates every
// record; rewrites: the 10% of the rewrite phase), against one process doing
// all of it; the figures are items per
// second of elapsed time from the release to the end of the last process.
// After every run the file is read back: every record either process added
// or rewrote must be there as written.

// Runs work(part) in `parts` child processes released together: the seconds
// from the release to the end of the last, or -1 when one failed.
double InProcesses(int parts, const std::function<bool(int part)>& work) {
  int gate[2];
  if (::pipe(gate) != 0) return -1;
  std::fflush(nullptr);
  std::vector<pid_t> children;
  for (int p = 0; p < parts; ++p) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(gate[1]);
      char c;
      while (::read(gate[0], &c, 1) < 0 && errno == EINTR) {
      }
      ::_exit(work(p) ? 0 : 1);
    }
    if (pid > 0) children.push_back(pid);
  }
  ::close(gate[0]);
  const auto start = std::chrono::steady_clock::now();
  ::close(gate[1]);  // the children's reads end together
  bool ok = children.size() == size_t(parts);
  for (pid_t c : children) {
    int st = 0;
    while (::waitpid(c, &st, 0) < 0 && errno == EINTR) {
    }
    ok = ok && WIFEXITED(st) && WEXITSTATUS(st) == 0;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return ok ? seconds : -1;
}

// The part's share [from, to) of n items.
std::pair<size_t, size_t> Share(size_t n, int part, int parts) {
  return {n * size_t(part) / size_t(parts), n * size_t(part + 1) / size_t(parts)};
}

// Whether the first n records of the workload, and no others, are in the
// file as added.
bool DataFileHoldsAll(const std::string& base, uint32_t n) {
  DataFileStore f;
  if (f.Open(Names(base), Layout(), 0) != kOk) return false;
  std::string out;
  bool ok = f.Index().LiveCount() == int32_t(n);
  for (uint32_t i = 0; i < n && ok; ++i)
    ok = f.Locate(1, Work().records[i].substr(0, 10), &out).position == kNdxFound && out == Work().records[i];
  return f.Close() == kOk && ok;
}

bool DbHoldsAll(const std::string& base, uint32_t n) {
  sqlite3* db = OpenDb(base, true);
  sqlite3_stmt* st;
  Check(sqlite3_prepare_v2(db, "SELECT count(*) FROM t", -1, &st, nullptr), db);
  bool ok = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int64(st, 0) == int64_t(n);
  sqlite3_finalize(st);
  std::vector<uint32_t> first(n);
  for (uint32_t i = 0; i < n; ++i) first[i] = i;
  std::string out;
  ok = ok && LocateAll(db, true, false, first, out);
  sqlite3_close(db);
  return ok;
}

// The name the rewrite of round `round` left in record i: "RW" and the round.
bool RewrittenBy(const std::string& record, int round) {
  const std::string mark = "RW" + std::to_string(round);
  return record.compare(10, mark.size(), mark) == 0;
}

bool DataFileRewritten(const std::string& base, int round) {
  DataFileStore f;
  if (f.Open(Names(base), Layout(), 0) != kOk) return false;
  std::string out;
  bool ok = true;
  for (uint32_t i : Work().rewrite_set)
    ok = ok && f.Locate(1, Work().records[i].substr(0, 10), &out).position == kNdxFound && RewrittenBy(out, round);
  return f.Close() == kOk && ok;
}

bool DbRewritten(const std::string& base, int round) {
  sqlite3* db = OpenDb(base, true);
  sqlite3_stmt* st;
  Check(sqlite3_prepare_v2(db, "SELECT code,name,city,amount FROM t WHERE code=?1", -1, &st, nullptr), db);
  std::string out;
  bool ok = true;
  for (uint32_t i : Work().rewrite_set) {
    Bind(st, 1, Work().records[i], 0, 10);
    ok = ok && sqlite3_step(st) == SQLITE_ROW;
    if (ok) ReadRow(st, out);
    ok = ok && RewrittenBy(out, round);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return ok;
}

struct TwoRun {
  const char* phase;
  double items_one, items_two;  // the items the work has in one and in two processes
  // Runs the phase in `parts` processes on one side (0 the data file, 1
  // SQLite) and checks the file afterwards: the seconds, or -1.
  std::function<double(int side, int parts, int round)> run;
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Returns false when a run lost or changed what it should not have.
bool TwoProcesses(int rounds) {
  Built();
  BuiltDb();
  LocateValues(1);
  const std::vector<TwoRun> runs = {
      {"add", kTwoAdds, kTwoAdds,
       [](int side, int parts, int) {
         side ? RemoveDb("two") : RemovePair("two");
         if (side) {  // the table exists before the writers come
           sqlite3* db = OpenDb("two", true);
           CreateTable(db);
           sqlite3_close(db);
         }
         double t = InProcesses(parts, [&](int p) {
           auto [from, to] = Share(kTwoAdds, p, parts);
           if (!side) return AddRange("two", 0, from, to);
           sqlite3* db = OpenDb("two", true);
           InsertRange(db, true, from, to);
           return sqlite3_close(db) == SQLITE_OK;
         });
         return t > 0 && (side ? DbHoldsAll("two", kTwoAdds) : DataFileHoldsAll("two", kTwoAdds)) ? t : -1;
       }},
      {"locate_key1", kRecords, 2.0 * kRecords,
       [](int side, int parts, int) {
         return InProcesses(parts, [&](int) {
           std::string out;
           if (!side) return LocateAll("built", 0, 1, out);
           sqlite3* db = OpenDb("built", true);
           const bool ok = LocateAll(db, true, false, Work().locate_order, out);
           return sqlite3_close(db) == SQLITE_OK && ok;
         });
       }},
      {"rewrite_10pct", kRewrites, kRewrites,
       [](int side, int parts, int round) {
         double t = InProcesses(parts, [&](int p) {
           auto [from, to] = Share(kRewrites, p, parts);
           if (!side) return RewriteRange("rewritten", 0, round, from, to);
           sqlite3* db = OpenDb("rewritten", true);
           const bool ok = RewriteRange(db, true, round, from, to);
           return sqlite3_close(db) == SQLITE_OK && ok;
         });
         return t > 0 && (side ? DbRewritten("rewritten", round) : DataFileRewritten("rewritten", round)) ? t : -1;
       }},
  };
  std::printf("\nTwo processes at once on one file opened shared, against one process doing the same work\n"
              "(items per second of elapsed time, medians of %d rounds, the sides interleaved):\n",
              rounds);
  std::printf("%-14s %12s %12s %6s %12s %12s %6s %10s\n", "phase", "datafile 1", "datafile 2", "scale", "sqlite 1",
              "sqlite 2", "scale", "2 at once");
  std::printf("%-14s %12s %12s %6s %12s %12s %6s %10s\n", "", "process", "processes", "", "process", "processes",
              "", "data:sql");
  std::printf("%-14s %12s %12s %6s %12s %12s %6s %10s\n", "goal", "", "", "", "", "", "", ">= 2");
  bool whole = true;
  int round = 1000;  // four digits: no round's mark begins another's
  for (const TwoRun& r : runs) {
    std::vector<double> rate[2][2];
    for (int k = 0; k < rounds; ++k) {
      for (int parts = 1; parts <= 2; ++parts) {
        for (int side = 0; side < 2; ++side) {
          const double t = r.run(side, parts, ++round);
          if (t <= 0) {
            std::printf("%s: %s in %d process(es) failed or lost records\n", r.phase, side ? "SQLite" : "data file",
                        parts);
            whole = false;
            continue;
          }
          rate[side][parts - 1].push_back((parts == 1 ? r.items_one : r.items_two) / t);
        }
      }
    }
    const double d1 = Median(rate[0][0]), d2 = Median(rate[0][1]), q1 = Median(rate[1][0]), q2 = Median(rate[1][1]);
    std::printf("%-14s %12.0f %12.0f %6.2f %12.0f %12.0f %6.2f %10.2f\n", r.phase, d1, d2, d1 > 0 ? d2 / d1 : 0, q1, q2,
                q1 > 0 ? q2 / q1 : 0, q2 > 0 ? d2 / q2 : 0);
  }
  std::printf("nothing lost: %s\n", whole ? "every record both processes added or rewrote was found as written"
                                          : "NO (see above)");
  return whole;
}

// Keeps items per second by benchmark name for the ratio table: by
// processor time, and by elapsed time.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      auto it = r.counters.find("items_per_second");
      if (it != r.counters.end() && r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        rates[r.run_name.str()] = it->second.value;
        const double real = r.GetAdjustedRealTime();
        if (real > 0) wall_rates[r.run_name.str()] = it->second.value * r.GetAdjustedCPUTime() / real;
      }
    }
  }
  std::map<std::string, double> rates, wall_rates;
};

}  // namespace

int main(int argc, char** argv) {
  // The repetitions of the two sides run interleaved, so that a passing load
  // on the machine weighs on both alike.
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.push_back(interleave.data());
  int count = int(args.size());
  benchmark::Initialize(&count, args.data());
  Work();
  struct Row {
    const char* phase;
    std::string names[4];  // exclusive, SQLite alone, shared, SQLite shared
  };
  std::vector<Row> rows;
  // The shared pair runs fewer times: SQLite's shared adds take seconds.
  auto add = [&](const std::string& name, auto fn, int64_t key, int64_t shared) {
    const int repetitions = shared ? 3 : 5;
    benchmark::RegisterBenchmark(name.c_str(), fn)
        ->Args({key, shared})
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
    return name + "/" + std::to_string(key) + "/" + std::to_string(shared) + "/iterations:1/repeats:" +
           std::to_string(repetitions);
  };
  auto four = [&](const char* phase, auto engine, auto sqlite, int64_t key) {
    std::string p(phase);
    rows.push_back({phase,
                    {add("datafile/" + p, engine, key, 0), add("sqlite/" + p, sqlite, key, 0),
                     add("datafile_shared/" + p, engine, key, 1), add("sqlite_shared/" + p, sqlite, key, 1)}});
  };
  four("add", EngineAdd, SqliteAdd, 0);
  four("locate_key1", EngineLocate, SqliteLocate, 1);
  four("locate_key2", EngineLocate, SqliteLocate, 2);
  four("walk_key1", EngineWalk, SqliteWalk, 0);
  four("rewrite_10pct", EngineRewrite, SqliteRewrite, 0);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  // Medians of the repetitions; ratios above 1 are faster than SQLite.
  std::printf("\nItems per second (medians of 5 exclusive, 3 shared; ratios above 1 are faster than SQLite):\n"
              "the data file held exclusively against SQLite alone, and opened shared against SQLite shared\n"
              "(see the top of bench_data_files.cpp)\n");
  std::printf("%-14s %12s %12s %12s %12s %9s %9s %9s %9s\n", "phase", "exclusive", "sqlite", "shared", "sqlite",
              "excl:sql", "shrd:sql", "excl:sql", "shrd:sql");
  std::printf("%-14s %12s %12s %12s %12s %9s %9s %9s %9s\n", "", "", "alone", "", "shared", "(cpu)", "(cpu)",
              "(elapsed)", "(elapsed)");
  std::printf("%-14s %12s %12s %12s %12s %9s %9s %9s %9s\n", "goal", "", "", "", "", ">= 4", ">= 2", ">= 4", ">= 2");
  for (const Row& r : rows) {
    double cpu[4], wall[4];
    bool all = true;
    for (int i = 0; i < 4; ++i) {
      auto c = reporter.rates.find(r.names[i]);
      auto w = reporter.wall_rates.find(r.names[i]);
      if (c == reporter.rates.end() || w == reporter.wall_rates.end()) all = false;
      else cpu[i] = c->second, wall[i] = w->second;
    }
    if (!all) continue;
    std::printf("%-14s %12.0f %12.0f %12.0f %12.0f %9.2f %9.2f %9.2f %9.2f\n", r.phase, cpu[0], cpu[1], cpu[2],
                cpu[3], cpu[0] / cpu[1], cpu[2] / cpu[3], wall[0] / wall[1], wall[2] / wall[3]);
  }
  const bool whole = TwoProcesses(3);
  std::error_code ec;
  std::filesystem::remove_all(Work().folder, ec);
  benchmark::Shutdown();
  return whole ? 0 : 1;
}
