// The programs' command line, run as a person types it without a terminal:
// --version prints the name, title and version; an option written without a
// value that the programs do not know is refused with the usage and exit
// code 2 before anything starts (no file written); a run with nothing to do
// says so. Options with a value stay open to procedures (%NAME%).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/apps/program_run.h"
#include "tests/apps/sample_copy.h"
#include "tests/support/temp_folder.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

class CliOptionsTest : public TempFolderTest {};

TEST_F(CliOptionsTest, VersionUnknownOptionsAndNothingToDo) {
  struct Case {
    const char* exe;
    const char* title;
    std::vector<std::string> args;
    int exit_code;
    const char* out;        // standard output starts with it ("" none)
    const char* err;        // standard error holds it ("" nothing)
    bool starts;            // the session state file was written
  };
  const Case cases[] = {
      {PELMORA_EXE, "Pelmora", {"--version"}, 0, "pelmora Pelmora 2.20\n", "", false},
      {TRUVESCA_EXE, "Truvesca", {"/VERSION"}, 0, "truvesca Truvesca 2.20\n", "", false},
      {PELMORA_EXE, "Pelmora", {"--frobnicate"}, 2, "",
       "pelmora: opci\xC3\xB3n desconocida: --frobnicate\n\nUso: pelmora [opciones]", false},
      {TRUVESCA_EXE, "Truvesca", {"/TRACE:0", "-x"}, 2, "", "truvesca: opci\xC3\xB3n desconocida: -x\n", false},
      {PELMORA_EXE, "Pelmora", {}, 0, "", "pelmora: nada que hacer: sin terminal solo se ejecutan", true},
      // A value makes it a setting for procedures, not a mistake.
      {PELMORA_EXE, "Pelmora", {"/EMPRESA:demo", "/RUN:'PrcExec demo.prx'"}, 0, "", "", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.title) + " case " + std::to_string(n));
    const fs::path work = CopySample(c.title, dir_ / std::to_string(n++));
    RunResult r = RunProgram(c.exe, work, c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_TRUE(r.out.starts_with(c.out)) << r.out;
    if (*c.err) {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(r.err, "");
    }
    bool state = false;
    for (const auto& e : fs::directory_iterator(work))
      state = state || LowerName(e.path().filename().string()).ends_with("fstat.dat");
    EXPECT_EQ(state, c.starts);
  }
}

}  // namespace
}  // namespace eng::test
