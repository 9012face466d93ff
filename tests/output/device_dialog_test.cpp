// The device selection dialog: the device text of each choice, the options
// each device enables, the dialog driven headless, answers from the INPUT
// script journalled like chosen ones, DEV asking a free name.
#include "output/devices/device_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "core/files/streams.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "output/devices/prn_codes.h"
#include "output/reports/report_viewer.h"
#include "platform/controls/ctl_combo.h"
#include "platform/frontends/headless_driver.h"
#include "platform/winsys/win_core.h"
#include "tests/output/output_fixture.h"

namespace eng::test {
namespace {

std::vector<std::string> g_journal;

class DevSelectTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    g_journal.clear();
    OutputSetJournal([](std::string_view line) { g_journal.emplace_back(line); });
    drv.ws().SetStallHandler([this](plat::WinSystem&, const std::string& report) { stalls.push_back(report); });
  }
  void TearDown() override {
    OutputSetJournal(nullptr);
    ReportWinSetWindows(nullptr, nullptr);
    if (uint16_t h = SysVarBits(kVarInHnd)) StrmClose(h);
    SysVarSet(kVarInHnd, 0);
    OutputTest::TearDown();
  }
  void Windows() {
    ReportWinSetWindows(&drv.ws(), nullptr);
    main = MainWindow(drv.ws());
  }
  static void Script(const std::string& lines) {
    Put("script.txt", lines);
    SysVarSet(kVarInHnd, static_cast<int16_t>(StrmOpen(StrOf("script.txt"), kStrmNoUpdate)));
  }
  plat::HeadlessDriver drv;
  plat::Hwnd main = plat::kNoWindow;
  std::vector<std::string> stalls;
};

TEST_F(DevSelectTest, TheDeviceTextOfEachChoice) {
  auto temp = [](std::string_view ext) { return "/tmp/dev123." + std::string(ext); };
  struct Case {
    int device, speed, format;
    std::array<std::string, 4> edits;
    const char* save;  // the save dialog's answer
    const char* want;
  } cases[] = {
      {10, 1, 4, {}, "", "COM2:4800,N,8,2"},
      {9, -1, 0, {}, "", "COM1:9600,N,8,1"},
      {3, -1, -1, {"66", "132", "", ""}, "", "LPT3 /LP:66 /WD:132"},
      {7, -1, -1, {"", "", "", "S"}, "", "/tmp/dev123.PDF /VW:S"},
      {7, -1, -1, {"", "", "", "N"}, "r.pdf", "r.pdf /VW:N"},
      {8, -1, -1, {"60", "", "", "N"}, "", ""},
      {12, -1, -1, {}, "", "WINPRN"},
      {-1, -1, -1, {}, "", ""},
  };
  for (const Case& c : cases) {
    DevSelectChoice choice{c.device, c.speed, c.format, c.edits};
    EXPECT_EQ(DevSelectOkText(choice, temp, [&](std::string_view) { return std::string(c.save); }), c.want)
        << c.device;
  }
  const uint8_t masks[] = {0x1C, 0x1C, 0x1C, 0x1C, 0x1C, 0x1C, 0x1C, 0x3C, 0x3C, 0x1F, 0x1F, 0, 0};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(DevSelectOptionMask(i), masks[i]) << i;
}

// "Mostrar" proposes to show a PDF or a text only when a program to show it
// is installed; otherwise N, and Enter asks the file's name.
// A document being printed proposes its own file name in the save dialog:
// the key's letters, digits, "-" and "_" with the extension; nothing is
// proposed outside it, and a document printed within another's print
// leaves the outer proposal as it found it.
TEST_F(DevSelectTest, ADocumentProposesItsOwnFileName) {
  EXPECT_EQ(DevSelectProposedFile("PDF"), "");
  const struct {
    const char* key;
    const char* pdf;
  } cases[] = {
      {"F240007", "F240007.PDF"},
      {"   301", "301.PDF"},
      {"A/B 12:x", "AB12x.PDF"},
      {"../../etc", "etc.PDF"},
      {"   ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const DevSelectDocumentName name(c.key);
    EXPECT_EQ(DevSelectProposedFile("PDF"), c.pdf);
  }
  {
    const DevSelectDocumentName outer("F240006");
    {
      const DevSelectDocumentName inner("F240007");
      EXPECT_EQ(DevSelectProposedFile("TXT"), "F240007.TXT");
    }
    EXPECT_EQ(DevSelectProposedFile("TXT"), "F240006.TXT");
  }
  EXPECT_EQ(DevSelectProposedFile("PDF"), "");
}

TEST_F(DevSelectTest, MostrarProposesShowingOnlyWithAViewerProgram) {
  Out().config.viewers = {};
  Out().config.viewer_default = "no-such-viewer-program";
  Out().config.viewers[3] = "/bin/true";
  const char letters[] = {0, 0, 0, 0, 0, 0, 0, 'S', 'N', 0, 0, 0, 0};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(DevSelectViewLetter(i), letters[i]) << i;
  Windows();
  // TXT (the ninth device): N, and the save dialog asks the name.
  drv.Run("key Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\n"
          "expect text id=2503 \"N\"\nkey Enter\nwait 20ms\ntype \"lista\"\nkey Enter\n");
  std::string text;
  EXPECT_EQ(ReportAskDevice(text), kOk);
  EXPECT_TRUE(text.ends_with("/lista.TXT /VW:N")) << text;
  // PDF: S, a temporary file to be shown.
  drv.Run("key Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\n"
          "expect text id=2503 \"S\"\nkey Enter\n");
  EXPECT_EQ(ReportAskDevice(text), kOk);
  EXPECT_TRUE(text.ends_with(".PDF /VW:S")) << text;
  EXPECT_TRUE(stalls.empty());
  EXPECT_TRUE(drv.input().failures().empty()) << drv.input().failures().front();
}

TEST_F(DevSelectTest, ScriptedAnswersAreJournalledLikeChosenOnes) {
  Script("LPT1 /LP:66\nDEV\n\nLPT2\nDEV\n'my file.txt'\n");
  std::string text;
  EXPECT_EQ(ReportAskDevice(text), kOk);
  EXPECT_EQ(text, "LPT1 /LP:66");
  EXPECT_TRUE(SysVarHas(kVarSysCompat, 128));
  EXPECT_EQ(DynStrGet(sl::kWork, sl::kDeviceSpec).view(), "LPT1 /LP:66");
  // DEV with an empty name comes back to the device choice.
  EXPECT_EQ(ReportAskDevice(text), kOk);
  EXPECT_EQ(text, "LPT2");
  EXPECT_EQ(ReportAskDevice(text), kOk);
  EXPECT_EQ(text, "my file.txt");
  // The script is exhausted and there is no window: a cancel, journalled empty.
  EXPECT_EQ(ReportAskDevice(text), kStCancelled);
  EXPECT_EQ(g_journal, (std::vector<std::string>{"LPT1 /LP:66", "DEV", "LPT2", "DEV", ""}));
}

TEST_F(DevSelectTest, TheDialogHeadless) {
  Windows();
  // LPT3 with lines and width typed; Tab runs along the enabled controls.
  bool lpt_enabled = false, speed_enabled = true, view_enabled = true;
  drv.ws().SetTimer(plat::kNoWindow, 99, 30, [&](plat::WinSystem& s, plat::Hwnd, int) {
    s.KillTimer(plat::kNoWindow, 99);
    plat::Hwnd box = s.Active();
    lpt_enabled = s.IsEnabled(s.FindChild(box, kDevSelLpt));
    speed_enabled = s.IsEnabled(s.FindChild(box, kDevSelSpeed));
    view_enabled = s.IsEnabled(s.FindChild(box, kDevSelView));
  });
  drv.Run("key Down\nkey Down\nkey Down\nwait 50ms\nclick id=2500\ntype \"66\"\nclick id=2501\ntype \"132\"\n"
          "click id=3100\n");
  std::string text;
  EXPECT_EQ(ReportAskDevice(text), kOk);
  EXPECT_EQ(text, "LPT3 /LP:66 /WD:132");
  // The open flag of the dialog's screen is not left for the next screen to open.
  EXPECT_FALSE(SysVarHas(kVarScrStat, 2));
  EXPECT_TRUE(lpt_enabled);
  EXPECT_FALSE(speed_enabled);
  EXPECT_FALSE(view_enabled);
  // Esc cancels; the journal holds both answers.
  drv.Run("key Esc\n");
  EXPECT_EQ(ReportAskDevice(text), kStCancelled);
  EXPECT_EQ(g_journal, (std::vector<std::string>{"LPT3 /LP:66 /WD:132", ""}));
  EXPECT_TRUE(stalls.empty());
}

TEST_F(DevSelectTest, EveryFieldIsReachedWithTheKeyboard) {
  Windows();
  static std::vector<std::string> titles;
  titles.clear();
  LptConfigSetFormRunner([](StrPair title, StrPair, std::string&) -> Status {
    titles.emplace_back(title.view());
    return kStCancelled;
  });
  Put("KVPRNP00.DAT", CodesFile(6, [](int, int) { return std::string(); }));
  // LPT1: Tab passes the disabled serial settings and the disabled Mostrar
  // to Lineas, Ancho, Paso and the Lpt Config button, where Enter opens the
  // editor and leaves the dialog open; Esc then cancels.
  drv.Run("key Down\nkey Tab\ntype \"66\"\nkey Tab\nkey Tab\nkey Tab\nkey Enter\nkey Esc\n");
  std::string text;
  EXPECT_EQ(ReportAskDevice(text), kStCancelled);
  EXPECT_EQ(titles, std::vector<std::string>{"   Lpt1 Config"});
  // PDF: four Tabs reach Mostrar, whose "S" a typed "N" replaces; the save
  // dialog then asks the name.
  // Its file types: the kind's, filled with its pattern, first.
  struct Kind {
    int downs;
    const char* types;
    const char* file;
  };
  for (const Kind& k : {Kind{7, "Ficheros PDF (*.PDF)", "/informe.PDF /VW:N"},
                        Kind{8, "Ficheros de Texto (*.TXT)", "/informe.TXT /VW:N"}}) {
    SCOPED_TRACE(k.types);
    std::string keys;
    for (int i = 0; i < k.downs; ++i) keys += "key Down\n";
    drv.Run(keys + "key Tab\nkey Tab\nkey Tab\nkey Tab\ntype \"N\"\nkey Enter\nwait 20ms\n" +
            "expect text id=1136 \"" + k.types + "\"\ntype \"informe\"\nkey Enter\n");
    EXPECT_EQ(ReportAskDevice(text), kOk);
    EXPECT_TRUE(text.ends_with(k.file)) << text;
    EXPECT_TRUE(drv.input().failures().empty()) << ::testing::PrintToString(drv.input().failures());
  }
  // Without a codes file the button says so and the dialog stays.
  std::filesystem::remove("KVPRNP00.DAT");
  ResetTable();
  drv.Run("key Down\nkey Tab\nkey Tab\nkey Tab\nkey Tab\nkey Enter\nwait 20ms\nkey Enter\nkey Esc\n");
  EXPECT_EQ(ReportAskDevice(text), kStCancelled);
  EXPECT_TRUE(stalls.empty());
  LptConfigSetFormRunner(nullptr);
}

}  // namespace
}  // namespace eng::test
