// The chart of accounts of pelmora kept through its maintenance window in a
// real terminal (a private tmux server): opened from the menu, an account is
// added, found again, changed and deleted, and the record file on disk
// agrees after each step (every command of the window flushes the file);
// the status line says what each step wrote, and the code typed in part
// finds the account.
// Skipped when tmux cannot start; every wait has a deadline.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/apps/program_run.h"
#include "tests/apps/sample_copy.h"
#include "tests/support/temp_folder.h"
#include "tests/apps/pelmora_term_steps.h"
#include "tests/support/tmux_pane.h"

namespace eng::test {
namespace {

constexpr size_t kAccountLength = 8 + 40 + 14 + 14;

// Code and name of every live record of the record file, as stored.
std::vector<std::string> Accounts(const std::filesystem::path& file) {
  std::ifstream f(file, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  const std::string bytes = ss.str();
  std::vector<std::string> out;
  for (size_t at = 0; at + kAccountLength <= bytes.size(); at += kAccountLength) {
    if (bytes[at] == '\x1B') continue;
    std::string r = bytes.substr(at, 48);
    r.erase(r.find_last_not_of(' ') + 1);
    out.push_back(r);
  }
  return out;
}

// Polls the record file until it holds what is wanted (true) or the deadline passes.
bool WaitAccounts(const std::filesystem::path& file, const std::vector<std::string>& want, int ms = 8000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (Accounts(file) == want) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

class MaintTermTest : public TempFolderTest {};

TEST_F(MaintTermTest, ChartOfAccountsAddFindChangeDelete) {
  const std::filesystem::path work = CopySample("Pelmora", dir_);
  const std::filesystem::path file = work / "cuentas.FD";
  TmuxPane pane("maint-term");
  std::string error;
  if (!pane.StartLogged(work, PELMORA_EXE, error))
    GTEST_SKIP() << "tmux cannot start: " << error;

  // Ficheros, Plan de cuentas: the window opens on an empty file, adding.
  ASSERT_TRUE(plterm::OpenFicheros(pane, "Plan de cuentas", 1, "Nueva alta"));

  pane.Literal("5720001");
  pane.Keys("Tab");
  pane.Literal("Banco Norte");
  pane.Keys("Enter");
  ASSERT_TRUE(WaitAccounts(file, {"5720001 Banco Norte"})) << pane.Pane();
  ASSERT_TRUE(Shows(pane, "Nueva alta [Registro grabado]"));

  // Back to the key, find it, change its name.
  pane.Keys("Escape");
  ASSERT_TRUE(pane.WaitFor("Búsqueda")) << pane.Pane();
  pane.Literal("5720001");
  pane.Keys("Tab");
  ASSERT_TRUE(pane.WaitFor("Banco Norte")) << pane.Pane();
  pane.Literal("Banco Sur");
  pane.Keys("Enter");
  ASSERT_TRUE(WaitAccounts(file, {"5720001 Banco Sur"})) << pane.Pane();
  ASSERT_TRUE(Shows(pane, "Búsqueda [AvPag/RePag] [Registro grabado]"));

  // Find it again by the start of its code and delete it.
  pane.Literal("572");
  pane.Keys("Tab");
  ASSERT_TRUE(pane.WaitFor("Banco Sur")) << pane.Pane();
  ASSERT_TRUE(Gone(pane, "[Registro grabado]"));
  pane.Keys("F8");
  ASSERT_TRUE(pane.WaitFor("Anular Registro")) << pane.Pane();
  pane.Keys("s");
  ASSERT_TRUE(WaitAccounts(file, {})) << pane.Pane();
  ASSERT_TRUE(Shows(pane, "Búsqueda [AvPag/RePag] [Registro anulado]"));

  // Esc on the key closes the window; Esc again asks to end the program.
  ASSERT_TRUE(pane.WaitFor("Búsqueda")) << pane.Pane();
  pane.Keys("Escape");
  ASSERT_TRUE(pane.WaitGone("Búsqueda")) << pane.Pane();
  pane.Keys("Escape");
  ASSERT_TRUE(pane.WaitFor("Recuerde sus Copias de Seguridad")) << pane.Pane();
  pane.Keys("s");
  std::string exit_code = WaitFirstLine(work.parent_path() / "exit.txt");
  EXPECT_EQ(exit_code, "0") << pane.Pane();
  EXPECT_FALSE(std::filesystem::exists(work / "cuentas.lock")) << "the window let the file go";
}

// On a chart with accounts the window opens searching; F9, as the screen
// says, starts a new account without the mouse; an account whose code
// exists is refused, the box saying the code is taken.
TEST_F(MaintTermTest, ANewAccountFromTheKeyboard) {
  const std::filesystem::path work = CopySample("Pelmora", dir_);
  const std::filesystem::path file = work / "cuentas.FD";
  ASSERT_EQ(RunProgram(PELMORA_EXE, work, {"/RUN:'PrcExec cuentas.prx'"}).exit_code, 0);
  const std::vector<std::string> before = Accounts(file);
  TmuxPane pane("maint-new-term");
  std::string error;
  if (!pane.StartLogged(work, PELMORA_EXE, error))
    GTEST_SKIP() << "tmux cannot start: " << error;

  ASSERT_TRUE(plterm::OpenFicheros(pane, "Plan de cuentas", 1, "Búsqueda"));
  EXPECT_TRUE(Shows(pane, "F9: cuenta nueva"));
  pane.Keys("F9");
  ASSERT_TRUE(Shows(pane, "Nueva alta"));
  pane.Literal("57200001");
  pane.Keys("Tab");
  pane.Literal("Duplicada");
  pane.Keys("Enter");
  ASSERT_TRUE(Shows(pane, "Clave Repetida"));
  pane.Keys("Enter");
  ASSERT_TRUE(Gone(pane, "Clave Repetida"));
  EXPECT_EQ(Accounts(file), before) << "the code is taken";

  // The refused account stays in the form as typed: Esc asks before it is
  // dropped.
  pane.Keys("Escape");
  ASSERT_TRUE(Shows(pane, "Posible p\xC3\xA9rdida de datos"));
  pane.Keys("s");
  ASSERT_TRUE(Shows(pane, "B\xC3\xBA" "squeda"));
  pane.Keys("F9");
  ASSERT_TRUE(Shows(pane, "Nueva alta"));
  pane.Literal("10500000");
  pane.Keys("Tab");
  pane.Literal("Capital suscrito");
  pane.Keys("Enter");
  bool added = false;
  for (int waited = 0; waited <= 8000 && !added; waited += 50) {
    std::vector<std::string> now = Accounts(file);
    added = std::find(now.begin(), now.end(), "10500000Capital suscrito") != now.end() && now.size() == before.size() + 1;
    if (!added) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(added) << ::testing::PrintToString(Accounts(file)) << pane.Pane();
}

// The toolbar by mouse at both sizes: [Grabar] stores the new account being
// typed (its name still in the edit), and after [Nuevo] the cursor is on the
// account code, so what is typed next goes there at once.
TEST_F(MaintTermTest, TheToolbarSavesAndNewPutsTheCursorOnTheCode) {
  for (auto [cols, rows] : {std::pair{80, 25}, std::pair{120, 40}}) {
    SCOPED_TRACE(std::to_string(cols) + "x" + std::to_string(rows));
    const std::filesystem::path work = CopySample("Pelmora", dir_ / std::to_string(cols));
    const std::filesystem::path file = work / "cuentas.FD";
    TmuxPane pane("maint-toolbar");
    std::string error;
    if (!pane.StartLogged(work, PELMORA_EXE, error, cols, rows)) GTEST_SKIP() << "tmux cannot start: " << error;
    ASSERT_TRUE(plterm::OpenFicheros(pane, "Plan de cuentas", 1, "Nueva alta"));
    pane.Literal("5720001");
    pane.Keys("Tab");
    pane.Literal("Banco Norte");
    ASSERT_TRUE(Shows(pane, "Banco Norte"));
    ASSERT_TRUE(pane.ClickOn("[Grabar]"));
    EXPECT_TRUE(WaitAccounts(file, {"5720001 Banco Norte"})) << pane.Pane();
    ASSERT_TRUE(Gone(pane, "Banco Norte"));

    // Found again, renamed and stored by the button.
    pane.Keys("Escape");
    ASSERT_TRUE(Shows(pane, "Búsqueda"));
    pane.Literal("5720001");
    pane.Keys("Tab");
    ASSERT_TRUE(Shows(pane, "Banco Norte"));
    pane.Literal("Banco Sur");
    ASSERT_TRUE(pane.ClickOn("[Grabar]"));
    EXPECT_TRUE(WaitAccounts(file, {"5720001 Banco Sur"})) << pane.Pane();

    // [Nuevo]: typing goes into the code at once.
    ASSERT_TRUE(pane.ClickOn("[Nuevo"));
    ASSERT_TRUE(Shows(pane, "Nueva alta"));
    pane.Literal("5720002");
    ASSERT_TRUE(Shows(pane, "Cuenta    5720002")) << "the code, not another field";
    pane.Keys("Tab");
    pane.Literal("Caja");
    pane.Keys("Enter");
    EXPECT_TRUE(WaitAccounts(file, {"5720001 Banco Sur", "5720002 Caja"})) << pane.Pane();
  }
}

// A window line whose flags have 0x80 (here 150): every leave from a shown
// record (Esc, F10) asks first, although nothing was changed; No stays on
// the record, Yes goes back to the key; from the key Esc closes without a
// question.
TEST_F(MaintTermTest, AWindowThatAlwaysAsksAsksOnEveryLeave) {
  const std::filesystem::path work = CopySample("Pelmora", dir_);
  const std::filesystem::path file = work / "cuentas.FD";
  ASSERT_EQ(RunProgram(PELMORA_EXE, work, {"/RUN:'PrcExec cuentas.prx'"}).exit_code, 0);
  const std::vector<std::string> before = Accounts(file);
  ASSERT_FALSE(before.empty());
  TmuxPane pane("maint-ask-term");
  std::string error;
  if (!pane.Start(work.string(),
                  ShellQuote(PELMORA_EXE) +
                      " \"/RUN:'MantMain CUENTAS,1,60,10,8,0,150'\" 2>../stderr.txt; echo $? >../exit.txt",
                  error))
    GTEST_SKIP() << "tmux cannot start: " << error;
  ASSERT_TRUE(Shows(pane, "Búsqueda"));
  pane.Keys("PgDn");
  ASSERT_TRUE(Shows(pane, "Edición"));
  const std::string first = before.front().substr(0, 8);  // the code
  ASSERT_TRUE(Shows(pane, first));
  for (const char* leave : {"Escape", "F10"}) {
    pane.Keys(leave);
    ASSERT_TRUE(Shows(pane, "Posible p\xC3\xA9rdida de datos"));
    pane.Keys("n");
    ASSERT_TRUE(Gone(pane, "Posible p\xC3\xA9rdida de datos"));
    EXPECT_TRUE(Shows(pane, "Edición")) << "No stays on the record";
  }
  pane.Keys("Escape");
  ASSERT_TRUE(Shows(pane, "Posible p\xC3\xA9rdida de datos"));
  pane.Keys("s");
  ASSERT_TRUE(Shows(pane, "Búsqueda"));
  pane.Keys("Escape");
  EXPECT_EQ(WaitFirstLine(work.parent_path() / "exit.txt"), "0") << pane.Pane();
  EXPECT_EQ(ReadFile(work.parent_path() / "stderr.txt"), "");
  EXPECT_EQ(Accounts(file), before) << "nothing written";
}

}  // namespace
}  // namespace eng::test
