// Which accounts of the chart may be deleted, over the demo year: one that a
// journal line names (as debit or credit account) or whose totals leave a
// balance is kept, with the reason; the look-up leaves the journal's record
// and position as they were.
#include <string>

#include "apps/pelmora/screens/ac_chart_screen.h"
#include "tests/apps/pelmora_books_fixture.h"

namespace eng::test {
namespace {

using namespace pelmora;

class PelmoraChartGuardTest : public PelmoraBooksTest {
 protected:
  // Reads the account (adding it when missing) with the totals given, in
  // cents; -1 keeps the ones it has.
  void Account(const std::string& code, DecValue debit, DecValue credit) {
    ScratchScope scope;
    ASSERT_LT(DataFileReadByKeyText(books_.chart, 1, StrOf(code)), kStFirstError) << code;
    if (debit < 0) return;
    ASSERT_EQ(AcSetFieldAmount(books_.chart, books_.c_debit, debit), kOk);
    ASSERT_EQ(AcSetFieldAmount(books_.chart, books_.c_credit, credit), kOk);
    ASSERT_EQ(DataFileUpdateRecord(books_.chart), kOk);
  }
};

TEST_F(PelmoraChartGuardTest, AccountsTheBooksUseAreKept) {
  const std::string lines = "tiene apuntes en el diario: no se puede borrar";
  const std::string balance = "tiene saldo: no se puede borrar";
  struct Case {
    const char* code;
    DecValue debit, credit;  // -1: the totals the demo year left
    std::string why;         // empty: it may go
  };
  const Case cases[] = {
      {"57200001", -1, -1, "La cuenta 57200001 " + lines},  // debit and credit lines
      {"70000000", -1, -1, "La cuenta 70000000 " + lines},  // credit lines only
      {"10000000", 0, 0, "La cuenta 10000000 " + lines},    // lines although its totals were cleared
      {"12900000", -1, -1, ""},                             // no lines, no totals
      {"55500000", 1000, 0, "La cuenta 55500000 " + balance},
      {"55500001", 0, 250, "La cuenta 55500001 " + balance},
      {"55500002", 1000, 1000, ""},  // totals that balance
  };
  // The journal stands on a line of its own, which the look-up must keep.
  {
    ScratchScope scope;
    ASSERT_EQ(DataFileLocate(books_.journal, 1, StrOf("20240310"), 2), kOk);
  }
  const std::string journal_record = BufRecord(books_.journal, kBufCurrent).str();
  const uint16_t journal_key = DataFileKeyNumber(books_.journal);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Account(c.code, c.debit, c.credit);
    EXPECT_EQ(AcChartUseText(books_), c.why);
    EXPECT_EQ(BufRecord(books_.journal, kBufCurrent).str(), journal_record);
    EXPECT_EQ(DataFileKeyNumber(books_.journal), journal_key);
  }
}

}  // namespace
}  // namespace eng::test
