// The display font settings file: loading its first line, refusing garbage,
// and the font verb's choice rewriting the file.
#include "core/messages/err_register.h"
#include "tests/ui/ui_fixture.h"

namespace eng::test {
namespace {

// Each test starts with one font registered at height 24, width 12 and weight 400. A load that
// fails must leave that entry current, with a cell of 12 by 24.
class FontCfgTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    FontRegister(24, 12, 400, StrOf("Lucida Console"));  // the program's own font
  }
};

TEST_F(FontCfgTest, FirstLineBecomesTheCurrentFont) {
  // Only the first line is taken. The trailing space after "Courier New" is dropped and BOLD
  // becomes weight 700. The loaded font goes into entry 1, beside the program's font in entry 0,
  // and becomes current.
  Put("KVFONT.PPN", "16;8;BOLD;Courier New \r\n24;12;;Lucida Console\r\n");
  ASSERT_EQ(FontCfgLoad(), kOk);
  const FontTable& t = FontTableGet();
  ASSERT_EQ(t.current, 1);
  EXPECT_EQ(t.entries[1].height, 16);
  EXPECT_EQ(t.entries[1].width, 8);
  EXPECT_EQ(t.entries[1].weight, 700);
  EXPECT_STREQ(t.entries[1].face, "Courier New");
  // GeomSize is width first, then height, so a height of 16 and a width of 8 give {8, 16}.
  EXPECT_EQ(FontCellSize(), (GeomSize{8, 16}));
  EXPECT_EQ(d.ws().metrics().cell_w, 8) << "the window system is told the cell";
}

TEST_F(FontCfgTest, MissingOrGarbageKeepsTheProgramsFont) {
  EXPECT_EQ(FontCfgLoad(), kStLowFailure) << "missing file";
  // An empty file fails like a missing one (kStLowFailure). A line that parses badly, a zero
  // width, a negative height or an over-large height gives kStDataError instead.
  struct Case { const char* bytes; Status want; } cases[] = {
      {"", kStLowFailure},
      {"garbage\x01\xFF;;\r\n", kStDataError},
      {"16;0;;Courier\r\n", kStDataError},
      {"-4;8;;Courier\r\n", kStDataError},
      {"999;8;;Courier\r\n", kStDataError},
  };
  for (const Case& c : cases) {
    Put("KVFONT.PPN", c.bytes);
    EXPECT_EQ(FontCfgLoad(), c.want) << c.bytes;
    // Whatever the failure, the current entry stays 0 and the cell stays the registered 12 by 24.
    EXPECT_EQ(FontTableGet().current, 0);
    EXPECT_EQ(FontCellSize(), (GeomSize{12, 24}));
  }
  // Only the last refused line is kept as the incident text, and its CRLF is not part of it.
  EXPECT_EQ(ErrIncidentText().str(), "999;8;;Courier");
}

TEST_F(FontCfgTest, ChoosingALineRewritesTheFileWithItFirst) {
  Put("KVFONT.PPN", "L1;1;;A\r\nL2;2;;B\r\nL3;3;;C\r\n");
  std::string offered;
  // The stub sees the title and the file's lines joined by commas. Its answer counts from 1, so 3
  // picks the third line, L3.
  UiSetChooser([&](StrPair title, StrPair choices) -> uint16_t {
    offered = title.str() + "|" + choices.str();
    return 3;
  });
  ASSERT_EQ(FontCfgChoose(), kOk);
  EXPECT_EQ(offered, "Font|L1;1;;A,L2;2;;B,L3;3;;C");
  // The chosen line moves to the front, the others keep their order, and the rewritten file has no
  // final CRLF.
  EXPECT_EQ(Get("KVFONT.PPN"), "L3;3;;C\r\nL1;1;;A\r\nL2;2;;B");
  EXPECT_EQ(FontTableGet().current, 0) << "the new font takes effect at the next start";

  // An answer of 0 cancels, and the file is left exactly as the previous choice wrote it.
  UiSetChooser([](StrPair, StrPair) -> uint16_t { return 0; });
  EXPECT_EQ(FontCfgChoose(), kStCancelled);
  EXPECT_EQ(Get("KVFONT.PPN"), "L3;3;;C\r\nL1;1;;A\r\nL2;2;;B");
}

}  // namespace
}  // namespace eng::test

namespace eng::test {
namespace {

TEST_F(FontCfgTest, TheFontVerbsDialogRunsThroughTheWindowSystem) {
  Put("KVFONT.PPN", "L1;1;;A\r\nL2;2;;B\r\nL3;3;;C\r\n");
  // The grid is set to a known value first, so the check below can show the chooser window
  // restored it.
  Ui().base_grid = {80, 24, 0, 0, 0, 0};
  // The chooser's list (id 3350) opens on its first line, so two Down keys reach L3, the same line
  // the stub picked above.
  d.Run("expect focus id=3350\nkey Down\nkey Down\nkey Enter\n");
  ASSERT_EQ(FontCfgChoose(), kOk) << stall << ::testing::PrintToString(d.input().log());
  EXPECT_EQ(Get("KVFONT.PPN"), "L3;3;;C\r\nL1;1;;A\r\nL2;2;;B");
  EXPECT_EQ(WinStackCount(), 0) << "the chooser is closed";
  EXPECT_EQ(WinGridGet(), (ScreenGrid{80, 24, 0, 0, 0, 0})) << "the grid is as before";
  d.Run("key Esc\n");
  EXPECT_EQ(FontCfgChoose(), kStCancelled);
  EXPECT_EQ(Get("KVFONT.PPN"), "L3;3;;C\r\nL1;1;;A\r\nL2;2;;B");
  EXPECT_TRUE(d.input().failures().empty());
  EXPECT_EQ(stall, "");
}

}  // namespace
}  // namespace eng::test
