// Window-definition lines, their parameters, SCREENSIZE$ and captions.
#include "core/files/def_lines.h"
#include "core/numbers/clock.h"
#include "core/store/dyn_strings.h"
#include "core/store/module_parms.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "tests/ui/ui_fixture.h"

namespace eng::test {
namespace {

// Adds one helper to the UI fixture. It queues text as module parameters for the code under test
// to read.
class WinDefTest : public UiTest {
 protected:
  // Pushes the text onto the module parameter list. In ScreenSizeSetsTheOverride each push is
  // followed by ParmPop once its case is checked, so the cases do not stack up.
  void PushParms(const std::string& text) { ASSERT_EQ(DynStrPush(sl::kModuleParms, StrOf(text)), kOk); }
};

// A plain line keys the record by file name plus number, so CLI and 3 give CLI3. A sixth number
// that is absent reads as 0xFFFF.
TEST_F(WinDefTest, ParsesLines) {
  WinDefRecord a = WinDefParse(StrOf("CLI,3,80,20,5"));
  EXPECT_EQ(a.file, "CLI");
  EXPECT_EQ(a.key, "CLI3");
  EXPECT_EQ(a.number, 3);
  EXPECT_EQ(a.columns, 80);
  EXPECT_EQ(a.rows, 20);
  EXPECT_EQ(a.data_file, 5);
  EXPECT_EQ(a.number6, 0xFFFF);

  // With a ';' in the first item, the text before it is the file and the text after it is the key.
  // The items past the sixth are kept too: entry and text9 as text, number10 as a number.
  WinDefRecord b = WinDefParse(StrOf("CLI;CLIENTES,3,0,0,261,1,258,X,T,7"));
  EXPECT_EQ(b.file, "CLI");
  EXPECT_EQ(b.key, "CLIENTES");
  EXPECT_EQ(b.data_file, 5) << "low 8 bits of 261";
  EXPECT_EQ(b.number6, 1);
  EXPECT_EQ(b.number7, 2) << "low 8 bits of 258";
  EXPECT_EQ(b.entry, "X");
  EXPECT_EQ(b.text9, "T");
  EXPECT_EQ(b.number10, 7);

  // A trailing comma makes an empty sixth item, which reads as 0 rather than the 0xFFFF of a
  // missing one.
  EXPECT_EQ(WinDefParse(StrOf("CLI,3,80,20,5,")).number6, 0) << "six items";
  // An empty line still parses, into empty text and zero numbers.
  WinDefRecord empty = WinDefParse(StrOf(""));
  EXPECT_EQ(empty.file, "");
  EXPECT_EQ(empty.number, 0);
}

TEST_F(WinDefTest, ScreenSizeSetsTheOverride) {
  // The cases, traced through the table. "0,0" with 0,0 leaves no override. "100" overrides 100
  // columns, with its rows from the base 24. Six items with 80,20 copy all six into the override.
  // "0,0,2" changes only the base grid's third field. An empty SCREENSIZE$ with 60 columns gives
  // an override of 60 x 24.
  struct Case {
    const char* size;
    int columns, rows;
    ScreenGrid override_grid;
    ScreenGrid base_grid;
  } cases[] = {
      {"0,0", 0, 0, {0, 0, 0, 0, 0, 0}, {80, 24, 0, 0, 0, 0}},
      {"100", 0, 0, {100, 24, 0, 0, 0, 0}, {80, 24, 0, 0, 0, 0}},
      {"0,0,2,1,0,50", 80, 20, {80, 20, 2, 1, 0, 50}, {80, 24, 0, 0, 0, 0}},
      {"0,0,2", 0, 0, {0, 0, 0, 0, 0, 0}, {80, 24, 2, 0, 0, 0}},
      {"", 60, 0, {60, 24, 0, 0, 0, 0}, {80, 24, 0, 0, 0, 0}},
  };
  // Each case starts from a fresh runtime and an 80 x 24 base grid, so no change made by one case
  // reaches the next.
  for (const Case& c : cases) {
    UiRuntimeFresh();
    Ui().base_grid = {80, 24, 0, 0, 0, 0};
    PushParms(std::string("SCREENSIZE$:=\"") + c.size + "\"");
    WinDefApplyScreenSize(c.columns, c.rows);
    EXPECT_EQ(WinGridOverride(), c.override_grid) << c.size;
    EXPECT_EQ(WinGridBase(), c.base_grid) << c.size;
    ParmPop();
  }
  // A margin set on the base grid stays after a screen is closed.
  EXPECT_EQ(ScreenClose(0), kStScreenStruct);
  // Closing screen 0 with no screen open fails with kStScreenStruct.
  EXPECT_EQ(WinGridBase().spacing, 0);
}

// kVarAux selects a context from kParmContexts. With 2, the REGENBAL.-prefixed item is read,
// REGENBAL being second in the list. With 1 (RESETBAL, absent from the text) and with 0, the bare
// COND$ is read.
TEST_F(WinDefTest, ParametersByContextAndVariables) {
  ASSERT_EQ(DynStrSet(sl::kWork, sl::kParmContexts, StrOf("RESETBAL,REGENBAL,FITACC")), kOk);
  StrPair text = StrOf("REGENBAL.COND$:=A>1:COND$:=B>2");
  SysVarSet(kVarAux, 2);
  EXPECT_EQ(ParmItemIn(kParmCond, 0, text).str(), "A>1");
  SysVarSet(kVarAux, 1);
  EXPECT_EQ(ParmItemIn(kParmCond, 0, text).str(), "B>2") << "bare name";
  SysVarSet(kVarAux, 0);
  EXPECT_EQ(ParmItemIn(kParmCond, 0, text).str(), "B>2");

  // The text has no INDEX item, so kParmIndex falls back to the variable INDEX.
  ASSERT_EQ(VarAssignInt(StrOf("INDEX"), 3), kOk);
  EXPECT_EQ(ParmItemIn(kParmIndex, 0, StrOf("")).str(), "3") << "INDEX% reads the variable INDEX";
  ASSERT_EQ(VarAssign(StrOf("IK$"), StrOf("X")), kOk);
  EXPECT_EQ(ParmItemIn(kParmIk1, 0, StrOf("")).str(), "") << "names with ( never read variables";
  // A positive index picks one comma-separated piece of a quoted value, counted from 1, with its
  // blanks kept. An index of -1 returns the whole value without its quotes.
  EXPECT_EQ(ParmItemIn(kParmFd, 2, StrOf("FD$:=\"A, B ,C\"")).str(), " B ");
  EXPECT_EQ(ParmItemIn(kParmFd, -1, StrOf("FD$:='A,B'")).str(), "A,B");
  EXPECT_EQ(ParmItemIn(kParmMaxIdsAttr, 0, StrOf("MAX_IDS_ATTR%:='4'")).str(), "'4'") << "% names read raw";
  // WinDefItemInt evaluates the numbered item as an expression, so 2+3 gives 5. Item 2 evaluates
  // to 0, and the default 9 comes back instead.
  EXPECT_EQ(WinDefItemInt(StrOf("2+3,0"), 1, 9), 5);
  EXPECT_EQ(WinDefItemInt(StrOf("2+3,0"), 2, 9), 9);
}

// CLI.PAN exists only in the current folder and CLI.PPN only in defs, the second entry of
// kAppFolder. The entry nowhere does not exist. A name found nowhere, or an empty name, gives an
// empty path.
TEST_F(WinDefTest, FindsDefinitionFilesAlongTheFolders) {
  std::filesystem::create_directories("defs");
  Put("defs/CLI.PPN", "01 A$:=1\n");
  Put("CLI.PAN", "01 000101Hola\n");
  ASSERT_EQ(DynStrSet(sl::kSettings, sl::kAppFolder, StrOf("nowhere,defs")), kOk);
  EXPECT_EQ(WinDefFilePath(StrOf("CLI"), kDefKindPan).str(), "CLI.PAN");
  EXPECT_EQ(WinDefFilePath(StrOf("CLI"), kDefKindPpn).str(), "defs/CLI.PPN");
  EXPECT_EQ(WinDefFilePath(StrOf("NONE"), kDefKindPpn).str(), "");
  EXPECT_EQ(WinDefFilePath(StrOf(""), kDefKindPpn).str(), "");
}

// The clock is fixed so the date part of the caption is the same on every run. The caption is the
// given title, or kTitle when the title is empty. The date, the second item of the database login
// and the current folder's name follow it.
TEST_F(WinDefTest, CaptionFormat) {
  ClockSetFixedLocal(LocalTime{2026, 3, 5, 10, 0, 0, 0});
  std::filesystem::create_directories("demo");
  // The test moves into demo so that name shows in the caption, and it returns to dir_ before it
  // ends.
  std::filesystem::current_path("demo");
  ASSERT_EQ(DynStrSet(sl::kSettings, sl::kTitle, StrOf("Pelmora")), kOk);
  ASSERT_EQ(DynStrSet(sl::kSettings, sl::kDatabaseLogin, StrOf("HOST,EMPRESA")), kOk);
  const std::string tail = std::string(" |  ") + kCaptionAddress + "  ";
  EXPECT_EQ(ScreenCaptionText(StrOf("")).str(), " Pelmora  |  03-05-26  |  EMPRESA demo" + tail);
  EXPECT_EQ(ScreenCaptionText(StrOf("Clientes")).str(), " Clientes  |  03-05-26  |  EMPRESA demo" + tail);
  std::filesystem::current_path(dir_);
}

}  // namespace
}  // namespace eng::test
