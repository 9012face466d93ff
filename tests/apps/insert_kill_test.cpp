// A procedure adding accounts in a loop (RC_INSERT), run by the built
// accounting program and killed at random moments, the file held alone and
// shared in turn: after each kill and the start that follows (which recovers
// the interrupted session), every live record is whole (its name and both
// amounts are those its code was written with) and the index lists exactly
// the live records.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>

#include "tests/apps/index_words.h"
#include "tests/apps/program_run.h"
#include "tests/apps/sample_copy.h"
#include "tests/support/temp_folder.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

constexpr size_t kLength = 76;  // CODIGO 8, NOMBRE 40, DEBE_ACTUAL 14, HABER_ACTUAL 14

std::string Trimmed(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The loop of round `round` (its accounts' codes start with a letter of
// its own), the file opened with `flags` (";2" alone, "" shared). Numbers
// without a "#" are whole numbers of 16 bits: the loop stays below 30000.
std::string InsertLoop(int round, const std::string& flags) {
  return "FILESEL('cuentas" + flags + "')\r\n"
         "N=1\r\n"
         "DO_WHILE N<30000\r\n"
         "FILELOCATE('NEW';cuentas)\r\n"
         "CODIGO{8}=FN$CHRS(" + std::to_string(65 + round) + ")+FN$MASK('#######';N)\r\n"
         "NOMBRE{8}='Cuenta '+CODIGO{8}\r\n"
         "DEBE_ACTUAL{8}=N\r\n"
         "HABER_ACTUAL{8}=N+1\r\n"
         "RC_INSERT 'cuentas'\r\n"
         "N=N+1\r\n"
         "LOOP\r\n";
}

// Why a live record of the file is not whole; empty when all are.
std::string HalfRecord(const std::string& records, int* live) {
  *live = 0;
  for (size_t at = 0; at + kLength <= records.size(); at += kLength) {
    if (records[at] == 27) continue;
    ++*live;
    const std::string code = records.substr(at, 8), name = records.substr(at + 8, 40);
    const std::string debe = Trimmed(records.substr(at + 48, 14)), haber = Trimmed(records.substr(at + 62, 14));
    const long n = std::strtol(code.c_str() + 1, nullptr, 10);
    if (Trimmed(name) != Trimmed("Cuenta " + code) || debe.empty() || haber.empty() ||
        std::strtol(debe.c_str(), nullptr, 10) != n || std::strtol(haber.c_str(), nullptr, 10) != n + 1)
      return "record " + std::to_string(at / kLength) + ": [" + records.substr(at, kLength) + "]";
  }
  return {};
}

class InsertKillTest : public TempFolderTest {};

TEST_F(InsertKillTest, AKilledInsertLoopLeavesOnlyWholeRecords) {
  const fs::path work = CopySample("Pelmora", dir_);
  const fs::path apps = work / ".." / "apps";
  std::ofstream(apps / "vacia.prx", std::ios::binary) << "N=1\r\n";
  std::mt19937 rng(20261213);
  int total = 0;
  for (int round = 0; round < 16 && !HasFailure(); ++round) {
    SCOPED_TRACE(round);
    const std::string flags = round % 2 ? "" : ";2";
    std::ofstream(apps / "altas.prx", std::ios::binary | std::ios::trunc) << InsertLoop(round, flags);
    Child child = StartProgram(PELMORA_EXE, work, {"/RUN:'PrcExec altas.prx'"});
    ASSERT_GT(child.pid, 0);
    // Once the loop adds, a kill at a random moment of the next few hundred.
    const fs::path file = work / "cuentas.FD";
    const uintmax_t had = fs::exists(file) ? fs::file_size(file) : 0;
    for (int waited = 0; waited < 20000 && (!fs::exists(file) || fs::file_size(file) == had); waited += 5)
      ::usleep(5000);
    ::usleep(useconds_t(std::uniform_int_distribution<int>(0, 150000)(rng)));
    ::kill(child.pid, SIGKILL);
    WaitProgram(child);

    RunResult next = RunProgram(PELMORA_EXE, work, {"/RUN:'PrcExec vacia.prx'"});
    ASSERT_EQ(next.exit_code, 0) << next.err;
    const std::string records = ReadFile(work / "cuentas.FD");
    int live = 0;
    ASSERT_EQ(HalfRecord(records, &live), "");
    ASSERT_GE(live, total) << "no record written before is lost";
    total = live;
    const std::string index = ReadFile(work / "cuentas.DIR");
    ASSERT_EQ(Le32(index, 4), live) << "the index lists every live record";
  }
  EXPECT_GT(total, 0);
}

}  // namespace
}  // namespace eng::test
