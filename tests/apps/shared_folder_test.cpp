// Several programs on one shared data folder, started together: four copies
// of the accounting sample keep one data file in a folder they share and
// each opens it, adds and deletes records and closes it again, round after
// round: none is refused or fails, and the index they leave lists every
// record. Four invoicing programs take numbers from one counter the way its
// README tells: none stops, and no number is taken twice.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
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

class SharedFolderTest : public TempFolderTest {
 protected:
  // Copy n of the sample, with the accounts file in the shared folder and
  // the procedure given; its work folder.
  fs::path Copy(int n, const std::string& procedure) {
    fs::path work = CopySample("Pelmora", dir_ / ("p" + std::to_string(n)));
    fs::path dict = work / ".." / "apps" / "PLDICC.DAT";
    std::string text = ReadFile(dict);
    const std::string line = "08**08CUENTAS";
    size_t at = text.find(line);
    EXPECT_NE(at, std::string::npos);
    text.replace(at, line.size(), "08*" + Shared().string() + "*08CUENTAS");
    std::ofstream(dict, std::ios::binary) << text;
    std::ofstream(work / ".." / "apps" / "loop.prx", std::ios::binary) << procedure;
    return work;
  }
  fs::path Shared() { return dir_ / "shared"; }
};

// The procedure of program `who` (a digit): 5 x 8 rounds, each opening the
// file, adding two accounts, deleting the second and closing the file.
std::string LoopProcedure(char who) {
  std::string w(1, who);
  return "DEF_FN LOOP\r\n"
         "J=0\r\n"
         "DO_WHILE J<5\r\n"
         "J=J+1\r\n"
         "N=0\r\n"
         "DO_WHILE N<8\r\n"
         "N=N+1\r\n"
         "FILESEL('cuentas')\r\n"
         "FILELOCATE('NEW';cuentas)\r\n"
         "CODIGO{8}='" + w + "'+FN$CHRS(48+J)+FN$CHRS(48+N)\r\n"
         "NOMBRE{8}='kept'\r\n"
         "RC_INSERT 'cuentas'\r\n"
         "FILELOCATE('NEW';cuentas)\r\n"
         "CODIGO{8}='" + w + "'+FN$CHRS(48+J)+FN$CHRS(48+N)+'X'\r\n"
         "NOMBRE{8}='gone'\r\n"
         "RC_INSERT 'cuentas'\r\n"
         "RC_DELETE 'cuentas'\r\n"
         "FILESEL('RESTORE')\r\n"
         "LOOP\r\n"
         "LOOP\r\n"
         "END_FN\r\n";
}

TEST_F(SharedFolderTest, FourProgramsStartedTogetherWriteOneSharedFile) {
  fs::create_directories(Shared());
  std::vector<fs::path> works;
  for (int i = 1; i <= 4; ++i) works.push_back(Copy(i, LoopProcedure(char('0' + i))));
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    fs::remove(Shared() / "cuentas.FD");
    fs::remove(Shared() / "cuentas.DIR");
    std::vector<Child> runs;
    for (size_t i = 0; i < works.size(); ++i)
      runs.push_back(StartProgram(PELMORA_EXE, works[i], {"/RUN:'PrcExec loop.prx'"}, "run" + std::to_string(i)));
    for (const Child& c : runs) {
      RunResult r = WaitProgram(c);
      EXPECT_EQ(r.exit_code, 0) << r.err;
    }
    const std::string records = ReadFile(Shared() / "cuentas.FD");
    const std::string index = ReadFile(Shared() / "cuentas.DIR");
    ASSERT_EQ(records.size() % kCuentasLength, 0u);
    int32_t live = 0, deleted = 0;
    for (size_t at = 0; at < records.size(); at += kCuentasLength) (records[at] == 27 ? deleted : live)++;
    EXPECT_EQ(live, 4 * 40);
    // The index as the format reads it: F, N, the free list, one key array.
    EXPECT_EQ(Le32(index, 0), deleted) << "every deleted record is on the free list";
    EXPECT_EQ(Le32(index, 4), live) << "every live record is in the index";
    EXPECT_EQ(index.size(), 8 + 4 * size_t(deleted + live)) << "nothing left after the arrays";
    for (int i = 1; i <= 4; ++i)
      for (const char* name : {"cuentas.FD", "cuentas.DIR"})
        EXPECT_FALSE(fs::exists(works[size_t(i - 1)] / name)) << "the shared file only";
  }
}

// Each of four programs, in its own work folder beside the others, takes 25
// numbers from the counter "F" in the shared data folder (CCO=1), trying
// again while the store answers that another program took the number.
TEST_F(SharedFolderTest, FourProgramsNumberingTogetherNeverTakeANumberTwice) {
  fs::path root = CopySample("Truvesca", dir_) / "..";
  fs::create_directories(root / "data");
  std::ofstream(root / "apps" / "numera.prx", std::ios::binary)
      << "DEF_FN NUMERA\r\n"
         "CCO=1\r\n"
         "FILESEL('clientes')\r\n"
         "R$=''\r\n"
         "I=0\r\n"
         "DO_WHILE I<25\r\n"
         "I=I+1\r\n"
         "N=AUTONUM('F')\r\n"
         "DO_WHILE AUTONUM('F';N)<>0\r\n"
         "N=AUTONUM('F')\r\n"
         "LOOP\r\n"
         "R$=R$+FN$MASK('#####';N)+FN$CHRS(13)+FN$CHRS(10)\r\n"
         "LOOP\r\n"
         "X=WRITE('TAKEN.TXT';-3;R$)\r\n"
         "END_FN\r\n";
  std::vector<Child> runs;
  for (int i = 1; i <= 4; ++i) {
    fs::path work = root / ("work" + std::to_string(i));
    fs::create_directories(work);
    runs.push_back(StartProgram(TRUVESCA_EXE, work, {"/RUN:'PrcExec numera.prx'"}, "num" + std::to_string(i)));
  }
  for (const Child& c : runs) {
    RunResult r = WaitProgram(c);
    EXPECT_EQ(r.exit_code, 0) << r.err;
  }
  std::multiset<int> taken;
  for (int i = 1; i <= 4; ++i) {
    std::istringstream in(ReadFile(root / ("work" + std::to_string(i)) / "TAKEN.TXT"));
    for (int n; in >> n;) taken.insert(n);
  }
  EXPECT_EQ(taken.size(), 100u);
  EXPECT_EQ(std::set<int>(taken.begin(), taken.end()).size(), 100u) << "every number taken once";
  EXPECT_EQ(taken.empty() ? 0 : *taken.rbegin(), 100);
}

}  // namespace
}  // namespace eng::test
