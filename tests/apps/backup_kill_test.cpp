// A backup (Copy 0) of the accounting sample killed at random moments, over
// an earlier backup: after each kill and the start that follows it, every
// pair in Backups/ is the earlier backup or the new one, whole (its index
// agrees with its records), no temporary file is left there or in the work
// folder, and the backup restores.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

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
#include "tests/support/temp_folder.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

constexpr size_t kCuentasLength = 76;  // CODIGO 8, NOMBRE 40, two amounts of 14

// Accounts "<n>" named "Cuenta <n>", n from `first`, `count` of them.
std::string AddAccounts(int first, int count) {
  return "FILESEL('cuentas;2')\r\n"
         "N=" + std::to_string(first - 1) + "\r\n"
         "DO_WHILE N<" + std::to_string(first - 1 + count) + "\r\n"
         "N=N+1\r\n"
         "FILELOCATE('NEW';cuentas)\r\n"
         "CODIGO{8}=FN$MASK('########';N)\r\n"
         "NOMBRE{8}='Cuenta '+FN$MASK('########';N)\r\n"
         "RC_INSERT 'cuentas'\r\n"
         "LOOP\r\n"
         "FILESEL('RESTORE')\r\n";
}

// Why a pair is not whole: the index does not list exactly the live
// records of the record file in each of its arrays, nor its deleted ones
// as free; empty when it is whole.
std::string PairFault(const std::string& records, const std::string& index, size_t length) {
  if (records.size() % length) return "a partial record";
  std::set<int32_t> live, deleted;
  for (size_t at = 0; at < records.size(); at += length) (records[at] == 27 ? deleted : live).insert(int32_t(at / length));
  if (index.size() < 8) return live.empty() && deleted.empty() ? "" : "no index";
  const int32_t f = Le32(index, 0), n = Le32(index, 4);
  if (size_t(n) != live.size() || size_t(f) != deleted.size()) return "counts of another record file";
  std::set<int32_t> freed;
  for (int32_t i = 0; i < f; ++i) freed.insert(Le32(index, 8 + 4 * size_t(i)));
  if (freed != deleted) return "free list of another record file";
  const size_t arrays = n ? (index.size() - 8 - 4 * size_t(f)) / (4 * size_t(n)) : 0;
  for (size_t k = 0; k < arrays; ++k) {
    std::set<int32_t> listed;
    for (int32_t i = 0; i < n; ++i) listed.insert(Le32(index, 8 + 4 * (size_t(f) + k * size_t(n) + size_t(i))));
    if (listed != live) return "array of another record file";
  }
  return {};
}

// The files of a folder that are no data file's pair (left by a copy).
std::vector<std::string> Strays(const fs::path& folder) {
  std::vector<std::string> out;
  if (!fs::exists(folder)) return out;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    const std::string ext = e.path().extension().string();
    if (ext == ".FD" || ext == ".DIR" || ext == ".DAT" || ext == ".TXT" || ext == ".txt" || e.is_directory())
      continue;
    out.push_back(name);
  }
  return out;
}

class BackupKillTest : public TempFolderTest {};

TEST_F(BackupKillTest, AKilledBackupLeavesTheEarlierBackupOrTheNewOneWhole) {
  const fs::path work = CopySample("Pelmora", dir_);
  const fs::path apps = work / ".." / "apps";
  const fs::path backups = work / "Backups";
  std::ofstream(apps / "pocas.prx", std::ios::binary) << AddAccounts(1, 300);
  std::ofstream(apps / "muchas.prx", std::ios::binary) << AddAccounts(301, 6000);
  std::ofstream(apps / "nada.prx", std::ios::binary) << "N=1\r\n";
  ASSERT_EQ(RunProgram(PELMORA_EXE, work, {"/RUN:'PrcExec pocas.prx'"}).exit_code, 0);
  ASSERT_EQ(RunProgram(PELMORA_EXE, work, {"/RUN:'Copy 0'"}).exit_code, 0);
  const std::string old_fd = ReadFile(backups / "cuentas.FD"), old_dir = ReadFile(backups / "cuentas.DIR");
  ASSERT_EQ(old_fd.size(), 300 * kCuentasLength);
  ASSERT_EQ(PairFault(old_fd, old_dir, kCuentasLength), "");
  ASSERT_EQ(RunProgram(PELMORA_EXE, work, {"/RUN:'PrcExec muchas.prx'"}).exit_code, 0);
  const std::string new_fd = ReadFile(work / "cuentas.FD");
  auto put_old = [&] {
    std::ofstream(backups / "cuentas.FD", std::ios::binary | std::ios::trunc) << old_fd;
    std::ofstream(backups / "cuentas.DIR", std::ios::binary | std::ios::trunc) << old_dir;
  };

  // How long a whole backup takes; the kills are spread over a little more.
  put_old();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(RunProgram(PELMORA_EXE, work, {"/RUN:'Copy 0'"}).exit_code, 0);
  const int64_t span =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count() * 5 / 4;
  ASSERT_EQ(ReadFile(backups / "cuentas.FD"), new_fd);
  std::mt19937 rng(20261212);
  int olds = 0, news = 0;
  for (int round = 0; round < 30 && !HasFailure(); ++round) {
    SCOPED_TRACE(round);
    put_old();
    Child child = StartProgram(PELMORA_EXE, work, {"/RUN:'Copy 0'"});
    ASSERT_GT(child.pid, 0);
    ::usleep(useconds_t(std::uniform_int_distribution<int64_t>(0, span)(rng)));
    ::kill(child.pid, SIGKILL);
    WaitProgram(child);
    RunResult next = RunProgram(PELMORA_EXE, work, {"/RUN:'PrcExec nada.prx'"});
    ASSERT_EQ(next.exit_code, 0) << next.err;
    const std::string fd = ReadFile(backups / "cuentas.FD"), dir = ReadFile(backups / "cuentas.DIR");
    ASSERT_EQ(PairFault(fd, dir, kCuentasLength), "") << fd.size() << " bytes of records";
    if (fd == new_fd) {
      ++news;
    } else {
      ASSERT_EQ(fd, old_fd);
      ASSERT_EQ(dir, old_dir);
      ++olds;
    }
    EXPECT_EQ(Strays(backups), std::vector<std::string>{});
    EXPECT_EQ(Strays(work), std::vector<std::string>{});
  }
  EXPECT_GT(olds, 0) << "no kill landed before the pair was in place";
  EXPECT_GT(news, 0) << "no backup got through";
  // The backup restores (the earlier one or the new one, whichever is there).
  RunResult restore = RunProgram(PELMORA_EXE, work, {"/RUN:'Copy 1,Backups/cuentas.FD'"});
  EXPECT_EQ(restore.exit_code, 0) << restore.err;
}

}  // namespace
}  // namespace eng::test
