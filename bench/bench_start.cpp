// The start of the programs as whole processes: each runs a one-statement
// procedure on its sample ("/RUN:'PrcExec one.prx'", without a terminal),
// from the exec to the exit, against the Lua 5.4 interpreter's work for a
// one-statement script (start_peer_lua). "pelmora --help" shows what the
// process and its libraries cost before the start does anything; a
// procedure that adds a record shows the start of a run that changes a data
// file (it waits once for the session state file to reach the disk). A
// loop of 3,000,000 rounds, a procedure against the same loop in Lua (with
// global variables), shows a whole program that runs a while.
// The runs of all of them are interleaved, round after round, so that a
// load on the machine weighs on each alike; the medians of the elapsed time
// and of the processor time (user and system, from the kernel's accounting
// of the finished process) are printed, and the ratios against Lua beside
// their goal.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Timing {
  double wall_ms = 0, cpu_ms = 0;
  bool ok = false;
};

// Runs the program in `folder` with its standard streams on /dev/null.
Timing RunOnce(const std::string& folder, const std::vector<std::string>& args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  for (int fd = 0; fd < 3; ++fd)
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  Timing t;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return t;
  int status = 0;
  rusage use{};
  while (::wait4(pid, &status, 0, &use) < 0) {
  }
  const auto end = std::chrono::steady_clock::now();
  t.wall_ms = std::chrono::duration<double, std::milli>(end - start).count();
  t.cpu_ms = (double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e3 +
              double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e3);
  t.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return t;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

constexpr const char* kLoopProcedure = "I#=0\r\nDO_WHILE I#<3000000\r\n  I#=I#+1\r\nLOOP\r\n";
constexpr const char* kLoopLua = "I = 0\nwhile I < 3000000 do\n  I = I + 1\nend\n";

// A fresh copy of a program's sample with its work folder and the two
// procedures.
fs::path Sample(const fs::path& root, const std::string& program) {
  const fs::path copy = root / program;
  fs::create_directories(copy);
  fs::copy(fs::path(SAMPLES_DIR) / program / "sample", copy, fs::copy_options::recursive);
  fs::create_directories(copy / "work");
  Write(copy / "work" / "one.prx", "X=1\r\n");
  Write(copy / "work" / "loop.prx", kLoopProcedure);
  return copy / "work";
}

struct Case {
  const char* name;
  std::string folder;
  std::vector<std::string> args;
  // Made before each run (the record procedure needs a key nobody added).
  std::function<void(int round)> before;
  int every = 1;  // runs in every so many rounds (the long ones in fewer)
  std::vector<double> wall, cpu;
  int failures = 0;
};

// The goal for the ratios against Lua.
constexpr double kGoalRatio = 1.5;

void BM_Start(benchmark::State& state) {
  const fs::path root = fs::temp_directory_path() / ("bench-start-" + std::to_string(::getpid()));
  const std::string pelmora = Sample(root, "pelmora").string(), truvesca = Sample(root, "truvesca").string();
  Write(root / "one.lua", "x = 1\n");
  Write(root / "loop.lua", kLoopLua);
  const std::string run = "/RUN:'PrcExec one.prx'";
  std::vector<Case> cases = {
      {"pelmora, one statement", pelmora, {PELMORA_PROGRAM, run}, nullptr, 1, {}, {}, 0},
      {"truvesca, one statement", truvesca, {TRUVESCA_PROGRAM, run}, nullptr, 1, {}, {}, 0},
      {"Lua 5.4, one statement", root.string(), {LUA_PEER, (root / "one.lua").string()}, nullptr, 1, {}, {}, 0},
      {"pelmora --help (no start)", pelmora, {PELMORA_PROGRAM, "--help"}, nullptr, 1, {}, {}, 0},
      {"pelmora, adds a record", pelmora, {PELMORA_PROGRAM, "/RUN:'PrcExec add.prx'"},
       [&](int round) {
         // A new account each round: the chart's key is its code.
         char code[16];
         std::snprintf(code, sizeof code, "9%07d", round);
         Write(fs::path(pelmora) / "add.prx", std::string("FILESEL('cuentas;2')\r\nFILELOCATE('NEW';cuentas)\r\n"
                                                              "CODIGO{8}='") +
                                                  code + "'\r\nNOMBRE{8}='BENCH'\r\nRC_INSERT 'cuentas'\r\n");
       },
       1, {}, {}, 0},
      {"pelmora, 3,000,000 rounds", pelmora, {PELMORA_PROGRAM, "/RUN:'PrcExec loop.prx'"}, nullptr, 4, {}, {}, 0},
      {"Lua 5.4, 3,000,000 rounds", root.string(), {LUA_PEER, (root / "loop.lua").string()}, nullptr, 4, {}, {}, 0},
  };
  constexpr int kWarmUp = 3, kRounds = 40;
  for (auto _ : state) {
    for (int round = 0; round < kWarmUp + kRounds; ++round) {
      for (Case& c : cases) {
        if (round % c.every != 0) continue;
        if (c.before) c.before(round);
        const Timing t = RunOnce(c.folder, c.args);
        if (!t.ok) ++c.failures;
        if (round < kWarmUp) continue;
        c.wall.push_back(t.wall_ms);
        c.cpu.push_back(t.cpu_ms);
      }
    }
  }
  std::printf("\nWhole processes, medians of %d interleaved rounds (the loops: every 4th round):\n", kRounds);
  std::printf("%-28s %10s %10s %10s\n", "", "elapsed ms", "cpu ms", "failed");
  for (const Case& c : cases)
    std::printf("%-28s %10.2f %10.2f %10d\n", c.name, Median(c.wall), Median(c.cpu), c.failures);
  // Each ratio against Lua beside its goal: of the elapsed times and of the
  // processor times (which a load on the machine sways less).
  auto ratio = [&](const char* what, const Case& ours, const Case& lua) {
    const double wall = Median(lua.wall) > 0 ? Median(ours.wall) / Median(lua.wall) : 0;
    const double cpu = Median(lua.cpu) > 0 ? Median(ours.cpu) / Median(lua.cpu) : 0;
    std::printf("%-34s %5.2fx Lua 5.4 elapsed, %5.2fx processor (goal: %.1fx or below)\n", what, wall, cpu,
                kGoalRatio);
  };
  ratio("start, one statement, pelmora:", cases[0], cases[2]);
  ratio("start, one statement, truvesca:", cases[1], cases[2]);
  ratio("procedure loop, 3,000,000 rounds:", cases[5], cases[6]);
  std::error_code ec;
  fs::remove_all(root, ec);
}
BENCHMARK(BM_Start)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
