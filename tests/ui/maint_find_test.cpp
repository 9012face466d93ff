// Find by fields in a maintenance window: F6 opens the field form (answered
// here from the INPUT script); the first record from the current one on
// (then from the first) whose fields match the filled ones is shown, a text
// matching from its beginning; a search that finds nothing says so and the
// window waits on an empty key, so that what is typed next changes no
// record; a cancelled form moves nothing and shows no box.
#include "core/files/script_io.h"
#include "core/files/streams.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "tests/ui/maint_win_fixture.h"
#include "ui/accept/accept_win.h"
#include "ui/maint/maint_find.h"

namespace eng::test {
namespace {

class MaintFindTest : public MaintWinTest {
 protected:
  void SetUp() override {
    MaintWinTest::SetUp();
    AcceptInstall();
  }
  void TearDown() override {
    if (SysVarGet(kVarInHnd)) StrmClose(SysVarBits(kVarInHnd));
    SysVarSet(kVarInHnd, 0);
    MaintWinTest::TearDown();
  }
  // The lines that answer the forms, in order.
  void Script(const std::string& lines) {
    Put("in.txt", lines);
    const uint16_t stream = StrmOpen(StrOf("in.txt"), kStrmNoUpdate | kStrmQuiet);
    ASSERT_LT(stream, kStreams);
    SysVarSet(kVarInHnd, static_cast<int16_t>(stream));
  }
};

TEST_F(MaintFindTest, F6FindsTheFirstRecordWithTheFilledFields) {
  Seed({kC001, kC002, CliRecord{"C003", "GAMMA", "LYON", "5"}});
  ASSERT_EQ(Open("CLI,1,60,12,1"), kOk);
  // By city: C002 is the first in LYON; then by name and city together.
  Script("'','','LYON',''\r\n'','GAMMA','LYON',''\r\n'','','ROMA',''\r\n");
  Drive("key F6\nexpect text id=2001 \"BETA\"\n");
  EXPECT_EQ(State(), kMantEdit);
  EXPECT_EQ(Text(kIdCode), "C002");
  Drive("key F6\nexpect text id=2000 \"C003\"\n");
  EXPECT_EQ(State(), kMantEdit);
  EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
  // Nobody in ROMA: the box says so; the form is empty and the window waits
  // on the key, with no record under the cursor of the form.
  Drive("key F6\nanswer OK\n");
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Fin de fichero"}));
  EXPECT_EQ(State(), kMantSearch);
  EXPECT_EQ(Text(kIdCode), "");
  EXPECT_EQ(Text(kIdName), "");
  // The script is used up: the form is cancelled, quietly (no box to
  // acknowledge), and nothing moves.
  Drive("key F6\n");
  EXPECT_EQ(Text(kIdCode), "");
  EXPECT_EQ(State(), kMantSearch);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Fin de fichero"}));
  Drive("close\n");
  EXPECT_FALSE(WindowOpen());
}

// The search covers the whole file wherever the window stands: from the
// last record a name before it is found at once (it was "Fin de fichero" the
// first time and found the second); a text typed in part, in capitals or
// not, finds the first record it begins; a number must be equal.
TEST_F(MaintFindTest, TheWholeFileIsSearchedAndATextMatchesItsBeginning) {
  Seed({kC001, kC002, CliRecord{"C003", "BETA BIS", "ROMA", "5"}, CliRecord{"D004", "DELTA", "OSLO", "20"}});
  ASSERT_EQ(Open("CLI,1,60,12,1"), kOk);
  Script("'','ACME','',''\r\n"
         "'','beta','',''\r\n"
         "'','','ro',''\r\n"
         "'','','','2'\r\n"
         "'','','','20'\r\n");
  Drive("type \"D004\"\nkey Tab\nexpect text id=2001 \"DELTA\"\n");
  Drive("key F6\nexpect text id=2000 \"C001\"\n");
  Drive("key F6\nexpect text id=2000 \"C002\"\n");
  Drive("key F6\nexpect text id=2000 \"C003\"\n");
  EXPECT_EQ(State(), kMantEdit);
  // "2" is no balance (20 is not 2): nothing found.
  Drive("key F6\nanswer OK\n");
  EXPECT_EQ(State(), kMantSearch);
  Drive("key F6\nexpect text id=2000 \"C002\"\n");
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Fin de fichero"}));
  Drive("close\n");
}

// A search that found nothing leaves no record to be changed by typing:
// the keys go to the empty key field, and the file's bytes stay as they were.
TEST_F(MaintFindTest, TypingAfterAFailedSearchChangesNoRecord) {
  Seed({kC001, kC002});
  const std::string records = Get(DiskNames().records);
  ASSERT_EQ(Open("CLI,1,60,12,1"), kOk);
  Script("'','NOBODY','',''\r\n");
  Drive("type \"C002\"\nkey Tab\nexpect text id=2001 \"BETA\"\n"
        "key F6\nanswer OK\nexpect focus id=2000\n"
        "type \"XYZ\"\nkey Tab\nanswer OK\nclose\n");
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Fin de fichero", "Fin de fichero"}));
  EXPECT_EQ(Get(DiskNames().records), records);
  EXPECT_EQ(OnDisk(), (std::vector<CliRecord>{kC001, kC002}));
}

TEST_F(MaintFindTest, TheFilterComparesATextsBeginningAndANumberWhole) {
  ScratchScope scope;
  SysVarSet(kVarCurFil, kCli);  // the file of "{}", as in its window
  struct Case {
    const char* values;
    std::string filter;
    Status status;
  };
  const Case cases[] = {
      {"'','','',''", "", kOk},
      {"'','Ac','',''", "NAME{}=='Ac*'", kOk},
      {"'C0','','','7'", "CODE{}=='C0*'&&BAL{}==7", kOk},
      {"'',\"O'Neil\",'',''", "NAME{}==\"O'Neil*\"", kOk},
      {"'','','','7x'", "", kStSyntax},
  };
  for (const Case& c : cases) {
    std::string filter = "unchanged";
    EXPECT_EQ(MantFindFilter(kCli, StrOf(c.values), &filter), c.status) << c.values;
    EXPECT_EQ(filter, c.filter) << c.values;
  }
}

TEST_F(MaintFindTest, TheFindLeavesNoFilterForTheReportsThatFollow) {
  Seed({kC001, kC002});
  ASSERT_EQ(DynStrSet(sl::kWork, sl::kAcceptCondition, StrOf("CODE{}>'C'")), kOk);
  ASSERT_EQ(Open("CLI,1,60,12,1"), kOk);
  Script("'','BETA','',''\r\n");
  Drive("key F6\nexpect text id=2000 \"C002\"\n");
  ScratchScope scope;
  EXPECT_EQ(DynStrGet(sl::kWork, sl::kAcceptCondition).str(), "CODE{}>'C'") << "the filter before the find";
  Drive("close\n");
}

}  // namespace
}  // namespace eng::test
