// A replace import and a restore killed at random points through their
// work: after each kill, and the open that follows it (as at the next
// start), the file holds exactly its old records or exactly the new ones,
// its index agrees with them, and nothing of it is lost.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>

#include "data/scans/maint_verbs.h"
#include "data/trans/trans_parms.h"
#include "data/trans/trans_run.h"
#include "tests/data/maint_fixture.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;
using Keys = std::multiset<std::string>;

class ReplaceKillTest : public MaintTest {
 protected:
  // Clients "<prefix>000" on, n of them.
  void FillWith(const char* prefix, int n) {
    Open(fx::kClientes);
    for (int i = 0; i < n; ++i) {
      char code[16];
      std::snprintf(code, sizeof code, "%s%03d", prefix, i);
      ASSERT_EQ(Add(fx::kClientes, {code, "Name " + std::to_string(i), i % 2 ? "Lugo" : "Vigo"}), kOk);
    }
    ASSERT_EQ(DataFileClose(fx::kClientes), kOk);
  }
  // How long `work` takes in a child process, in microseconds.
  static int64_t TimeOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
      work();
      ::_exit(0);
    }
    ::waitpid(pid, nullptr, 0);
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
  }
  // Runs `work` once in a child killed after a random time spread over its
  // length (a fifth of the kills come after it ended), `kills` times. The
  // file is put back to `old_files` (record file, index) whenever the work
  // got through. Every state after a kill is old or new, whole.
  void ExpectOldOrNew(const std::function<void()>& work, const Keys& old_keys, const Keys& new_keys,
                      const std::pair<std::string, std::string>& old_files, int kills, unsigned seed) {
    const DataFileNames names = DictDataFileNames(fx::kClientes);
    const int64_t span = TimeOf(work) * 5 / 4;
    Put(names.records, old_files.first);
    Put(names.index, old_files.second);
    std::mt19937 rng(seed);
    int olds = 0, news = 0;
    for (int round = 0; round < kills; ++round) {
      SCOPED_TRACE(round);
      pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        work();
        ::_exit(0);
      }
      ::usleep(useconds_t(std::uniform_int_distribution<int64_t>(0, span)(rng)));
      ::kill(pid, SIGKILL);
      ASSERT_EQ(::waitpid(pid, nullptr, 0), pid);
      if (Has("clientes.lock")) LockMarkerRemove("clientes");  // the dead process's
      const Keys on_disk = LiveKeys(fx::kClientes);
      ASSERT_TRUE(on_disk == old_keys || on_disk == new_keys) << on_disk.size() << " records";
      Open(fx::kClientes);
      ASSERT_EQ(Codes(fx::kClientes).size(), on_disk.size());
      ASSERT_EQ(DataFileClose(fx::kClientes), kOk);
      ASSERT_EQ(IndexAgrees(fx::kClientes), kOk);
      if (on_disk == new_keys) {
        ++news;
        Put(names.records, old_files.first);
        Put(names.index, old_files.second);
      } else {
        ++olds;
      }
    }
    EXPECT_GT(olds, 0) << "no kill landed before the end";
    EXPECT_GT(news, 0) << "no run got through";
  }
};

TEST_F(ReplaceKillTest, AReplaceImportKilledAnywhereLeavesTheOldFileOrTheNewOne) {
  FillWith("N", 700);
  const Keys new_keys = LiveKeys(fx::kClientes);
  TransParmsClear();
  TransParmSet(kTpFile, std::to_string(fx::kClientes));
  ASSERT_EQ(TransRun("new.csv", 0xFFFF, kTransModeExportStatement | 48, nullptr, nullptr), kOk);
  DataFileNames names = DictDataFileNames(fx::kClientes);
  fs::remove(names.records);
  fs::remove(names.index);
  FillWith("O", 500);
  const Keys old_keys = LiveKeys(fx::kClientes);
  const auto old_files = std::make_pair(Get(names.records), Get(names.index));
  ExpectOldOrNew(
      [] {
        TransParmsClear();
        TransParmSet(kTpFile, std::to_string(fx::kClientes));
        TransRun("new.csv", 0xFFFF, kTransModeImportStatement | 56, nullptr, nullptr);
      },
      old_keys, new_keys, old_files, 60, 5011);
}

TEST_F(ReplaceKillTest, ARestoreKilledAnywhereLeavesTheOldFileOrTheBackup) {
  FillWith("B", 900);
  const Keys new_keys = LiveKeys(fx::kClientes);
  DataFileNames names = DictDataFileNames(fx::kClientes);
  fs::create_directories("saved");
  fs::copy_file(names.records, "saved/clientes.FD");
  fs::copy_file(names.index, "saved/clientes.DIR");
  fs::remove(names.records);
  fs::remove(names.index);
  FillWith("O", 600);
  const Keys old_keys = LiveKeys(fx::kClientes);
  const auto old_files = std::make_pair(Get(names.records), Get(names.index));
  const std::string chosen = (dir_ / "saved" / "clientes.FD").string();
  ExpectOldOrNew([&] { MaintBackupRestore(1, StrOf(chosen)); }, old_keys, new_keys, old_files, 60, 7013);
}

}  // namespace
}  // namespace eng::test
