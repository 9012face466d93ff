// Printers through a spooler that writes its jobs to a folder: raw jobs,
// drawn pages in a PDF, the layout of the drawn page, refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/messages/err_register.h"
#include "core/store/sys_vars.h"
#include "output/devices/device.h"
#include "output/devices/output_messages.h"
#include "output/devices/printers.h"
#include "output/reports/report_viewer.h"
#include "platform/frontends/headless_driver.h"
#include "platform/system/print_spooler.h"
#include "tests/output/output_fixture.h"
#include "tests/output/pdf_check.h"

namespace eng::test {
namespace {

class PrinterTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    std::filesystem::create_directory("spool");
    spooler = std::make_unique<plat::FolderSpooler>((dir_ / "spool").string(), std::vector<std::string>{"Office", "Back"});
    Out().config.spooler = spooler.get();
    SysVarSet(kVarSysCompat, 128);
  }
  std::unique_ptr<plat::FolderSpooler> spooler;
};

TEST(PrnGdiLayoutTest, PageLayoutFromTheResolution) {
  struct Case {
    int horz, vert;
    PrnGdiLayout expect;
    int normal, condensed, wide;
  };
  const Case cases[] = {
      {4960, 7016, {64, 101, 281, 351, 6806, 109, 82}, 54, 32, 104},
      {7016, 4960, {36, 127, 198, 248, 4811, 90, 68}, 45, 32, 104},
  };
  for (const Case& c : cases) {
    PrnGdiLayout l = PrnGdiLayoutOf(c.horz, c.vert);
    EXPECT_EQ(l.lines, c.expect.lines);
    EXPECT_EQ(l.line_height, c.expect.line_height);
    EXPECT_EQ(l.left, c.expect.left);
    EXPECT_EQ(l.top, c.expect.top);
    EXPECT_EQ(l.page_break, c.expect.page_break);
    EXPECT_EQ(l.cell, c.expect.cell);
    EXPECT_EQ(l.font_height, c.expect.font_height);
    EXPECT_EQ(PrnGdiFontWidth(0xFF, l.cell), c.normal);
    EXPECT_EQ(PrnGdiFontWidth(0, l.cell), c.normal);
    EXPECT_EQ(PrnGdiFontWidth(0x40, l.cell), c.condensed);
    EXPECT_EQ(PrnGdiFontWidth(0xD0, l.cell), c.wide);
  }
  // The 64 lines of a portrait page fit above the break; the 65th does not.
  PrnGdiLayout l = PrnGdiLayoutOf(4960, 7016);
  EXPECT_LE(l.top + 63 * l.line_height, l.page_break);
  EXPECT_GT(l.top + 64 * l.line_height, l.page_break);
}

TEST_F(PrinterTest, RawJobsReachTheSpoolerUnchanged) {
  DeviceRecord d = DeviceOpen("Office");
  ASSERT_EQ(d.status, kOk);
  EXPECT_EQ(d.kind, 0x90);
  ASSERT_EQ(DeviceWrite(d, "Line \xF1\r\n"), kOk);
  ASSERT_EQ(DeviceWriteRaw(d, std::string("\x1B@\x00", 3)), kOk);
  // One raw job at a time: a second is refused and the first goes on.
  DeviceRecord second = DeviceOpen("Back");
  EXPECT_EQ(second.status, kStDataOutBound);
  EXPECT_EQ(DeviceClose(second), kOk);
  ASSERT_EQ(DeviceWrite(d, "end"), kOk);
  EXPECT_EQ(DeviceFinish(d), kOk);
  EXPECT_EQ(Get("spool/job-1-Office.raw"), std::string("Line \xF1\r\n\x1B@\x00" "end", 14));
  EXPECT_EQ(spooler->jobs, 1);
  // A job whose device closes without ending (a failed report) prints nothing.
  for (const char* name : {"Office", "WINPRN"}) {
    d = DeviceOpen(name);
    ASSERT_EQ(d.status, kOk) << name;
    ASSERT_EQ(DeviceWrite(d, "half\r\n"), kOk) << name;
    EXPECT_EQ(DeviceClose(d), kOk) << name;
  }
  EXPECT_EQ(spooler->jobs, 1);
}

TEST_F(PrinterTest, RawJobFailures) {
  EXPECT_EQ(PrnRawOpen("Nowhere", "t"), kStDataError);
  EXPECT_TRUE(ErrIncidentText().view().ends_with("Nowhere: " + std::string(kMsgUnknownPrinter.view())));
  plat::FolderSpooler empty((dir_ / "spool").string(), {});
  Out().config.spooler = &empty;
  EXPECT_EQ(PrnRawOpen("", "t"), kStInternal);
  EXPECT_TRUE(ErrIncidentText().view().ends_with(kMsgNoPrinter.view())) << ErrIncidentText().str();
  Out().config.spooler = spooler.get();
  // A printer that refuses the job: 172 at the end naming the printer and
  // the spooler's reason, and no job file.
  spooler->refusing = {"Office"};
  DeviceRecord d = DeviceOpen("Office");
  ASSERT_EQ(d.status, kOk);
  DeviceWrite(d, "x\r\n");
  EXPECT_EQ(DeviceFinish(d), kStDeviceIo);
  EXPECT_EQ(ErrLastModule(), kModDevices);
  EXPECT_TRUE(ErrIncidentText().view().ends_with("Office: " + std::string(kMsgJobRefused.view()) +
                                                 " (printer refused the job)"))
      << ErrIncidentText().str();
  EXPECT_TRUE(std::filesystem::is_empty("spool"));
  // The state is free again for the next job.
  spooler->refusing.clear();
  EXPECT_EQ(PrnRawOpen("Office", "t"), kOk);
  EXPECT_EQ(PrnRawEnd(), kOk);
}

TEST_F(PrinterTest, DrawnPagesGoToTheSpoolerAsPdf) {
  DeviceRecord d = DeviceOpen("WINPRN");
  ASSERT_EQ(d.status, kOk);
  EXPECT_EQ(d.kind, 0x80);
  for (int i = 1; i <= 65; ++i) ASSERT_EQ(DeviceWriteRaw(d, "Line " + std::to_string(i) + "\r\n"), kOk);
  ASSERT_EQ(DeviceWriteRaw(d, "\x0F\x1CX\r\n"), kOk);
  EXPECT_EQ(DeviceFinish(d), kOk);
  std::string job = "spool/job-1-Office.pdf";
  ASSERT_TRUE(Has(job));
  EXPECT_EQ(PdfPages(job), 2) << "64 lines on the first page";
  std::string text = PdfText(job);
  SCOPED_TRACE(text);
  EXPECT_LT(text.find("Line 64"), text.find('\f'));
  EXPECT_GT(text.find("Line 65"), text.find('\f'));
  // The condensed bold line: a font of 82 pixels (9.84 points), scaled to 32 pixels a character.
  std::vector<std::string> ops = PdfTextOps(Get(job));
  ASSERT_GE(ops.size(), 2u);
  EXPECT_EQ(ops[ops.size() - 2], "Tf 9.84");
  EXPECT_EQ(ops.back(), "Tj X");
}

// A report ends each pass by moving on to its next page with line ends; a
// page reaches the printer only when text is drawn on it, so the job holds
// exactly the pages printed, and text after line ends past a page's end
// starts the next page at its top.
TEST_F(PrinterTest, DrawnJobsHoldOnlyThePagesWithText) {
  const std::string ends(70, '\n');
  auto crlf = [](const std::string& t) {
    std::string out;
    for (char c : t) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
  };
  struct Case {
    const char* what;
    std::string text;
    int pages;
  } cases[] = {
      {"an invoice padded to its next page", "Factura 1\nTotal\n" + ends, 1},
      {"two invoices, each padded", "Factura 1\n" + ends + "Factura 2\n" + ends, 2},
      {"text after the padding", "Factura 1\n" + ends + "Factura 2", 2},
  };
  int job = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeviceRecord d = DeviceOpen("WINPRN");
    ASSERT_EQ(d.status, kOk);
    ASSERT_EQ(DeviceWriteRaw(d, crlf(c.text)), kOk);
    EXPECT_EQ(DeviceFinish(d), kOk);
    const std::string name = "spool/job-" + std::to_string(++job) + "-Office.pdf";
    ASSERT_TRUE(Has(name));
    EXPECT_EQ(PdfPages(name), c.pages);
    if (c.pages == 2) {
      // The second page's first line stands where the first page's does:
      // as many rows below the page's top.
      const std::string text = PdfText(name);
      const size_t ff = text.find('\f');
      ASSERT_NE(ff, std::string::npos) << text;
      const std::string first = text.substr(0, ff), second = text.substr(ff + 1);
      ASSERT_NE(first.find("Factura 1"), std::string::npos) << text;
      ASSERT_NE(second.find("Factura 2"), std::string::npos) << text;
      auto rows_above = [](const std::string& page, const char* line) {
        const std::string before = page.substr(0, page.find(line));
        return std::count(before.begin(), before.end(), '\n');
      };
      EXPECT_EQ(rows_above(second, "Factura 2"), rows_above(first, "Factura 1")) << text;
    }
  }
}

// Each page of a paged device is a sheet of its own, whatever the sheet's
// room: ten lines a page print 25 lines on three sheets, each beginning at
// the sheet's top.
TEST_F(PrinterTest, DrawnSheetsFollowTheDevicesPages) {
  DeviceRecord d = DeviceOpen("WINPRN /LP:10");
  ASSERT_EQ(d.status, kOk);
  EXPECT_EQ(d.kind, 0x80);
  for (int i = 1; i <= 25; ++i) ASSERT_EQ(DeviceWrite(d, "Line " + std::to_string(i) + "\r\n"), kOk);
  EXPECT_EQ(DeviceFinish(d), kOk);
  const std::string job = "spool/job-1-Office.pdf";
  ASSERT_TRUE(Has(job));
  EXPECT_EQ(PdfPages(job), 3);
  const std::string text = PdfText(job);
  std::vector<std::string> sheets;
  for (size_t at = 0, ff; (ff = text.find('\f', at)) != std::string::npos; at = ff + 1) sheets.push_back(text.substr(at, ff - at));
  ASSERT_EQ(sheets.size(), 3u) << text;
  const char* first[] = {"Line 1\n", "Line 11", "Line 21"};
  for (size_t i = 0; i < 3; ++i) {
    const size_t at = sheets[i].find(first[i]);
    ASSERT_NE(at, std::string::npos) << i << "\n" << text;
    EXPECT_EQ(sheets[i].find("Line "), at) << "the page's first line begins the sheet\n" << text;
    EXPECT_EQ(std::count(sheets[i].begin(), sheets[i].begin() + static_cast<long>(at), '\n'),
              std::count(sheets[0].begin(), sheets[0].begin() + static_cast<long>(sheets[0].find("Line 1")), '\n'))
        << text;
  }
}

TEST_F(PrinterTest, TheDrawnPrinterAsksForThePrinter) {
  plat::HeadlessDriver drv;
  ReportWinSetWindows(&drv.ws(), nullptr);
  drv.ws().SetStallHandler([](plat::WinSystem&, const std::string&) {});
  drv.Run(plat::Script().Wait(20).Key("Esc"));
  DeviceRecord d = DeviceOpen("WINPRN");
  EXPECT_EQ(d.status, kStCancelled);
  EXPECT_EQ(DeviceClose(d), kOk);
  drv.Run(plat::Script().Wait(20).Key("Down").Key("Enter"));
  d = DeviceOpen("WINPRN");
  ASSERT_EQ(d.status, kOk);
  DeviceWriteRaw(d, "hello\r\n");
  EXPECT_EQ(DeviceFinish(d), kOk);
  EXPECT_TRUE(Has("spool/job-1-Back.pdf"));
}

TEST_F(PrinterTest, NoSpoolerOrNoPrinterIsToldAndNothingBecomesAFile) {
  struct Case {
    const char* what;
    bool down;
    std::vector<std::string> printers;
    const char* device;
    uint16_t kind;
    Status status;
    std::string cause;
  };
  const std::string none(kMsgNoPrinter.view()), down = none + ": " + std::string(kMsgNoSpooler.view());
  const Case cases[] = {
      {"a bare name with no spooler is taken as a printer", true, {"Office"}, "Office", 0x90, kStInternal,
       "Office: " + down},
      {"WINPRN with no spooler", true, {"Office"}, "WINPRN", 0x80, kStInternal, "WINPRN: " + down},
      {"WINPRN with a spooler but no printer", false, {}, "WINPRN", 0x80, kStInternal, "WINPRN: " + none},
      {"a file name stays a file with no spooler", true, {"Office"}, "out.txt", 0x81, kOk, ""},
      {"a bare name the spooler does not know is a file", false, {"Office"}, "Other", 0x81, kOk, ""},
  };
  for (const Case& c : cases) {
    plat::FolderSpooler s((dir_ / "spool").string(), c.printers);
    s.down = c.down;
    Out().config.spooler = &s;
    ErrSetLast(2, 0, 0, 0);
    DeviceRecord d = DeviceOpen(c.device);
    EXPECT_EQ(d.kind, c.kind) << c.what;
    EXPECT_EQ(d.status, c.status) << c.what;
    if (c.status) {
      EXPECT_EQ(ErrLastModule(), kModDevices) << c.what;
      EXPECT_TRUE(ErrIncidentText().view().ends_with(c.cause)) << c.what << ": " << ErrIncidentText().str();
      EXPECT_FALSE(Has(c.device)) << c.what;
    }
    DeviceFinish(d);
    Out().config.spooler = spooler.get();
  }
}

}  // namespace
}  // namespace eng::test
