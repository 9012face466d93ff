// The sample applications' transactions: a file exported to delimited text,
// loaded again from that text into the emptied file and exported once more
// gives the same text; truvesca's menu counts the records between bounds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/apps/program_run.h"
#include "tests/apps/sample_copy.h"
#include "tests/support/temp_folder.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

class TransSampleTest : public TempFolderTest {};

TEST_F(TransSampleTest, EachSampleExportsAndImportsItsFileBack) {
  struct Case {
    const char* title;
    const char* exe;
    const char* first;
    const char* second;
    const char* line;  // one line the export holds
  };
  const Case cases[] = {
      {"Pelmora", PELMORA_EXE, "CUENTAS.CSV", "CUENTAS2.CSV", "\"43000001\",\"Clientes nacionales\","},
      {"Truvesca", TRUVESCA_EXE, "CLIENTES.CSV", "CLIENTES2.CSV", "\"Distribuciones del Norte\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    fs::path work = CopySample(c.title, dir_);
    ASSERT_EQ(RunProgram(c.exe, work, {"/RUN:'PrcExec demo.prx'"}).exit_code, 0);
    RunResult r = RunProgram(c.exe, work, {"/RUN:'PrcExec exporta.prx'"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::string first = ReadFile(work / c.first);
    EXPECT_NE(first.find(c.line), std::string::npos) << first;
    EXPECT_EQ(ReadFile(work / c.second), first);
    // A second run finds the same records.
    ASSERT_EQ(RunProgram(c.exe, work, {"/RUN:'PrcExec exporta.prx'"}).exit_code, 0);
    EXPECT_EQ(ReadFile(work / c.first), first);
  }
}

// Transacciones > Contar registros of truvesca, its forms answered from a
// script: the table, how its first field bounds the count, the bounds; the
// count is told. The sample month's customers are 21 to 32.
TEST_F(TransSampleTest, TruvescaCountsTheRecordsBetweenBounds) {
  fs::path work = CopySample("Truvesca", dir_);
  ASSERT_EQ(RunProgram(TRUVESCA_EXE, work, {"/RUN:'PrcExec mes.prx'"}).exit_code, 0);
  const std::string menu = ReadFile(work / ".." / "apps" / "T2MENU.PMT");
  const std::string item = "\tContar registros,";
  const size_t at = menu.find(item);
  ASSERT_NE(at, std::string::npos) << menu;
  const std::string command = menu.substr(at + item.size(), menu.find('\r', at) - at - item.size());
  struct Case {
    const char* choice;
    const char* bounds;
    const char* told;
  };
  const Case cases[] = {
      {"'L'", "'21','25'", "Contados 5 registros en clientes"},
      {"'L'", "'',''", "Contados 12 registros en clientes"},
      {"'S'", "'27'", "Contados 1 registros en clientes"},
      {"'S'", "'99'", "Contados 0 registros en clientes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.choice) + " " + c.bounds);
    std::ofstream(work / "cuenta.txt", std::ios::binary)
        << command << "\nclientes\n" << c.choice << "\n" << c.bounds << "\n";
    int code = -1;
    const std::string err =
        Shell("cd '" + work.string() + "' && '" TRUVESCA_EXE "' /INPUT:cuenta.txt </dev/null 2>&1", &code);
    EXPECT_EQ(code, 0) << err;
    EXPECT_NE(err.find(c.told), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace eng::test
