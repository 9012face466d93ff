// The report viewer, headless: the CON device's text in a read-only window
// over the window on top, buttons, Esc, scrolling and search, the size limit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "core/messages/msg_box.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "output/devices/device.h"
#include "output/reports/report_viewer.h"
#include "platform/frontends/headless_driver.h"
#include "tests/output/output_fixture.h"

namespace eng::test {
namespace {

class ViewerTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    ReportWinSetWindows(&drv.ws(), nullptr);
    drv.ws().SetStallHandler([this](plat::WinSystem&, const std::string& report) { stalls.push_back(report); });
    main = MainWindow(drv.ws());
    ::setenv("TEMP", dir_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("TEMP");
    OutputTest::TearDown();
  }
  // A CON device with the text written, ended (the viewer runs the script) and closed.
  Status Show(const std::string& device, const std::string& text, const plat::Script& script) {
    DeviceRecord d = DeviceOpen(device);
    EXPECT_EQ(d.status, kOk);
    EXPECT_EQ(DeviceWrite(d, text), kOk);
    drv.Run(script);
    Status s = DeviceEnd(d);
    EXPECT_EQ(DeviceClose(d), kOk);
    return s;
  }
  plat::HeadlessDriver drv;
  plat::Hwnd main = plat::kNoWindow;
  std::vector<std::string> stalls;
};

TEST_F(ViewerTest, ShowsTheReportAndAButtonCloses) {
  SysVarSet(kVarCurEdFld, 7);
  EXPECT_EQ(Show("CON", "L1\r\nL2", plat::Script().ExpectText(kViewerEditId, "L1\r\nL2").Click(kViewerButtonBase)), kOk);
  EXPECT_TRUE(stalls.empty()) << stalls.front();
  EXPECT_TRUE(drv.input().failures().empty()) << drv.input().failures().front();
  EXPECT_EQ(SysVarGet(kVarCurEdFld), 0);
  EXPECT_TRUE(drv.ws().IsEnabled(main)) << "the owner is enabled again";
  EXPECT_EQ(drv.ws().Active(), main);
}

TEST_F(ViewerTest, CaptionsFromTheSettingsAndEsc) {
  ASSERT_EQ(DynStrSet(sl::kSettings, sl::kButtonCaptions, StrOf("Imprimir,Cancelar")), kOk);
  SysVarSet(kVarCurEdFld, 7);
  EXPECT_EQ(Show("CON", "x", plat::Script().ExpectText(kViewerButtonBase + 1, "Cancelar").Click(kViewerButtonBase + 1)), kOk);
  EXPECT_EQ(SysVarGet(kVarCurEdFld), 1);
  SysVarSet(kVarCurEdFld, 7);
  EXPECT_EQ(Show("CON", "", plat::Script().ExpectText(kViewerEditId, "").Key("Esc")), kOk);
  EXPECT_EQ(SysVarGet(kVarCurEdFld), 7) << "Esc sets no button";
  EXPECT_TRUE(stalls.empty());
  EXPECT_TRUE(drv.input().failures().empty()) << drv.input().failures().front();
}

// The viewer says what it is and which keys move through it: captioned
// "Informe", its key row; F1 tells the keys in a box, and for buttons of the
// caller's own that the mouse presses them.
TEST_F(ViewerTest, ItsCaptionKeyRowAndF1Help) {
  MsgBoxSetService(&drv.msgbox());
  for (const char* captions : {"", "Cancel,Skip,Confirm"}) {
    SCOPED_TRACE(captions);
    ASSERT_EQ(DynStrSet(sl::kSettings, sl::kButtonCaptions, StrOf(captions)), kOk);
    plat::Hwnd v = plat::kNoWindow;
    ASSERT_EQ(ReportWinCreate(80, 72, "L1\r\n", &v), kOk);
    EXPECT_EQ(drv.ws().GetText(v), "Informe");
    EXPECT_EQ(drv.ws().LegendOf(v), kViewerLegend.view());
    const size_t seen = drv.msgbox().log().size();
    drv.Run(plat::Script().Key("F1").Answer(plat::MsgAnswer::kOk));
    drv.ws().Pump();
    ASSERT_EQ(drv.msgbox().log().size(), seen + 1);
    const std::string help = drv.msgbox().log().back().text;
    EXPECT_NE(help.find("ReP\xE1g y AvP\xE1g p\xE1gina a p\xE1gina"), std::string::npos) << help;
    EXPECT_NE(help.find("Esc lo cierra"), std::string::npos) << help;
    EXPECT_EQ(help.find("rat\xF3n") != std::string::npos, *captions != 0) << help;
    EXPECT_TRUE(drv.ws().IsWindow(v)) << "F1 leaves the viewer open";
    drv.ws().Destroy(v);
  }
  MsgBoxSetService(nullptr);
  EXPECT_TRUE(drv.input().failures().empty()) << drv.input().failures().front();
}

TEST_F(ViewerTest, ScrollsAndSearches) {
  std::string text;
  for (int i = 1; i <= 200; ++i) text += "Line " + std::to_string(i) + (i == 150 ? " total" : "") + "\r\n";
  plat::Hwnd v = plat::kNoWindow;
  ASSERT_EQ(ReportWinCreate(132, 72, text, &v), kOk);
  // Never wider or higher than the owner's client area.
  plat::Rect r = drv.ws().GetRect(v);
  EXPECT_EQ(r.w, drv.ws().ClientRect(main).w);
  EXPECT_FALSE(drv.ws().IsEnabled(main));
  plat::Hwnd edit = drv.ws().FindChild(v, kViewerEditId);
  EXPECT_EQ(drv.ws().Focus(), edit);
  drv.Run(plat::Script().Key("PgDn").Key("Down"));
  drv.ws().Pump();
  size_t top = drv.ws().Rec(edit)->edit.top_line;
  EXPECT_GT(top, 1u) << "the page and the line scrolled";
  EXPECT_EQ(ReportWinFind(v, "total", false), 149);
  EXPECT_EQ(drv.ws().Rec(edit)->edit.top_line, 149u);
  EXPECT_EQ(ReportWinFind(v, "Line 2\r", false), 1) << "the search wraps round";
  EXPECT_EQ(ReportWinFind(v, "absent", true), -1);
  drv.ws().Destroy(v);
}

// A report fills its last page with blank lines up to the page length. The
// viewer shows the printed lines only, from the first; End (typed ahead of
// the viewer, say) keeps the last printed line in sight.
TEST_F(ViewerTest, TheBlankLinesPaddingTheLastPageAreNotShown) {
  std::string hundred;
  for (int i = 1; i <= 100; ++i) hundred += "Line " + std::to_string(i) + "\r\n";
  auto blank = [](int n) {
    std::string b;
    for (int i = 0; i < n; ++i) b += "\r\n";
    return b;
  };
  struct Case {
    const char* what;
    std::string text, shown;
    size_t most_top_after_end;  // the top line after End is at most this
  };
  const Case cases[] = {
      {"a short note on a page of 72 lines", "L1\r\nL2\r\n" + blank(70), "L1\r\nL2\r\n", 0},
      {"blank lines between printed ones stay", "L1\r\n\r\n\r\nL4", "L1\r\n\r\n\r\nL4", 0},
      {"a page with nothing printed", blank(3) + "  \f", "", 0},
      {"a long report's last page", hundred + blank(44), hundred, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::Hwnd v = plat::kNoWindow;
    ASSERT_EQ(ReportWinCreate(80, 72, c.text, &v), kOk);
    plat::Hwnd edit = drv.ws().FindChild(v, kViewerEditId);
    EXPECT_EQ(drv.ws().GetText(edit), c.shown);
    EXPECT_EQ(drv.ws().Rec(edit)->edit.top_line, 0u);
    drv.Run(plat::Script().Key("End"));
    drv.ws().Pump();
    EXPECT_LE(drv.ws().Rec(edit)->edit.top_line, c.most_top_after_end);
    drv.ws().Destroy(v);
  }
  EXPECT_TRUE(stalls.empty());
}

TEST_F(ViewerTest, TooLargeAFileIsRefused) {
  DeviceRecord d = DeviceOpen("CON");
  ASSERT_EQ(d.status, kOk);
  // A sparse file of 64 MB.
  ASSERT_EQ(std::fseek(StrmHandle(d.channel), 0x4000000 - 1, SEEK_SET), 0);
  ASSERT_EQ(std::fputc('x', StrmHandle(d.channel)), 'x');
  EXPECT_EQ(DeviceEnd(d), kStStringTooLong);
  EXPECT_EQ(DeviceClose(d), kOk);
  EXPECT_EQ(drv.ws().TopLevels().size(), 1u) << "no viewer was made";
}

TEST_F(ViewerTest, FailedReportsDoNotLeakTheirFile) {
  // Devices closed without being ended give their stream back.
  for (int i = 0; i < 40; ++i) {
    DeviceRecord d = DeviceOpen("CON");
    ASSERT_EQ(d.status, kOk) << i;
    DeviceClose(d);
  }
  DeviceRecord f = DeviceOpen("after.txt");
  EXPECT_EQ(f.status, kOk);
  DeviceClose(f);
}

}  // namespace
}  // namespace eng::test
