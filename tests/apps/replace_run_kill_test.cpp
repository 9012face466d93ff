// A replace import, a restore and a reorganisation, run by the built
// invoicing program from the command line and killed at random times: the
// next start finds the session interrupted, rebuilds the indexes from the
// records, and leaves the customers file with exactly its old customers or
// exactly the new ones (the reorganisation: its own), with an index that
// lists every one of them in key order, and removes the temporary files the
// killed run left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/apps/index_words.h"
#include "tests/apps/program_run.h"
#include "tests/apps/sample_copy.h"
#include "tests/apps/truvesca_sample_records.h"
#include "tests/support/temp_folder.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

// A customer record: CODIGO (the key), NOMBRE, then the address, bank and
// payment fields.
const size_t kClientLength = [] {
  size_t n = 0;
  for (size_t f : trsample::kCustomers) n += f;
  return n;
}();
constexpr size_t kCodeLength = 5;

// The procedure that adds `count` customers from `first` on, named
// "<word> <number>".
std::string FillProcedure(int first, int count, const std::string& word) {
  return "FILESEL('clientes;2')\r\n"
         "N=" + std::to_string(first - 1) + "\r\n"
         "DO_WHILE N<" + std::to_string(first - 1 + count) + "\r\n"
         "N=N+1\r\n"
         "FILELOCATE('NEW';clientes)\r\n"
         "CODIGO{2}=N\r\n"
         "NOMBRE{2}='" + word + " '+FN$MASK('####';N)\r\n"
         "FPAGO{2}='01'\r\n"
         "RC_INSERT 'clientes'\r\n"
         "LOOP\r\n"
         "FILESEL('RESTORE')\r\n";
}

// The names of the live customers; fails the test when the index does not
// list exactly the live records in key order, or the free list the others.
std::multiset<std::string> CheckedNames(const fs::path& work) {
  const std::string records = ReadFile(work / "clientes.FD");
  const std::string index = ReadFile(work / "clientes.DIR");
  EXPECT_EQ(records.size() % kClientLength, 0u) << "whole records";
  std::vector<int32_t> live, deleted;
  std::multiset<std::string> names;
  for (size_t at = 0; at + kClientLength <= records.size(); at += kClientLength) {
    const int32_t n = int32_t(at / kClientLength);
    if (records[at] == 27) {
      deleted.push_back(n);
      continue;
    }
    live.push_back(n);
    std::string name = records.substr(at + kCodeLength, 40);
    names.insert(name.erase(name.find_last_not_of(' ') + 1));
  }
  if (index.size() < 8) {
    ADD_FAILURE() << "no index";
    return names;
  }
  const int32_t f = Le32(index, 0), n = Le32(index, 4);
  EXPECT_EQ(size_t(n), live.size());
  EXPECT_EQ(size_t(f), deleted.size());
  if (index.size() != 8 + 4 * size_t(f + n) || size_t(n) != live.size()) {
    ADD_FAILURE() << "index of " << index.size() << " bytes, F " << f << ", N " << n;
    return names;
  }
  std::vector<int32_t> keyed;
  std::string last;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t r = Le32(index, 8 + 4 * size_t(f + i));
    keyed.push_back(r);
    if (r < 0 || size_t(r) * kClientLength >= records.size()) {
      ADD_FAILURE() << "entry " << r << " past the records";
      return names;
    }
    const std::string key = records.substr(size_t(r) * kClientLength, kCodeLength);
    EXPECT_LE(last, key) << "key order";
    last = key;
  }
  std::sort(keyed.begin(), keyed.end());
  EXPECT_EQ(keyed, live) << "every live record listed once";
  return names;
}

// The files of the work folder that belong to no data file (temporary
// files left behind, lock markers).
std::vector<std::string> Strays(const fs::path& work) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(work)) {
    const std::string ext = e.path().extension().string();
    if (e.is_directory() || ext == ".FD" || ext == ".DIR" || ext == ".DAT" || ext == ".CSV" || ext == ".txt") continue;
    out.push_back(e.path().filename().string());
  }
  return out;
}

class ReplaceRunKillTest : public TempFolderTest {};

TEST_F(ReplaceRunKillTest, AKilledImportOrRestoreLeavesTheOldCustomersOrTheNewOnes) {
  const fs::path work = CopySample("Truvesca", dir_);
  const fs::path apps = work / ".." / "apps";
  // The new customers: 1,500, exported to NUEVOS.CSV and saved in saved/.
  std::ofstream(apps / "nuevos.prx", std::ios::binary)
      << FillProcedure(1, 1500, "Nuevo")
      << "X$=_$(31;0;'FILE:=\"clientes\"')\r\nEXPORT 'NUEVOS.CSV',48,0\r\nX$=_$(31;-1)\r\n";
  ASSERT_EQ(RunProgram(TRUVESCA_EXE, work, {"/RUN:'PrcExec nuevos.prx'"}).exit_code, 0);
  const std::multiset<std::string> new_names = CheckedNames(work);
  ASSERT_EQ(new_names.size(), 1500u);
  fs::create_directories(work / "saved");
  fs::copy_file(work / "clientes.FD", work / "saved" / "clientes.FD");
  fs::copy_file(work / "clientes.DIR", work / "saved" / "clientes.DIR");
  // The old ones: 1,000 others.
  fs::remove(work / "clientes.FD");
  fs::remove(work / "clientes.DIR");
  std::ofstream(apps / "viejos.prx", std::ios::binary) << FillProcedure(2001, 1000, "Viejo");
  ASSERT_EQ(RunProgram(TRUVESCA_EXE, work, {"/RUN:'PrcExec viejos.prx'"}).exit_code, 0);
  const std::multiset<std::string> old_names = CheckedNames(work);
  ASSERT_EQ(old_names.size(), 1000u);
  const std::string old_records = ReadFile(work / "clientes.FD"), old_index = ReadFile(work / "clientes.DIR");
  auto put_old = [&] {
    std::ofstream(work / "clientes.FD", std::ios::binary | std::ios::trunc) << old_records;
    std::ofstream(work / "clientes.DIR", std::ios::binary | std::ios::trunc) << old_index;
  };
  std::ofstream(apps / "importa.prx", std::ios::binary)
      << "X$=_$(31;0;'FILE:=\"clientes\"')\r\nIMPORT 'NUEVOS.CSV',56,0\r\nX$=_$(31;-1)\r\n";
  std::ofstream(apps / "abre.prx", std::ios::binary) << "FILESEL('clientes')\r\nFILESEL('RESTORE')\r\n";

  struct Case {
    const char* what;
    const char* run;
    unsigned seed;
    bool replaces;  // the run puts the new customers in
  };
  const Case cases[] = {
      {"replace import", "/RUN:'PrcExec importa.prx'", 5101, true},
      {"restore", "/RUN:'Copy 1,saved/clientes.FD'", 5102, true},
      {"reorganisation", "/RUN:'Reorg clientes'", 5103, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // How long a whole run takes; the kills are spread over a little more.
    put_old();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(RunProgram(TRUVESCA_EXE, work, {c.run}).exit_code, 0);
    const auto span =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count() * 5 / 4;
    const std::multiset<std::string>& done = c.replaces ? new_names : old_names;
    ASSERT_EQ(CheckedNames(work), done) << "a whole run gives the new customers";
    std::mt19937 rng(c.seed);
    int olds = 0, news = 0;
    for (int round = 0; round < (c.replaces ? 50 : 12) && !HasFailure(); ++round) {
      SCOPED_TRACE(round);
      put_old();
      Child child = StartProgram(TRUVESCA_EXE, work, {c.run});
      ASSERT_GT(child.pid, 0);
      ::usleep(useconds_t(std::uniform_int_distribution<int64_t>(0, span)(rng)));
      ::kill(child.pid, SIGKILL);
      WaitProgram(child);
      // The next start, as a person would make it.
      RunResult next = RunProgram(TRUVESCA_EXE, work, {"/RUN:'PrcExec abre.prx'"});
      ASSERT_EQ(next.exit_code, 0) << next.err;
      EXPECT_EQ(Strays(work), std::vector<std::string>{}) << "left by the killed run";
      const std::multiset<std::string> names = CheckedNames(work);
      if (names == done && c.replaces) {
        ++news;
      } else {
        ASSERT_EQ(names, old_names) << names.size() << " customers";
        ++olds;
      }
    }
    EXPECT_GT(olds, 0) << "no kill landed before the end";
    if (c.replaces) EXPECT_GT(news, 0) << "no run got through";
  }
}

}  // namespace
}  // namespace eng::test
