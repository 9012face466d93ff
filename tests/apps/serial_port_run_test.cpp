// Printing on a serial port from the programs, without a terminal: the
// application's configuration names the device of COM1 (COM1$, here one side
// of a pseudo-terminal pair standing for the port) and what is printed on
// "COM1:9600,8,N,1" arrives on the other side: a procedure's DEVICE
// statement, and a report whose device is answered in its dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/apps/program_run.h"
#include "tests/apps/sample_copy.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_folder.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

class SerialPortRunTest : public TempFolderTest {
 protected:
  // A copy of the sample whose configuration names the port's device.
  fs::path Prepare(const char* title, const char* config) {
    const fs::path work = CopySample(title, dir_);
    std::ofstream(work / ".." / "apps" / config, std::ios::binary | std::ios::app)
        << "COM1$='" << port_.slave << "'\r\n";
    return work;
  }
  PtyPair port_;
};

TEST_F(SerialPortRunTest, AProcedureAndAReportPrintOnThePortTheConfigurationNames) {
  ASSERT_FALSE(port_.slave.empty());
  const fs::path work = Prepare("Truvesca", "TRCLCFIX.DAT");
  ASSERT_EQ(RunProgram(TRUVESCA_EXE, work, {"/RUN:'PrcExec albaranes.prx'"}).exit_code, 0);

  std::ofstream(work / ".." / "apps" / "etiqueta.prx", std::ios::binary)
      << "DEVICE 'COM1:9600,8,N,1'\r\nDPRINT 'Etiqueta 0001'+FN$CHRS(13)+FN$CHRS(10)\r\nENDDEVICE\r\n";
  RunResult r = RunProgram(TRUVESCA_EXE, work, {"/RUN:'PrcExec etiqueta.prx'"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(port_.Drain(), "Etiqueta 0001\r\n");

  // Informes, Listado de clientes: every customer, on the port.
  std::ofstream(work / "listado.txt", std::ios::binary) << "Report,INFORMES,1\n'',''\nCOM1:9600,8,N,1\n";
  r = RunProgram(TRUVESCA_EXE, work, {"/INPUT:listado.txt"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string printed = port_.Drain();
  EXPECT_EQ(printed.rfind("LISTADO DE CLIENTES", 0), 0u) << printed;
  EXPECT_NE(printed.find("     1 Distribuciones del Norte                 01\r\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Fin del listado\r\n"), std::string::npos) << printed;
}

}  // namespace
}  // namespace eng::test
