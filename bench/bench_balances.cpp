// Regenerating the period accumulations of a 100,000-line journal (every
// line run through the journal's relational-update rules, which add it into
// its account's and its group's month) against SQLite computing the same
// sums with GROUP BY into a table, in the same run, the repetitions of the
// two interleaved; prints the ratio of the medians.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/books_fixture.h"
#include "bench/time_reporter.h"

namespace {

using namespace eng;

constexpr int kLines = 100000;

bench::BooksFixture* g_books = nullptr;

void Regenerate(benchmark::State& state) {
  for (auto _ : state)
    if (g_books->Regenerate()) state.SkipWithError("regeneration failed");
  state.SetItemsProcessed(int64_t(state.iterations()) * kLines);
}

void SqliteGroupBy(benchmark::State& state) {
  sqlite3* db = nullptr;
  bench::CheckDb(sqlite3_open("peer.db", &db), db);
  for (auto _ : state) bench::BooksFixture::GroupBy(db);
  sqlite3_close(db);
  state.SetItemsProcessed(int64_t(state.iterations()) * kLines);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.push_back(interleave.data());
  int count = int(args.size());
  benchmark::Initialize(&count, args.data());
  bench::BooksFixture books;
  if (!books.Start(bench::JournalLines(kLines))) return 1;
  g_books = &books;
  // Each side runs its work once per repetition; the ratio is that of the
  // medians, so that a passing load on the machine weighs on neither side.
  constexpr int kRepetitions = 7;
  benchmark::RegisterBenchmark("balances/regenerate", &Regenerate)
      ->Iterations(1)
      ->Repetitions(kRepetitions)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("sqlite/group_by", &SqliteGroupBy)
      ->Iterations(1)
      ->Repetitions(kRepetitions)
      ->Unit(benchmark::kMillisecond);
  eng::bench::TimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto a = reporter.seconds.find("balances/regenerate"), b = reporter.seconds.find("sqlite/group_by");
  auto ac = reporter.cpu_seconds.find("balances/regenerate"), bc = reporter.cpu_seconds.find("sqlite/group_by");
  if (a != reporter.seconds.end() && b != reporter.seconds.end())
    std::printf("\nregenerating the balances of %d journal lines: %.1f ms, SQLite GROUP BY %.1f ms, ratio %.2f; "
                "processor time %.1f ms / %.1f ms, ratio %.2f (medians; goal: at most 1)\n",
                kLines, a->second, b->second, a->second / b->second, ac->second, bc->second,
                ac->second / bc->second);
  benchmark::Shutdown();
  return 0;
}
