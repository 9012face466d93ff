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

// Each test copies the Pelmora sample into the fixture's temporary folder and runs the built
// program there, so nothing a case writes outlives the test.
class ProcErrorsTest : public TempFolderTest {};

struct Mistake {
  const char* what;
  const char* line;  // the fourth line of the procedure, after a comment, a blank line and N=1
  // The exit code is the status that the message names, as the table pairs them: 147 with
  // SINTAXERROR, 168 with DATAOUTBOUND, 128 with Tipos Incompatibles, 129 with Fallo de loop, 161
  // with FILEOUTBOUND, 169 with FILENOTINIT, 166 with Apertura de Ficheros and 164 with Fichero no
  // encontrado.
  int exit_code;
  // Compared whole, spaces included: the caret line is padded to the width of the header before
  // the echoed statement, so a two-digit column such as "columna 12" moves the caret one place
  // right. Statuses raised by EXEC_COMPILER or ExecRunTime give no column and have no caret line.
  const char* message;  // standard error
};

// The cases run one after another against a single procedure file that each case overwrites, so
// every expectation in the table must hold whatever case ran before it.
TEST_F(ProcErrorsTest, EachCommonMistakeNamesFileLineAndCause) {
  // Most cases name a near match after "¿quería decir"; a name far from any known one gets none,
  // as with FN$LEM. The last case shows "leída como" with the statement after macro expansion, and
  // the caret sits under that expanded text.
  const Mistake cases[] = {
      {"a statement keyword mistyped", "RC_INSRT 'cuentas'", 147,
       "pelmora: Error SINTAXERROR(ExpExec): sentencia desconocida 'RC_INSRT' (¿quería decir 'RC_INSERT'?)\n"
       "  ../apps/mistake.prx, línea 4, columna 1: RC_INSRT 'cuentas'\n"
       "                                           ^\n"},
      {"a function name mistyped", "A$=FN$TRIN(' x ')", 147,
       "pelmora: Error SINTAXERROR(ExpExec): función desconocida 'FN$TRIN' (¿quería decir 'FN$TRIM'?)\n"
       "  ../apps/mistake.prx, línea 4, columna 4: A$=FN$TRIN(' x ')\n"
       "                                              ^\n"},
      {"an index beyond a number array made by the same line", "X#=T#(N)+T#(N+2)", 168,
       "pelmora: Error DATAOUTBOUND(VarStruct): en 'T#('\n"
       "  ../apps/mistake.prx, línea 4, columna 4: X#=T#(N)+T#(N+2)\n"
       "                                              ^\n"},
      {"an index beyond a text array", "X$=N$(N;'  ')+N$(N+2)", 168,
       "pelmora: Error DATAOUTBOUND(VarStruct): en 'N$('\n"
       "  ../apps/mistake.prx, línea 4, columna 4: X$=N$(N;'  ')+N$(N+2)\n"
       "                                              ^\n"},
      {"an index beyond a whole-number array", "X=M(N)+M(N+2)", 168,
       "pelmora: Error DATAOUTBOUND(VarStruct): en 'M('\n"
       "  ../apps/mistake.prx, línea 4, columna 3: X=M(N)+M(N+2)\n"
       "                                             ^\n"},
      {"a function name no function has, far from any", "N=FN$LEM('abc')", 147,
       "pelmora: Error SINTAXERROR(ExpExec): función desconocida 'FN$LEM'\n"
       "  ../apps/mistake.prx, línea 4, columna 3: N=FN$LEM('abc')\n"
       "                                             ^\n"},
      {"a function name no function has, its value stored in a text", "A$='x'+FOO(1)", 128,
       "pelmora: Error Tipos Incompatibles(ExpExec): función desconocida 'FOO': un nombre seguido de '(' que no es "
       "una función es una tabla, y su elemento vale 0\n"
       "  ../apps/mistake.prx, línea 4, columna 8: A$='x'+FOO(1)\n"
       "                                                  ^\n"},
      {"a missing parenthesis", "A=(N+2", 129,
       "pelmora: Error Fallo de loop(ExpExec): paréntesis sin cerrar: al '(' de aquí le falta su ')'\n"
       "  ../apps/mistake.prx, línea 4, columna 3: A=(N+2\n"
       "                                             ^\n"},
      {"a parenthesis too many", "A=N+2)", 129,
       "pelmora: Error Fallo de loop(ExpExec): paréntesis sin abrir: este ')' no tiene su '(' antes\n"
       "  ../apps/mistake.prx, línea 4, columna 6: A=N+2)\n"
       "                                                ^\n"},
      {"an unclosed quote", "A$='abc", 147,
       "pelmora: Error SINTAXERROR(ExpExec): comilla sin cerrar: al texto que empieza aquí le falta su ' final\n"
       "  ../apps/mistake.prx, línea 4, columna 4: A$='abc\n"
       "                                              ^\n"},
      {"an unknown field", "A$=NOMBRX{CUENTAS}", 147,
       "pelmora: Error SINTAXERROR(ExpExec): el fichero CUENTAS no tiene el campo 'NOMBRX'\n"
       "  ../apps/mistake.prx, línea 4, columna 4: A$=NOMBRX{CUENTAS}\n"
       "                                              ^\n"},
      {"an unknown file in a field reference", "A$=NOMBRE{CUENTAX}", 161,
       "pelmora: Error FILEOUTBOUND(ExpExec): no hay ficheros de datos llamados 'CUENTAX'\n"
       "  ../apps/mistake.prx, línea 4, columna 4: A$=NOMBRE{CUENTAX}\n"
       "                                              ^\n"},
      {"a data file that is not open", "A$=NOMBRE{CUENTAS}", 169,
       "pelmora: Error FILENOTINIT(ExpExec): el fichero de datos CUENTAS no está abierto: ábralo antes (FILESEL)\n"
       "  ../apps/mistake.prx, línea 4, columna 4: A$=NOMBRE{CUENTAS}\n"
       "                                              ^\n"},
      {"an unknown file in a record statement", "RC_INSERT 'cuentaz'", 168,
       "pelmora: Error DATAOUTBOUND(DataFile): no hay ficheros de datos llamados 'cuentaz'\n"
       "  ../apps/mistake.prx, línea 4, columna 12: RC_INSERT 'cuentaz'\n"
       "                                                       ^\n"},
      {"an unknown label", "GOTO fin", 147,
       "pelmora: Error SINTAXERROR(EXEC_COMPILER): no hay etiquetas llamadas 'fin'\n"
       "  ../apps/mistake.prx, línea 4: GOTO fin\n"},
      {"an ENDIF without its IF, indented", "  ENDIF", 147,
       "pelmora: Error SINTAXERROR(EXEC_COMPILER): ENDIF no cierra nada: no hay abierto ningún IF, ELSE, DO ni DO_WHILE\n"
       "  ../apps/mistake.prx, línea 4: ENDIF\n"},
      {"an operator missing", "A=N 2", 147,
       "pelmora: Error SINTAXERROR(ExpExec): falta un operador entre 'N' y '2'\n"
       "  ../apps/mistake.prx, línea 4, columna 5: A=N 2\n"
       "                                               ^\n"},
      {"an operand missing", "A=N+", 147,
       "pelmora: Error SINTAXERROR(ExpExec): falta un operando tras '+'\n"
       "  ../apps/mistake.prx, línea 4, columna 4: A=N+\n"
       "                                              ^\n"},
      {"a text stored in a number variable", "A='x'", 128,
       "pelmora: Error Tipos Incompatibles(ExpExec): 'A' guarda números: no se le puede dar un texto (los nombres "
       "de textos acaban en '$')\n"
       "  ../apps/mistake.prx, línea 4, columna 1: A='x'\n"
       "                                           ^\n"},
      {"a text added to numbers, one of them never set", "B=N+M*2+'x'", 128,
       "pelmora: Error Tipos Incompatibles(ExpExec): un texto y un número no se pueden combinar\n"
       "  ../apps/mistake.prx, línea 4, columna 3: B=N+M*2+'x'\n"
       "                                             ^\n"
       "  nota: 'M' no tiene valor aquí (un nombre que nunca recibió valor vale 0 o un texto vacío)\n"},
      {"the wrong arguments for a function", "A=FN#SLEN('a';'b';'c')", 147,
       "pelmora: Error SINTAXERROR(ExpExec): argumentos incorrectos para FN#SLEN: sobran, faltan o no tienen su forma\n"
       "  ../apps/mistake.prx, línea 4, columna 3: A=FN#SLEN('a';'b';'c')\n"
       "                                             ^\n"},
      {"an unknown file opened", "FILESEL('cuentaz;2')", 166,
       "pelmora: Error Apertura de Ficheros(ExpExec): no hay ficheros de datos llamados 'cuentaz'\n"
       "  ../apps/mistake.prx, línea 4, columna 1: FILESEL('cuentaz;2')\n"
       "                                           ^\n"},
      {"a record function on a file not opened", "S=FILELOCATE('TOP';cuentas)", 169,
       "pelmora: Error FILENOTINIT(ExpExec): el fichero de datos con el que trabaja FILELOCATE no está abierto: ábralo antes (FILESEL)\n"
       "  ../apps/mistake.prx, línea 4, columna 3: S=FILELOCATE('TOP';cuentas)\n"
       "                                             ^\n"},
      {"an EXEC$ of an entry its procedure file does not have", "R$=EXEC$('cuentas.prx';'cuentaz')", 147,
       "pelmora: Error SINTAXERROR(ExpExec): no hay punto de entrada 'cuentaz' en cuentas.prx (DEF_FN)\n"
       "  ../apps/mistake.prx, línea 4, columna 4: R$=EXEC$('cuentas.prx';'cuentaz')\n"
       "                                              ^\n"},
      {"a CALL of an entry no procedure has", "CALL informe", 147,
       "pelmora: Error SINTAXERROR(ExecRunTime): no hay punto de entrada 'informe' en los procedimientos cargados (DEF_FN)\n"
       "  ../apps/mistake.prx, línea 4: CALL informe\n"},
      {"a CALL of a procedure file that is not there", "CALL x,noexiste.prx", 164,
       "pelmora: Error Fichero no encontrado(EXEC_COMPILER): noexiste.prx\n"
       "  ../apps/mistake.prx, línea 4, columna 8: CALL x,noexiste.prx\n"
       "                                                  ^\n"},
      {"a text with square brackets, read as a macro", "MESSAGE '['+'a b'+']'", 147,
       "pelmora: Error SINTAXERROR(ExpExec): la macro ['+'a b'+'] no se puede expandir: falta un operador "
       "entre ''a' y 'b'' (los corchetes en el texto de una sentencia son macros: ponga antes ese texto en una "
       "variable)\n"
       "  ../apps/mistake.prx, línea 4, columna 16: MESSAGE '['+'a b'+']'\n"
       "                                                           ^\n"},
      {"a macro whose expression misses a parenthesis", "MESSAGE 'N: [FN$MASK('###';N]'", 129,
       "pelmora: Error Fallo de loop(ExpExec): la macro [FN$MASK('###';N] no se puede expandir: paréntesis sin "
       "cerrar: al '(' de aquí le falta su ')'\n"
       "  ../apps/mistake.prx, línea 4, columna 21: MESSAGE 'N: [FN$MASK('###';N]'\n"
       "                                                                ^\n"},
      {"a handler statement whose macro changed it", "MESSAGE 'N vale [N]'+", 147,
       "pelmora: Error SINTAXERROR(ExpExec): falta un operando tras '+'\n"
       "  ../apps/mistake.prx, línea 4: MESSAGE 'N vale [N]'+\n"
       "  leída como: MESSAGE 'N vale 1'+\n"
       "                                ^\n"},
  };
  // A single copy of the sample serves every case. Only mistake.prx changes between runs.
  fs::path work = CopySample("Pelmora", dir_);
  for (const Mistake& c : cases) {
    // Each failure is labelled with the case's description, because the loop would otherwise
    // report every case at the same place.
    SCOPED_TRACE(c.what);
    std::ofstream(work / ".." / "apps" / "mistake.prx", std::ios::binary)
        << "; a procedure with a mistake\r\n\r\nN=1\r\n" << c.line << "\r\nN=2\r\n";
    // The procedure is named without a folder. The message still reports it as
    // ../apps/mistake.prx, relative to the work folder the program runs in.
    RunResult r = RunProgram(PELMORA_EXE, work, {"/RUN:'PrcExec mistake.prx'"});
    // The exit code is checked apart from the text, so a wrong status and a wrong message show as
    // separate failures.
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.err, c.message);
  }
}

// A failure inside procedures llamada desde others names the statement that
// failed and then, on the way out, each CALL and EXEC$ that led to it.
TEST_F(ProcErrorsTest, AFailureInACalledProcedureNamesEachCallOnTheWayOut) {
  // A fresh sample copy is used, so the procedures of the first test play no part here.
  fs::path work = CopySample("Pelmora", dir_);
  std::ofstream(work / ".." / "apps" / "outer.prx", std::ios::binary)
      << "; calls into inner.prx\nI=0\nDO_WHILE I<3\nI=I+1\nCALL paso,inner.prx I\nLOOP\n";
  std::ofstream(work / ".." / "apps" / "inner.prx", std::ios::binary)
      << "DEF_FN paso\nLOCALVARS K\n\n; the third round goes wrong\nIF K==3\n  R$=EXEC$('';'valor')\nENDIF\nEND\n"
      << "DEF_FN valor\nV=K+'3'\n";
  // Both procedures are found in ../apps, the same place mistake.prx was written to in the first
  // test.
  RunResult r = RunProgram(PELMORA_EXE, work, {"/RUN:'PrcExec outer.prx'"});
  // 128 is the status of Tipos Incompatibles, the same as the text-and-number cases of the first
  // test.
  EXPECT_EQ(r.exit_code, 128);
  // The trace runs innermost first. It shows the failing statement with its column and caret, then
  // the EXEC$ line, then the CALL line, and each "llamada desde" line gives only the file and
  // line, with no column.
  EXPECT_EQ(r.err,
            "pelmora: Error Tipos Incompatibles(ExpExec): un texto y un número no se pueden combinar\n"
            "  ../apps/inner.prx, línea 10, columna 3: V=K+'3'\n"
            "                                            ^\n"
            "  llamada desde ../apps/inner.prx, línea 6: R$=EXEC$('';'valor')\n"
            "  llamada desde ../apps/outer.prx, línea 5: CALL paso,inner.prx I\n");
}

}  // namespace
}  // namespace eng::test
