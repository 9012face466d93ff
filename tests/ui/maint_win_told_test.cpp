// What a maintenance window tells and where its search leaves it: the
// status line says "Registro grabado" after a record was written (added,
// rewritten, or before a move) and "Registro anulado" after a delete, until
// the next action; nothing when nothing was written. A key typed in part
// finds the first record it begins; a key not found stays typed in the
// search, and what is typed next changes no record.
#include "tests/ui/maint_win_fixture.h"
#include "ui/maint/maint_win_cmd.h"

namespace eng::test {
namespace {

class MaintToldTest : public MaintWinTest {};

TEST_F(MaintToldTest, TheStatusLineSaysWhatWasWrittenUntilTheNextAction) {
  Seed({kC001, kC002});
  ASSERT_EQ(Open("CLI,1,60,12,1"), kOk);
  // A rewrite by Enter past the last field: back on the key, told.
  Drive("type \"C001\"\nkey Tab\nkey Tab\nkey Tab\ntype \"150\"\nkey Enter\nexpect focus id=2000\n");
  EXPECT_EQ(Text(kIdStatus2), "Busqueda [AvPag/RePag] [Registro grabado]");
  // The next search takes it away.
  Drive("type \"C002\"\nkey Tab\nexpect text id=2001 \"BETA\"\n");
  EXPECT_EQ(Text(kIdStatus2), "Edicion [AvPag/RePag]");
  // An unchanged record saved writes nothing and says nothing.
  Drive("key Ctrl+End\nexpect focus id=2000\n");
  EXPECT_EQ(Text(kIdStatus2), "Busqueda [AvPag/RePag]");
  // A changed record saved by the move to the next one.
  Drive("type \"C001\"\nkey Tab\ntype \"ACME SA\"\nkey PgDn\nexpect text id=2000 \"C002\"\n");
  EXPECT_EQ(Text(kIdStatus2), "Edicion [AvPag/RePag] [Registro grabado]");
  // A new record: told, and the form is ready for the next one.
  Drive("key F9\ntype \"C003\"\nkey Tab\ntype \"GAMMA\"\nkey Ctrl+End\n");
  EXPECT_EQ(Text(kIdStatus2), "Nueva alta [Registro grabado]");
  // A delete.
  Drive("key Esc\ntype \"C003\"\nkey Tab\nkey F8\nanswer Yes\n");
  EXPECT_EQ(Text(kIdStatus2), "Busqueda [AvPag/RePag] [Registro anulado]");
  Drive("close\n");
  EXPECT_TRUE(Boxes().size() == 1 && Boxes()[0].find("Anular") != std::string::npos) << ::testing::PrintToString(Boxes());
  EXPECT_EQ(OnDisk(), (std::vector<CliRecord>{{"C001", "ACME SA", "PARIS", "150"}, kC002}));
}

// Key 2 is the name: "AC" finds ACME, "be" finds nothing (a key's letters
// are as stored), "B" finds BETA; past the last name "Fin de fichero".
TEST_F(MaintToldTest, AKeyTypedInPartFindsTheFirstRecordItBegins) {
  Seed({kC001, kC002, CliRecord{"C003", "BETA BIS", "ROMA", "5"}});
  ASSERT_EQ(Open("CLI,1,60,12,1"), kOk);
  Drive("key Shift+Tab\nexpect focus id=2001\n");
  Drive("type \"AC\"\nkey Tab\nexpect text id=2000 \"C001\"\n");
  EXPECT_EQ(State(), kMantEdit);
  Drive("key Esc\ntype \"B\"\nkey Tab\nexpect text id=2000 \"C002\"\n");
  EXPECT_EQ(Text(kIdName), "BETA");
  Drive("key Esc\ntype \"be\"\nkey Tab\nanswer OK\n");
  EXPECT_EQ(State(), kMantSearch);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Fin de fichero"}));
  Drive("close\n");
}

// Not found: the box, the key typed still there to be corrected, the other
// fields empty; what is typed next goes to the key and writes nothing;
// AvPag starts at the first record, not past the one the search stood on.
TEST_F(MaintToldTest, AKeyNotFoundStaysTypedAndNothingTypedNextIsWritten) {
  Seed({kC001, kC002});
  const std::string records = Get(DiskNames().records);
  ASSERT_EQ(Open("CLI,1,60,12,1"), kOk);
  Drive("type \"C0015\"\nkey Tab\nanswer OK\nexpect focus id=2000\n");
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Clave no encontrada"}));
  EXPECT_EQ(State(), kMantSearch);
  EXPECT_EQ(Text(kIdCode), "C0015");
  EXPECT_EQ(Text(kIdName), "");
  Drive("key End\ntype \"9\"\nkey Tab\nanswer OK\nkey F8\nexpect focus id=2000\n");
  EXPECT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(State(), kMantSearch);
  EXPECT_EQ(Get(DiskNames().records), records);
  Drive("key PgDn\nexpect text id=2000 \"C001\"\nclose\n");
  EXPECT_EQ(Get(DiskNames().records), records);
}

TEST(MantKeyBeginsTest, ATextBeginsTheKeyWithoutItsTrailingBlanks) {
  struct Case {
    const char* key;
    const char* text;
    bool begins;
  };
  const Case cases[] = {
      {"ACME  ", "AC    ", true}, {"ACME  ", "ACME  ", true}, {"ACME  ", "ACX   ", false},
      {"ACME  ", "      ", false}, {"ACME  ", "", false},      {"   21", "    2", false},
      {"   21", "   2", true},     {"ACME", "acme", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MantKeyBegins(StrOf(c.key), StrOf(c.text)), c.begins) << c.key << "|" << c.text;
}

}  // namespace
}  // namespace eng::test
