// Barcode scanners: a serial scanner over a pseudo-terminal, polled while
// its form is open, and the keyboard wedge; codes reach the focused field,
// noise and over-long codes change nothing.
#include "ui/screens/scanner.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "core/expr/exp_eval.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/store/var_store.h"
#include "platform/system/serial_port.h"
#include "platform/winsys/win_messages.h"
#include "tests/ui/screen_fixture.h"
#include "ui/accept/accept_win.h"
#include "ui/fields/field_values.h"
#include "ui/screens/screen_actions.h"
#include "ui/screens/screen_open.h"
#include "ui/windows/action_codes.h"

namespace eng::test {
namespace {

// A scanner on a pseudo-terminal: the test's side writes what the scanner
// sends, the form's side is the port the engine opens. Each poll of the
// port lets the scanner send its next code.
struct FakeScanner {
  // The terminal side the test writes codes into. It stays -1 until SetUp opens it, and TearDown
  // closes it only when it is non-negative.
  int master = -1;
  // The name returned by ptsname, which PortOpen opens as the form's port.
  std::string slave;
  // The port opened by PortOpen. It is -1 while closed, and timer ticks do nothing then.
  int fd = -1;
  // Codes still to send, front first, with one per timer tick, so a script can tell how many ticks
  // each code took.
  std::deque<std::string> codes;
  // Every spec PortOpen received, including refused ones, in call order.
  std::vector<std::string> opened;
  int closes = 0;
  plat::WinSystem* ws = nullptr;
};
// The port ops are plain function pointers with no context, so they reach the fixture's scanner
// through this pointer. It is set in SetUp before the ops are installed and cleared in TearDown.
FakeScanner* g_scanner = nullptr;

// Records the spec, then refuses any spec not starting with "COM1:" without touching the
// pseudo-terminal. For example, "COM7:9600,8,N,1" is recorded and refused. Otherwise it opens the
// slave and returns 0, or 0xFFFF when SerialOpen fails.
uint16_t PortOpen(std::string_view spec) {
  g_scanner->opened.emplace_back(spec);
  if (spec.substr(0, 5) != "COM1:") return 171;
  g_scanner->fd = plat::SerialOpen(g_scanner->slave);
  return g_scanner->fd >= 0 ? 0 : 0xFFFF;
}
// Ignores the slot because there is only one port, and sets fd to -1 so later timer ticks stop
// sending.
void PortClose(uint16_t) {
  ++g_scanner->closes;
  plat::SerialClose(g_scanner->fd);
  g_scanner->fd = -1;
}
// Reads until the port has been silent for 5 ms, so a code that arrives in several chunks comes
// back whole. It returns an empty string when nothing is waiting.
std::string PortReadQuiet(uint16_t) {
  std::string text;
  char buf[256];
  pollfd p{g_scanner->fd, POLLIN, 0};
  while (::poll(&p, 1, 5) > 0) {
    long n = plat::SerialReadNow(g_scanner->fd, buf, sizeof buf);
    // A zero or failed read ends the loop even though poll reported the port readable, which keeps
    // an error from spinning.
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  return text;
}
// Stands in for a real port's notification with a 350 ms timer. Each tick sends at most one queued
// code, then posts kMsgSerialData with the slot if bytes wait. Three codes therefore arrive at
// roughly 350, 700 and 1050 ms, one per 400 ms script wait.
Status PortPolling(plat::Hwnd window, uint16_t slot) {
  g_scanner->ws->SetTimer(window, slot, 350, [slot](plat::WinSystem& ws, plat::Hwnd h, int) {
    if (g_scanner->fd < 0) return;
    if (!g_scanner->codes.empty()) {
      const std::string c = g_scanner->codes.front();
      g_scanner->codes.pop_front();
      ASSERT_EQ(::write(g_scanner->master, c.data(), c.size()), static_cast<ssize_t>(c.size()));
      // Waits up to a second for the written bytes to reach the port side. This lets SerialWaiting
      // on this same tick see them, instead of the message slipping to the next tick.
      pollfd p{g_scanner->fd, POLLIN, 0};
      ::poll(&p, 1, 1000);
    }
    if (plat::SerialWaiting(g_scanner->fd) > 0) ws.Post(h, plat::kMsgSerialData, slot, 0);
  });
  return kOk;
}

// Every action code the form's handler received, cleared in each SetUp.
std::vector<uint16_t> g_actions;
// A form's handler that takes scans, as maintenance windows do.
Status ScanningHandler(uint16_t code) {
  g_actions.push_back(code);
  Status s = ScanAction(code);
  return s == kStDataError ? AcceptWinAction(code) : s;
}

class ScannerTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    AcceptInstall();
    g_actions.clear();
    // posix_openpt, grantpt and unlockpt must all succeed, in this order, before ptsname names a
    // slave that SerialOpen can open.
    scanner.master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(scanner.master, 0);
    ASSERT_EQ(::grantpt(scanner.master), 0);
    ASSERT_EQ(::unlockpt(scanner.master), 0);
    scanner.slave = ::ptsname(scanner.master);
    scanner.ws = &d.ws();
    g_scanner = &scanner;
    ScanSetPortOps({&PortOpen, &PortClose, &PortReadQuiet, &PortPolling});
    // With CHKSCAN at 1 ScanPortOpen really opens the port; the second test shows that 0 skips it.
    ASSERT_EQ(VarAssignInt(StrOf("CHKSCAN"), 1), kOk);
  }
  void TearDown() override {
    // Closes the engine's scanner port before the pseudo-terminal's master side, and the master
    // only if SetUp opened it.
    ScanPortClose();
    if (scanner.master >= 0) ::close(scanner.master);
    g_scanner = nullptr;
    ScreenTest::TearDown();
  }
  // Builds a three-field accept window titled "Scan", typed 'A20', 'A20' and 'A5', with the
  // options after the "/". ScanningHandler is its handler, and the new top window is returned.
  plat::Hwnd Form(const std::string& options) {
    EXPECT_EQ(AcceptWinCreate(StrOf("Scan"), StrOf("'Cod:':'A20','Ref:':'A20','Obs:':'A5' /" + options), kAcceptFit,
                              plat::kNoWindow, &ScanningHandler),
              kOk);
    return WinTop();
  }
  static std::string Scanned() {
    ScratchScope scope;
    return ExpEvalStr(StrOf("_SCAN$")).str();
  }
  // Trailing spaces are stripped so comparisons ignore the padding to the field's width.
  std::string Raw(int n) {
    std::string v = ScreenFieldRaw(n).str();
    while (!v.empty() && v.back() == ' ') v.pop_back();
    return v;
  }
  FakeScanner scanner;
};

// SCANDEF$ is the spec PortOpen receives. SCANSET$ and SCANWIN$ each have two items, and the tests
// show field 1 keeping its scans, field 2 handing them to the handler, and field 3 only noting the
// code.
constexpr const char* kScanOptions =
    "SCANDEF$:=\"COM1:9600,8,N,1\":SCANSET$:=\"_SCAN$,_SCAN$\":SCANWIN$:=\"0,1\"";

TEST_F(ScannerTest, SerialCodesReachTheFocusedFieldAndNoiseIsDropped) {
  const plat::Hwnd form = Form(kScanOptions);
  ASSERT_EQ(ScanPortOpen(), kOk);
  EXPECT_EQ(SysVarGet(kVarSerial), 0x100);
  EXPECT_EQ(scanner.opened, (std::vector<std::string>{"COM1:9600,8,N,1"}));
  // The codes are control bytes plus "AB", then 21 sevens, then a 13-digit code. Focus stays on id
  // 2000 after the first two ticks and moves to 2001 only after the third, so only the last code
  // reached the field.
  scanner.codes = {std::string("\x01\x02" "AB\r"), std::string(21, '7') + "\r", "8412345678901\r"};
  d.Run(
      "expect focus id=2000\n"
      "wait 400ms\n"
      "wait 400ms\n"
      "expect focus id=2000\n"
      "wait 400ms\n"
      "expect focus id=2001\n"
      "close\n");
  WinModalLoop(form);
  EXPECT_EQ(stall, "");
  EXPECT_TRUE(d.input().failures().empty()) << ::testing::PrintToString(d.input().failures());
  EXPECT_TRUE(scanner.codes.empty());
  EXPECT_EQ(Raw(1), "8412345678901");
  EXPECT_EQ(Scanned(), "8412345678901") << "only the good code was taken";
  EXPECT_TRUE(d.msgbox().log().empty()) << "noise shows no message";
  // The window is gone: so is its scanner port.
  EXPECT_EQ(SysVarGet(kVarSerial), 0);
  EXPECT_EQ(scanner.closes, 1);
  ScreenClose(-1);
}

// With CHKSCAN at 0, ScanPortOpen reports success while PortOpen is never called. With CHKSCAN at
// 1 and a COM7 spec, PortOpen refuses, and the incident text carries the spec.
TEST_F(ScannerTest, PortIsOpenedOnlyWhenAskedAndFailuresAreNamed) {
  ASSERT_EQ(VarAssignInt(StrOf("CHKSCAN"), 0), kOk);
  Form(kScanOptions);
  EXPECT_EQ(ScanPortOpen(), kOk);
  EXPECT_TRUE(scanner.opened.empty());
  EXPECT_EQ(SysVarGet(kVarSerial), 0);
  ScreenClose(-1);
  // Nothing ran a modal loop here, so the window is destroyed by hand.
  WinDestroy(WinTop());

  ASSERT_EQ(VarAssignInt(StrOf("CHKSCAN"), 1), kOk);
  Form("SCANDEF$:=\"COM7:9600,8,N,1\"");
  EXPECT_EQ(ScanPortOpen(), 172);
  EXPECT_NE(DynStrGet(sl::kWork, sl::kIncident).str().find("COM7:9600"), std::string::npos);
  EXPECT_EQ(SysVarGet(kVarSerial), 0);
  ScreenClose(-1);
  WinDestroy(WinTop());
}

TEST_F(ScannerTest, WedgeScanOnAWindowFieldGoesToTheHandler) {
  // Field 1 stores its scans; field 2 hands them to the window's handler.
  const plat::Hwnd form = Form(kScanOptions);
  // Each typed code starts with the \x1D prefix, escaped so the script passes it through. Field 1
  // keeps the 13-digit code and focus moves on. Field 2 hands ABC123 to the handler and is
  // emptied, and the 21-character scan changes nothing.
  d.Run(
      "type \"\\x1D" "4006381333931\"\n"
      "key Enter\n"
      "expect focus id=2001\n"
      "type \"\\x1D" "ABC123\"\n"
      "key Enter\n"
      "type \"\\x1D" "123456789012345678901\"\n"
      "key Enter\n"
      "close\n");
  WinModalLoop(form);
  EXPECT_EQ(stall, "");
  EXPECT_TRUE(d.input().failures().empty()) << ::testing::PrintToString(d.input().failures());
  EXPECT_EQ(Raw(1), "4006381333931");
  EXPECT_EQ(Raw(2), "") << "the handler's field is emptied";
  EXPECT_EQ(Scanned(), "ABC123") << "the 21-character scan was dropped";
  EXPECT_NE(std::find(g_actions.begin(), g_actions.end(), kAcScanReady), g_actions.end());
  EXPECT_EQ(DynStrCount(sl::kReturnBuffer), 0);
  ScreenClose(-1);
}

TEST_F(ScannerTest, FieldWithoutASetItemOnlyNotesTheCode) {
  Form(kScanOptions);
  // Sets the current field directly to field 3, which lies beyond both SCANSET$ items, without
  // moving focus.
  ScreenWinGet(-1)->current_field = 3;
  {
    ScratchScope scope;
    // ScanDispatch on field 3 only stores 999 in _SCAN$; the field stays empty and stays current.
    EXPECT_EQ(ScanDispatch(StrOf("999")), kOk);
  }
  EXPECT_EQ(Scanned(), "999");
  EXPECT_EQ(Raw(3), "");
  EXPECT_EQ(ScreenWinCurrent().current_field, 3);
  // An empty wedge buffer reads nothing.
  EXPECT_EQ(ScanInput(kScanWedge), kOk);
  EXPECT_EQ(Scanned(), "999");
  ScreenClose(-1);
  WinDestroy(WinTop());
}

}  // namespace
}  // namespace eng::test
