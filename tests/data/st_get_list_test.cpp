/*
 * Tests StGetList, which walks a records file and builds a sorted list with one entry per group of
 * records, each entry being a field value. SetUp installs the value builtins, registers StGetList,
 * routes banner texts into g_banners, and fills clientes with four customers. The tests build the
 * list either through a StGetList expression or by calling StGetListBuild directly. They read the
 * result back from the shared sort set through Items. TearDown frees that set and removes the fake
 * services.
 */
#include "data/scans/st_get_list.h"

#include "core/builtins/fn_builtins.h"
#include "data/records/fn_records.h"
#include "data/scans/maint_services.h"
#include "tests/data/record_set_fixture.h"

namespace eng::test {
namespace {

// Banner texts captured by the fake banner_show service; SetUp clears it so each test sees only
// its own banners.
std::vector<std::string> g_banners;

class StGetListTest : public RecordSetTest {
 protected:
  void SetUp() override {
    RecordSetTest::SetUp();
    FnInstallValueBuiltins();
    ASSERT_EQ(StGetListRegister(), kOk);
    g_banners.clear();
    MaintServices ui;
    // The banners are the only trace of how far a walk got, so the tests compare them with the
    // groups reached.
    ui.banner_show = [](StrPair text) { g_banners.emplace_back(text.view()); };
    MaintSetServices(ui);
    Open(fx::kClientes);
    ASSERT_EQ(Add(fx::kClientes, {"A", "Ana", "Vigo"}), kOk);
    ASSERT_EQ(Add(fx::kClientes, {"B", "Blas", "Lugo"}), kOk);
    ASSERT_EQ(Add(fx::kClientes, {"C", "Ciro", "Vigo"}), kOk);
    ASSERT_EQ(Add(fx::kClientes, {"D", "Dora", "Soria"}), kOk);
    // Makes clientes the current file, so that field references such as CITY{1} in the expressions
    // resolve to it.
    DictSelectFile(fx::kClientes);
  }
  void TearDown() override {
    StGetListFree();
    // Installs an empty service set so the capturing banner lambda is not left in place after the
    // fixture ends.
    MaintSetServices(MaintServices{});
    RecordSetTest::TearDown();
  }
  // Moves over the current sort set from kSortFirst, then kSortNext, until SortSetMove returns
  // nonzero. It takes item 0 of each entry with trailing spaces cut, and returns an empty list
  // when no set exists.
  static std::vector<std::string> Items() {
    std::vector<std::string> out;
    SortSet* set = StGetListSet();
    if (!set) return out;
    for (uint16_t move = kSortFirst; SortSetMove(move, *set) == 0; move = kSortNext) {
      ScratchScope scope;
      std::string t = S(SortSetItem(0, *set));
      // For an all-blank item find_last_not_of gives npos, and npos + 1 wraps to 0, so the entry
      // becomes "".
      out.push_back(t.substr(0, t.find_last_not_of(' ') + 1));
    }
    return out;
  }
};

using V = std::vector<std::string>;

TEST_F(StGetListTest, DistinctValuesOfAFieldSorted) {
  // Key 2 is CITY + CODE: three groups; a unique list of two cities among A-C.
  EXPECT_EQ(Val("StGetList('NEW';2;'L';'Vigo';20;1;'CITY{1}')"), "2") << "the walk ended at the bound";
  EXPECT_EQ(Items(), (V{"Lugo", "Soria", "Vigo"}));
  // The banner, then the value of each group as the walk reaches it.
  ASSERT_EQ(g_banners.size(), 4u);
  EXPECT_EQ(g_banners[0], "Hello world");
  // Banner i belongs to list entry i - 1; trailing padding is trimmed before the comparison.
  for (size_t i = 1; i < 4; ++i) {
    const std::string shown = g_banners[i].substr(0, g_banners[i].find_last_not_of(' ') + 1);
    EXPECT_EQ(shown, "Proceso en progreso..... " + Items()[i - 1]);
  }
  EXPECT_EQ(Val("StGetList('GET')"), "");
  // Groups of one record each (key 1, CODE) are none of them passed over; descending.
  EXPECT_EQ(StGetListBuild(fx::kClientes, 1, StrPair{}, StrPair{}, 10, 2, StrOf("NAME{1}"), StrPair{}, StrPair{}),
            kStEndOfData);
  EXPECT_EQ(Items(), (V{"Dora", "Ciro", "Blas", "Ana"}));
  // A filter, and with an equality text an exact match only.
  EXPECT_EQ(StGetListBuild(fx::kClientes, 1, StrPair{}, StrPair{}, 20, 1, StrOf("CITY{1}"), StrOf("Soria"), StrPair{}),
            kStEndOfData);
  // With only a filter text, Lugo is left out while Soria and Vigo stay.
  EXPECT_EQ(Items(), (V{"Soria", "Vigo"}));
  EXPECT_EQ(StGetListBuild(fx::kClientes, 1, StrPair{}, StrPair{}, 20, 0, StrOf("CITY{1}"), StrOf("Vigo"), StrOf("=")),
            kStEndOfData);
  // With "=" only exact matches remain, and Vigo is listed once for each of A and C.
  EXPECT_EQ(Items(), (V{"Vigo", "Vigo"}));
}

TEST_F(StGetListTest, FailuresLeaveTheListAndKillFreesIt) {
  ASSERT_EQ(StGetListBuild(fx::kClientes, 2, StrPair{}, StrPair{}, 20, 1, StrOf("CITY{1}"), StrPair{}, StrPair{}),
            kStEndOfData);
  const V before = Items();
  EXPECT_EQ(StGetListBuild(fx::kClientes, 2, StrPair{}, StrPair{}, 20, 1, StrOf("CITY{1},NOPE{1}"), StrPair{},
                           StrPair{}),
            kStSyntax);
  // A failed build returns an error and keeps the list from the previous build.
  EXPECT_EQ(Items(), before) << "a bad reference changes nothing";
  // A range without records ends before the banner.
  g_banners.clear();
  EXPECT_EQ(StGetListBuild(fx::kClientes, 1, StrOf("X"), StrOf("Z"), 20, 1, StrOf("CITY{1}"), StrPair{}, StrPair{}),
            kStEndOfData);
  // No banner is shown, because the walk found nothing in the range.
  EXPECT_TRUE(g_banners.empty());
  EXPECT_EQ(Items(), before);
  EXPECT_EQ(Val("StGetList('KILL')"), "");
  // KILL frees the sort set, so no list remains afterwards.
  EXPECT_EQ(StGetListSet(), nullptr);
}

}  // namespace
}  // namespace eng::test
