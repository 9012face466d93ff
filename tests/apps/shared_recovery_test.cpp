// Programs in their own work folders sharing one data file (the accounts
// file of the accounting sample moved to a folder their dictionaries name):
//   - a writer killed while it adds accounts; programs opening the file in
//     rounds go on meanwhile; the start in the killed writer's folder
//     recovers (it gets the file alone between their rounds, since opens
//     that come while it waits wait behind it) and a program started at the
//     same moment waits for the recovery instead of being refused;
//   - FN#FLEN of the file in another program, while one that holds it alone
//     appends, counts the records it holds, not the room the writer made
//     ahead of its appends.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/apps/index_words.h"
#include "tests/apps/program_run.h"
#include "tests/apps/sample_copy.h"
#include "tests/support/temp_folder.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

constexpr size_t kCuentasLength = 76;

class SharedRecoveryTest : public TempFolderTest {
 protected:
  // Copy n of the sample, its accounts file in the shared folder, with the
  // procedures given (name, text).
  fs::path Copy(int n, const std::vector<std::pair<std::string, std::string>>& procedures) {
    fs::path work = CopySample("Pelmora", dir_ / ("p" + std::to_string(n)));
    fs::path dict = work / ".." / "apps" / "PLDICC.DAT";
    std::string text = ReadFile(dict);
    const std::string line = "08**08CUENTAS";
    size_t at = text.find(line);
    EXPECT_NE(at, std::string::npos);
    text.replace(at, line.size(), "08*" + Shared().string() + "*08CUENTAS");
    std::ofstream(dict, std::ios::binary) << text;
    for (const auto& [name, body] : procedures) std::ofstream(work / ".." / "apps" / name, std::ios::binary) << body;
    return work;
  }
  fs::path Shared() { return dir_ / "shared"; }
};

// Adds accounts whose codes start with the letter given, the file opened
// with `flags`, until the loop's whole number (16 bits) is near its end.
std::string Adding(char letter, const std::string& flags) {
  return "FILESEL('cuentas" + flags + "')\r\n"
         "N=1\r\n"
         "DO_WHILE N<30000\r\n"
         "FILELOCATE('NEW';cuentas)\r\n"
         "CODIGO{8}='" + std::string(1, letter) + "'+FN$MASK('#######';N)\r\n"
         "NOMBRE{8}='Cuenta'\r\n"
         "RC_INSERT 'cuentas'\r\n"
         "N=N+1\r\n"
         "LOOP\r\n";
}

// Opens the file and closes it again, `rounds` times.
std::string Rounds(int rounds) {
  return "R=0\r\n"
         "DO_WHILE R<" + std::to_string(rounds) + "\r\n"
         "R=R+1\r\n"
         "FILESEL('cuentas')\r\n"
         "FILELOCATE('TOP';cuentas)\r\n"
         "FILESEL('RESTORE')\r\n"
         "LOOP\r\n";
}

TEST_F(SharedRecoveryTest, AStartWhileAnotherRecoversWaitsForIt) {
  fs::create_directories(Shared());
  const std::string open = "FILESEL('cuentas')\r\nFILELOCATE('TOP';cuentas)\r\nFILESEL('RESTORE')\r\n";
  const fs::path killed = Copy(0, {{"abre.prx", open}});
  const fs::path starting = Copy(1, {{"abre.prx", open}});
  std::vector<fs::path> busy;
  for (int i = 2; i < 6; ++i) busy.push_back(Copy(i, {{"rondas.prx", Rounds(150)}}));
  for (int trial = 0; trial < 3 && !HasFailure(); ++trial) {
    SCOPED_TRACE(trial);
    std::ofstream(killed / ".." / "apps" / "altas.prx", std::ios::binary | std::ios::trunc)
        << Adding(char('A' + trial), "");
    Child writer = StartProgram(PELMORA_EXE, killed, {"/RUN:'PrcExec altas.prx'"}, "writer");
    const fs::path file = Shared() / "cuentas.FD";
    const uintmax_t had = fs::exists(file) ? fs::file_size(file) : 0;
    for (int waited = 0; waited < 20000 && (!fs::exists(file) || fs::file_size(file) < had + 100 * kCuentasLength);
         waited += 10)
      ::usleep(10000);
    ::kill(writer.pid, SIGKILL);
    const RunResult w = WaitProgram(writer);
    ASSERT_EQ(w.exit_code, -1) << "the writer was killed while it wrote: " << w.err;
    std::vector<Child> others;
    for (size_t i = 0; i < busy.size(); ++i)
      others.push_back(StartProgram(PELMORA_EXE, busy[i], {"/RUN:'PrcExec rondas.prx'"}, "busy" + std::to_string(i)));
    ::usleep(100000);
    Child recovering = StartProgram(PELMORA_EXE, killed, {"/RUN:'PrcExec abre.prx'"}, "recovering");
    Child start = StartProgram(PELMORA_EXE, starting, {"/RUN:'PrcExec abre.prx'"}, "starting");
    RunResult r = WaitProgram(recovering), s = WaitProgram(start);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("Recuperaci"), std::string::npos) << "the killed writer's folder recovers: " << r.err;
    EXPECT_EQ(s.exit_code, 0) << s.err;
    for (const Child& o : others) {
      RunResult b = WaitProgram(o);
      EXPECT_EQ(b.exit_code, 0) << b.err;
    }
  }
}

TEST_F(SharedRecoveryTest, TheRecordCountIsTheRecordsNotTheWritersRoom) {
  fs::create_directories(Shared());
  const fs::path writer_work = Copy(0, {{"altas.prx", Adding('A', ";2")}});
  const fs::path reader = Copy(1, {{"cuenta.prx", "MESSAGE FN#FLEN('cuentas')\r\n"}});
  Child writer = StartProgram(PELMORA_EXE, writer_work, {"/RUN:'PrcExec altas.prx'"}, "writer");
  const fs::path file = Shared() / "cuentas.FD";
  for (int waited = 0; waited < 10000 && (!fs::exists(file) || fs::file_size(file) < 400 * kCuentasLength);
       waited += 20)
    ::usleep(20000);
  ::kill(writer.pid, SIGSTOP);  // a moment of the writer's run, held still
  const std::string records = ReadFile(file);
  size_t held = 0;
  for (size_t at = 0; at + kCuentasLength <= records.size(); at += kCuentasLength)
    if (records[at] != 27) held = at / kCuentasLength + 1;
  ASSERT_GT(records.size(), held * kCuentasLength) << "the writer made room ahead of its appends";
  RunResult count = RunProgram(PELMORA_EXE, reader, {"/RUN:'PrcExec cuenta.prx'"});
  ::kill(writer.pid, SIGKILL);
  WaitProgram(writer);
  const size_t at = count.err.find("pelmora: ");
  ASSERT_NE(at, std::string::npos) << count.err;
  EXPECT_EQ(std::strtol(count.err.c_str() + at + 9, nullptr, 10), long(held)) << count.err;
}

}  // namespace
}  // namespace eng::test
