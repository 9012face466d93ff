#include "data/trans/trans_saved.h"

#include "core/store/dyn_strings.h"
#include "core/store/module_parms.h"
#include "core/store/string_lists.h"
#include "data/scans/maint_services.h"
#include "data/trans/trans_services.h"
#include "tests/data/trans_fixture.h"

namespace eng::test {
namespace {

using V = std::vector<std::string>;

class TransSavedTest : public TransTest {
 protected:
  void TearDown() override {
    // Empty service sets drop the lambdas a test installed, so their static counters and captured
    // lists cannot answer forms in a later test.
    TransSetServices({});
    MaintSetServices({});
    TransTest::TearDown();
  }
  // Queues the text for section n with the first argument fixed at 1; the ASSERT only ends this
  // helper, so callers go on after a failed queue.
  static void Queue(uint16_t n, const std::string& text) { ASSERT_EQ(TransPpnQueue(1, text, n), kOk); }
};

TEST_F(TransSavedTest, LinePrefixesByFormat) {
  struct Case {
    uint16_t format;
    const char* want;
  };
  // With number 7, formats 0 to 3 each give their own padding, and a format outside them, 9 here,
  // gives the bare number.
  const Case cases[] = {{0, ""}, {1, " 7 "}, {2, "\" 7"}, {3, "   7 "}, {9, "7"}};
  for (const Case& c : cases) EXPECT_EQ(TransPpnLinePrefix(7, c.format), c.want) << c.format;
}

TEST_F(TransSavedTest, RewritingASectionKeepsTheOrder) {
  const std::string base = " 0 FD$='a,b,d'\r\n 1 X=1\r\n 2 Y=2\r\n 2 Y2=3\r\n 4 Z=4\r\n";
  struct Case {
    const char* what;
    uint16_t section;
    std::string want;
  };
  // Section 3 lands between 2 and 4, section 2 replaces both of its old lines in place, and
  // section 7 goes after the last line; in each case "N=1:M" becomes two lines at its colon.
  const Case cases[] = {
      {"a new section before a higher one", 3, " 0 FD$='a,b,d'\r\n 1 X=1\r\n 2 Y=2\r\n 2 Y2=3\r\n 3 N=1\r\n 3 M\r\n 4 Z=4\r\n"},
      {"a replaced section keeps its place", 2, " 0 FD$='a,b,d'\r\n 1 X=1\r\n 2 N=1\r\n 2 M\r\n 4 Z=4\r\n"},
      {"a section after every other", 7, base + " 7 N=1\r\n 7 M\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put("t.ppn", base);
    Queue(c.section, "N=1:M");
    ASSERT_EQ(TransPpnRewrite("t.ppn", 1, c.section), kOk);
    EXPECT_EQ(Get("t.ppn"), c.want);
    // The rewrite consumes the queued lines, so the next case starts from an empty queue.
    EXPECT_EQ(DynStrCount(sl::kLineQueue), 0);
  }
  // A missing file gives a file holding only the section; a missing folder
  // is made for it; a folder that cannot be made is 164, nothing written.
  struct Missing {
    const char* path;
    Status status;
  };
  Put("plain.txt", "x");
  // plain.txt is a regular file, so "plain.txt/new.ppn" needs a folder where a file already
  // stands.
  for (const Missing& m : {Missing{"new.ppn", kOk}, Missing{"data/new.ppn", kOk},
                           Missing{"plain.txt/new.ppn", kStFileNotFound}}) {
    SCOPED_TRACE(m.path);
    Queue(1, "'Q'");
    ASSERT_EQ(TransPpnRewrite(m.path, 1, 1), m.status);
    EXPECT_EQ(DynStrCount(sl::kLineQueue), 0);
    if (m.status == kOk) { EXPECT_EQ(Get(m.path), " 1 'Q'\r\n"); }
  }
  // The failed rewrite left the file that blocked the folder unchanged.
  EXPECT_EQ(Get("plain.txt"), "x");
}

TEST_F(TransSavedTest, SavedDefinitionsAreListedAndSplitAtColons) {
  TransParmsClear();
  TransParmSet(kTpFile, "1");
  TransParmSet(kTpCond, "FN$TRIM(CITY{})<>'a:b'");
  // The condition holds a colon inside quotes, which the saved file still splits onto a second
  // line.
  ASSERT_EQ(TransSaveDefinition("t.ppn", "first", 52), kOk);
  TransParmsClear();
  TransParmSet(kTpStruct, "CODE{}");
  ASSERT_EQ(TransSaveDefinition("t.ppn", "it's", 4), kOk);
  // Each definition takes the next section number and opens with its mode; a value holding a
  // single quote is wrapped in double quotes.
  EXPECT_EQ(Get("t.ppn"),
            " 0 FD$=\"first,it's\"\r\n"
            " 1 TRANSPARMSMODE%=52\r\n"
            " 1 FILE='1'\r\n"
            " 1 COND$=\"FN$TRIM(CITY{})<>'a\r\n"
            " 1 b'\"\r\n"
            " 2 TRANSPARMSMODE%=4\r\n"
            " 2 STRUCT$='CODE{}'\r\n");
  EXPECT_EQ(TransSavedNames("t.ppn"), (V{"first", "it's"}));
  // A bounds form's items, quoted texts between colons, read back as saved.
  const std::string bounds = "'CODE (Desde):':'A6':CODE{}>=,'CODE (Hasta):':'A6':CODE{}<=";
  TransParmsClear();
  TransParmSet(kTpAcBound, bounds);
  ASSERT_EQ(TransSaveDefinition("b.ppn", "bounds", 52), kOk);
  // Pushing section 1 of b.ppn must rejoin the colon-split lines into the exact bounds text.
  ASSERT_EQ(ParmPushDef(StrOf("b.ppn"), 1, 1), kOk);
  EXPECT_EQ(ParmGet(kParmAcBound).str(), bounds) << Get("b.ppn");
  ParmPop();
  // Refusals write nothing.
  const std::string before = Get("t.ppn");
  struct Case {
    const char* name;
    const char* value;
    Status status;
  };
  // A name already saved gives kStFileExists, a name with the comma that separates the list gives
  // kStDataError, and a value holding both quote kinds gives kStDataError.
  const Case cases[] = {
      {"first", "", kStFileExists}, {"a,b", "", kStDataError}, {"both", "it's \"x\"", kStDataError}};
  for (const Case& c : cases) {
    TransParmsClear();
    TransParmSet(kTpCond, c.value);
    EXPECT_EQ(TransSaveDefinition("t.ppn", c.name, 4), c.status) << c.name;
    EXPECT_EQ(Get("t.ppn"), before) << c.name;
  }
}

TEST_F(TransSavedTest, TheHundredthDefinitionIsRefused) {
  std::string text = " 0 FD$='";
  // Builds a name list of n1 to n99, so the file already holds 99 definitions.
  for (int i = 1; i <= 99; ++i) text += (i > 1 ? "," : "") + std::string("n") + std::to_string(i);
  text += "'\r\n";
  Put("t.ppn", text);
  TransParmsClear();
  // Parameters are cleared, so the refusal comes from the count of names alone.
  EXPECT_EQ(TransSaveDefinition("t.ppn", "n100", 4), kStDataOutBound);
  EXPECT_EQ(Get("t.ppn"), text);
}

TEST_F(TransSavedTest, ASavedTransactionRunsAgainWithTheSameResult) {
  AddCustomers();
  // A definition whose condition holds ":" runs directly...
  const std::vector<std::pair<uint16_t, std::string>> parms = {
      {kTpCond, "FN$TRIM(CITY{})<>'a:b'&&FN$TRIM(CODE{})<>'BETO'"}, {kTpStruct, "CODE{},NAME{}"}};
  // The direct run keeps the records whose city and code pass the condition, here ANA and CARLA.
  ASSERT_EQ(Run(fx::kClientes, "direct.csv", 52, parms), kOk);
  ASSERT_EQ(Get("direct.csv"), "\"ANA\",\"Ana Pe\xF1" "a\"\r\n\"CARLA\",\"Carla Gomez\"\r\n");
  // ... and is saved, then run again from the file by choosing it.
  TransParmsClear();
  TransParmSet(kTpFile, "1");
  for (const auto& [n, v] : parms) TransParmSet(n, v);
  ASSERT_EQ(TransSaveDefinition("t.ppn", "customers", 52), kOk);
  TransParmsClear();
  static int chooser_calls;
  static V modes;
  chooser_calls = 0;
  modes.clear();
  TransServices ts;
  // The first call picks item 1 and succeeds; every later call is cancelled, which ends
  // TransRunSaved with kOk after one run.
  ts.choose = [](StrPair, StrPair items, uint16_t mode, uint16_t* chosen) -> Status {
    modes.push_back(std::to_string(mode) + ":" + items.str());
    *chosen = 1;
    return ++chooser_calls == 1 ? Status{kOk} : Status{kStCancelled};
  };
  ts.choose_external = [](bool, std::string* chosen) -> Status {
    *chosen = "saved.csv";
    return kOk;
  };
  TransSetServices(ts);
  EXPECT_EQ(TransRunSaved("t.ppn"), kOk);
  // The chooser is asked twice, with modes 3 and 2, each listing the one saved name.
  EXPECT_EQ(modes, (V{"3:customers", "2:customers"}));
  EXPECT_EQ(Get("saved.csv"), Get("direct.csv"));
  // Replaying the definition left no module parameters pushed.
  EXPECT_EQ(DynStrCount(sl::kModuleParms), 0);
}

}  // namespace
}  // namespace eng::test
