// How the costs grow with the data: the processor time per record at
// 10,000, 100,000 and 1,000,000 records of
//   the data file (held exclusively, two keys, 64-byte records, as in
//     bench_data_files): add into an empty file in random key order, locate
//     every record by key 1 in random order, walk in key-1 order, rewrite
//     10% changing key 2; each phase with its open and close;
//   the text report of the customer list (bench_reports) over every record;
//   the regeneration of the period accumulations (bench_balances) from a
//     journal of that many lines;
// and beside each, the same work of its SQLite peer. A cost that stays flat
// grows in proportion to the data; the last column is the cost per record at
// 1,000,000 over the cost at 10,000 (1.00 is flat; a cost of n log n would
// show as about 1.5 for a search whose comparisons dominate). Each size runs
// in a process of its own, which exits when done; medians of 5 and 3
// repetitions, and one run at 1,000,000.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/books_fixture.h"
#include "bench/keyed_workload.h"
#include "bench/report_fixture.h"
#include "data/files/data_file_store.h"

namespace {

namespace fs = std::filesystem;
using namespace eng;

constexpr int kSizes[] = {10'000, 100'000, 1'000'000};
constexpr int kRepetitions[] = {5, 3, 1};

double CpuNs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The rows of the table: a name and a cost per record at each size, written
// by the children into a pipe as "name size ns" lines.
using Costs = std::map<std::string, std::map<int, double>>;

struct Measure {
  int records;
  int repetitions;
  std::FILE* out;
  // Times work() (which returns false on a failure) on `items` items, each
  // repetition after before() (not timed), and reports the median.
  void Run(const std::string& name, double items, const std::function<void()>& before,
           const std::function<bool()>& work) {
    std::vector<double> ns;
    for (int r = 0; r < repetitions; ++r) {
      if (before) before();
      const double t0 = CpuNs();
      if (!work()) {
        std::fprintf(stderr, "%s at %d records failed\n", name.c_str(), records);
        return;
      }
      ns.push_back((CpuNs() - t0) / items);
    }
    std::fprintf(out, "%s|%d|%.1f\n", name.c_str(), records, Median(ns));
    std::fflush(out);
  }
};

// ---- the data file and SQLite alone ----

using bench::Field;
using Workload = bench::KeyedWorkload;

Workload MakeWorkload(int n) { return bench::MakeKeyedWorkload(uint32_t(n)); }

DataFileLayout Layout() { return bench::KeyedLayout(); }

void DataFiles(Measure& m, const fs::path& folder) {
  const Workload w = MakeWorkload(m.records);
  const double n = m.records, rewrites = m.records / 10;
  const DataFileNames names{(folder / "g.FD").string(), (folder / "g.DIR").string(), ""};
  auto remove = [&] {
    fs::remove(names.records);
    fs::remove(names.index);
  };
  auto add_all = [&] {
    DataFileStore f;
    bool ok = f.Open(names, Layout(), kOpenExclusive) == kOk;
    for (size_t i = 0; i < w.records.size() && ok; ++i) ok = f.Add(w.records[i], 1, nullptr) == kOk;
    return f.Close() == kOk && ok;
  };
  m.Run("datafile add", n, remove, add_all);
  std::vector<std::string> keys;
  for (uint32_t i : w.locate_order) keys.push_back(w.records[i].substr(0, 10));
  std::string out;
  m.Run("datafile locate", n, nullptr, [&] {
    DataFileStore f;
    bool ok = f.Open(names, Layout(), kOpenExclusive) == kOk;
    for (size_t i = 0; i < keys.size() && ok; ++i) ok = f.Locate(1, keys[i], &out).position == kNdxFound;
    return f.Close() == kOk && ok;
  });
  m.Run("datafile walk", n, nullptr, [&] {
    DataFileStore f;
    if (f.Open(names, Layout(), kOpenExclusive) != kOk) return false;
    int count = 0;
    for (NdxResult r = f.Move(1, kNdxFirst, &out); r.position == kNdxFound; r = f.Move(1, kNdxNext, &out)) ++count;
    return f.Close() == kOk && count == m.records;
  });
  int round = 0;
  m.Run("datafile rewrite", rewrites, nullptr, [&] {
    ++round;
    DataFileStore f;
    bool ok = f.Open(names, Layout(), kOpenExclusive) == kOk;
    for (size_t k = 0; k < w.rewrite_set.size() && ok; ++k) {
      const uint32_t i = w.rewrite_set[k];
      NdxResult r = f.Locate(1, w.records[i].substr(0, 10), &out);
      ok = r.position == kNdxFound;
      if (!ok) break;
      out.replace(10, 24, Field("RW" + std::to_string(round) + out.substr(12, 9), 24));
      ok = f.Rewrite(r.recno, out, 1) == kOk;
    }
    return f.Close() == kOk && ok;
  });
  remove();

  // SQLite alone: exclusive locking, WAL, each phase one transaction.
  const std::string db_path = (folder / "g.db").string();
  auto remove_db = [&] {
    for (const char* ext : {"", "-wal", "-shm"}) fs::remove(db_path + ext);
  };
  auto open_db = [&] {
    sqlite3* db = nullptr;
    sqlite3_open(db_path.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                 "PRAGMA cache_size=-262144; PRAGMA temp_store=MEMORY;",
                 nullptr, nullptr, nullptr);
    return db;
  };
  auto bind = [](sqlite3_stmt* st, int i, const std::string& r, size_t at, size_t len) {
    sqlite3_bind_text(st, i, r.data() + at, int(len), SQLITE_STATIC);
  };
  m.Run("sqlite add", n, remove_db, [&] {
    sqlite3* db = open_db();
    sqlite3_exec(db,
                 "CREATE TABLE t(code TEXT PRIMARY KEY, name TEXT, city TEXT, amount TEXT) WITHOUT ROWID;"
                 "CREATE INDEX k2 ON t(name, code); BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?1,?2,?3,?4)", -1, &st, nullptr);
    bool ok = true;
    for (const std::string& r : w.records) {
      bind(st, 1, r, 0, 10);
      bind(st, 2, r, 10, 24);
      bind(st, 3, r, 34, 14);
      bind(st, 4, r, 48, 16);
      ok = ok && sqlite3_step(st) == SQLITE_DONE;
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return sqlite3_close(db) == SQLITE_OK && ok;
  });
  m.Run("sqlite locate", n, nullptr, [&] {
    sqlite3* db = open_db();
    sqlite3_stmt* st;
    sqlite3_prepare_v2(db, "SELECT code,name,city,amount FROM t WHERE code=?1", -1, &st, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    bool ok = true;
    for (const std::string& k : keys) {
      sqlite3_bind_text(st, 1, k.data(), int(k.size()), SQLITE_STATIC);
      ok = ok && sqlite3_step(st) == SQLITE_ROW;
      sqlite3_reset(st);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(st);
    return sqlite3_close(db) == SQLITE_OK && ok;
  });
  m.Run("sqlite walk", n, nullptr, [&] {
    sqlite3* db = open_db();
    sqlite3_stmt* st;
    sqlite3_prepare_v2(db, "SELECT code,name,city,amount FROM t ORDER BY code", -1, &st, nullptr);
    int count = 0;
    while (sqlite3_step(st) == SQLITE_ROW) ++count;
    sqlite3_finalize(st);
    return sqlite3_close(db) == SQLITE_OK && count == m.records;
  });
  remove_db();
}

// ---- the text report and SQLite's CSV export ----

void Reports(Measure& m, const fs::path& folder) {
  fs::current_path(folder);
  const std::vector<bench::CustomerRow> rows = bench::CustomerRows(m.records);
  bench::SetUpCustomerReport(rows);
  m.Run("report text", m.records, nullptr, [] { return bench::RunCustomerReport("report.txt /LP:66") == kOk; });
  sqlite3* db = bench::CustomerDb(rows);
  m.Run("sqlite csv", m.records, nullptr, [&] {
    bench::SqliteCsv(db, "peer.csv");
    return true;
  });
  sqlite3_close(db);
  CoreRuntimeReset();
}

// ---- the regeneration and SQLite's GROUP BY ----

void Balances(Measure& m) {
  bench::BooksFixture books;
  if (!books.Start(bench::JournalLines(m.records))) return;
  m.Run("regeneration", m.records, nullptr, [&] { return books.Regenerate() == kOk; });
  sqlite3* db = nullptr;
  sqlite3_open("peer.db", &db);
  m.Run("sqlite group by", m.records, nullptr, [&] {
    bench::BooksFixture::GroupBy(db);
    return true;
  });
  sqlite3_close(db);
}

// Runs each part at one size in a child process; its lines come back
// through the pipe.
void Child(int size_index, int part, int fd) {
  std::FILE* out = ::fdopen(fd, "w");
  Measure m{kSizes[size_index], kRepetitions[size_index], out};
  const fs::path folder = fs::temp_directory_path() / ("bench-growth-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  if (part == 0) DataFiles(m, folder);
  if (part == 1) Reports(m, folder);
  if (part == 2) Balances(m);
  std::fclose(out);
  std::error_code ec;
  fs::current_path(fs::temp_directory_path(), ec);
  fs::remove_all(folder, ec);
}

void BM_Growth(benchmark::State& state) {
  Costs costs;
  std::vector<std::string> order;
  for (auto _ : state) {
    for (int part = 0; part < 3; ++part) {
      for (int s = 0; s < 3; ++s) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
          ::close(fds[0]);
          Child(s, part, fds[1]);
          ::_exit(0);
        }
        ::close(fds[1]);
        std::FILE* in = ::fdopen(fds[0], "r");
        char line[128];
        while (std::fgets(line, sizeof line, in)) {
          // "name|records|ns"
          const std::string text(line);
          const size_t a = text.find('|'), b = text.find('|', a + 1);
          if (a == std::string::npos || b == std::string::npos) continue;
          const std::string row = text.substr(0, a);
          if (!costs.count(row)) order.push_back(row);
          costs[row][std::atoi(text.c_str() + a + 1)] = std::atof(text.c_str() + b + 1);
        }
        std::fclose(in);
        int st = 0;
        ::waitpid(pid, &st, 0);
      }
    }
  }
  std::printf("\nProcessor time per record (ns) as the data grows; the last column is the cost at 1,000,000\n"
              "over the cost at 10,000 (1.00: flat):\n");
  std::printf("%-20s %10s %10s %10s %9s\n", "", "10,000", "100,000", "1,000,000", "1M:10k");
  for (const std::string& row : order) {
    std::map<int, double>& c = costs[row];
    std::printf("%-20s %10.0f %10.0f %10.0f %9.2f\n", row.c_str(), c[kSizes[0]], c[kSizes[1]], c[kSizes[2]],
                c[kSizes[0]] > 0 ? c[kSizes[2]] / c[kSizes[0]] : 0.0);
  }
  // The goal: the data file's cost per record grows no more than SQLite's
  // own on the same work in the same run.
  auto growth = [&](const std::string& row) {
    std::map<int, double>& c = costs[row];
    return c[kSizes[0]] > 0 ? c[kSizes[2]] / c[kSizes[0]] : 0.0;
  };
  for (const char* phase : {"add", "locate"})
    std::printf("%-8s growth 1M:10k  data file %.2f, SQLite %.2f   goal: data file <= SQLite\n", phase,
                growth(std::string("datafile ") + phase), growth(std::string("sqlite ") + phase));
}
BENCHMARK(BM_Growth)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
