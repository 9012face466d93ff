#include "core/numbers/field_entry.h"

#include <string>

#include "core/numbers/fmt_locale.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "tests/support/core_fixture.h"

namespace eng::test {
namespace {

const std::string kSpanish = std::string(",.'0123456789,-D',' NS','  ,NO,SI'") + '\0' +
                             "'Enero,Febrero,Marzo,Abril,Mayo,Junio,Julio,Agosto,Septiembre,Octubre,Noviembre,"
                             "Diciembre','[D] de [M] de [Y]'";

class FieldEntryTest : public CoreTest {
 protected:
  void Spanish() {
    ASSERT_EQ(DynStrSet(sl::kSettings, sl::kLocaleText, StrOf(kSpanish)), kOk);
    FmtSetLocale();
    ASSERT_EQ(DynStrSet(sl::kSettings, sl::kLanguage, StrOf("ES")), kOk);
  }
};

struct Case {
  char type;
  const char* typed;
  int width;
  const char* want;  // the accepted value, or nullptr when refused
};

void Check(const Case& c) {
  const FieldEntry e = FmtFieldEntry(c.type, c.typed, c.width);
  if (c.want) {
    EXPECT_TRUE(e.ok) << c.type << " \"" << c.typed << "\": " << e.reason;
    EXPECT_EQ(e.value, c.want) << c.type << " \"" << c.typed << "\"";
  } else {
    EXPECT_FALSE(e.ok) << c.type << " \"" << c.typed << "\" taken as \"" << e.value << "\"";
    EXPECT_FALSE(e.reason.empty()) << c.type << " \"" << c.typed << "\"";
  }
}

TEST_F(FieldEntryTest, DatesAsPeopleTypeThemOrARefusal) {
  Spanish();
  const Case cases[] = {
      {'D', "05-02-24", 8, "20240205"},
      {'D', "05/02/2024", 8, "20240205"},
      {'D', "5.2.24", 8, "20240205"},
      {'D', "050224", 8, "20240205"},
      {'D', "05022024", 8, "20240205"},   // eight digits: day, month, four-digit year
      {'D', "01/01/2024", 8, "20240101"}, // longer than the field shows, still whole
      {'D', "29/02/24", 8, "20240229"},
      {'D', "01-01-80", 8, "19800101"},   // the two-digit year window
      {'D', "31-12-1975", 10, "19751231"},
      {'D', "  ", 8, ""},                 // empty: the field's empty value
      {'D', "29/02/23", 8, nullptr},
      {'D', "32/13/24", 8, nullptr},
      {'D', "31/04/24", 8, nullptr},
      {'D', "00/01/24", 8, nullptr},
      {'D', "20240205", 8, "20240205"},   // no day-month-year: read as year, month, day
      {'D', "20241305", 8, nullptr},
      {'D', "5/2", 8, nullptr},
      {'D', "1/2/345", 8, nullptr},
      {'D', "ayer", 8, nullptr},
      {'D', "0502", 8, nullptr},
      {'D', "05-02/24", 8, nullptr},
  };
  for (const Case& c : cases) Check(c);
  // The refusal quotes the text and says how to write a date.
  const FieldEntry e = FmtFieldEntry('D', "32/13/24", 8);
  EXPECT_NE(e.reason.find("32/13/24"), std::string::npos) << e.reason;
  EXPECT_NE(e.reason.find("dd-mm-aa"), std::string::npos) << e.reason;
}

TEST_F(FieldEntryTest, DatesMonthFirstOutsideDayFirstLanguages) {
  Spanish();
  ASSERT_EQ(DynStrSet(sl::kSettings, sl::kLanguage, StrOf("EN")), kOk);
  Check({'D', "02/05/24", 8, "20240205"});
  Check({'D', "13/05/24", 8, nullptr});
  Check({'D', "050224", 8, "20240205"});  // run together: day first in every language
  EXPECT_EQ(FmtDatePattern(10), "mm-dd-aaaa");
}

TEST_F(FieldEntryTest, NumbersInSpanishOrARefusal) {
  Spanish();
  const Case cases[] = {
      {'2', "100,00", 10, "100.00"},
      {'2', "100.5", 10, "100.5"},        // a lone "." is a point, as the plain form
      {'2', "1.234,5", 10, "1234.5"},
      {'2', "-12,25", 10, "-12.25"},
      {'2', ",5", 10, "0.5"},
      {'2', "0007", 10, "7"},
      {'2', "   42   ", 10, "42"},
      {'2', "", 10, ""},
      {'N', "1.234.567", 10, "1234567"},
      {'N', "1234567890", 10, "1234567890"},
      {'2', "abc1", 10, nullptr},
      {'2', "12x5", 10, nullptr},
      {'2', "1,2,3", 10, nullptr},
      {'2', "1.23.4,5", 10, nullptr},     // separators out of their groups
      {'2', "1-2", 10, nullptr},
      {'2', "-", 10, nullptr},
      {'2', "1,234", 10, nullptr},        // three decimals in a field of two
      {'N', "12,5", 6, nullptr},          // decimals in a whole-number field
      {'2', "12345678", 10, nullptr},     // 8 integer digits where 7 fit
      {'2', "-1234567", 10, nullptr},     // the sign takes a place too
      {'N', "12345678901", 10, nullptr},
  };
  for (const Case& c : cases) Check(c);
}

TEST_F(FieldEntryTest, NumbersInThePlainLocale) {
  const Case cases[] = {
      {'2', "1,234.50", 10, "1234.50"},
      {'2', "12.5", 10, "12.5"},
      {'2', "12,5", 10, nullptr},
  };
  for (const Case& c : cases) Check(c);
}

TEST_F(FieldEntryTest, TextsDigitsAndLogicals) {
  Spanish();
  const Case cases[] = {
      {'A', "Talleres Ruiz", 13, "Talleres Ruiz"},
      {'A', "Talleres Ruiz   ", 13, "Talleres Ruiz   "},  // trailing blanks are no length
      {'A', "Talleres Ruiz S", 13, nullptr},
      {'B', "12 34", 5, "12 34"},
      {'C', "12a", 5, nullptr},
      {'C', "123456", 5, nullptr},
      {'L', "S", 1, "S"},
      {'L', "no", 1, "no"},
      {'L', "1", 1, "1"},
      {'L', "", 1, ""},
      {'L', "x", 1, nullptr},
  };
  for (const Case& c : cases) Check(c);
  const FieldEntry e = FmtFieldEntry('A', "Talleres Ruiz S", 13);
  EXPECT_NE(e.reason.find("15"), std::string::npos) << e.reason;
  EXPECT_NE(e.reason.find("13"), std::string::npos) << e.reason;
}

}  // namespace
}  // namespace eng::test
