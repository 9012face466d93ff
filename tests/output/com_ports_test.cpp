// Serial ports on pseudo-terminals: settings, reads, writes, the serial
// device and the polling timer.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "core/messages/err_register.h"
#include "output/devices/com_ports.h"
#include "output/devices/device.h"
#include "output/devices/output_messages.h"
#include "output/reports/report_viewer.h"
#include "platform/frontends/headless_driver.h"
#include "platform/system/serial_port.h"
#include "tests/output/output_fixture.h"
#include "tests/support/pty_pair.h"

namespace eng::test {
namespace {

using Pty = PtyPair;

// Each test gets a fresh pseudo-terminal pair, and COM1 points at its slave side. The port code
// therefore opens a real tty, while the test reads and writes the master side.
class ComTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    // An empty slave path means the pair could not be made, and the fatal assertion stops the test
    // before its body runs.
    ASSERT_FALSE(pty.slave.empty());
    Out().config.com_paths[1] = pty.slave;
  }
  Pty pty;
};

TEST_F(ComTest, PortTextsSetTheLine) {
  struct Case {
    const char* text;
    bool opens;
    plat::SerialSettings expect;
  };
  // The accepted texts show the parity letter in either case, and parity before or after the data
  // bits. The refused ones have no settings, no colon, parity X or speed 12345.
  const Case cases[] = {
      {"COM1:9600,8,O,2", true, {9600, 8, 'O', 2}},
      {"COM1:19200,7,e,1", true, {19200, 7, 'E', 1}},
      {"COM1:9600,N,8,1", true, {9600, 8, 'N', 1}},
      {"COM1:", false, {}},
      {"COM1", false, {}},
      {"COM1:9600,8,X,1", false, {}},
      {"COM1:12345,8,N,1", false, {}},
  };
  for (const Case& c : cases) {
    uint16_t slot = ComOpenSpec(c.text, false);
    if (!c.opens) {
      // A refused text returns kStLowFailure instead of a slot index.
      EXPECT_EQ(slot, kStLowFailure) << c.text;
      continue;
    }
    ASSERT_LT(slot, kComSlots) << c.text;
    // A pseudo-terminal keeps the speed and the stop bits of the line.
    plat::SerialSettings got;
    ASSERT_TRUE(plat::SerialReadSettings(Out().com[slot].fd, got));
    EXPECT_EQ(got.speed, c.expect.speed) << c.text;
    EXPECT_EQ(got.stop_bits, c.expect.stop_bits) << c.text;
    // Closed on each round so the later cases never run out of slots.
    ComClose(slot);
  }
  // A port whose device does not exist: 171 naming it, its path and the cause.
  Out().config.com_paths[2] = "/dev/no-such-tty";
  // A missing device, a plain file and a folder all return kStDeviceTimeout; only the incident
  // text tells them apart.
  EXPECT_EQ(ComOpenSpec("COM2:9600,8,N,1", false), kStDeviceTimeout);
  EXPECT_TRUE(ErrIncidentText().view().ends_with("COM2: (/dev/no-such-tty): " + std::string(kMsgPortMissing.view())))
      << ErrIncidentText().str();
  // A path that is no serial port (a plain file) does not open either.
  Out().config.com_paths[2] = "/dev/null";
  EXPECT_EQ(ComOpenSpec("COM2:9600,8,N,1", false), kStDeviceTimeout);
  EXPECT_TRUE(ErrIncidentText().view().ends_with("COM2: (/dev/null): " + std::string(kMsgNotSerial.view())))
      << ErrIncidentText().str();
  // Any other refusal: the system's reason after ours (a folder cannot be
  // opened for writing).
  Out().config.com_paths[2] = "/tmp";
  EXPECT_EQ(ComOpenSpec("COM2:9600,8,N,1", false), kStDeviceTimeout);
  EXPECT_TRUE(ErrIncidentText().view().ends_with("COM2: (/tmp): " + std::string(kMsgPortBusy.view()) +
                                                ": " + std::strerror(EISDIR)))
      << ErrIncidentText().str();
}

TEST(SerialSettingsTest, LineRecordsHoldTheSettings) {
  // Goes through all 40 combinations of five parities, four data sizes and two stop-bit counts on
  // a zeroed termios. It checks that each one reads back unchanged, with both kinds of flow
  // control off.
  for (char parity : {'E', 'M', 'N', 'O', 'S'})
    for (int bits : {5, 6, 7, 8})
      for (int stop : {1, 2}) {
        termios t{};
        plat::SerialSettings s{4800, bits, parity, stop};
        ASSERT_TRUE(plat::SerialApplySettings(t, s));
        plat::SerialSettings back = plat::SerialSettingsOf(t);
        EXPECT_EQ(back.speed, 4800);
        EXPECT_EQ(back.data_bits, bits);
        EXPECT_EQ(back.parity, parity);
        EXPECT_EQ(back.stop_bits, stop);
        EXPECT_EQ(t.c_cflag & CRTSCTS, 0u) << "no hardware flow control";
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u) << "no software flow control";
      }
  termios t{};
  // Nine data bits, parity X, three stop bits and speed 12345 are each refused.
  EXPECT_FALSE(plat::SerialApplySettings(t, {9600, 9, 'N', 1}));
  EXPECT_FALSE(plat::SerialApplySettings(t, {9600, 8, 'X', 1}));
  EXPECT_FALSE(plat::SerialApplySettings(t, {9600, 8, 'N', 3}));
  EXPECT_FALSE(plat::SerialApplySettings(t, {12345, 8, 'N', 1}));
}

TEST(ComSpecTest, PortTextsInEitherItemOrder) {
  struct Case {
    const char* text;
    int speed, data;
    uint16_t parity;
    int stop;
  };
  // parity_index gives O as 3, N as 2 and S as 4. An unknown letter such as X still parses, as
  // 0xFFFF, and it is ComOpenSpec that refuses it. Spaces around items and a lower-case letter are
  // accepted.
  const Case cases[] = {
      {"COM1:9600,8,O,2", 9600, 8, 3, 2},
      {"COM1:9600,8,o,1", 9600, 8, 3, 1},
      {"COM2:4800,N,8,2", 4800, 8, 2, 2},
      {"COM1:9600, 7 , s ,1", 9600, 7, 4, 1},
      {"COM1:9600,8,X,1", 9600, 8, 0xFFFF, 1},
  };
  for (const Case& c : cases) {
    ComSpec s;
    ASSERT_TRUE(ComParseSpec(c.text, s)) << c.text;
    EXPECT_EQ(s.speed, c.speed) << c.text;
    EXPECT_EQ(s.data_bits, c.data) << c.text;
    EXPECT_EQ(s.parity_index, c.parity) << c.text;
    EXPECT_EQ(s.stop_bits, c.stop) << c.text;
  }
  ComSpec s;
  // A missing or empty settings part makes the parse itself fail.
  EXPECT_FALSE(ComParseSpec("COM1:", s));
  EXPECT_FALSE(ComParseSpec("COM1", s));
}

TEST_F(ComTest, FourSlotsAtMost) {
  // Four more pseudo-terminals for COM2 to COM5. They are destroyed only at the end of the test,
  // after the ComClose calls.
  Pty more[4];
  for (int i = 0; i < 4; ++i) Out().config.com_paths[i + 2] = more[i].slave;
  // Slots are handed out in order, 0 to 3. The fifth open is refused with kStLowFailure even
  // though COM1 exists, because every slot is taken.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ComOpenSpec("COM" + std::to_string(i + 2) + ":9600,8,N,1", false), i);
  EXPECT_EQ(ComOpenSpec("COM1:9600,8,N,1", false), kStLowFailure);
  for (uint16_t i = 0; i < 4; ++i) ComClose(i);
  ComClose(9);  // ignored
}

TEST_F(ComTest, ReadsAndWritesRoundTrip) {
  uint16_t slot = ComOpenSpec("COM1:9600,8,N,1", false);
  ASSERT_LT(slot, kComSlots);
  // The bytes 0x01 and 0xFF pass through unchanged.
  ASSERT_EQ(ComWrite(slot, "ping\x01\xFF"), kOk);
  EXPECT_EQ(pty.Drain(), "ping\x01\xFF");
  // The pause gives the pseudo-terminal time to carry the bytes to the slave side before the read.
  ASSERT_EQ(::write(pty.master, "abc", 3), 3);
  ::usleep(20000);
  std::string got;
  // Three bytes are waiting but four are asked for, so the read fails. Those three are never
  // returned later, as the next read yields only defg.
  EXPECT_EQ(ComRead(slot, 4, &got), kStLowFailure) << "not exactly 4 bytes";
  ASSERT_EQ(::write(pty.master, "defg", 4), 4);
  ::usleep(20000);
  EXPECT_EQ(ComRead(slot, kComReadWaiting, &got), kOk);
  EXPECT_EQ(got, "defg");
  EXPECT_EQ(ComReadQuiet(slot), "") << "nothing waiting";
  ASSERT_EQ(::write(pty.master, "scan", 4), 4);
  ::usleep(20000);
  EXPECT_EQ(ComReadQuiet(slot), "scan");
  ComClose(slot);
}

TEST_F(ComTest, AStalledWriteEndsWith172) {
  // Nobody reads the master side: the line fills and stops taking bytes.
  uint16_t slot = ComOpenSpec("COM1:9600,8,N,1", false);
  ASSERT_LT(slot, kComSlots);
  Out().config.serial_chunk_ms = 50;
  // With a 50 ms chunk setting, this 1 MiB write, more than the unread line takes, ends with
  // kStDeviceIo instead of blocking.
  EXPECT_EQ(ComWrite(slot, std::string(1 << 20, 'x')), kStDeviceIo);
  ComClose(slot);
}

TEST_F(ComTest, TheSerialDeviceWritesLinesToThePort) {
  // /WD:10 breaks lines after 10 characters, so 0123456789AB goes out as 0123456789 and AB, each
  // ending in CR LF.
  DeviceRecord d = DeviceOpen("COM1:9600,8,N,1 /WD:10");
  ASSERT_EQ(d.status, kOk);
  EXPECT_EQ(d.kind, 0xC8);
  ASSERT_EQ(DeviceWrite(d, "0123456789AB\r\n"), kOk);
  // The byte 0xF1 leaves the port as 0xA4, so the device converts characters on the way out.
  ASSERT_EQ(DeviceWrite(d, "A\xF1o\r\n"), kOk);
  EXPECT_EQ(DeviceClose(d), kOk);
  EXPECT_EQ(pty.Drain(), "0123456789\r\nAB\r\nA\xA4o\r\n");
  // The device took slot 0, the first free one, and closing the device also closed its port.
  EXPECT_EQ(Out().com[0].fd, -1) << "the slot is free again";
}

TEST_F(ComTest, PollingPostsTheBytesWaiting) {
  plat::HeadlessDriver drv;
  // Hands the headless window system to the output code; the stall handler is set to one that does
  // nothing.
  ReportWinSetWindows(&drv.ws(), nullptr);
  drv.ws().SetStallHandler([](plat::WinSystem&, const std::string&) {});
  std::vector<std::pair<uint64_t, int64_t>> posted;
  plat::CreateParams p;
  p.text = "scanner";
  // Records each kComDataMessage with its wParam and lParam; the expectation below shows them as
  // the slot and the byte count.
  p.proc = [&](plat::WinSystem& ws, plat::Hwnd h, uint32_t msg, uint64_t w, int64_t l) -> int64_t {
    if (msg == kComDataMessage) posted.emplace_back(w, l);
    return plat::WinSystem::DefProc(ws, h, msg, w, l);
  };
  plat::Hwnd win = drv.ws().Create(p);
  uint16_t slot = ComOpenSpec("COM1:9600,8,N,1", false);
  ASSERT_LT(slot, kComSlots);
  ASSERT_EQ(ComStartPolling(win, slot), kOk);
  // A slot with no port open cannot be polled.
  EXPECT_EQ(ComStartPolling(win, 3), kStLowFailure);
  // Nothing waiting: the timer posts nothing.
  ComPollTimer(slot);
  plat::Msg m;
  EXPECT_FALSE(drv.ws().PeekMessage(m));
  ASSERT_EQ(::write(pty.master, "123456789012", 12), 12);
  ::usleep(20000);
  // Running the driver for 400 ms lets the polling timer fire. The loop then dispatches queued
  // messages until the window has seen a post.
  drv.Run(plat::Script().Wait(400));
  while (posted.empty() && drv.ws().GetMessage(m)) drv.ws().DispatchMessage(m);
  ASSERT_EQ(posted.size(), 1u);
  // A single post carries all 12 waiting bytes as one count, not one post per byte.
  EXPECT_EQ(posted[0], (std::pair<uint64_t, int64_t>{slot, 12}));
  ComClose(slot);
}

}  // namespace
}  // namespace eng::test
