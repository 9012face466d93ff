// The device statements of procedures: DEVICE, DLOCATE, DPRINT, ENDDEVICE
// and SYSTEM with a viewer, through the statement handler chain.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "core/builtins/fn_builtins.h"
#include "core/messages/err_register.h"
#include "core/proc/exec_handlers.h"
#include "core/proc/exec_run.h"
#include "core/store/sys_vars.h"
#include "output/devices/device_statements.h"
#include "tests/output/output_fixture.h"
#include "tests/output/pdf_check.h"

namespace eng::test {
namespace {

class StatementsTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    ASSERT_EQ(FnInstallValueBuiltins(), kOk);
    ExecRegisterHandlers();
    OutputInstall();
  }
  Status Run(const std::string& source) {
    Put("t.prx", source);
    return ExecRunMenuProc(StrOf("t.prx"), nullptr);
  }
};

TEST_F(StatementsTest, APrintedPageInAFile) {
  EXPECT_EQ(Run("DEVICE 'out.txt /LP:5'\nDPRINT 'A'\nDLOCATE 3,5\nDPRINT 'B'\nDPRINT FN$CHRS(15)+'C',1\nENDDEVICE\n"), kOk);
  EXPECT_EQ(Get("out.txt"), "A\r\n\r\n    B\x0F" "C");
  EXPECT_EQ(SysVarGet(kVarStat), 0);
  EXPECT_EQ(ExecDevices().depth, 0);
}

TEST_F(StatementsTest, StackLimitsAndMissingDevices) {
  EXPECT_EQ(Run("DLOCATE 1,1\n"), kStDataOutBound);
  EXPECT_EQ(Run("ENDDEVICE\n"), kStDataOutBound);
  std::string seven;
  for (int i = 0; i < 7; ++i) seven += "DEVICE 'f" + std::to_string(i) + ".txt'\nDPRINT 'x'\n";
  EXPECT_EQ(Run(seven + "ENDDEVICE\nDEVICE 'f7.txt'\nDEVICE 'f8.txt'\n"), kStDataOutBound);
  EXPECT_FALSE(Has("f8.txt"));
  // The devices the run left open were finished when it stopped: their files are kept.
  EXPECT_EQ(ExecDevices().depth, 0);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Get("f" + std::to_string(i) + ".txt"), i < 7 ? "x" : "") << i;
  // No device dialog: the empty name is a cancel in _STAT, and the procedure goes on.
  EXPECT_EQ(Run("DEVICE ''\nR=_STAT\nDEVICE 'after.txt'\nDPRINT 'x'\nENDDEVICE\n"), kOk);
  EXPECT_EQ(Get("after.txt"), "x");
  // A device that does not open stops the procedure with its status, the
  // file and the cause told.
  EXPECT_EQ(Run("DEVICE 'missing/x.txt'\nDPRINT 'x'\n"), kStFileIo);
  EXPECT_EQ(ErrLastModule(), kModDevices);
  EXPECT_NE(ErrIncidentText().view().find("missing/x.txt: la carpeta no existe"), std::string_view::npos)
      << ErrIncidentText().str();
  EXPECT_EQ(ExecDevices().depth, 0);
}

TEST_F(StatementsTest, DevicesLeftOpenAreFinishedWhenTheProcedureEnds) {
  ASSERT_TRUE(WritePng("pdf_header.png", 30, 10));
  // No ENDDEVICE: the PDF and the text file are complete after the run.
  EXPECT_EQ(Run("DEVICE 'open.pdf'\nDPRINT 'Row 1'+FN$CHRS(13)+FN$CHRS(10)\nDPRINT 'Row 2'\n"
                "DEVICE 'open.txt'\nDPRINT 'text'\n"),
            kOk);
  EXPECT_EQ(ExecDevices().depth, 0);
  EXPECT_EQ(Get("open.txt"), "text");
  EXPECT_NE(PdfText("open.pdf").find("Row 1\nRow 2"), std::string::npos) << PdfText("open.pdf");
  // A procedure stopped on an error keeps what it wrote, as a text device would.
  EXPECT_EQ(Run("DEVICE 'stopped.pdf'\nDPRINT 'before'+FN$CHRS(13)+FN$CHRS(10)\nX=1+\n"), kStSyntax);
  EXPECT_NE(PdfText("stopped.pdf").find("before"), std::string::npos);
  // A device a CALL opened is still there for its caller.
  Put("open.prx", "DEVICE 'called.txt'\n");
  EXPECT_EQ(Run("CALL ,open.prx\nDPRINT 'from the caller'\nENDDEVICE\n"), kOk);
  EXPECT_EQ(Get("called.txt"), "from the caller");
}

TEST_F(StatementsTest, EndDeviceTellsAPdfThatCannotBeSaved) {
  ASSERT_TRUE(WritePng("pdf_header.png", 30, 10));
  std::filesystem::create_directory("sub");
  // The folder goes while the device is open: ENDDEVICE fails with 131
  // naming the file, _STAT holds it, and nothing is left under the name.
  EXPECT_EQ(Run("DEVICE 'sub/x.pdf'\nDPRINT 'x'\nSYSTEM 'rm -rf sub'\nENDDEVICE\n"), kStFileIo);
  EXPECT_EQ(static_cast<uint16_t>(SysVarGet(kVarStat)), kStFileIo);
  EXPECT_EQ(ErrLastModule(), kModDevices);
  EXPECT_NE(ErrIncidentText().view().find("sub/x.pdf"), std::string_view::npos) << ErrIncidentText().str();
  EXPECT_FALSE(Has("sub"));
  EXPECT_EQ(ExecDevices().depth, 0);
}

TEST_F(StatementsTest, APdfFromAProcedureReadsBack) {
  ASSERT_TRUE(WritePng("pdf_header.png", 30, 10));
  EXPECT_EQ(Run("DEVICE 'list.pdf'\nN=0\nDO_WHILE N<3\nN=N+1\nDPRINT 'Row '+FN$MASK('#';N)+FN$CHRS(13)+FN$CHRS(10)\nLOOP\nENDDEVICE\n"),
            kOk);
  EXPECT_EQ(PdfPages("list.pdf"), 1);
  std::string text = PdfText("list.pdf");
  EXPECT_NE(text.find("Row 1\nRow 2\nRow 3"), std::string::npos) << text;
}

TEST_F(StatementsTest, SystemShowsAFileInAViewer) {
  Put("viewer.sh", "#!/bin/sh\nprintf '%s' \"$1\" > seen.txt\ntouch seen.done\n");
  std::filesystem::permissions("viewer.sh", std::filesystem::perms::owner_all);
  Out().config.viewers[1] = (dir_ / "viewer.sh").string();
  EXPECT_EQ(Run("SYSTEM 1,'out file.txt'\nR=_STAT\n"), kOk);
  for (int i = 0; i < 200 && !Has("seen.done"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(Get("seen.txt"), "out file.txt");
  EXPECT_EQ(SysVarGet(kVarStat), 0);
  // A viewer number without a program: 167 in _STAT, and the procedure goes on.
  EXPECT_EQ(Run("SYSTEM 6,'x'\nR=1\n"), kOk);
  EXPECT_EQ(static_cast<uint16_t>(SysVarGet(kVarStat)), kStChildExec);
}

}  // namespace
}  // namespace eng::test
