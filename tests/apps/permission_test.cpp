// A data file the system does not let the program write, through the
// built accounting program run as an ordinary user: a record file of mode
// 444, and a work folder of mode 555. Opening it to write, and reorganising
// it, say "permiso denegado" with the file and a status of their own (138),
// not 255 (a failure of the lowest layers) nor 175 (a file held by another
// program); nothing changes on disk.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/apps/program_run.h"
#include "tests/apps/sample_copy.h"
#include "tests/support/temp_folder.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kUser = 65534;

// Runs the program in `folder` as an ordinary user (when the test runs as
// root, the permission bits bind only another user).
RunResult RunAsUser(const fs::path& folder, const std::string& arg) {
  const fs::path err = folder / ".." / "user-stderr.txt";
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgid(kUser) != 0 || ::setuid(kUser) != 0)) ::_exit(250);
    if (::chdir(folder.c_str()) != 0) ::_exit(251);
    int in = ::open("/dev/null", O_RDONLY), e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || e < 0) ::_exit(252);
    ::dup2(in, 0);
    ::dup2(e, 2);
    ::execl(PELMORA_EXE, PELMORA_EXE, arg.c_str(), static_cast<char*>(nullptr));
    ::_exit(253);
  }
  RunResult r;
  int status = 0;
  if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
  r.err = ReadFile(err);
  return r;
}

class PermissionTest : public TempFolderTest {};

TEST_F(PermissionTest, AFileOrFolderThatCannotBeWrittenSaysPermissionDenied) {
  const fs::path work = CopySample("Pelmora", dir_);
  ASSERT_EQ(RunProgram(PELMORA_EXE, work, {"/RUN:'PrcExec demo.prx'"}).exit_code, 0);
  std::ofstream(work / ".." / "apps" / "abre.prx", std::ios::binary)
      << "FILESEL('cuentas;2')\r\nFILESEL('RESTORE')\r\n";
  for (const auto& e : fs::recursive_directory_iterator(dir_)) (void)::chown(e.path().c_str(), kUser, kUser);
  (void)::chown(dir_.c_str(), kUser, kUser);
  const std::string records = ReadFile(work / "cuentas.FD"), index = ReadFile(work / "cuentas.DIR");

  struct Case {
    const char* what;
    fs::path made_read_only;
    const char* named;  // the file the message names
  };
  const Case cases[] = {
      {"a record file of mode 444", work / "cuentas.FD", "cuentas.FD: permiso denegado"},
      {"a work folder of mode 555", work, ": permiso denegado"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::permissions(c.made_read_only, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    for (const char* run : {"/RUN:'PrcExec abre.prx'", "/RUN:'Reorg cuentas'"}) {
      SCOPED_TRACE(run);
      RunResult r = RunAsUser(work, run);
      EXPECT_EQ(r.exit_code, 138) << r.err;
      EXPECT_NE(r.err.find("de Apertura"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find("Indefinido"), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find("Error Permiso denegado"), std::string::npos) << r.err;
      EXPECT_EQ(ReadFile(work / "cuentas.FD"), records);
      EXPECT_EQ(ReadFile(work / "cuentas.DIR"), index);
    }
    fs::permissions(c.made_read_only, fs::perms::owner_write, fs::perm_options::add);
  }
}

}  // namespace
}  // namespace eng::test
