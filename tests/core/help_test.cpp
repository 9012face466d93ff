/*
 * Tests help lookup and display: finding help files in the help, application and current folders,
 * and opening an HTML index through a replaceable viewer. It also covers the choice between online
 * help, the index and an About box, numbered entries from help files, and menu lines split into
 * levels. Boxes go to a scripted headless message box whose log the tests read, with an answer
 * queued before each box expected. FakeViewer records what would be opened instead of starting
 * anything. SetUp places the application and help folders inside the test folder and sets the
 * language to ES.
 */
#include "core/start/help.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/files/menu_pmt.h"
#include "core/messages/msg_box.h"
#include "core/start/cmd_line.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/text/cp1252.h"
#include "platform/controls/msgbox_headless.h"
#include "tests/support/temp_folder.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

struct Viewed {
  std::string file;
  uint16_t viewer;
};
std::vector<Viewed> g_viewed;

// Records the file and viewer number and reports success with 0.
Status FakeViewer(StrPair file, uint16_t viewer) {
  g_viewed.push_back({file.str(), viewer});
  return 0;
}

class HelpTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // g_viewed is a global, so it is cleared before each test.
    g_viewed.clear();
    MsgBoxSetService(&box_);
    fs::create_directories("app");
    fs::create_directories("help");
    Set(sl::kIdentity, "PLMRQV13");
    Set(sl::kLanguage, "ES");
    Set(sl::kAppFolder, Dir() + "/app");
    Set(sl::kHelpFolder, Dir() + "/help");
    HelpSetViewer(&FakeViewer);
  }
  static void Set(uint16_t element, const std::string& text) {
    ASSERT_EQ(DynStrSet(sl::kSettings, element, StrOf(text)), kOk);
  }
  std::string Dir() const { return dir_.string(); }
  static std::string Find(const std::string& name) { return S(HelpFindFile(StrOf(name))); }
  plat::HeadlessMsgBox box_{plat::HeadlessMsgBox::Mode::kScripted, nullptr};
};

TEST_F(HelpTest, FindsHelpFilesAlongTheFoldersAndByLanguage) {
  Put("help/PLHELP.HLP", "x");
  Put("app/guide_es.hlp", "x");
  Put("local.hlp", "x");
  // An empty name finds the default PLHELP.HLP in the help folder.
  EXPECT_EQ(Find(""), Dir() + "/help/PLHELP.HLP");
  // The result keeps the requested case though the file on disk is upper-case.
  EXPECT_EQ(Find("plhelp.hlp"), Dir() + "/help/plhelp.hlp");
  // The language suffix _es is tried, so guide.hlp finds guide_es.hlp in the application folder.
  EXPECT_EQ(Find("guide.hlp"), Dir() + "/app/guide_es.hlp");
  EXPECT_EQ(Find("local.hlp"), Dir() + "/local.hlp");
  EXPECT_EQ(Find("none.hlp"), "");
}

TEST_F(HelpTest, IndexOpensInTheBrowserOrSaysItIsMissing) {
  box_.Queue(plat::MsgAnswer::kOk);
  // With no index file a box says so and the call still returns kOk; the caption is compared in
  // CP1252.
  EXPECT_EQ(HelpOpenIndex(StrOf("PL")), kOk);
  EXPECT_TRUE(g_viewed.empty());
  ASSERT_EQ(box_.log().size(), 1u);
  EXPECT_EQ(box_.log()[0].text, "Pagina de Ayuda no definida\r\nindex.html");
  EXPECT_EQ(box_.log()[0].caption, Cp1252("Páginas de Ayuda").view());

  Put("app/index.html", "x");
  EXPECT_EQ(HelpOpenIndex(StrOf("PL")), kOk);
  Put("help/PLindex.html", "x");
  EXPECT_EQ(HelpOpenIndex(StrOf("PL")), kOk);
  // Both later calls opened a file: first the application's index.html, then PLindex.html in the
  // help folder once it exists. When both are present the prefixed file is chosen. The path is
  // quoted and viewer 2 is asked for.
  ASSERT_EQ(g_viewed.size(), 2u);
  EXPECT_EQ(g_viewed[0].file, "\"" + Dir() + "/app/index.html\"");
  EXPECT_EQ(g_viewed[0].viewer, 2);
  EXPECT_EQ(g_viewed[1].file, "\"" + Dir() + "/help/PLindex.html\"");

  // No viewer, or one that does not start: said in a box naming what was
  // to be opened; the help itself answers 0.
  box_.ClearLog();
  HelpSetViewer(nullptr);
  box_.Queue(plat::MsgAnswer::kOk);
  EXPECT_EQ(HelpOpenIndex(StrOf("PL")), kOk);
  HelpSetViewer([](StrPair, uint16_t) -> Status { return kStLowFailure; });
  box_.Queue(plat::MsgAnswer::kOk);
  EXPECT_EQ(HelpCommand(StrPair{}), kOk);
  ASSERT_EQ(box_.log().size(), 2u);
  EXPECT_NE(box_.log()[0].text.find("Ayuda: " + Dir() + "/help/PLindex.html"), std::string::npos) << box_.log()[0].text;
  // The failing viewer's status is not named in the box.
  EXPECT_EQ(box_.log()[1].text.find("Indefinido"), std::string::npos) << box_.log()[1].text;
  EXPECT_NE(box_.log()[1].text.find("Ayuda: " + Dir() + "/help/PLindex.html"), std::string::npos) << box_.log()[1].text;
}

TEST_F(HelpTest, HelpCommandChoosesOnlineHelpIndexOrAbout) {
  Put("help/PLindex.html", "x");
  EXPECT_EQ(HelpCommand(StrPair{}), kOk);
  Set(sl::kIdentity, "PLMRQV13:Norvique");
  // An identity with a part after ':' opens an online page, whose address ends with that part,
  // instead of the index.
  EXPECT_EQ(HelpCommand(StrPair{}), kOk);
  ASSERT_EQ(g_viewed.size(), 2u);
  EXPECT_EQ(g_viewed[0].file, "\"" + Dir() + "/help/PLindex.html\"");
  EXPECT_EQ(g_viewed[1].file, "\"https://help.example.com/manuals/Norvique\"");

  // The engine's own About text: the title, the version and the folders.
  ASSERT_EQ(DynStrSet(sl::kSettings, sl::kTitle, StrOf("Pelmora")), kOk);
  box_.Queue(plat::MsgAnswer::kOk);
  // A non-empty argument shows the About box instead.
  EXPECT_EQ(HelpCommand(StrOf("x")), kOk);
  ASSERT_EQ(box_.log().size(), 1u);
  EXPECT_EQ(box_.log()[0].caption, "Acerca de");
  const std::string& about = box_.log()[0].text;
  EXPECT_TRUE(about.starts_with("Pelmora, versi\xF3n 2.20\r\n")) << about;
  EXPECT_NE(about.find("\r\nDefiniciones: " + Dir() + "/app\r\n"), std::string::npos) << about;
  EXPECT_NE(about.find("\r\nCarpeta de datos: "), std::string::npos) << about;
}

TEST_F(HelpTest, TheApplicationsOwnHelpFileComesFirst) {
  // With the application's help file, its entry 1 is shown, not the pages.
  Set(sl::kIdentity, "PLMRQV13:Norvique");
  // Entry 1's first line is the caption and the later lines with key 01 are its text.
  Put("app/PLHELP.HLP", "01 Ayuda de Pelmora\r\n01 F10: men\xFA\r\n02 Otra\r\n");
  box_.Queue(plat::MsgAnswer::kOk);
  EXPECT_EQ(HelpCommand(StrPair{}), kOk);
  ASSERT_EQ(box_.log().size(), 1u);
  EXPECT_EQ(box_.log()[0].caption, "Ayuda de Pelmora");
  EXPECT_EQ(box_.log()[0].text, "F10: men\xFA");
  EXPECT_TRUE(g_viewed.empty());
}

TEST_F(HelpTest, AboutBoxFillsTheCataloguesTemplate) {
  // The catalogue in the current folder gives message 0075 as the caption and 0076 as a template
  // whose nine %s are filled in order.
  Put("KV_LANG_ES.MSJ", "0075 Sobre\n0076 %s|%s|%s|%s|%s|%s|%s|%s|%s\n");
  ASSERT_EQ(CmdLineStore(StrOf("\"/opt/pl/pelmora\" /TRACE:1")), kOk);
  Set(sl::kTitle, "Pelmora");
  Set(sl::kDocsFolder, "/home/u/docs");
  SysVarSet(kVarPrecis, 2);
  box_.Queue(plat::MsgAnswer::kOk);
  EXPECT_EQ(HelpCommand(StrOf("x")), kOk);
  ASSERT_EQ(box_.log().size(), 1u);
  EXPECT_EQ(box_.log()[0].caption, "Sobre");
  // The fields include the title, the language, the precision 2 set above, the program path and
  // the application folder.
  EXPECT_EQ(box_.log()[0].text, "2017|Pelmora|2.20||ES|2|1700|/opt/pl/pelmora|" + Dir() + "/app");
}

TEST_F(HelpTest, HelpEntriesFromDefinitionLines) {
  Put("help/PLHELP.HLP",
      "01 Caption one\n01 Line A\n02 Other\n01 Line B\n");
  // Keys above 100 are read with four digits.
  Put("app/BIG.HLP", "0150 Big caption\n0151 Other\n0150 Big text\n");
  box_.Queue(plat::MsgAnswer::kOk);
  EXPECT_EQ(HelpShowEntry(StrOf("PLHELP.HLP,1")), kOk);
  box_.Queue(plat::MsgAnswer::kOk);
  EXPECT_EQ(HelpShowEntry(StrOf("BIG.HLP,150")), kOk);
  ASSERT_EQ(box_.log().size(), 2u);
  EXPECT_EQ(box_.log()[0].caption, "Caption one");
  // Lines of one key are joined with "\r\n" even when another key lies between them.
  EXPECT_EQ(box_.log()[0].text, "Line A\r\nLine B");
  EXPECT_EQ(box_.log()[1].caption, "Big caption");
  EXPECT_EQ(box_.log()[1].text, "Big text");

  // A missing entry or file gives kStFileNotFound without showing a box.
  EXPECT_EQ(HelpShowEntry(StrOf("PLHELP.HLP,3")), kStFileNotFound);
  EXPECT_EQ(HelpShowEntry(StrOf("NONE.HLP,1")), kStFileNotFound);
  EXPECT_EQ(box_.log().size(), 2u);
  EXPECT_EQ(DynStrCount(37), 0);
}

TEST_F(HelpTest, MenuBarFileItemsWithLevels) {
  Put("app/plmenu.pmt", "Archivo\n\tAbrir,MantMain x\n\tSalir,Exit\n\t\tMore\nAyuda\n");
  ASSERT_EQ(MenuPmtOpen(StrOf("PLMENU,2")), 5);
  struct Expect {
    uint16_t level;
    int32_t change;
    const char* text;
    bool command;
  } expected[] = {
      {0, 0, "Archivo", false},
      {1, 1, "Abrir,MantMain x", true},
      {1, 0, "Salir,Exit", true},
      {2, 1, "More", false},
      {0, -2, "Ayuda", false},
  };
  // Each leading tab adds a level, level_change is the difference from the previous line, and a
  // comma marks a command. "\t\tMore" is level 2 with +1, and "Ayuda" after it is level 0 with -2.
  MenuPmtItem item = MenuPmtSplitLine();
  for (const Expect& e : expected) {
    ASSERT_TRUE(item.present) << e.text;
    EXPECT_EQ(item.level, e.level) << e.text;
    EXPECT_EQ(item.level_change, e.change) << e.text;
    EXPECT_EQ(S(item.text), e.text);
    EXPECT_EQ(item.has_command, e.command) << e.text;
    item = MenuPmtNext();
  }
  // After the last line no item is present, and reading on stays that way.
  EXPECT_FALSE(item.present);
  EXPECT_FALSE(MenuPmtNext().present);
  EXPECT_EQ(MenuPmtOpen(StrOf("NOMENU")), 65535);
}

}  // namespace
}  // namespace eng::test
