// Values from data never become code: a customer's name that holds quotes,
// brackets, percent signs, separators or a line break goes through every
// place where a procedure or a definition pastes a value into expression
// text (bracketed values inside single- and double-quoted texts, from a
// field and from a text variable, an expression built with MACRO$ and then
// evaluated, a condition built the same way, a report's text), and comes out
// as the same text, with nothing of it run. The invoicing run's customer
// condition (FPAGO{4}=='[FPAGO{4}]') groups notes whose pay methods hold
// quote characters.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/apps/program_run.h"
#include "tests/apps/sample_copy.h"
#include "tests/apps/truvesca_sample_records.h"
#include "tests/support/temp_folder.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

// A text expression that builds `value` from character codes, so that the
// procedure's own source holds no quote of the value.
std::string CharsOf(const std::string& value) {
  if (value.empty()) return "''";
  std::string e;
  for (unsigned char c : value) e += (e.empty() ? "" : "+") + std::string("FN$CHRS(") + std::to_string(c) + ")";
  return e;
}

// Stores the value as customer 31's name, then pastes it into texts that
// are evaluated: each line the program shows names its place.
std::string PasteProcedure(const std::string& value) {
  return "FILESEL('clientes;2')\r\n"
         "V$=" + CharsOf(value) + "\r\n"
         "FILELOCATE('NEW';clientes)\r\n"
         "CODIGO{2}=31\r\n"
         "NOMBRE{2}=V$\r\n"
         "FPAGO{2}='01'\r\n"
         "RC_INSERT 'clientes'\r\n"
         "F=FILEFIND('   31';clientes;1)\r\n"
         "MESSAGE 'A=[NOMBRE{2}]'\r\n"
         "MESSAGE \"B=[NOMBRE{2}]\"\r\n"
         "A$=FN$TRIM(NOMBRE{2})\r\n"
         "MESSAGE 'C=[A$]'\r\n"
         "E$=MACRO$(\"'E=[A$]'\";9)\r\n"
         "MESSAGE E$\r\n"
         "IF MACRO$(\"FN$TRIM(NOMBRE{2})=='[A$]'\";9)==1\r\n"
         "MESSAGE 'F=the same'\r\n"
         "ENDIF\r\n"
         "FILESEL('RESTORE')\r\n"
         "FILESEL('clientes')\r\n"
         "REPORT 'LISTADO.TXT /LP:40,CLIENTES.PDC'\r\n"
         "FILESEL('RESTORE')\r\n";
}

class ValuesStayDataTest : public TempFolderTest {
 protected:
  static RunResult RunScript(const fs::path& work, const std::string& script) {
    std::ofstream(work / "script.txt", std::ios::binary) << script;
    return RunProgram(TRUVESCA_EXE, work, {"/INPUT:script.txt"});
  }
  // A fresh copy of the sample runs PasteProcedure (value); its work folder.
  fs::path RunPaste(const std::string& value, RunResult* r) {
    fs::remove_all(dir_ / "case");
    const fs::path work = CopySample("Truvesca", dir_ / "case");
    std::ofstream(work / ".." / "apps" / "pega.prx", std::ios::binary) << PasteProcedure(value);
    *r = RunProgram(TRUVESCA_EXE, work, {"/RUN:'PrcExec pega.prx'"});
    return work;
  }
};

TEST_F(ValuesStayDataTest, AValueFromDataIsPastedAsTextEverywhere) {
  const std::string values[] = {
      "O'Brien",
      "say \"hi\"",
      "x'+WRITE('PWN.TXT';-3;'x')+'",           // ends a '...' text and calls WRITE
      "x\"+WRITE(\"PWN.TXT\";-3;\"x\")+\"",     // the same in a "..." text
      "a[WRITE('PWN.TXT';-3;'x')]b",            // a segment inside the value
      "[A$] [V$] [1+1]",                        // segments naming variables
      "50% %TEMP% 100%",                        // percent signs: no folder macro
      "a;b,c|d:e&&f",                           // argument, item and condition separators
      "line 1\r\nline 2",                       // a line break
  };
  for (const std::string& value : values) {
    SCOPED_TRACE(value);
    RunResult r;
    const fs::path work = RunPaste(value, &r);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // A message's later lines are shown indented under its first.
    std::string shown = value;
    for (size_t at; (at = shown.find("\r\n")) != std::string::npos;) shown.replace(at, 2, "\n  ");
    std::string expected;
    for (const char* place : {"A=", "B=", "C=", "E="}) expected += "truvesca: " + std::string(place) + shown + "\n";
    expected += "truvesca: F=the same\n";
    EXPECT_EQ(r.err, expected);
    EXPECT_NE(ReadFile(work / "LISTADO.TXT").find("    31 " + value), std::string::npos) << "the report's text";
    EXPECT_FALSE(fs::exists(work / "PWN.TXT")) << "nothing of the value ran";
  }
}

// A value holding both quote characters fits in no quoted text: the first
// place refuses it (163) and the procedure stops there; nothing of it runs.
TEST_F(ValuesStayDataTest, AValueNoQuoteCanHoldIsRefusedNotRun) {
  for (const std::string value : {"it's \"x\"", "x'+WRITE(\"PWN.TXT\";-3;'x')+\""}) {
    SCOPED_TRACE(value);
    RunResult r;
    const fs::path work = RunPaste(value, &r);
    EXPECT_EQ(r.exit_code, 163) << r.err;
    EXPECT_NE(r.err.find("pega.prx, línea 9: MESSAGE 'A=[NOMBRE{2}]'"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("truvesca: A="), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(work / "PWN.TXT"));
  }
}

// The export dialog with a bound typed for one field ("S": equal to): the
// value, whatever it holds, is compared as a text, and a field that leads
// no key (NOMBRE) bounds by its comparison alone, not as a range of codes.
TEST_F(ValuesStayDataTest, AnExportBoundTypedInTheDialogIsComparedAsText) {
  const fs::path work = CopySample("Truvesca", dir_);
  ASSERT_EQ(RunProgram(TRUVESCA_EXE, work, {"/RUN:'PrcExec demo.prx'"}).exit_code, 0);  // customers 1 and 2
  const std::string hostile = "x'+WRITE('PWN.TXT';-3;'x')+'";
  std::ofstream(work / ".." / "apps" / "alta.prx", std::ios::binary)
      << "FILESEL('clientes;2')\r\nFILELOCATE('NEW';clientes)\r\nCODIGO{2}=31\r\nNOMBRE{2}=" << CharsOf(hostile)
      << "\r\nNIF{2}='B50123456'\r\nFPAGO{2}='01'\r\nRC_INSERT 'clientes'\r\nFILESEL('RESTORE')\r\n";
  ASSERT_EQ(RunProgram(TRUVESCA_EXE, work, {"/RUN:'PrcExec alta.prx'"}).exit_code, 0);
  struct Case {
    const char* choices;  // the bounds choices form's answers
    std::string bounds;   // the bounds form's answers
    const char* exported;  // the codes in the file
  };
  const Case cases[] = {
      {"'','S','','','','','',''", "\"" + hostile + "\"", "31"},
      {"'','S','','','','','',''", "'Distribuciones del Norte'", "1"},
      {"'','S','','','','','',''", "'Distribuciones*'", "1"},
      {"'','S','','','','','',''", "'Nadie'", ""},
      {"'S','','','','','','',''", "'2'", "2"},
      {"'S','','L','','','','',''", "'31','B0','B9'", "31"},
      {"'L','','','','','','',''", "'2','31'", "2,31"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.choices) + " " + c.bounds);
    fs::remove(work / "sel.csv");
    RunResult r = RunScript(work, "FileTrans 52,clientes\n" + std::string(c.choices) +
                                      "\n'1','1','1','1','1','1','1','1'\n''\n'sel.csv'\n'sel.csv','1'\n" + c.bounds +
                                      "\n");
    EXPECT_EQ(r.exit_code, *c.exported ? 0 : 127) << r.err;
    std::string codes;
    std::istringstream in(ReadFile(work / "sel.csv"));
    for (std::string line; std::getline(in, line);) codes += (codes.empty() ? "" : ",") + line.substr(0, line.find(','));
    EXPECT_EQ(codes, c.exported);
    EXPECT_FALSE(fs::exists(work / "PWN.TXT"));
  }
}

// The sample's month of notes with pay methods that hold quote characters:
// the invoicing run's customer condition compares each note's pay method as
// a text, so the notes of one customer and one pay method make one invoice,
// and a pay method that differs makes another.
TEST_F(ValuesStayDataTest, TheInvoicingRunGroupsPayMethodsHoldingQuotes) {
  const fs::path work = CopySample("Truvesca", dir_);
  RunResult r = RunScript(work, "PrcExec mes.prx\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Notes 201 and 202 of customer 21, 203 and 204 of customer 22.
  const std::map<std::string, std::string> methods = {
      {"201", "1'"}, {"202", "1'"}, {"203", "2\""}, {"204", "3'"}};
  std::string set = "FILESEL('albara_ventas;2')\r\n";
  for (const auto& [note, method] : methods)
    set += "F=FILEFIND('   " + note + "';albara_ventas;1)\r\nFPAGO{4}=" + CharsOf(method) +
           "\r\nRC_WRITE 'albara_ventas'\r\n";
  set += "FILESEL('RESTORE')\r\n";
  std::ofstream(work / ".." / "apps" / "pagos.prx", std::ios::binary) << set;
  ASSERT_EQ(RunScript(work, "PrcExec pagos.prx\n").exit_code, 0);
  r = RunScript(work, "AcceptRun TRFAC,1,60,14\n'20240201','20240229','1','','','0'\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("3 facturas, 4 albaranes"), std::string::npos) << r.err;
  std::map<std::string, std::string> invoice_of;  // note -> invoice
  for (const std::string& n : trsample::Records(work / "albara_ventas.FD", trsample::kNotes)) {
    const std::string note = n.substr(0, n.find('|'));
    if (!methods.count(note)) continue;
    ASSERT_NE(n.find("|" + methods.at(note) + "|"), std::string::npos) << "the pay method kept: " << n;
    invoice_of[note] = n.substr(n.rfind('|') + 1);
  }
  ASSERT_EQ(invoice_of.size(), 4u);
  for (const auto& [note, invoice] : invoice_of) EXPECT_FALSE(invoice.empty()) << note << " invoiced";
  EXPECT_EQ(invoice_of["201"], invoice_of["202"]) << "one customer, one pay method: one invoice";
  EXPECT_NE(invoice_of["203"], invoice_of["204"]) << "two pay methods: two invoices";
  EXPECT_NE(invoice_of["201"], invoice_of["203"]);
}

}  // namespace
}  // namespace eng::test
