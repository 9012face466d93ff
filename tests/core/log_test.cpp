/*
 * Checks the log module against files in a temporary folder. Trace lines are written only when
 * their level shares a bit with the trace system variable. The default log path is built from the
 * first two characters of the identity setting. Framed records carry the fixed clock's date and
 * time, and input-script lines are read from the handle held in a system variable. A failed
 * assertion writes the assertions log and hands its text to the box hook before the process dies.
 */
#include "core/messages/log.h"

#include <string>

#include "core/files/streams.h"
#include "core/messages/err_assert.h"
#include "core/messages/err_register.h"
#include "core/numbers/clock.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "tests/support/temp_folder.h"

namespace eng::test {
namespace {

// Every test starts from a known identity and a frozen clock, so file names and record headers
// come out the same byte for byte.
class LogTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // The first two characters of this identity, "PL", give the default log name "PLlog.txt".
    ASSERT_EQ(DynStrSet(sl::kSettings, sl::kIdentity, StrFromC("PLMRQV13:Norvique")), kOk);
    // The header line of a framed record shows the date as 05-03-2024 and the time as 09:07; the
    // seconds are not printed.
    ClockSetFixedLocal(LocalTime{2024, 3, 5, 9, 7, 0, 0});
  }
};

StrPair N(const char* s) { return StrFromC(s); }

// Layout of a record: 29 asterisks, the date, time and user line, the body, 22 asterisks, then an
// empty line, all ended by CRLF.
const std::string kFramedBody =
    std::string(29, '*') + "\r\n Date:05-03-2024 - Time:09:07 - User:0\r\nbody\r\n" + std::string(22, '*') +
    "\r\n\r\n";

TEST_F(LogTest, TraceLinesFollowTheTraceBits) {
  EXPECT_EQ(S(LogPath()), "PLlog.txt");
  // With the trace value at 0 nothing is written, and the file is not even created.
  SysVarSet(kVarTrace, 0);
  LogTrace(N("t"), 1);
  EXPECT_FALSE(Has("PLlog.txt"));
  SysVarSet(kVarTrace, 1);
  LogTrace(N("t"), 1);
  EXPECT_EQ(Get("PLlog.txt"), "t\r\n");
  // A level is written when it shares a bit with the trace value: 2 & 1 is 0, so "u" is skipped.
  LogTrace(N("u"), 2);
  LogTrace(N("v"), 0x100);  // only the low 8 bits count
  EXPECT_EQ(Get("PLlog.txt"), "t\r\n");
  // A failed string is written as its error number, here "Error #164".
  LogTrace(StrFail(kStFileNotFound), 1);
  // 3 & 1 is 1, so this line is written.
  LogTrace(N("w"), 3);
  EXPECT_EQ(Get("PLlog.txt"), "t\r\nError #164\r\nw\r\n");
}

TEST_F(LogTest, SetPathStartsTheLogAfresh) {
  // Setting a path deletes whatever file already has that name.
  Put("mine.log", "old lines\r\n");
  EXPECT_EQ(LogSetPath(N("mine.log")), kOk);
  EXPECT_FALSE(Has("mine.log"));
  LogTrace(N("only"), 1);
  EXPECT_EQ(Get("mine.log"), "only\r\n");
  EXPECT_EQ(S(LogPath()), "mine.log");
  // An empty path is accepted but keeps the current one.
  EXPECT_EQ(LogSetPath(N("")), kOk);
  EXPECT_EQ(S(LogPath()), "mine.log");
  // LogAppendLine returns 0 and writes nothing for an empty path, and 1 after appending the line
  // with CRLF.
  EXPECT_EQ(LogAppendLine(N(""), N("x")), 0);
  EXPECT_EQ(LogAppendLine(N("other.txt"), N("x")), 1);
  EXPECT_EQ(Get("other.txt"), "x\r\n");
}

TEST_F(LogTest, PathFromTheIdentity) {
  DynStrSet(sl::kSettings, sl::kIdentity, N("TRVKQZ13:Norvique"));
  EXPECT_EQ(S(LogPath()), "TRlog.txt");
  // With no identity there is no prefix, so the name is plain "log.txt".
  DynStrSet(sl::kSettings, sl::kIdentity, N(""));
  EXPECT_EQ(S(LogPath()), "log.txt");
}

TEST_F(LogTest, FramedRecordByteForByte) {
  // An empty target writes to the current log path.
  EXPECT_EQ(LogRecord(N("body"), N("")), kOk);
  EXPECT_EQ(Get("PLlog.txt"), kFramedBody);
  EXPECT_EQ(LogRecord(N("body"), N("trace.log")), kOk);
  // The upper-case name reaches the same trace.log, so both records pile up there.
  EXPECT_EQ(LogRecord(N("body"), N("TRACE.LOG")), kOk);
  EXPECT_EQ(Get("trace.log"), kFramedBody + kFramedBody);
}

TEST_F(LogTest, RecordToAFileThatCannotBeOpened) {
  std::filesystem::create_directory("folder");
  // A folder cannot be opened as a file; the failure is recorded with the streams module, and the
  // name becomes the incident text.
  EXPECT_EQ(LogRecord(N("body"), N("folder")), kStFileNotFound);
  EXPECT_EQ(ErrLastCode(), kStFileNotFound);
  EXPECT_EQ(ErrLastModule(), kModStreams);
  EXPECT_EQ(S(ErrIncidentText()), "folder");
}

TEST_F(LogTest, InputScript) {
  // With no input handle set, a read returns an empty line.
  EXPECT_EQ(S(CmdInputNextLine()), "");
  Put("input.txt", "a\r\nb");
  uint16_t h = StrmOpen(N("input.txt"), kStrmNoUpdate);
  SysVarSet(kVarInHnd, int16_t(h));
  EXPECT_EQ(S(CmdInputNextLine()), "a");
  EXPECT_EQ(S(CmdInputNextLine()), "b");
  // Once past the last line, every further read stays empty.
  EXPECT_EQ(S(CmdInputNextLine()), "");
  EXPECT_EQ(S(CmdInputNextLine()), "");
}

TEST_F(LogTest, ProcedureTraceFile) {
  LogProcTrace(N("1\tIF x\r\n"));
  // The procedure trace is off at trace value 0 and on at 9; each line is written exactly as
  // passed, with its own CRLF.
  EXPECT_FALSE(Has("PrcLog.txt"));
  SysVarSet(kVarTrace, 9);
  LogProcTrace(N("1\tIF x\r\n"));
  LogProcTrace(N("2\t X=1\r\n"));
  EXPECT_EQ(Get("PrcLog.txt"), "1\tIF x\r\n2\t X=1\r\n");
}

// Box hook that writes "caption|text" to box.log, so the box shown by the dying child can still be
// read by the parent afterwards.
void BoxToFile(StrPair text, StrPair caption) {
  std::string line = caption.str() + "|" + text.str() + "\n";
  StrmWriteFileAt(StrFromC("box.log"), kStrmHere, line.data(), line.size());
}

using ErrAssertDeathTest = LogTest;

TEST_F(ErrAssertDeathTest, FailedAssertionShowsLogsAndDies) {
  // A true condition shows nothing and creates no assertions.log.
  ErrAssert(true, "Fine");
  EXPECT_FALSE(Has("assertions.log"));
  ErrAssertSetBox(&BoxToFile);
  // The child dies, but the files it wrote stay in the folder for the checks below.
  EXPECT_DEATH(ErrAssert(false, "WinRec"), "");
  EXPECT_EQ(Get("box.log"), "Assertion Fail|WinRec\n");
  std::string want = std::string(29, '*') + "\r\n Date:05-03-2024 - Time:09:07 - User:0\r\nWinRec\r\n" +
                     std::string(22, '*') + "\r\n\r\n";
  EXPECT_EQ(Get("assertions.log"), want);
}

}  // namespace
}  // namespace eng::test
