// The end of a session on every way out, through the real program in a
// terminal (a private tmux server): with the chart of accounts' maintenance
// window open (it holds its file alone, with a lock marker), the terminal is
// closed (the tmux session killed: a hang-up), or the program gets SIGTERM.
// Either way it ends as an ordinary end does: the file closed and its marker
// removed, the session file saying closed only after that, the terminal's
// mouse reporting switched off; and a start that opens the same file alone
// goes ahead without a recovery. Skipped when tmux cannot start.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/apps/pelmora_term_steps.h"
#include "tests/apps/program_run.h"
#include "tests/apps/sample_copy.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmux_pane.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

// The process the pane's shell started (the program), 0 when there is none.
pid_t ChildOf(pid_t shell) {
  std::ifstream in("/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) + "/children");
  pid_t child = 0;
  in >> child;
  return child;
}

bool Gone(pid_t pid, int ms = 10000) {
  for (int waited = 0; waited < ms; waited += 50) {
    if (!fs::exists("/proc/" + std::to_string(pid))) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z') return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

class SessionEndTermTest : public TempFolderTest {
 protected:
  // The program in a pane with its chart of accounts' window open; its pid.
  pid_t StartWithWindowOpen(TmuxPane& pane, const fs::path& work, std::string& error) {
    const std::string command = ShellQuote(PELMORA_EXE) + " 2>../stderr.txt; echo \"ENDED $?\"; sleep 60";
    if (!pane.Start(work.string(), "sh -c " + ShellQuote(command), error)) return 0;
    EXPECT_TRUE(plterm::OpenFicheros(pane, "Plan de cuentas", 1, "Nueva alta"));
    EXPECT_TRUE(fs::exists(work / "cuentas.lock")) << "the window holds its file alone";
    std::string shell = pane.Tmux("display -p -t run '#{pane_pid}'");
    return ChildOf(pid_t(std::stol(shell)));
  }

  // What the next start finds: no marker, the session closed, the file
  // opened alone without a question.
  void ExpectCleanEnd(const fs::path& work) {
    EXPECT_FALSE(fs::exists(work / "cuentas.lock"));
    EXPECT_EQ(ReadFile(work / "PLFSTAT.DAT"), "0") << "marked closed once the files were closed";
    std::ofstream(work / ".." / "apps" / "abre.prx", std::ios::binary)
        << "FILESEL('cuentas;2')\r\nFILESEL('RESTORE')\r\n";
    RunResult next = RunProgram(PELMORA_EXE, work, {"/RUN:'PrcExec abre.prx'"});
    EXPECT_EQ(next.exit_code, 0) << next.err;
    EXPECT_EQ(next.err.find("Recuperaci"), std::string::npos) << next.err;
  }
};

TEST_F(SessionEndTermTest, ClosingTheTerminalEndsTheSessionCleanly) {
  const fs::path work = CopySample("Pelmora", dir_);
  TmuxPane pane("session-hup");
  std::string error;
  const pid_t pid = StartWithWindowOpen(pane, work, error);
  if (!pid && !error.empty()) GTEST_SKIP() << "tmux cannot start: " << error;
  ASSERT_GT(pid, 0);
  pane.Tmux("kill-session -t run");
  ASSERT_TRUE(Gone(pid)) << "the program did not end";
  ExpectCleanEnd(work);
}

TEST_F(SessionEndTermTest, SigtermEndsTheSessionCleanlyAndGivesTheTerminalBack) {
  const fs::path work = CopySample("Pelmora", dir_);
  TmuxPane pane("session-term");
  std::string error;
  const pid_t pid = StartWithWindowOpen(pane, work, error);
  if (!pid && !error.empty()) GTEST_SKIP() << "tmux cannot start: " << error;
  ASSERT_GT(pid, 0);
  ASSERT_EQ(pane.Tmux("display -p -t run '#{mouse_button_flag}'"), "1\n") << "mouse reporting is on meanwhile";
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  ASSERT_TRUE(Shows(pane, "ENDED 143"));  // ended by the signal, as its sender expects
  EXPECT_EQ(pane.Tmux("display -p -t run '#{mouse_any_flag}#{mouse_button_flag}#{mouse_standard_flag}'"), "000\n");
  EXPECT_NE(ReadFile(dir_ / "pelmora" / "stderr.txt").find("terminado por SIGTERM"), std::string::npos);
  ExpectCleanEnd(work);
}

}  // namespace
}  // namespace eng::test
