// AUTONUM over the counters file, and DocSer$: the numbers and series codes
// of invoices.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "core/numbers/clock.h"
#include "data/dict/dict_query.h"
#include "tests/apps/inv_fixture.h"
#include "tests/support/data_fixture.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

// Drives AUTONUM and DocSer$ through Eval and checks the counters file byte for byte. The file
// starts with a 4096-byte names page: the keys, separated by commas, padded with blanks and ended
// by CR LF. Value blocks of the same size follow, and counter n takes the 8 characters at 4096 +
// (n-1)*8, right-aligned. A key is the current file's name, an underscore and the trimmed counter
// name. A read returns the stored value plus one, or 1 when there is none, and writes nothing. A
// store signals success with 0 in num and a refusal with the text 183.
const std::string kFile = "TRCOUNT.DAT";

class DocCountersTest : public InvFnTest {
 protected:
  // Builds the expected names page: the keys, then blanks up to 4094 characters, then CR LF, 4096
  // bytes in all.
  static std::string Page(const std::string& names) {
    return names + std::string(4094 - names.size(), ' ') + "\r\n";
  }
  // An empty value block of the same 4096-byte shape; substr(8) or substr(16) drops the slots a
  // test writes in front of it.
  static std::string Block() { return std::string(4094, ' ') + "\r\n"; }
};

TEST_F(DocCountersTest, ReadingNeverWritesAndAStoreLaysOutPageAndSlots) {
  EXPECT_EQ(Eval("AUTONUM('F24')").text, "1");
  EXPECT_FALSE(fs::exists(kFile)) << "reading writes nothing";
  ASSERT_EQ(Eval("AUTONUM('F24';7)").status, kOk);
  // Slot 1 holds 7 as eight right-aligned characters, followed by the rest of the first value
  // block.
  std::string want = Page("_F24") + "       7" + Block().substr(8);
  EXPECT_EQ(Get(kFile), want);
  EXPECT_EQ(Eval("AUTONUM('F24')").text, "8");
  EXPECT_EQ(Eval("AUTONUM(' F24  ')").text, "8") << "the name is trimmed";
  // A second counter: the next slot; 7.9 stores its integer part.
  ASSERT_EQ(Eval("AUTONUM('A24';12.9)").status, kOk);
  // The new key is appended after a comma, and its slot, the second, starts at offset 4104.
  want = Page("_F24,_A24") + "       7" + "      12" + Block().substr(16);
  EXPECT_EQ(Get(kFile), want);
  EXPECT_EQ(Eval("AUTONUM('A24';0)").text, "13") << "a value of 0 reads";
  std::set<std::string> files;
  for (const auto& e : fs::directory_iterator(dir_)) files.insert(e.path().filename().string());
  EXPECT_EQ(files, (std::set<std::string>{kFile, kFile + ".LCK"})) << "no leftovers beside the file";
}

TEST_F(DocCountersTest, SlotsBeyondTheFirstBlockGrowTheFile) {
  // A file of 511 counters, as another program left it.
  std::string names;
  // Keys _C1 to _C511, so the next new counter lands in slot 512.
  for (int i = 1; i <= 511; ++i) names += (i > 1 ? ",_C" : "_C") + std::to_string(i);
  Put(kFile, Page(names) + Block());
  ASSERT_EQ(Eval("AUTONUM('C512';512)").status, kOk);
  // Slot 512 runs from 4096 + 511*8 = 8184 to 8191, the last byte of the first value block, so the
  // file keeps its two 4096-byte parts.
  ASSERT_EQ(Get(kFile).size(), 2u * 4096) << "slot 512 lies inside the first value block";
  ASSERT_EQ(Eval("AUTONUM('C513';513)").status, kOk);
  std::string file = Get(kFile);
  ASSERT_EQ(file.size(), 3u * 4096);
  EXPECT_EQ(file.substr(0, 4096), Page(names + ",_C512,_C513"));
  // Slot 512 covers the CR LF of the first value block; slot 513 opens the next block.
  EXPECT_EQ(file.substr(4096 + 511 * 8, 8), "     512");
  EXPECT_EQ(file.substr(8192, 8), "     513");
  EXPECT_EQ(file.substr(8200), Block().substr(8));
  EXPECT_EQ(Eval("AUTONUM('C512')").text, "513");
  EXPECT_EQ(Eval("AUTONUM('C513')").text, "514");
  EXPECT_EQ(Eval("AUTONUM('C2')").text, "1") << "a slot never written reads as blanks";
}

TEST_F(DocCountersTest, TheSameNameUnderAnotherCurrentFileIsAnotherCounter) {
  CopyDataFixture(dir_);
  ASSERT_EQ(LoadDataFixture(), kOk);
  // Selecting another file changes the key's prefix, so 'N' under two files makes two keys and two
  // slots, as the page check below shows.
  DictSelectFile(fx::kClientes);
  ASSERT_EQ(Eval("AUTONUM('N';5)").status, kOk);
  DictSelectFile(fx::kMovs);
  EXPECT_EQ(Eval("AUTONUM('N')").text, "1");
  ASSERT_EQ(Eval("AUTONUM('N';9)").status, kOk);
  DictSelectFile(fx::kClientes);
  EXPECT_EQ(Eval("AUTONUM('N')").text, "6");
  std::string page = Get(kFile).substr(0, 4094);
  EXPECT_EQ(page.substr(0, page.find(' ')), std::string(DictFileName(fx::kClientes).view()) + "_N," +
                                                std::string(DictFileName(fx::kMovs).view()) + "_N");
}

TEST_F(DocCountersTest, RefusedNamesAndValuesLeaveTheFileAsItWas) {
  ASSERT_EQ(Eval("AUTONUM('F24';3)").status, kOk);
  const std::string before = Get(kFile);
  struct Case {
    const char* call;
    Status status;
  };
  const Case cases[] = {
      {"AUTONUM('A,B';5)", kStDataError},  // would be stored over the names page
      {"AUTONUM('A,B')", kStDataError},
      {"AUTONUM('  ';5)", kStDataError},
      {"AUTONUM('')", kStDataError},
      {"AUTONUM('F24';100000000)", kStDataOutBound},  // nine digits do not fit a slot
      {"AUTONUM('F24';-2)", kStDataOutBound},
      {"AUTONUM('F24';'4')", kStSyntax},
      {"AUTONUM(24;4)", kStSyntax},
      {"AUTONUM()", kStSyntax},
      {"AUTONUM('F24';1;2)", kStSyntax},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Eval(c.call).status, c.status) << c.call;
    EXPECT_EQ(Get(kFile), before) << c.call;
  }
  ASSERT_EQ(Eval("AUTONUM('F24';99999999)").status, kOk);
  // The largest value that fits eight characters is stored, and reading it returns nine digits.
  EXPECT_EQ(Eval("AUTONUM('F24')").text, "100000000");
}

TEST_F(DocCountersTest, TheNamesPageTakesUpTo4094Characters) {
  // One key of 4094 characters ("_" and the name) fills the page exactly.
  const std::string name(4093, 'N');
  // 4093 N plus the leading underscore make exactly 4094 characters, leaving the page no room for
  // a comma and another key.
  ASSERT_EQ(Eval("AUTONUM('" + name + "';1)").status, kOk);
  const std::string before = Get(kFile);
  EXPECT_EQ(before.substr(0, 4096), "_" + name + "\r\n");
  EXPECT_EQ(Eval("AUTONUM('Z';1)").status, kStDataOutBound);
  EXPECT_EQ(Get(kFile), before);
  fs::remove(kFile);
  // A key of 4095 characters is refused before any file is created.
  EXPECT_EQ(Eval("AUTONUM('" + name + "N';1)").status, kStDataOutBound);
  EXPECT_FALSE(fs::exists(kFile));
}

TEST_F(DocCountersTest, WithCcoTheFileLiesInTheDataFolder) {
  fs::create_directories(dir_ / "docs");
  ASSERT_EQ(DynStrSet(sl::kSettings, sl::kDocsFolder, StrOf((dir_ / "docs").string())), kOk);
  // With CCO=1 the file is looked for in dir_/data. A read with no file there returns 1, and a
  // store fails with kStFileIo until the folder exists.
  ASSERT_EQ(Run("CCO=1"), kOk);
  EXPECT_EQ(Eval("AUTONUM('F24')").text, "1");
  EXPECT_EQ(Eval("AUTONUM('F24';4)").status, kStFileIo) << "no data folder to write in";
  fs::create_directories(dir_ / "data");
  ASSERT_EQ(Eval("AUTONUM('F24';4)").status, kOk);
  EXPECT_TRUE(fs::exists(dir_ / "data" / kFile));
  EXPECT_FALSE(fs::exists(kFile));
  ASSERT_EQ(Run("CCO=0"), kOk);
  EXPECT_EQ(Eval("AUTONUM('F24')").text, "1") << "the current folder's file";
}

TEST_F(DocCountersTest, AStoreAfterAnotherProgramTookTheNumberIsRefused) {
  EXPECT_EQ(Eval("AUTONUM('F24')").text, "1");
  // Another program takes number 1 meanwhile.
  Put(kFile, Page("_F24") + "       1" + Block().substr(8));
  const std::string before = Get(kFile);
  // The refusal is the store's value, which the procedure tests: no stop.
  EvalResult refused = Eval("AUTONUM('F24';1)");
  EXPECT_EQ(refused.status, kOk);
  // The store comes back with status kOk and text 183, and the file is untouched. The same store
  // keeps being refused until a new read sees the 1.
  EXPECT_EQ(refused.text, "183");
  EXPECT_EQ(Get(kFile), before);
  EXPECT_EQ(Eval("AUTONUM('F24';1)").text, "183") << "until read again";
  EXPECT_EQ(Eval("AUTONUM('F24')").text, "2");
  EvalResult stored = Eval("AUTONUM('F24';2)");
  EXPECT_EQ(stored.status, kOk);
  // num 0 marks a store that took; the retry loop in the next test tests the same field.
  EXPECT_EQ(stored.num, 0);
  // A counter set without reading it first is set as given.
  EXPECT_EQ(Eval("AUTONUM('A24';40)").status, kOk);
  EXPECT_EQ(Eval("AUTONUM('A24')").text, "41");
}

// Two processes take 1,000 numbers each from one series at once: read the
// next number, store it, and read again when the other was quicker.
TEST_F(DocCountersTest, TwoProgramsNumberingAtOnceNeverTakeTheSameNumber) {
  // A folder in memory when there is one: the test is about the lock, not the disk.
  fs::path shared = fs::exists("/dev/shm") ? fs::path("/dev/shm") / dir_.filename() : dir_ / "shared";
  fs::create_directories(shared);
  // Removes the shared folder when the test returns, including on an early ASSERT exit.
  struct Remove {
    fs::path folder;
    ~Remove() {
      std::error_code ec;
      fs::remove_all(folder, ec);
    }
  } remove{shared};
  // The forked children inherit this working directory, so both open the same counter file.
  fs::current_path(shared);
  constexpr int kEach = 1000;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = ::fork();
    ASSERT_GE(children[c], 0);
    // Each child reads a number, then stores it. A refusal (text 183) means the other process
    // stored first, so the child reads again. Exit code 2 marks a failed read or more than 100000
    // tries, 3 a store error and 4 any other refusal text. ::_exit ends the child without the
    // parent's gtest or atexit teardown.
    if (children[c] == 0) {
      std::ofstream out("taken" + std::to_string(c) + ".txt");
      for (int i = 0; i < kEach; ++i) {
        for (int tries = 0;; ++tries) {
          EvalResult next = Eval("AUTONUM('F24')");
          if (next.status != 0 || tries > 100000) ::_exit(2);
          std::string n = next.text;
          EvalResult s = Eval("AUTONUM('F24';" + n + ")");
          if (s.status != kOk) {
            std::fprintf(stderr, "store: %d\n", s.status);
            ::_exit(3);
          }
          if (s.num == 0) {
            out << n << "\n";
            break;
          }
          if (s.text != "183") ::_exit(4);
        }
      }
      // Closed by hand because ::_exit neither flushes nor destroys the stream.
      out.close();
      ::_exit(0);
    }
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  // A set drops duplicates, so a line count equal to the set's size shows that no number was taken
  // twice.
  std::set<std::string> taken;
  size_t lines = 0;
  for (int c = 0; c < 2; ++c) {
    std::ifstream in(shared / ("taken" + std::to_string(c) + ".txt"));
    for (std::string line; std::getline(in, line); ++lines) taken.insert(line);
  }
  EXPECT_EQ(lines, 2u * kEach);
  EXPECT_EQ(taken.size(), 2u * kEach) << "every number taken once";
  truvesca::AutoNumReset();
  // 2000 accepted stores starting from 1 leave 2000 in the slot, so the next read is 2001.
  EXPECT_EQ(Eval("AUTONUM('F24')").text, "2001");
  fs::current_path(dir_);
}

TEST_F(DocCountersTest, SeriesCodesFromTheSeriesLetterAndTheYear) {
  // Fixes the clock in 2024, so an empty date takes the year digits 24.
  ClockSetFixedLocal(LocalTime{2024, 3, 15});
  struct Case {
    const char* call;
    const char* code;
  };
  const Case plain[] = {
      {"DocSer$('F';'')", "F24"},       {"DocSer$('F';'20051231')", "F05"},
      {"DocSer$('Abono';'20240115  ')", "A24"}, {"DocSer$('';'20240115')", "24"},
      {"DocSer$('F';'202')", "F2"},      {"DocSer$('F';'2')", "F"},
  };
  // The code is the series' first letter plus the date's third and fourth characters. '202' yields
  // only '2', '2' yields nothing, and an empty series leaves only the digits.
  for (const Case& c : plain) EXPECT_EQ(Eval(c.call).text, c.code) << c.call;
  // With this compat flag set, the decade digit becomes a letter in the shown cases: 2005 gives A5
  // and 2012 gives B2, while an empty date still gives 24.
  SysVarSet(kVarCompat, 0x800);
  const Case letters[] = {
      {"DocSer$('F';'20051231')", "FA5"},
      {"DocSer$('F';'20121231')", "FB2"},
      {"DocSer$('F';'')", "F24"},
  };
  for (const Case& c : letters) EXPECT_EQ(Eval(c.call).text, c.code) << c.call;
  // The date must be a string, and both arguments are required.
  ExpectRefused({{"DocSer$('F';20240115)", kStSyntax}, {"DocSer$('F')", kStSyntax}});
}

}  // namespace
}  // namespace eng::test
