// The common mistakes of a procedure's writer, made in a procedure file of
// the accounting sample and run by the built program without a terminal: the
// message on standard error names the status, the cause, the procedure file,
// the line of the file (comment and blank lines counted) and the statement,
// with a caret under the failing place where it is known; a failure inside a
// called procedure names each CALL it passes on the way out. The exit code
// is the status.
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

class ProcErrorsTest : public TempFolderTest {};

struct Mistake {
  const char* what;
  const char* line;  // the fourth line of the procedure, after a comment, a blank line and N=1
  int exit_code;
  const char* message;  // standard error
};

TEST_F(ProcErrorsTest, EachCommonMistakeNamesFileLineAndCause) {
  const Mistake cases[] = {
      {"a statement keyword mistyped", "RC_INSRT 'cuentas'", 147,
       "pelmora: Error SINTAXERROR(ExpExec): unknown statement 'RC_INSRT' (is 'RC_INSERT' meant?)\n"
       "  ../apps/mistake.prx, line 4, column 1: RC_INSRT 'cuentas'\n"
       "                                         ^\n"},
      {"a function name mistyped", "A$=FN$TRIN(' x ')", 147,
       "pelmora: Error SINTAXERROR(ExpExec): no function is named 'FN$TRIN' (is 'FN$TRIM' meant?)\n"
       "  ../apps/mistake.prx, line 4, column 4: A$=FN$TRIN(' x ')\n"
       "                                            ^\n"},
      {"a missing parenthesis", "A=(N+2", 129,
       "pelmora: Error Fallo de loop(ExpExec): missing ')': the '(' here is not closed\n"
       "  ../apps/mistake.prx, line 4, column 3: A=(N+2\n"
       "                                           ^\n"},
      {"a parenthesis too many", "A=N+2)", 129,
       "pelmora: Error Fallo de loop(ExpExec): ')' without a '(' before it\n"
       "  ../apps/mistake.prx, line 4, column 6: A=N+2)\n"
       "                                              ^\n"},
      {"an unclosed quote", "A$='abc", 147,
       "pelmora: Error SINTAXERROR(ExpExec): unclosed quote: the text that starts here has no closing '\n"
       "  ../apps/mistake.prx, line 4, column 4: A$='abc\n"
       "                                            ^\n"},
      {"an unknown field", "A$=NOMBRX{CUENTAS}", 147,
       "pelmora: Error SINTAXERROR(ExpExec): file CUENTAS has no field 'NOMBRX'\n"
       "  ../apps/mistake.prx, line 4, column 4: A$=NOMBRX{CUENTAS}\n"
       "                                            ^\n"},
      {"an unknown file in a field reference", "A$=NOMBRE{CUENTAX}", 161,
       "pelmora: Error FILEOUTBOUND(ExpExec): no data file is named 'CUENTAX'\n"
       "  ../apps/mistake.prx, line 4, column 4: A$=NOMBRE{CUENTAX}\n"
       "                                            ^\n"},
      {"a data file that is not open", "A$=NOMBRE{CUENTAS}", 169,
       "pelmora: Error FILENOTINIT(ExpExec): data file CUENTAS is not open: open it first (FILESEL)\n"
       "  ../apps/mistake.prx, line 4, column 4: A$=NOMBRE{CUENTAS}\n"
       "                                            ^\n"},
      {"an unknown file in a record statement", "RC_INSERT 'cuentaz'", 168,
       "pelmora: Error DATAOUTBOUND(DataFile): no data file is named 'cuentaz'\n"
       "  ../apps/mistake.prx, line 4, column 12: RC_INSERT 'cuentaz'\n"
       "                                                     ^\n"},
      {"an unknown label", "GOTO fin", 147,
       "pelmora: Error SINTAXERROR(EXEC_COMPILER): no label is named 'fin'\n"
       "  ../apps/mistake.prx, line 4: GOTO fin\n"},
      {"an ENDIF without its IF, indented", "  ENDIF", 147,
       "pelmora: Error SINTAXERROR(EXEC_COMPILER): ENDIF closes nothing: no IF, ELSE, DO or DO_WHILE is open\n"
       "  ../apps/mistake.prx, line 4: ENDIF\n"},
      {"an operator missing", "A=N 2", 147,
       "pelmora: Error SINTAXERROR(ExpExec): an operator is missing between 'N' and '2'\n"
       "  ../apps/mistake.prx, line 4, column 5: A=N 2\n"
       "                                             ^\n"},
      {"an operand missing", "A=N+", 147,
       "pelmora: Error SINTAXERROR(ExpExec): an operand is missing after '+'\n"
       "  ../apps/mistake.prx, line 4, column 4: A=N+\n"
       "                                            ^\n"},
      {"a text stored in a number variable", "A='x'", 128,
       "pelmora: Error Tipos Incompatibles(ExpExec): 'A' holds numbers: a text cannot be stored in it (names of "
       "texts end in '$')\n"
       "  ../apps/mistake.prx, line 4, column 1: A='x'\n"
       "                                         ^\n"},
      {"a text added to numbers, one of them never set", "B=N+M*2+'x'", 128,
       "pelmora: Error Tipos Incompatibles(ExpExec): a text and a number cannot be combined\n"
       "  ../apps/mistake.prx, line 4, column 3: B=N+M*2+'x'\n"
       "                                           ^\n"
       "  note: 'M' has no value here (a name never given one reads as 0 or as an empty text)\n"},
      {"the wrong arguments for a function", "A=FN#SLEN('a';'b';'c')", 147,
       "pelmora: Error SINTAXERROR(ExpExec): wrong arguments for FN#SLEN: too many, too few, or not of its form\n"
       "  ../apps/mistake.prx, line 4, column 3: A=FN#SLEN('a';'b';'c')\n"
       "                                           ^\n"},
      {"an unknown file opened", "FILESEL('cuentaz;2')", 166,
       "pelmora: Error Apertura de Ficheros(ExpExec): no data file is named 'cuentaz'\n"
       "  ../apps/mistake.prx, line 4, column 1: FILESEL('cuentaz;2')\n"
       "                                         ^\n"},
      {"a record function on a file not opened", "S=FILELOCATE('TOP';cuentas)", 169,
       "pelmora: Error FILENOTINIT(ExpExec): the data file FILELOCATE works on is not open: open it first (FILESEL)\n"
       "  ../apps/mistake.prx, line 4, column 3: S=FILELOCATE('TOP';cuentas)\n"
       "                                           ^\n"},
      {"an EXEC$ of an entry its procedure file does not have", "R$=EXEC$('cuentas.prx';'cuentaz')", 147,
       "pelmora: Error SINTAXERROR(ExpExec): no entry point 'cuentaz' in cuentas.prx (DEF_FN)\n"
       "  ../apps/mistake.prx, line 4, column 4: R$=EXEC$('cuentas.prx';'cuentaz')\n"
       "                                            ^\n"},
      {"a CALL of an entry no procedure has", "CALL informe", 147,
       "pelmora: Error SINTAXERROR(ExecRunTime): no entry point 'informe' in the procedures loaded (DEF_FN)\n"
       "  ../apps/mistake.prx, line 4: CALL informe\n"},
      {"a CALL of a procedure file that is not there", "CALL x,noexiste.prx", 164,
       "pelmora: Error Fichero no encontrado(EXEC_COMPILER): noexiste.prx\n"
       "  ../apps/mistake.prx, line 4, column 8: CALL x,noexiste.prx\n"
       "                                                ^\n"},
      {"a text with square brackets, read as a macro", "MESSAGE '['+'a b'+']'", 147,
       "pelmora: Error SINTAXERROR(ExpExec): the macro ['+'a b'+'] cannot be expanded: an operator is missing "
       "between ''a' and 'b'' (square brackets in a statement's text are macros: put such a text in a variable "
       "first)\n"
       "  ../apps/mistake.prx, line 4, column 16: MESSAGE '['+'a b'+']'\n"
       "                                                         ^\n"},
      {"a macro whose expression misses a parenthesis", "MESSAGE 'N: [FN$MASK('###';N]'", 129,
       "pelmora: Error Fallo de loop(ExpExec): the macro [FN$MASK('###';N] cannot be expanded: missing ')': the '(' "
       "here is not closed\n"
       "  ../apps/mistake.prx, line 4, column 21: MESSAGE 'N: [FN$MASK('###';N]'\n"
       "                                                              ^\n"},
      {"a handler statement whose macro changed it", "MESSAGE 'N vale [N]'+", 147,
       "pelmora: Error SINTAXERROR(ExpExec): an operand is missing after '+'\n"
       "  ../apps/mistake.prx, line 4: MESSAGE 'N vale [N]'+\n"
       "  read as: MESSAGE 'N vale 1'+\n"
       "                             ^\n"},
  };
  fs::path work = CopySample("Pelmora", dir_);
  for (const Mistake& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(work / ".." / "apps" / "mistake.prx", std::ios::binary)
        << "; a procedure with a mistake\r\n\r\nN=1\r\n" << c.line << "\r\nN=2\r\n";
    RunResult r = RunProgram(PELMORA_EXE, work, {"/RUN:'PrcExec mistake.prx'"});
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.err, c.message);
  }
}

// A failure inside procedures called from others names the statement that
// failed and then, on the way out, each CALL and EXEC$ that led to it.
TEST_F(ProcErrorsTest, AFailureInACalledProcedureNamesEachCallOnTheWayOut) {
  fs::path work = CopySample("Pelmora", dir_);
  std::ofstream(work / ".." / "apps" / "outer.prx", std::ios::binary)
      << "; calls into inner.prx\nI=0\nDO_WHILE I<3\nI=I+1\nCALL paso,inner.prx I\nLOOP\n";
  std::ofstream(work / ".." / "apps" / "inner.prx", std::ios::binary)
      << "DEF_FN paso\nLOCALVARS K\n\n; the third round goes wrong\nIF K==3\n  R$=EXEC$('';'valor')\nENDIF\nEND\n"
      << "DEF_FN valor\nV=K+'3'\n";
  RunResult r = RunProgram(PELMORA_EXE, work, {"/RUN:'PrcExec outer.prx'"});
  EXPECT_EQ(r.exit_code, 128);
  EXPECT_EQ(r.err,
            "pelmora: Error Tipos Incompatibles(ExpExec): a text and a number cannot be combined\n"
            "  ../apps/inner.prx, line 10, column 3: V=K+'3'\n"
            "                                          ^\n"
            "  called from ../apps/inner.prx, line 6: R$=EXEC$('';'valor')\n"
            "  called from ../apps/outer.prx, line 5: CALL paso,inner.prx I\n");
}

}  // namespace
}  // namespace eng::test
