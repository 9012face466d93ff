/*
 * Tests the transaction file formats: exports of the fixture's customer and movement files checked
 * against golden copies, imports back into emptied files, delimited quoting and splitting, import
 * descriptors, code page 850 conversion and repair of numbers in raw records. Each test adds
 * records through the TransTest helpers, then calls Run, which clears the parameter block, sets
 * the file and any extra parameters, and runs in batch mode. Records and Count read the result
 * back, and Empty deletes the record and index files between runs. Two tests also check the
 * delimited output with Python's csv module and are skipped when python3 cannot import it.
 */
#include "data/trans/trans_format.h"

#include <cstdio>
#include <cstdlib>

#include "core/messages/err_register.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "data/dict/dict_query.h"
#include "tests/data/trans_fixture.h"

namespace eng::test {
namespace {

using V = std::vector<std::string>;

// Adds nothing to TransTest; it only gives these tests their own fixture name.
class TransFormatTest : public TransTest {};

// Each format exports to its golden file, imports back into the emptied
// file and exports again to the same bytes.
TEST_F(TransFormatTest, EachFormatRoundTripsThroughItsGoldenFile) {
  // The import run reuses the export mode with kTransImport added, so one mode describes both
  // directions of a case.
  struct Case {
    uint16_t file;
    uint16_t export_mode;
    const char* golden;
  };
  const Case cases[] = {
      {fx::kClientes, 4, "clientes.rel"},   {fx::kClientes, 20, "clientes.seq"},
      {fx::kClientes, 52, "clientes.csv"},  {fx::kMovs, 4, "movs.rel"},
      {fx::kMovs, 20, "movs.seq"},          {fx::kMovs, 52, "movs.csv"},
  };
  AddCustomers();
  AddMovements();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    const V before = Records(c.file);
    // Count joins the low and high count variables; on export it must equal the number of records
    // read back before the run.
    ASSERT_EQ(Run(c.file, "out.txt", c.export_mode), kOk);
    EXPECT_EQ(Count(), before.size());
    ExpectGolden("out.txt", c.golden);
    // With the record and index files deleted, whatever Records shows after the import can only
    // come from out.txt.
    Empty(c.file);
    ASSERT_EQ(Run(c.file, "out.txt", uint16_t(c.export_mode | kTransImport)), kOk);
    EXPECT_EQ(Count(), before.size());
    EXPECT_EQ(Records(c.file), before);
    // A second export of the reimported file, compared byte for byte with the first, shows the
    // import kept everything the export writes.
    ASSERT_EQ(Run(c.file, "again.txt", c.export_mode), kOk);
    EXPECT_EQ(Get("again.txt"), Get("out.txt"));
  }
}

TEST_F(TransFormatTest, ListingHasTheHeaderLinesAndPaddedNumbers) {
  AddMovements();
  // The golden file covers the whole listing; the check below only pins the first line, taken up
  // to the first CRLF.
  ASSERT_EQ(Run(fx::kMovs, "movs.lst", 16404), kOk);
  ExpectGolden("movs.lst", "movs.lst");
  const std::string text = Get("movs.lst");
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "CODE       N_L DATE     AMT          ");
}

TEST_F(TransFormatTest, DelimitedValuesFollowTheQuotingRules) {
  // A single movement with amount 0, so the first case can show a zero number written as an empty
  // value.
  Open(fx::kMovs);
  ASSERT_EQ(AddMov("ANA", "1", "0", "20240105"), kOk);
  DataFileClose(fx::kMovs);
  struct Case {
    std::string struct_items;
    uint16_t extra;
    std::string delim;
    std::string want;
  };
  const Case cases[] = {
      // A text in double quotes, a number reading as zero empty.
      {"CODE{},AMT{}", 0, "", "\"ANA\",\r\n"},
      // A named field of the target and an expression giving a text.
      {"CODE,'x'+CODE{}", 0, "';'", "\"ANA\";\"xANA\"\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.struct_items);
    // Run clears the block before each case, so the struct items and delimiter of one case never
    // reach the next; with no delimiter given the comma is used.
    ASSERT_EQ(Run(fx::kMovs, "d.txt", uint16_t(52 | c.extra), {{kTpStruct, c.struct_items}, {kTpFlDelim, c.delim}}),
              kOk);
    EXPECT_EQ(Get("d.txt"), c.want);
  }
}

TEST_F(TransFormatTest, PythonCsvReadsTheDelimitedExport) {
  // std::system gives nonzero when python3 is missing or cannot import csv, and the test is then
  // skipped, not failed.
  if (std::system("python3 -c 'import csv' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not available";
  AddCustomers();
  AddMovements();
  ASSERT_EQ(Run(fx::kClientes, "c.csv", 52), kOk);
  ASSERT_EQ(Run(fx::kMovs, "m.csv", 52), kOk);
  // The script reads each file as cp1252 and prints its values joined with '|', so the letter
  // stored as one byte comes back as two UTF-8 bytes; BETO's zero amount and CARLA's empty city
  // both print as empty values.
  Put("read.py",
      "import csv,sys\n"
      "for name in sys.argv[1:]:\n"
      "  with open(name, newline='', encoding='cp1252') as f:\n"
      "    for row in csv.reader(f):\n"
      "      print('|'.join(row))\n");
  ASSERT_EQ(std::system("python3 read.py c.csv m.csv > rows.txt"), 0);
  EXPECT_EQ(Get("rows.txt"),
            "ANA|Ana Pe\xC3\xB1" "a|Madrid\n"
            "BETO|Alberto Ruiz|Sevilla\n"
            "CARLA|Carla Gomez|\n"
            "ANA|1|20240105|10.50\n"
            "ANA|2|20240210|-3.25\n"
            "BETO|1|20240301|\n");
}

TEST_F(TransFormatTest, ImportDescriptorsPlaceTheValues) {
  struct Case {
    const char* what;
    uint16_t mode;
    std::string struct_items;
    std::string input;
    V want;  // CODE|NAME|CITY of the imported records
  };
  const Case cases[] = {
      {"relative with widths", 5, "10;CODE{},30;NAME{}",
       "ANA       Ana Perez                     BETO      Beto Ruiz                     ",
       {"ANA|Ana Perez|", "BETO|Beto Ruiz|"}},
      {"delimited, value n into field n", 53, "", "\"ANA\",\"Ana\",\"Lugo\"\r\nBETO,Beto,Soria\r\n",
       {"ANA|Ana|Lugo", "BETO|Beto|Soria"}},
      {"a bare width skips characters", 21, "2,CODE{}", "xxANA   \r\n", {"ANA||"}},
      {"an expression target sees the value on stack 30", 53, "CODE{},NAME{}=_$(30;0)+'!',CITY{}",
       "\"ANA\",\"Ana\",\"Lugo\"\r\n", {"ANA|Ana!|Lugo"}},
      {"a field given twice keeps the later value whole", 21, "10;CODE{},10;CODE{},5;CITY{}",
       "ANABELLA  BO        Lugo \r\n", {"BO||Lugo"}},
      {"records starting with ESC and empty lines are skipped", 53, "",
       "\x1b" "X,Y,Z\r\n\r\n\"ANA\",\"Ana\",\"Lugo\"\r\n", {"ANA|Ana|Lugo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty file, so the records read back come only from that case's
    // input.
    Empty(fx::kClientes);
    Put("in.txt", c.input);
    ASSERT_EQ(Run(fx::kClientes, "in.txt", c.mode, {{kTpStruct, c.struct_items}}), kOk);
    V got;
    for (const std::string& r : Records(fx::kClientes)) {
      auto trim = [](std::string s) { return s.erase(s.find_last_not_of(' ') + 1); };
      // Field slices follow the record layout: CODE at 0 (10 chars), NAME at 10 (30), CITY at 40
      // (20). With the descriptor 10;CODE{},10;CODE{},5;CITY{} CODE first holds ANABELLA and then
      // BO.
      got.push_back(trim(r.substr(0, 10)) + "|" + trim(r.substr(10, 30)) + "|" + trim(r.substr(40, 20)));
    }
    EXPECT_EQ(got, c.want);
  }
}

TEST_F(TransFormatTest, CodePage850IsConvertedOnImport) {
  std::string text = "\xA4\xA5\xA7\xCD\xC4\x80\x82\xA0\x81\x94";
  TransCp850Convert(text);
  // n tilde, N tilde, ordinal, "=", blank, C cedilla, e acute, a acute, and
  // through iconv u umlaut and o umlaut.
  EXPECT_EQ(text, "\xF1\xD1\xBA= \xC7\xE9\xE1\xFC\xF6");
  // The import converts before storing, so the key holds the code page 1252 letter. The 14
  // characters compared are CODE's 10 and NAME's first 4.
  Put("in.txt", "\"NI\xA4O\",\"Ni\xA4o\",\"\"\r\n");
  ASSERT_EQ(Run(fx::kClientes, "in.txt", uint16_t(53 | kTransCp850)), kOk);
  EXPECT_EQ(Records(fx::kClientes).at(0).substr(0, 14), "NI\xF1O      Ni\xF1o");
}

TEST_F(TransFormatTest, RawRecordsHaveTheirNumbersRepaired) {
  // The totals file is opened and selected before its buffer is written directly below.
  Open(fx::kTotales);
  DictSelectFile(fx::kTotales);
  struct Case {
    const char* raw;
    const char* want;
  };
  // The part after the 10-character code comes back right-aligned in 12 characters with two
  // decimals: "12.50" stays, "12,50" keeps only 12, and "abc" becomes 0.00.
  const Case cases[] = {{"       12.50", "       12.50"}, {"12,50       ", "       12.00"}, {"abc         ", "        0.00"}};
  for (const Case& c : cases) {
    // BufStore puts the raw bytes in the current buffer without any field check, so only
    // TransNormaliseNumbers can fix the number.
    BufStore(fx::kTotales, kBufCurrent, StrOf(std::string("X         ") + c.raw));
    TransNormaliseNumbers(fx::kTotales);
    EXPECT_EQ(Record(fx::kTotales).substr(10), c.want) << c.raw;
  }
}

// Values holding the quote, the separator, line breaks and leading blanks:
// a delimited export reads back whole, in Python's csv module as in our own
// import, and a file Python writes imports to the same records.
TEST_F(TransFormatTest, DelimitedTextRoundTripsEveryValue) {
  if (std::system("python3 -c 'import csv' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not available";
  const std::vector<V> rows = {
      {"Q1", "Say \"hello\"", "Lugo"},
      {"Q2", "Two\r\nlines", "Vigo, Sur"},
      {"Q3", "A;b,c", "\"\""},
      {"Q4", "Line\nbreak", "x"},
      {"  Q5", "  blanks first", "Ourense"},
      {"Q6", "O'Brien [1+1] 50%", ""},
  };
  Open(fx::kClientes);
  for (const V& r : rows) ASSERT_EQ(Add(fx::kClientes, r), kOk);
  DataFileClose(fx::kClientes);
  // Read back in key order, so "  Q5" comes first because a blank sorts before letters; the Python
  // output below shows the same order.
  const V before = Records(fx::kClientes);
  ASSERT_EQ(Run(fx::kClientes, "c.csv", 48 | kTransExternFile), kOk);
  Put("read.py",
      "import csv,sys\n"
      "with open(sys.argv[1], newline='', encoding='cp1252') as f:\n"
      "  rows = list(csv.reader(f))\n"
      "with open(sys.argv[2], 'w', newline='', encoding='cp1252') as f:\n"
      "  for row in rows: f.write('|'.join(v.replace('\\r', '<CR>').replace('\\n', '<LF>') for v in row) + '\\n')\n"
      "with open(sys.argv[3], 'w', newline='', encoding='cp1252') as f:\n"
      "  csv.writer(f).writerows(rows)\n");
  // rows.txt shows CR and LF as <CR> and <LF> so breaks inside values can be seen; py.csv is
  // written again with the csv writer's own quoting for the last import.
  ASSERT_EQ(std::system("python3 read.py c.csv rows.txt py.csv"), 0);
  EXPECT_EQ(Get("rows.txt"),
            "  Q5|  blanks first|Ourense\n"
            "Q1|Say \"hello\"|Lugo\n"
            "Q2|Two<CR><LF>lines|Vigo, Sur\n"
            "Q3|A;b,c|\"\"\n"
            "Q4|Line<LF>break|x\n"
            "Q6|O'Brien [1+1] 50%|\n");
  // Our own export, imported into the emptied file: the same records.
  Empty(fx::kClientes);
  ASSERT_EQ(Run(fx::kClientes, "c.csv", 48 | kTransExternFile | kTransImport), kOk);
  EXPECT_EQ(Count(), rows.size());
  EXPECT_EQ(Records(fx::kClientes), before);
  // What Python wrote (its own quoting), imported: the same records again.
  Empty(fx::kClientes);
  ASSERT_EQ(Run(fx::kClientes, "py.csv", 48 | kTransExternFile | kTransImport), kOk);
  EXPECT_EQ(Records(fx::kClientes), before);
}

// TransSplitDelimited returns true only when the whole line splits into values; an unclosed quote
// or a quote in a misplaced position gives false.
TEST(TransSplitTest, DelimitedLinesSplitWithQuotes) {
  struct Case {
    std::string line;
    bool ok;
    V values;
  };
  // A trailing separator yields an empty last value. A quote inside an unquoted value, or text
  // after a closing quote, is refused.
  const Case cases[] = {
      {"a,b,c", true, {"a", "b", "c"}},
      {"\"a,b\",c", true, {"a,b", "c"}},
      {"\"say \"\"hi\"\"\",x", true, {"say \"hi\"", "x"}},
      {"a,", true, {"a", ""}},
      {"\"open,x", false, {}},
      {"\"a\"b,c", false, {}},
      {"a\"b,c", false, {}},
  };
  for (const Case& c : cases) {
    V got;
    EXPECT_EQ(TransSplitDelimited(c.line, ',', &got), c.ok) << c.line;
    if (c.ok) { EXPECT_EQ(got, c.values) << c.line; }
  }
  // A quoted value still open at the end: the record goes on on the next line.
  V got;
  bool open = false;
  // When the open flag is passed, a quote still open at the end of the line sets it, so the caller
  // can join the next line. A malformed quote leaves it false.
  EXPECT_FALSE(TransSplitDelimited("a,\"two\r\n", ',', &got, &open));
  EXPECT_TRUE(open);
  EXPECT_FALSE(TransSplitDelimited("\"a\"b,c", ',', &got, &open));
  EXPECT_FALSE(open);
  // Once the two lines are joined, the CRLF stays inside the quoted value.
  EXPECT_TRUE(TransSplitDelimited("a,\"two\r\nlines\"", ',', &got, &open));
  EXPECT_EQ(got, (V{"a", "two\r\nlines"}));
}

}  // namespace
}  // namespace eng::test
