// Output killed at random points: pelmora writes a long text file and then a
// PDF from a procedure (the files already hold an earlier complete version)
// and is killed after a random delay (fixed seed) over and over. After each
// kill every file is either the earlier version byte for byte or the new one
// complete, and no partial or temporary file is left in the folder.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "tests/apps/program_run.h"
#include "tests/apps/sample_copy.h"
#include "tests/support/temp_folder.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

class OutputKillTest : public TempFolderTest {};

// A procedure writing `lines` lines marked with `tag` to lista.txt, then to lista.pdf.
std::string Listing(const std::string& tag, int lines) {
  std::string loop = "N=0\r\nDO_WHILE N<" + std::to_string(lines) + "\r\nN=N+1\r\nDPRINT '" + tag +
                     " linea '+FN$MASK('#####';N)+FN$CHRS(13)+FN$CHRS(10)\r\nLOOP\r\nENDDEVICE\r\n";
  return "DEVICE 'lista.txt'\r\n" + loop + "DEVICE 'lista.pdf'\r\n" + loop;
}

// The folder's files other than the data files and the session state file
// (which the start after a kill rebuilds and marks).
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string(), ext = e.path().extension().string();
    if (ext != ".DIR" && ext != ".FD" && name != "PLFSTAT.DAT") names.insert(name);
  }
  return names;
}

TEST_F(OutputKillTest, AKilledReportLeavesTheOldFileOrTheNewOneWhole) {
  const fs::path work = CopySample("Pelmora", dir_);
  const fs::path apps = work.parent_path() / "apps";
  constexpr int kLines = 3000;
  std::ofstream(apps / "viejo.prx", std::ios::binary) << Listing("VIEJO", kLines);
  std::ofstream(apps / "nuevo.prx", std::ios::binary) << Listing("NUEVO", kLines);
  // The new version written whole once: what a finished run leaves.
  ASSERT_EQ(RunProgram(PELMORA_EXE, work, {"/RUN:'PrcExec nuevo.prx'"}).exit_code, 0);
  const std::string new_txt = ReadFile(work / "lista.txt"), new_pdf = ReadFile(work / "lista.pdf");
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(RunProgram(PELMORA_EXE, work, {"/RUN:'PrcExec viejo.prx'"}).exit_code, 0);
  const auto run_ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  const std::string old_txt = ReadFile(work / "lista.txt"), old_pdf = ReadFile(work / "lista.pdf");
  ASSERT_NE(old_txt, new_txt);
  ASSERT_EQ(old_pdf.rfind("%PDF", 0), 0u);
  const std::set<std::string> names = Names(work);

  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> delay(0, static_cast<int>(run_ms.count()) + 50);
  int old_seen = 0, new_seen = 0;
  for (int round = 0; round < 20; ++round) {
    Child c = StartProgram(PELMORA_EXE, work, {"/RUN:'PrcExec nuevo.prx'"}, "kill");
    std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
    ::kill(c.pid, SIGKILL);
    WaitProgram(c);
    const std::string txt = ReadFile(work / "lista.txt"), pdf = ReadFile(work / "lista.pdf");
    EXPECT_TRUE(txt == old_txt || txt == new_txt) << "round " << round << ": a partial text file";
    EXPECT_TRUE(pdf == old_pdf || pdf == new_pdf || (txt == new_txt && pdf.rfind("%PDF", 0) == 0 &&
                                                     Shell("pdftotext '" + (work / "lista.pdf").string() + "' - | "
                                                           "grep -c 'NUEVO linea'") == std::to_string(kLines) + "\n"))
        << "round " << round << ": a partial PDF";
    EXPECT_EQ(Names(work), names) << "round " << round << ": a file was left behind";
    (txt == new_txt ? new_seen : old_seen)++;
    // The next round starts from the earlier version again.
    std::ofstream(work / "lista.txt", std::ios::binary) << old_txt;
    std::ofstream(work / "lista.pdf", std::ios::binary) << old_pdf;
  }
  // Both outcomes happened: the kills fell before and after the text file was put in place.
  EXPECT_GT(old_seen, 0);
  EXPECT_GT(new_seen, 0);
}

}  // namespace
}  // namespace eng::test
