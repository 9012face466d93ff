// Positioned file access: exact reads and writes, the mapping's reach, record
// locks between two opens, exclusive creation and whole-file replacement.
#include "core/files/block_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"

namespace eng::test {
namespace {

class BlockFileTest : public TempFolderTest {};

TEST_F(BlockFileTest, ReadsWritesAndTheMapping) {
  BlockFile f;
  EXPECT_EQ(f.Open("absent.bin", true, false), kStFileNotFound);
  ASSERT_EQ(f.Open("Data.bin", true, true), kOk);
  EXPECT_EQ(f.Size(), 0);
  EXPECT_EQ(f.View(0, 1), nullptr) << "nothing below the size";
  ASSERT_TRUE(f.WriteAt(0, "abcdef", 6));
  ASSERT_TRUE(f.WriteAt(10, "XY", 2));  // a hole reads as zeros
  EXPECT_EQ(f.KnownSize(), 12);
  const char* v = f.View(4, 8);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(std::string(v, 8), std::string("ef\0\0\0\0XY", 8));
  EXPECT_EQ(f.View(11, 2), nullptr) << "past the end";
  char buf[4];
  EXPECT_TRUE(f.ReadAt(8, buf, 4));
  EXPECT_FALSE(f.ReadAt(10, buf, 4)) << "a read that the file cuts short";
  // A write seen through the mapping at once; a name found in another case.
  ASSERT_TRUE(f.WriteAt(0, "Z", 1));
  EXPECT_EQ(f.View(0, 1)[0], 'Z');
  BlockFile g;
  ASSERT_EQ(g.Open("DATA.BIN", false, false), kOk);
  EXPECT_FALSE(g.WriteAt(0, "q", 1)) << "opened for reading";
  EXPECT_EQ(Get("Data.bin").substr(0, 6), "Zbcdef");
}

TEST_F(BlockFileTest, PiecesWrittenInOrderAcrossBatches) {
  BlockFile f;
  ASSERT_EQ(f.Open("p.bin", true, true), kOk);
  std::vector<std::string> texts;
  std::string expected = "HEAD";
  for (int i = 0; i < 1300; ++i) {
    texts.push_back(i % 7 ? std::to_string(i) + ";" : "");  // some pieces are empty
    expected += texts.back();
  }
  std::vector<BlockFile::Piece> pieces;
  for (const std::string& t : texts) pieces.push_back({t.data(), t.size()});
  ASSERT_TRUE(f.WriteAt(0, "HEAD", 4));
  ASSERT_TRUE(f.WritePiecesAt(4, pieces.data(), pieces.size()));
  EXPECT_EQ(f.KnownSize(), int64_t(expected.size()));
  EXPECT_EQ(Get("p.bin"), expected);
}

TEST_F(BlockFileTest, LocksBetweenTwoOpens) {
  Put("f.bin", "x");
  BlockFile a, b;
  ASSERT_EQ(a.Open("f.bin", true, false), kOk);
  ASSERT_EQ(b.Open("f.bin", true, false), kOk);
  ASSERT_EQ(a.Lock(BlockLock::kShared), kOk);
  EXPECT_EQ(b.Lock(BlockLock::kShared), kOk);
  EXPECT_EQ(b.Lock(BlockLock::kExclusive), kStPermission);
  ASSERT_EQ(b.Lock(BlockLock::kUnlock), kOk);
  ASSERT_EQ(a.Lock(BlockLock::kExclusive), kOk) << "raised once alone";
  EXPECT_EQ(b.Lock(BlockLock::kShared), kStPermission);
  ASSERT_EQ(a.Lock(BlockLock::kShared), kOk) << "lowered in one step";
  EXPECT_EQ(b.Lock(BlockLock::kShared), kOk);
  a.Close();  // closing drops its lock
  EXPECT_EQ(b.Lock(BlockLock::kExclusive), kOk);
}

// The change lock: a request that finds it taken waits (trying again, then
// sleeping) until the holder lets go; shared holds admit each other; a file
// opened for reading cannot be held exclusively (175 at once). The size is
// asked anew, another open's writes included.
TEST_F(BlockFileTest, TheChangeLockWaitsForItsHolder) {
  Put("f.bin", "x");
  BlockFile a, b, r;
  ASSERT_EQ(a.Open("f.bin", true, false), kOk);
  ASSERT_EQ(b.Open("f.bin", true, false), kOk);
  ASSERT_EQ(r.Open("f.bin", false, false), kOk);
  EXPECT_EQ(r.Hold(BlockLock::kExclusive), kStPermission);
  ASSERT_EQ(a.Hold(BlockLock::kShared), kOk);
  ASSERT_EQ(r.Hold(BlockLock::kShared), kOk);
  ASSERT_EQ(r.Hold(BlockLock::kUnlock), kOk);
  ASSERT_EQ(a.Hold(BlockLock::kUnlock), kOk);
  ASSERT_EQ(a.Hold(BlockLock::kExclusive), kOk);
  std::atomic<bool> released{false}, got{false};
  std::thread waiter([&] {
    EXPECT_EQ(b.Hold(BlockLock::kExclusive), kOk);
    EXPECT_TRUE(released.load()) << "granted while the holder still had it";
    got = true;
    ASSERT_TRUE(b.WriteAt(1, "yz", 2));
    EXPECT_EQ(b.Hold(BlockLock::kUnlock), kOk);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(got.load());
  released = true;
  ASSERT_EQ(a.Hold(BlockLock::kUnlock), kOk);
  waiter.join();
  EXPECT_TRUE(got.load());
  EXPECT_EQ(a.Size(), 3) << "another open's write counted";
  EXPECT_EQ(a.KnownSize(), 3);
}

TEST_F(BlockFileTest, CreateNewAndReplace) {
  EXPECT_EQ(BlockFileCreateNew("m.lock", " ", 1), kOk);
  EXPECT_EQ(BlockFileCreateNew("M.LOCK", "x", 1), kStFileExists);
  EXPECT_EQ(Get("m.lock"), " ");
  EXPECT_TRUE(BlockFileExists("M.lock"));
  EXPECT_EQ(BlockFileRemove("m.lock"), kOk);
  EXPECT_EQ(BlockFileRemove("m.lock"), kStLowFailure);

  Put("ix.bin", "old contents");
  ::chmod("ix.bin", 0640);
  struct stat before, after;
  ::stat("ix.bin", &before);
  ASSERT_EQ(BlockFileReplace("ix.bin", "new", 3, true), kOk);
  ::stat("ix.bin", &after);
  EXPECT_EQ(Get("ix.bin"), "new");
  EXPECT_NE(before.st_ino, after.st_ino) << "a new file renamed over the old";
  EXPECT_EQ(after.st_mode & 0777, 0640u);
  EXPECT_EQ(BlockFileReplace("nofolder/ix.bin", "new", 3, false), kStLowFailure);
  // No temporary file is left behind.
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(dir_)) entries += e.is_regular_file();
  EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace eng::test

namespace eng::test {
namespace {

// A file built beside its target is its builder's while the builder lives:
// nobody else's removal touches it, a file that nobody holds (its builder
// gone, or never one) is abandoned and goes, and a file open as a data file
// stays.
TEST_F(BlockFileTest, BuiltFilesAreLeftAloneWhileTheirBuilderLives) {
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    BlockFile built, open;
    char c = built.OpenNew("held.new") == kOk && open.Open("data.FD", true, true) == kOk &&
                     open.Lock(BlockLock::kShared) == kOk
                 ? 'y'
                 : 'n';
    (void)!::write(ready[1], &c, 1);
    (void)!::read(done[0], &c, 1);
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  Put("left.new", "x");
  BlockFile mine;
  EXPECT_EQ(mine.OpenNew("held.new"), kStFileExists);
  struct Case {
    const char* name;
    bool abandoned;
    Status removed;
  };
  const Case cases[] = {
      {"held.new", false, kStPermission},  // its builder lives
      {"data.FD", false, kStPermission},   // open as a data file
      {"left.new", true, kOk},             // nobody's
      {"none.new", false, kStFileNotFound},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(BlockFileAbandoned(k.name), k.abandoned);
    EXPECT_EQ(BlockFileRemoveAbandoned(k.name), k.removed);
  }
  EXPECT_TRUE(Has("held.new"));
  EXPECT_FALSE(Has("left.new"));
  ASSERT_EQ(::write(done[1], "x", 1), 1);
  ASSERT_EQ(::waitpid(pid, nullptr, 0), pid);
  EXPECT_EQ(BlockFileRemoveAbandoned("held.new"), kOk) << "its builder is gone";
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}

// A copy keeps the source's bytes, mode and last-write time; a copy that
// cannot be made leaves the target as it was and nothing beside it.
TEST_F(BlockFileTest, CopiesKeepTheSourceOrLeaveTheTarget) {
  Put("src.bin", std::string(300000, 'a') + "end");
  ::chmod("src.bin", 0640);
  struct timespec times[2] = {{1000000000, 0}, {1100000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, "src.bin", times, 0), 0);
  Put("dst.bin", "old");
  ASSERT_EQ(FileCopyKeepTime("src.bin", "dst.bin"), kOk);
  EXPECT_EQ(Get("dst.bin"), Get("src.bin"));
  struct stat st;
  ASSERT_EQ(::stat("dst.bin", &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1100000000);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(FileCopyKeepTime("absent.bin", "dst.bin"), kStFileNotFound);
  EXPECT_EQ(Get("dst.bin"), Get("src.bin"));
  BlockFile into;
  ASSERT_EQ(into.OpenNew("into.bin"), kOk);
  ASSERT_TRUE(into.WriteAt(0, std::string(400000, 'z').data(), 400000));
  ASSERT_EQ(into.CopyFrom("src.bin"), kOk);
  EXPECT_EQ(Get("into.bin"), Get("src.bin")) << "the copy replaces what the file held";
  EXPECT_EQ(into.CopyFrom("absent.bin"), kStFileNotFound);
  size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(".")) entries += e.is_regular_file();
  EXPECT_EQ(entries, 3u) << "nothing left beside the files";
}

// While a program waits for a file alone, opens that come after it wait
// behind it: it gets the file once those that held it let go, though others
// keep coming for as long as it waits and the file is never free a moment on
// its own (without the queue it would wait out its whole deadline).
TEST_F(BlockFileTest, AnOpenThatWaitsForTheFileAloneIsNotKeptOffForGood) {
  Put("data.FD", "x");
  std::vector<pid_t> children;
  for (int k = 0; k < 4; ++k) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5 * k));
      while (::access("stop", F_OK) != 0) {
        BlockFile f;
        if (f.Open("data.FD", false, false) != kOk || f.LockWaiting(BlockLock::kShared, 60000) != kOk) ::_exit(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      ::_exit(0);
    }
    children.push_back(pid);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  BlockFile alone;
  ASSERT_EQ(alone.Open("data.FD", true, false), kOk);
  EXPECT_EQ(alone.LockWaiting(BlockLock::kExclusive, 20000), kOk);
  Put("stop", "");
  alone.Close();
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "they waited behind it, and went on";
  }
}

}  // namespace
}  // namespace eng::test
