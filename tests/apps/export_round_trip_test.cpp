// An export read back through its own import, by the built invoicing
// program: a file of invoices whose texts hold every byte 0-255 (line breaks
// and control bytes included) and whose headers leave the line number (a
// key field) and the delivery note empty, exported in the delimited and the
// relative forms and imported into a fresh copy, comes back byte for byte.
// The sequential form, which cannot carry a line break or a control byte,
// refuses the export, naming the record, the field and the byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/apps/program_run.h"
#include "tests/apps/sample_copy.h"
#include "tests/support/temp_folder.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

constexpr size_t kLength = 245;  // FACTURAS: SERIE 3 ... LETRAS 120

// Invoices F24 1, 2, ...: a header (no line number, no delivery note) whose
// LETRAS holds the next 60 bytes of 0-255, then two lines.
constexpr const char* kFill =
    "FILESEL('facturas;2')\r\n"
    "B=0\r\n"
    "F=0\r\n"
    "DO_WHILE B<256\r\n"
    "F=F+1\r\n"
    "FILELOCATE('NEW';facturas)\r\n"
    "SERIE{14}='F24'\r\n"
    "FACTURA{14}=FN$MASK('####';F)\r\n"
    "CLIENTE{14}=F\r\n"
    "FECHA{14}='20240131'\r\n"
    "BASE{14}=F*10.5\r\n"
    "T$=''\r\n"
    "I=0\r\n"
    "DO_WHILE I<60&&B<256\r\n"
    "T$=T$+FN$CHRS(B)\r\n"
    "B=B+1\r\n"
    "I=I+1\r\n"
    "LOOP\r\n"
    "LETRAS{14}=T$\r\n"
    "RC_INSERT 'facturas'\r\n"
    "L=0\r\n"
    "DO_WHILE L<2\r\n"
    "L=L+1\r\n"
    "FILELOCATE('NEW';facturas)\r\n"
    "SERIE{14}='F24'\r\n"
    "FACTURA{14}=FN$MASK('####';F)\r\n"
    "N_LINE{14}=L\r\n"
    "ALBARAN{14}=F*100+L\r\n"
    "FECHA{14}='20240131'\r\n"
    "BASE{14}=L*3.25\r\n"
    "IVAS{14}='\"'+FN$CHRS(13)+FN$CHRS(10)+FN$CHRS(255-B)+','\r\n"
    "RC_INSERT 'facturas'\r\n"
    "LOOP\r\n"
    "LOOP\r\n"
    "FILESEL('RESTORE')\r\n";

std::string Transfer(const char* verb, const std::string& file, int mode) {
  return "X$=_$(31;0;'FILE:=\"facturas\"')\r\n" + std::string(verb) + " '" + file + "'," + std::to_string(mode) +
         ",0\r\nX$=_$(31;-1)\r\n";
}

class ExportRoundTripTest : public TempFolderTest {};

TEST_F(ExportRoundTripTest, EveryByteAndEmptyNumbersComeBackWhole) {
  const fs::path work = CopySample("Truvesca", dir_ / "from");
  std::ofstream(work / ".." / "apps" / "llena.prx", std::ios::binary) << kFill;
  ASSERT_EQ(RunProgram(TRUVESCA_EXE, work, {"/RUN:'PrcExec llena.prx'"}).exit_code, 0);
  const std::string original = ReadFile(work / "facturas.FD");
  ASSERT_EQ(original.size() % kLength, 0u);
  for (int b = 0; b < 256; ++b) ASSERT_NE(original.find(char(b)), std::string::npos) << "byte " << b;
  ASSERT_EQ(original.substr(7, 3), "   ") << "a header's line number is empty";

  struct Case {
    const char* form;
    int export_mode, import_mode;
    const char* file;
  };
  const Case cases[] = {{"delimited", 48, 56, "F.CSV"}, {"relative", 0, 8, "F.DAT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    std::ofstream(work / ".." / "apps" / "exporta.prx", std::ios::binary | std::ios::trunc)
        << Transfer("EXPORT", c.file, c.export_mode);
    RunResult exported = RunProgram(TRUVESCA_EXE, work, {"/RUN:'PrcExec exporta.prx'"});
    ASSERT_EQ(exported.exit_code, 0) << exported.err;
    const fs::path into = CopySample("Truvesca", dir_ / (std::string("into-") + c.form));
    fs::copy_file(work / c.file, into / c.file);
    std::ofstream(into / ".." / "apps" / "importa.prx", std::ios::binary) << Transfer("IMPORT", c.file, c.import_mode);
    RunResult imported = RunProgram(TRUVESCA_EXE, into, {"/RUN:'PrcExec importa.prx'"});
    ASSERT_EQ(imported.exit_code, 0) << imported.err;
    EXPECT_EQ(ReadFile(into / "facturas.FD"), original) << "byte for byte";
  }

  // A line cannot carry a line break nor a control byte: the export stops
  // at the first record that holds one, naming it.
  std::ofstream(work / ".." / "apps" / "exporta.prx", std::ios::binary | std::ios::trunc)
      << Transfer("EXPORT", "F.TXT", 16);
  RunResult lines = RunProgram(TRUVESCA_EXE, work, {"/RUN:'PrcExec exporta.prx'"});
  EXPECT_EQ(lines.exit_code, 163) << lines.err;
  EXPECT_NE(lines.err.find("registro F24   1: el byte 0x00 de LETRAS"), std::string::npos) << lines.err;
}

}  // namespace
}  // namespace eng::test
