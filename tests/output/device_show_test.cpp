// What a device does with the file it wrote when no viewer program is
// installed: a text file asked to be shown (/VW) is read in the engine's
// report viewer, captioned with its full path, when a person is there, and
// otherwise told in an information box; a PDF is told in the box. Neither is
// a failure. A file written without /VW is remembered, by its full path, for
// the report that wrote it to tell.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/messages/msg_box.h"
#include "output/devices/device.h"
#include "output/devices/device_show.h"
#include "output/devices/output_state.h"
#include "output/reports/report_viewer.h"
#include "platform/frontends/headless_driver.h"
#include "tests/output/output_fixture.h"
#include "tests/output/pdf_check.h"

namespace eng::test {
namespace {

// The viewer's windows, their captions recorded, run by a loop of their own.
class RecordingHost : public ViewerWindowHost {
 public:
  explicit RecordingHost(plat::WinSystem& ws) : ws_(ws) {}
  plat::Hwnd TopWindow() override { return ws_.Active(); }
  void Push(plat::Hwnd h) override {
    captions.push_back(ws_.GetText(h));
    legends.push_back(ws_.LegendOf(h));
  }
  void Remove(plat::Hwnd) override {}
  void ModalLoop(plat::Hwnd h) override {
    while (ws_.IsWindow(h)) {
      plat::Msg m;
      if (!ws_.GetMessage(m)) break;
      ws_.TranslateMessage(m);
      ws_.DispatchMessage(m);
    }
  }
  std::vector<std::string> captions, legends;

 private:
  plat::WinSystem& ws_;
};

class DeviceShowTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    ReportWinSetWindows(&drv.ws(), &host);
    drv.ws().SetStallHandler([this](plat::WinSystem&, const std::string& report) { stalls.push_back(report); });
    MsgBoxSetService(&drv.msgbox());
    main = MainWindow(drv.ws());
    // No viewer program anywhere.
    Out().config.viewers = {};
    Out().config.viewer_default = "no-such-viewer-program";
  }
  void TearDown() override {
    MsgBoxSetService(nullptr);
    Out().config.attended = nullptr;
    OutputTest::TearDown();
  }
  std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const auto& b : drv.msgbox().log()) out.push_back(b.text);
    return out;
  }
  std::string Full(const std::string& name) { return (dir_ / name).lexically_normal().string(); }

  plat::HeadlessDriver drv;
  RecordingHost host{drv.ws()};
  plat::Hwnd main = plat::kNoWindow;
  std::vector<std::string> stalls;
};

TEST_F(DeviceShowTest, ATextIsReadInTheEnginesViewerCaptionedWithItsPath) {
  DeviceRecord d = DeviceOpen("v.txt /VW:S");
  ASSERT_EQ(d.status, kOk);
  ASSERT_EQ(DeviceWrite(d, "Uno\r\nDos\r\n"), kOk);
  drv.Run(plat::Script().ExpectText(kViewerEditId, "Uno\r\nDos\r\n").Key("Esc"));
  EXPECT_EQ(DeviceEnd(d), kOk);
  EXPECT_EQ(DeviceClose(d), kOk);
  EXPECT_EQ(host.captions, std::vector<std::string>{Full("v.txt")});
  EXPECT_EQ(host.legends, std::vector<std::string>{std::string(kViewerLegend.view())});
  EXPECT_EQ(Get("v.txt"), "Uno\r\nDos\r\n");
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(stalls.empty()) << stalls.front();
  EXPECT_TRUE(drv.input().failures().empty()) << drv.input().failures().front();
  EXPECT_EQ(DeviceWrittenTake(), "") << "a file shown is not told again";
}

// Nobody to read the viewer (a run without a terminal), or a PDF: the box
// says where the file is and what would open it; the device ends well.
TEST_F(DeviceShowTest, WithNobodyToReadItOrForAPdfTheBoxTellsThePath) {
  Out().config.attended = [] { return false; };
  drv.Run(plat::Script().Answer(plat::MsgAnswer::kOk));
  DeviceRecord d = DeviceOpen("v.txt /VW:S");
  ASSERT_EQ(DeviceWrite(d, "x\r\n"), kOk);
  EXPECT_EQ(DeviceFinish(d), kOk);
  ASSERT_TRUE(WritePng("pdf_header.png", 20, 10));
  drv.Run(plat::Script().Answer(plat::MsgAnswer::kOk));
  d = DeviceOpen("v.pdf /VW:S");
  ASSERT_EQ(DeviceWrite(d, "x\r\n"), kOk);
  EXPECT_EQ(DeviceFinish(d), kOk);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "v.pdf"));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         "Fichero grabado: " + Full("v.txt") +
                             " (no hay ning\xFAn programa para abrir ficheros de texto: instale un editor de textos o "
                             "no-such-viewer-program)",
                         "Fichero grabado: " + Full("v.pdf") +
                             " (no hay ning\xFAn programa para abrir ficheros PDF: instale un visor de PDF o "
                             "no-such-viewer-program)"}));
  EXPECT_TRUE(host.captions.empty());
  EXPECT_TRUE(stalls.empty()) << stalls.front();
}

TEST_F(DeviceShowTest, AFileWrittenWithoutViewIsRememberedByItsFullPath) {
  struct Case {
    const char* device;
    std::string written;
  };
  std::filesystem::create_directory(dir_ / "sub");
  const Case cases[] = {
      {"w.txt", Full("w.txt")},
      {"sub/../sub/w.txt /LP:10", Full("sub/w.txt")},
      {"w.log", Full("w.log")},
  };
  for (const Case& c : cases) {
    DeviceRecord d = DeviceOpen(c.device);
    ASSERT_EQ(d.status, kOk) << c.device;
    ASSERT_EQ(DeviceWrite(d, "x\r\n"), kOk);
    EXPECT_EQ(DeviceFinish(d), kOk);
    EXPECT_EQ(DeviceWrittenTake(), c.written) << c.device;
    EXPECT_EQ(DeviceWrittenTake(), "") << "taken once";
  }
  // A report that failed put nothing in place: nothing to tell.
  DeviceRecord d = DeviceOpen("f.txt");
  ASSERT_EQ(DeviceWrite(d, "x\r\n"), kOk);
  EXPECT_EQ(DeviceClose(d), kOk);
  EXPECT_EQ(DeviceWrittenTake(), "");
}

}  // namespace
}  // namespace eng::test
