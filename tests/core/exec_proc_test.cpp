// Procedures compiled from files and run: flow statements, labels and entry
// points, CALL with arguments, functions, the trace, and compile failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/messages/err_register.h"
#include "core/messages/msg_box.h"
#include "core/proc/exec_compile.h"
#include "core/proc/exec_handlers.h"
#include "core/proc/exec_keywords.h"
#include "core/proc/exec_run.h"
#include "core/start/hooks.h"
#include "core/store/dyn_strings.h"
#include "core/store/runtime.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/store/var_store.h"
#include "platform/controls/msgbox_headless.h"
#include "tests/support/exp_fixture.h"
#include "tests/support/temp_folder.h"

namespace eng::test {
namespace {

class ExecProcTest : public TempFolderTest {
 protected:
  // Base setup runs first, then the variable system is initialised. A fatal assert here keeps the
  // test body from running on a half-built runtime.
  void SetUp() override {
    TempFolderTest::SetUp();
    ASSERT_EQ(VarInitSystem(), kOk);
  }
  // Writes the procedure and runs it whole (as a menu command).
  Status Run(const std::string& source, const std::string& name = "t.prx") {
    // Every call with the default name overwrites the same t.prx. Tests that need several
    // procedure files side by side pass their own names.
    Put(name, source);
    return ExecRunMenuProc(StrOf(name), nullptr);
  }
  // Reads a variable's value as text so expectations can compare strings. Status 1 means a text
  // result on the scratch stack. Any other nonzero status is shown as "<status N>", so a failed
  // read fails the comparison visibly instead of aborting. Status 0 means a number in the
  // accumulator. DecToText gives "" for zero, which is shown as "0".
  static std::string Var(const std::string& name) {
    // Bounds the scratch entries the read makes. The text is copied out with str() before the
    // scope closes.
    ScratchScope scope;
    Status s = VarRead(StrOf(name));
    if (s == 1) return ScratchTop().str();
    if (s) return "<status " + std::to_string(s) + ">";
    std::string t = DecToText(NumAccValue()).str();
    return t.empty() ? "0" : t;
  }
  // Declares globals that outlive the run (the run restores the variable scope).
  static void Globals(const std::string& assignments) { ASSERT_LT(Eval(assignments).status, 128); }
};

// One flow case: a label for the trace, the procedure source, the variable to read afterwards and
// its expected text.
struct FlowCase {
  const char* what;
  const char* source;
  const char* var;
  const char* expect;
};

TEST_F(ExecProcTest, FlowStatements) {
  // Example for the nested case: I=1 adds 1; I=2 adds 1 then 100; I=3 adds 1, 100, 1. That totals
  // 204, which proves J==2 takes the IF branch and every other J takes ELSE.
  const FlowCase cases[] = {
      {"true IF runs its branch only", "IF 1\nR=1\nELSE\nR=2\nENDIF\nR=R*10", "R", "10"},
      {"false IF runs the ELSE branch only", "IF 0\nR=1\nELSE\nR=2\nENDIF\nR=R*10", "R", "20"},
      {"IF_FALSE inverts", "IF_FALSE 0\nR=5\nENDIF", "R", "5"},
      {"IF_TRUE without ELSE skipped", "R=3\nIF_TRUE 0\nR=4\nENDIF", "R", "3"},
      {"DO_WHILE retests each round", "I=0\nR=0\nDO_WHILE I<5\nI=I+1\nR=R+I\nLOOP", "R", "15"},
      {"DO_WHILE false at once skips the body", "R=7\nDO_WHILE 0\nR=8\nLOOP\nR=R+1", "R", "8"},
      {"LOOP_WHILE runs the body once", "R=0\nDO\nR=R+1\nLOOP_WHILE 0", "R", "1"},
      {"LOOP_UNTIL", "R=0\nDO\nR=R+1\nLOOP_UNTIL R==3", "R", "3"},
      {"DO_UNTIL", "R=0\nDO_UNTIL R>=4\nR=R+1\nLOOP", "R", "4"},
      {"nested loops and IF", "R=0\nI=0\nDO_WHILE I<3\nI=I+1\nJ=0\nDO_WHILE J<I\nJ=J+1\nIF J==2\nR=R+100\nELSE\nR=R+1\nENDIF\nLOOP\nLOOP",
       "R", "204"},
      {"GOTO forward skips", "R=1\nGOTO done\nR=2\n:done\nR=R+10", "R", "11"},
      {"GOTO backward loops", "R=0\n:again\nR=R+1\nIF R<4\nGOTO again\nENDIF", "R", "4"},
      {"mixed case keywords", "R=0\ngosub Sub\nif r==0\nR=R+1\nendif\nEnd\n:Sub\nR=R+5\nreturn", "R", "6"},
      {"nested GOSUB returns in order", "R$=''\nGOSUB a\nR$=R$+'3'\nEND\n:a\nR$=R$+'1'\nGOSUB b\nRETURN\n:b\nR$=R$+'2'\nRETURN",
       "R$", "123"},
      {"GOSUB running past the end ends", "R=0\nGOSUB s\nR=99\nEND\n:s\nR=R+1", "R", "1"},
      {"RETURN without GOSUB ends", "R=1\nRETURN\nR=2", "R", "1"},
      {"END ends", "R=1\nEND\nR=2", "R", "1"},
      {"division by zero goes on", "R=1/0\nR=R+2", "R", "2"},
      {"comments, blanks and tabs", "; a comment\n# another\n/ and another\n\n\t R=3 \t\n", "R", "3"},
      {"unclosed false IF ends, never loops", "R=R+1\nIF 0\nR=R+100", "R", "1"},
      {"unclosed false DO_WHILE ends", "R=R+1\nDO_WHILE 0\nR=R+100", "R", "1"},
      {"keyword glued to ( is an expression", "R=1\nIF(R==1)", "R", "1"},
      {"texts", "R$='ab'\nR$=R$+'C'", "R$", "abC"},
  };
  for (const FlowCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset before each case, so a value left by the previous case cannot make this one pass.
    Globals("R=0;R$='';I=0;J=0");
    EXPECT_EQ(Run(c.source), kOk) << S(ErrIncidentText());
    EXPECT_EQ(Var(c.var), c.expect);
    // The menu run unloads the procedure it loaded, so nothing stays in the procedure table
    // between cases.
    EXPECT_EQ(ExecProcCount(), 0);
  }
}

TEST_F(ExecProcTest, ConditionErrorStopsTheRun) {
  Globals("R=0");
  // The unclosed parenthesis in the condition stops the run at IF. R keeps the 1 set before it,
  // and the later R=2 never runs.
  Status s = Run("R=1\nIF (1\nR=2\nENDIF");
  EXPECT_GE(s, kStFirstWarning);
  EXPECT_EQ(Var("R"), "1");
}

TEST_F(ExecProcTest, GosubDeeperThan64Fails) {
  // The label GOSUBs to itself with no RETURN, so each round pushes another return point. The run
  // must fail with kStProcStack rather than loop forever.
  EXPECT_EQ(Run(":deep\nGOSUB deep"), kStProcStack);
}

struct BadCase {
  const char* what;
  std::string source;
  Status status;
  std::string incident;  // the whole incident text
};

std::string Repeat(const std::string& line, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += line + "\n";
  return s;
}

std::string Labels(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += ":L" + std::to_string(i) + "\n";
  return s + "X=1\n";
}

std::string Entries(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "DEF_FN F" + std::to_string(i) + "\nX=1\n";
  return s;
}

TEST_F(ExecProcTest, MalformedProceduresFailToCompile) {
  // Each names the cause, the file and the line of the file, every line counted.
  const std::string unclosed = " no cierra nada: no hay abierto ning\xFAn IF, ELSE, DO ni DO_WHILE\r\nbad.prx, l\xEDnea ";
  const BadCase cases[] = {
      {"unknown label, remarks counted", "; c\n:top\nX=1\nY=2\nGOTO NOPE\n", kStSyntax,
       "no hay etiquetas llamadas 'NOPE'\r\nbad.prx, l\xEDnea 5: GOTO NOPE"},
      {"GOSUB to an unknown label", "GOSUB nowhere\n", kStSyntax, "no hay etiquetas llamadas 'nowhere'\r\nbad.prx, l\xEDnea 1: GOSUB nowhere"},
      {"labels match exactly", ":Top\nGOTO top\n", kStSyntax, "no hay etiquetas llamadas 'top'\r\nbad.prx, l\xEDnea 2: GOTO top"},
      {"ENDIF without IF", "X=1\n\n; note\nENDIF\n", kStSyntax, "ENDIF" + unclosed + "4: ENDIF"},
      {"LOOP first", "LOOP\n", kStSyntax, "LOOP" + unclosed + "1: LOOP"},
      {"ELSE without IF, indented", "X=1\n  else\n", kStSyntax, "ELSE" + unclosed + "2: ELSE"},
      {"an opener mistyped: shown at its own line, not at the closer's",
       "; c\nN=0\nDO_WHLE N<3\n  N=N+1\nLOOP\n", kStSyntax,
       "sentencia desconocida 'DO_WHLE' (\xBFquer\xED" "a decir 'DO_WHILE'?): por eso el LOOP de la l\xEDnea 5 "
       "no cierra nada\r\nbad.prx, l\xEDnea 3: DO_WHLE N<3"},
      {"an opener mistyped alone on its line", "IFF\nX=1\nENDIF\n", kStSyntax,
       "sentencia desconocida 'IFF' (\xBFquer\xED" "a decir 'IF'?): por eso el ENDIF de la l\xEDnea 3 no cierra "
       "nada\r\nbad.prx, l\xEDnea 1: IFF"},
      {"a closer mistyped leaves its opener open", "N=0\nDO_WHILE N<3\n  N=N+1\nLOOOP\nX=1\n", kStSyntax,
       "sentencia desconocida 'LOOOP' (\xBFquer\xED" "a decir 'LOOP'?): el DO_WHILE de la l\xEDnea 2 queda sin "
       "cerrar\r\nbad.prx, l\xEDnea 4: LOOOP"},
      {"17 nested openers", Repeat("IF 1", 17) + Repeat("ENDIF", 17), kStOutOfMemory,
       "m\xE1s de 16 bloques (IF, DO...) uno dentro de otro\r\nbad.prx, l\xEDnea 17: IF 1"},
      {"129 labels", Labels(129), kStOutOfMemory, "m\xE1s de 128 etiquetas\r\nbad.prx, l\xEDnea 129: :L128"},
      {"129 entry points", Entries(129), kStOutOfMemory,
       "m\xE1s de 128 puntos de entrada (DEF_FN)\r\nbad.prx, l\xEDnea 257: DEF_FN F128"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Setting a known earlier error and clearing the incident means the module and text checked
    // below can only come from this compile.
    ErrSetLast(2, 0, 0, 0);
    ErrIncident(0, StrPair{}, false);
    Put("bad.prx", c.source);
    // Returns a slot number below kExecMaxProcs on success, or a status on failure. Every case
    // here expects the status.
    uint16_t r = ExecLoadProc(StrOf("bad.prx"));
    EXPECT_EQ(r, c.status);
    EXPECT_EQ(ErrLastModule(), kModExecCompiler);
    EXPECT_EQ(S(ErrIncidentText()), c.incident);
    EXPECT_EQ(ExecProcCount(), 0);
    // A failed compile must leave no procedure loaded and no source line behind on the line queue.
    EXPECT_EQ(DynStrCount(sl::kLineQueue), 0) << "every line is taken off the queue";
  }
}

TEST_F(ExecProcTest, WordsThatAreNoMistakesStillCompile) {
  // An opener left open with nothing like a closer after it runs to the end
  // of the file (no message); a plain word after a closed block is a variable.
  EXPECT_EQ(Run("R=0\nIF 1\nR=1\n"), kOk);
  // LOOPS looks like LOOP but follows a closed block, so it is read as an expression, not reported
  // as a mistyped closer.
  EXPECT_EQ(Run("R=0\nIF 1\nR=1\nENDIF\nLOOPS\n"), kOk);
  EXPECT_EQ(Run("LOOPS=2\nDO_WHILE LOOPS>0\nLOOPS=LOOPS-1\nLOOP\n"), kOk);
}

TEST_F(ExecProcTest, AFileSavedAsUtf8IsToldOnceAndRuns) {
  // In batch mode the headless box records each message in its log, which the cases inspect. It is
  // installed as the service for this test and removed at the end.
  plat::HeadlessMsgBox box(plat::HeadlessMsgBox::Mode::kBatch, nullptr);
  MsgBoxSetService(&box);
  struct Case {
    const char* what;
    std::string source;
    bool warned;
  };
  const Case cases[] = {
      {"UTF-8 letters", "R$='A\xC3\xB1o'\n", true},
      {"code page 1252 letters", "R$='A\xF1o'\n", false},
      {"plain ASCII", "R$='Ano'\n", false},
      {"a lead byte without its follower", "R$='A\xC3'\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    box.ClearLog();
    // Index from the pointer difference, prefixed by whether a warning is expected, so each case
    // writes its own file. A warning given for one file cannot then hide or cause another's.
    const std::string name = std::string(c.warned ? "u" : "c") + std::to_string(&c - cases) + ".prx";
    EXPECT_EQ(Run(c.source, name), kOk) << "the procedure runs all the same";
    // The second run of the same file must add no further message: the log still holds one entry
    // afterwards.
    EXPECT_EQ(Run(c.source, name), kOk);
    if (c.warned) {
      ASSERT_EQ(box.log().size(), 1u) << "once a run for each file";
      // rfind with position 0 only matches at the start, so this checks that the message begins
      // with the warning text.
      EXPECT_EQ(box.log()[0].text.rfind("aviso: " + name + " est\xE1 guardado como UTF-8", 0), 0u) << box.log()[0].text;
      EXPECT_EQ(box.log()[0].kind, 1);
    } else {
      EXPECT_TRUE(box.log().empty());
    }
  }
  // Cleared so later tests never reach the box, which is destroyed when this test ends.
  MsgBoxSetService(nullptr);
}

TEST_F(ExecProcTest, LimitsThemselvesCompile) {
  // Each limit reached exactly: 16 nested openers, 128 labels and 128 entry points. One more of
  // any fails, as the malformed cases show.
  Put("ok.prx", Repeat("IF 1", 16) + Repeat("ENDIF", 16) + Labels(128) + Entries(128));
  uint16_t r = ExecLoadProc(StrOf("ok.prx"));
  ASSERT_LT(r, kExecMaxProcs);
  EXPECT_EQ(ExecProcGet(r)->entry_count, 128);
  EXPECT_EQ(ExecUnloadProc(r), kOk);
}

TEST_F(ExecProcTest, MissingFileIs164WithItsName) {
  ErrIncident(0, StrPair{}, false);
  EXPECT_EQ(ExecLoadProc(StrOf("gone.prx")), kStFileNotFound);
  EXPECT_NE(S(ErrIncidentText()).find("gone.prx"), std::string::npos);
  // A file with no content compiles to a procedure with no statements and runs with kOk.
  EXPECT_EQ(Run("", "empty.prx"), kOk) << "an empty file is an empty procedure";
}

TEST_F(ExecProcTest, AFailuresMessageHoldsItsOwnCauseAndPlace) {
  // The incident left by something answered before the run is no part of the
  // message; a tab before the statement counts as one column.
  ErrIncident(0, StrOf("an older incident"), false);
  EXPECT_EQ(Run("; c\n\tR=(1+2\n"), kStLoopFailure);
  EXPECT_EQ(S(ErrIncidentText()),
            "par\xE9ntesis sin cerrar: al '(' de aqu\xED le falta su ')'\r\n"
            "t.prx, l\xEDnea 2, columna 4: R=(1+2\r\n"
            "                             ^");
  EXPECT_EQ(ErrLastModule(), kModExpExec);

  // A procedure calling itself without end names its CALL once, with a count.
  ErrIncident(0, StrPair{}, false);
  EXPECT_EQ(Run("CALL A\nEND\nDEF_FN A\nCALL A\n"), kStProcStack);
  EXPECT_EQ(S(ErrIncidentText()),
            "m\xE1s de 128 procedimientos anidados (CALL o EXEC$ de 'A'): \xBFuna llamada que nunca acaba?\r\n"
            "t.prx, l\xEDnea 4: CALL A\r\n"
            "llamada desde t.prx, l\xEDnea 4: CALL A (126 veces)\r\n"
            "llamada desde t.prx, l\xEDnea 1: CALL A");
  // Unlike compile failures, which report kModExecCompiler, run-time failures report
  // kModExecRunTime.
  EXPECT_EQ(ErrLastModule(), kModExecRunTime);
}

TEST_F(ExecProcTest, FoundAlongTheApplicationFolders) {
  std::filesystem::create_directories("app");
  Put("app/lib.prx", "R=42");
  // The folder list is tried in order: "nowhere" does not exist and is passed over, and lib.prx is
  // found in "app".
  ASSERT_EQ(DynStrSet(sl::kSettings, sl::kAppFolder, StrOf("nowhere,app")), kOk);
  Globals("R=0");
  EXPECT_EQ(ExecRunMenuProc(StrOf("lib.prx"), nullptr), kOk);
  EXPECT_EQ(Var("R"), "42");
}

TEST_F(ExecProcTest, EndlessSelfCallFails) {
  Globals("N=0");
  EXPECT_EQ(Run("CALL A\nEND\nDEF_FN A\nN=N+1\nCALL A\n"), kStProcStack);
  // N stops one short of kExecMaxCallDepth because the menu's own run takes the first level.
  // call_depth must be back to 0 after the failure unwinds.
  EXPECT_EQ(Var("N"), std::to_string(kExecMaxCallDepth - 1)) << "the outermost run is the menu's";
  EXPECT_EQ(Core().exec.call_depth, 0);
  // A recursion that ends runs as written.
  Globals("N=0");
  // A recursion that ends runs as written.
  EXPECT_EQ(Run("CALL A\nEND\nDEF_FN A\nN=N+1\nIF N<50\nCALL A\nENDIF\n"), kOk) << S(ErrIncidentText());
  EXPECT_EQ(Var("N"), "50");
}

TEST_F(ExecProcTest, CallWithArgumentsIntoLocalVars) {
  Put("p.prx", "DEF_FN f\nLOCALVARS x,y$,z#\nA=x\nB$=y$\nC#=z#\nEND\nDEF_FN g\nA=A+1\n");
  Globals("A=0;B$='';C#=0");
  // LOCALVARS binds the arguments in order: x=1, y$='b', z#=2.5. END stops f before g's entry, so
  // A is 1, and the caller goes on to make it 10.
  EXPECT_EQ(Run("CALL f,p.prx 1,'b',2.5\nA=A*10"), kOk) << S(ErrIncidentText());
  EXPECT_EQ(Var("A"), "10");
  EXPECT_EQ(Var("B$"), "b");
  EXPECT_EQ(Var("C#"), "2.5");
  EXPECT_FALSE(VarLookup(StrOf("x")).declared()) << "the callee's variables are gone";
  EXPECT_EQ(DynStrCount(sl::kProcArgs), 0);

  // Arguments converted to the receiving variable's kind; a missing one is empty.
  Put("q.prx", "DEF_FN h\nLOCALVARS a$,e$,n\nB$=a$+'/'+e$\nA=n\n");
  // The first argument is 7, converted to the text "7.00" for a$. The second is empty, so e$ is
  // empty. The text '12' becomes the number 12 for n. Together they give "7.00/" and 12.
  EXPECT_EQ(Run("CALL h,q.prx 7;,'12'"), kOk) << S(ErrIncidentText());
  EXPECT_EQ(Var("B$"), "7.00/");
  EXPECT_EQ(Var("A"), "12");
}

TEST_F(ExecProcTest, CallWhoseCalleeLeavesItsArguments) {
  Put("p.prx", "DEF_FN g\nA=A+1\n");
  Globals("A=0");
  ErrIncident(0, StrPair{}, false);
  // The callee takes no LOCALVARS, so the arguments are left over. The callee's A=A+1 runs, the
  // caller then stops with kStSyntax before A=100, and the argument list is still emptied.
  EXPECT_EQ(Run("CALL g,p.prx 1,2\nA=100"), kStSyntax);
  EXPECT_EQ(Var("A"), "1") << "the callee ran, the caller stopped";
  EXPECT_NE(S(ErrIncidentText()).find("LOCALVARS"), std::string::npos);
  EXPECT_EQ(DynStrCount(sl::kProcArgs), 0);
  // With no arguments nothing is left over: A goes 1, then +1, then +10, giving 12.
  EXPECT_EQ(Run("CALL g,p.prx\nA=A+10"), kOk) << "no arguments, none to take";
  EXPECT_EQ(Var("A"), "12");
}

TEST_F(ExecProcTest, CallTargetsAndEntryPoints) {
  Put("lib.prx", "DEF_FN one\nA=A+1\nEND\nDEF_FN two\nA=A+2\n:tail\nA=A+4\n");
  Globals("A=0;F$='lib.prx'");
  // Entry name and file from text expressions; a loaded library found without a file.
  EXPECT_EQ(Run("CALL 'two',F$\nA=A*100"), kOk) << S(ErrIncidentText());
  EXPECT_EQ(Var("A"), "600");
  Globals("A=0");
  // The menu command names main.prx before lib.prx. main.prx does not exist yet, so the command
  // fails before anything runs.
  EXPECT_EQ(ExecRunMenuProc(StrOf("main.prx;lib.prx"), nullptr), kStFileNotFound);
  Put("main.prx", "CALL one\nCALL two\n");
  // one adds 1 and stops at END; two adds 2 and then 4 through :tail, so A ends at 7.
  EXPECT_EQ(ExecRunMenuProc(StrOf("main.prx;lib.prx"), nullptr), kOk) << S(ErrIncidentText());
  EXPECT_EQ(Var("A"), "7");
  EXPECT_EQ(ExecProcCount(), 0) << "everything the command loaded is unloaded";
  ErrIncident(0, StrPair{}, false);
  EXPECT_EQ(Run("CALL three,lib.prx"), kStSyntax);
  EXPECT_NE(S(ErrIncidentText()).find("three"), std::string::npos);
}

TEST_F(ExecProcTest, VariableScopeRestoredUnlessAskedNot) {
  Put("p.prx", "DEF_FN f\nNEWVAR=5\n");
  // Run from a menu procedure, the variable the callee creates is gone once the whole run restores
  // the scope.
  EXPECT_EQ(Run("CALL f,p.prx,0"), kOk);
  // The callee kept its variable, but the whole run restored the scope.
  EXPECT_FALSE(VarLookup(StrOf("NEWVAR")).declared());
  // Called directly with 0, the callee's new variable is still there afterwards.
  EXPECT_EQ(ExecRunFunction(StrOf("f"), StrOf("p.prx"), 0), kOk);
  EXPECT_EQ(Var("NEWVAR"), "5");
}

TEST_F(ExecProcTest, FunctionResultOnList30) {
  // Each entry's result is its last bare expression: TOTAL gives 'abc' before END. NUM gives 3*4
  // as "12.00", and the IF after it changes nothing. NONE has no such expression and gives "".
  Put("f.prx", "DEF_FN TOTAL\nX=3\n'abc'\nEND\nDEF_FN NUM\n3*4\nIF 1\nENDIF\nDEF_FN NONE\nIF 1\nENDIF\n");
  // EXEC$ reaches the runner through hook 1, installed by the first compile.
  ASSERT_EQ(ExecUnloadProc(ExecLoadProc(StrOf("f.prx"))), kOk);
  ASSERT_TRUE(HookFilled(kHookExecFunction));
  EXPECT_EQ(HookCallExecFunction(StrOf("TOTAL"), StrOf("f.prx"), 3), std::optional<Status>(kOk));
  EXPECT_EQ(S(DynStrTop(sl::kReturnBuffer)), "abc");
  EXPECT_EQ(ExecRunFunction(StrOf("NUM"), StrOf("f.prx"), 3), kOk);
  EXPECT_EQ(S(DynStrTop(sl::kReturnBuffer)), "12.00");
  EXPECT_EQ(ExecRunFunction(StrOf("NONE"), StrOf("f.prx"), 3), kOk);
  EXPECT_EQ(S(DynStrTop(sl::kReturnBuffer)), "");
  // Each of the three calls pushed one result, so the return buffer holds exactly three entries.
  EXPECT_EQ(DynStrCount(sl::kReturnBuffer), 3);
  EXPECT_EQ(ExecProcCount(), 0);
  EXPECT_EQ(ExecRunFunction(StrPair{}, StrPair{}, 0), kStSyntax) << "no file and no name";
}

TEST_F(ExecProcTest, TraceFile) {
  // With the procedure trace on, each executed statement is appended to PrcLog.txt with a number
  // and a tab. The remark line is not logged.
  SysVarSet(kVarTrace, kTraceProcedure);
  Globals("X=0");
  EXPECT_EQ(Run("; remark\nIF X==0\nX=1\nENDIF\n"), kOk);
  EXPECT_EQ(Get("PrcLog.txt"), "1\tIF X==0\r\n2\t X=1\r\n3\tENDIF \r\n");
  // A trace value without the procedure bit leaves the log as the first run wrote it.
  SysVarSet(kVarTrace, 1);
  EXPECT_EQ(Run("X=2"), kOk);
  EXPECT_EQ(Get("PrcLog.txt"), "1\tIF X==0\r\n2\t X=1\r\n3\tENDIF \r\n") << "no trace without bit 8";
}

// --- Handler statements --------------------------------------------------

struct Seen {
  std::vector<uint16_t> codes;
  ExecArgs args;
  Status answer = 0;
};
// Recorder is a plain function pointer and cannot capture state. The fixture points this global at
// its own Seen for the length of each test.
Seen* g_seen = nullptr;

// Keeps every code received but only the last call's arguments, and answers with whatever status
// the test put in answer.
Status Recorder(uint16_t code, const ExecArgs& args) {
  g_seen->codes.push_back(code);
  g_seen->args = args;
  return g_seen->answer;
}

class ExecChainTest : public ExecProcTest {
 protected:
  void SetUp() override {
    ExecProcTest::SetUp();
    g_seen = &seen_;
  }
  void TearDown() override {
    // Cleared before base teardown, so no test is left pointing at a destroyed fixture member.
    g_seen = nullptr;
    ExecProcTest::TearDown();
  }
  Seen seen_;
};

TEST_F(ExecChainTest, NoHandlerAtAllIs148) {
  Globals("R=0");
  // With no handler in any slot, FILESCAN stops the run with kStNotAvailable, after R=1 and before
  // R=2.
  EXPECT_EQ(Run("R=1\nFILESCAN 'a'\nR=2"), kStNotAvailable);
  EXPECT_EQ(Var("R"), "1");
  EXPECT_EQ(ErrLastModule(), kModDataFile) << "the module of the statement's family";
  EXPECT_EQ(S(ErrIncidentText()), "t.prx, l\xEDnea 2: FILESCAN 'a'");
}

TEST_F(ExecChainTest, HandlerArguments) {
  ExecHandlerSet(0, &Recorder);
  Globals("N=4");
  // Example readings: 1+2 is a number (kind 0, Int 3, text "3.00"). The empty third argument is
  // kind 0, Int 0, text "". 2.5 gives Int 3 and text "2.50". The quoted 'a,b' stays one argument
  // despite its comma.
  ASSERT_EQ(Run("FILESCAN 1+2,'x',,2.5,N*2,'a,b',('A')"), kOk) << S(ErrIncidentText());
  ASSERT_EQ(seen_.codes, std::vector<uint16_t>{uint16_t{kExecFileScan}});
  const ExecArgs& a = seen_.args;
  ASSERT_EQ(a.count, 7);
  const uint16_t kinds[] = {0, 1, 0, 0, 0, 1, 1};
  const int32_t ints[] = {3, 0, 0, 3, 8, 0, 0};
  const char* texts[] = {"3.00", "x", "", "2.50", "8.00", "a,b", "A"};
  for (uint16_t i = 1; i <= 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(a.Kind(i), kinds[i - 1]);
    EXPECT_EQ(a.Int(i), ints[i - 1]);
    EXPECT_EQ(S(a.Text(i)), texts[i - 1]);
  }
  // Asking past the count gives 0 and an empty text rather than failing.
  EXPECT_EQ(a.Int(8), 0);
  EXPECT_EQ(S(a.Text(8)), "") << "a missing argument";
  // Handler statements are macro-expanded afresh at each execution, quotes included.
  Globals("N=1");
  // [N*10] is expanded anew at each FILESCAN. The last call happens with N=2, so the handler last
  // saw "f20.txt".
  ASSERT_EQ(Run("DO_WHILE N<3\nFILESCAN 'f[N*10].txt'\nN=N+1\nLOOP"), kOk) << S(ErrIncidentText());
  EXPECT_EQ(S(seen_.args.Text(1)), "f20.txt");
  std::string many = "FILESCAN 1";
  for (int i = 0; i < 15; ++i) many += ",1";
  EXPECT_EQ(Run(many), kOk) << "16 arguments";
  EXPECT_EQ(seen_.args.count, 16);
  // The list takes at most 16 arguments; a seventeenth is a syntax error.
  EXPECT_EQ(Run(many + ",1"), kStSyntax) << "17 arguments";
}

TEST_F(ExecChainTest, AnyHandlerStatusStopsTheRun) {
  ExecHandlerSet(3, &Recorder);
  seen_.answer = 1;
  Globals("R=0");
  // Any nonzero answer from a handler stops the run, and the run returns that status, here 1.
  EXPECT_EQ(Run("R=1\nREPORT 'x'\nR=2"), 1);
  EXPECT_EQ(Var("R"), "1");
  EXPECT_EQ(seen_.codes, std::vector<uint16_t>{uint16_t{kExecReport}});
}

// Answers kExecNotServed for every code but FILESCAN, so those codes go on along the chain.
Status Slot5Extension(uint16_t code, const ExecArgs& args) {
  if (code != kExecFileScan) return kExecNotServed;
  return Recorder(code, args);
}

TEST_F(ExecChainTest, StatementsPassAlongTheChain) {
  // The engine's six handlers with no layer extensions: nobody serves FILESCAN.
  ExecRegisterHandlers();
  for (uint16_t slot = 0; slot < 6; ++slot) EXPECT_NE(ExecHandlerFrom(slot), nullptr);
  EXPECT_EQ(ExecHandlerFrom(6), nullptr);
  // With handlers registered but none serving FILESCAN, the result is kStSyntax, not the
  // kStNotAvailable returned when no handler exists.
  EXPECT_EQ(Run("FILESCAN 'a'"), kStSyntax);
  // The utilities' extension serves it, reached through slots 0-4.
  ASSERT_EQ(ExecHandlerExtend(kExecSlotUtils, &Slot5Extension), kOk);
  EXPECT_EQ(Run("FILESCAN 'a','b'"), kOk);
  EXPECT_EQ(seen_.codes, std::vector<uint16_t>{uint16_t{kExecFileScan}});
  // Codes it does not serve go on to the application's slots.
  ExecHandlerSet(9, &Recorder);
  EXPECT_EQ(Run("STATSTEPS 'x'"), kOk);
  EXPECT_EQ(seen_.codes.back(), kExecStatSteps);
  // Slot 16 is refused and nothing is installed; extending slot 6 is out of bounds.
  EXPECT_EQ(ExecHandlerSet(16, &Recorder), nullptr);
  EXPECT_EQ(ExecHandlerExtend(6, &Recorder), kStDataOutBound);
}

TEST_F(ExecChainTest, StatementsThatAreNotAvailable) {
  ExecRegisterHandlers();
  const std::pair<const char*, const char*> cases[] = {
      {"CONNECT", ""}, {"REMOTE", "ExecRunTrans REMOTE"}, {"SHELL", "ExecRunUtils SHELL"}};
  for (auto [statement, incident] : cases) {
    SCOPED_TRACE(statement);
    ErrIncident(0, StrPair{}, false);
    EXPECT_EQ(Run(statement), kStNotAvailable);
    EXPECT_NE(S(ErrIncidentText()).find(incident), std::string::npos);
  }
}

TEST_F(ExecChainTest, DeviceStackLimits) {
  ExecRegisterHandlers();
  // With no device pushed, positioning, printing or ending a device fails out of bounds.
  for (const char* s : {"DLOCATE 1,1", "DPRINT 'x'", "ENDDEVICE"}) {
    SCOPED_TRACE(s);
    EXPECT_EQ(Run(s), kStDataOutBound);
  }
  EXPECT_EQ(ExecDeviceTop(), nullptr);
  // The stack holds seven devices. The top is the last one pushed, 6, and both an eighth DEVICE
  // statement and an eighth push fail.
  for (int i = 0; i < 7; ++i) ASSERT_EQ(ExecDevicePush(std::any(i)), kOk);
  EXPECT_EQ(std::any_cast<int>(*ExecDeviceTop()), 6);
  EXPECT_EQ(Run("DEVICE 'out.txt'"), kStDataOutBound) << "an eighth device";
  EXPECT_EQ(ExecDevicePush(std::any(8)), kStDataOutBound);
  for (int i = 0; i < 7; ++i) ASSERT_EQ(ExecDevicePop(), kOk);
  // Popping past empty fails rather than underflowing.
  EXPECT_EQ(ExecDevicePop(), kStDataOutBound);
}

TEST_F(ExecChainTest, KillSetsStatAndGoesOn) {
  ExecRegisterHandlers();
  Put("old.txt", "x");
  Globals("R=0;A=0;B=0");
  // KILL does not stop the run on failure: _STAT is 0 after a removal and -1 when the file is
  // missing, and R=1 still runs.
  EXPECT_EQ(Run("KILL 'old.txt'\nA=_STAT\nKILL 'old.txt'\nB=_STAT\nR=1"), kOk);
  EXPECT_FALSE(Has("old.txt"));
  EXPECT_EQ(Var("A"), "0");
  EXPECT_EQ(Var("B"), "-1") << "a missing file";
  EXPECT_EQ(Var("R"), "1");
}

TEST_F(ExecChainTest, SystemRunsACommand) {
  ExecRegisterHandlers();
  Globals("A=9;R=0");
  EXPECT_EQ(Run("SYSTEM 'echo hi > out.txt'\nA=_STAT"), kOk);
  EXPECT_EQ(Get("out.txt"), "hi\n");
  EXPECT_EQ(Var("A"), "0");
  Core().exec.shell = "/nonexistent/sh";
  EXPECT_EQ(Run("SYSTEM 'true'\nA=_STAT\nR=1"), kOk);
  // A shell that cannot be started leaves _STAT at 164, the status a missing file gives, and the
  // run goes on.
  EXPECT_EQ(Var("A"), "164");
  EXPECT_EQ(Var("R"), "1") << "the next statement still runs";

  std::string out;
  Core().exec.shell = "/bin/sh";
  // Standard output and standard error both reach the callback in chunks. Returning 0 lets the
  // command carry on.
  EXPECT_EQ(ExecShellCommand(StrOf("printf abc; printf def >&2"), [&](StrPair chunk) -> Status {
              out += chunk.view();
              return 0;
            }),
            kOk);
  EXPECT_EQ(out, "abcdef");
}

TEST_F(ExecChainTest, MessageAndWait) {
  ExecRegisterHandlers();
  Globals("A=9");
  // Without a message-box service the question takes its safe answer, No.
  EXPECT_EQ(Run("MESSAGE 'Sure?','Q'\nA=_STAT\nMESSAGE 'Done'"), kOk);
  EXPECT_EQ(Var("A"), "0");
  // Virtual clock: WAIT 250 moves it from 1000 to 1250, and WAIT 0 adds nothing.
  ClockSetVirtualMonotonic(1000);
  EXPECT_EQ(Run("WAIT 250\nWAIT 0"), kOk);
  EXPECT_EQ(ClockMonotonicMs(), 1250u);
  ClockReset();
  // WAIT with a key text is refused here with kStSyntax.
  EXPECT_EQ(Run("WAIT 'KEY'"), kStSyntax) << "keys are the window layer's";
}

// --- Progress pump and context restore -------------------------------------

int g_pumps = 0;
// The pump runs before each statement here: R=1 and R=2 pass the first two pumps, and the third
// cancels before R=3.
Status CancelOnThirdPump() { return ++g_pumps >= 3 ? Status{kStCancelled} : Status{kOk}; }

TEST_F(ExecProcTest, CancelInTheProgressWindowStopsTheRun) {
  ExecServices sv;
  sv.progress_pump = &CancelOnThirdPump;
  ExecSetServices(sv);
  g_pumps = 0;
  Globals("R=0");
  EXPECT_EQ(Run("R=1\nR=2\nR=3\nR=4"), kStCancelled);
  EXPECT_EQ(Var("R"), "2");
}

// Statements that only pass control on (LOOP, ELSE, ENDIF) leave the pump
// to the statements they lead to; every loop, whatever its shape, still
// pumps each round, so a cancel stops it. The pump here cancels at its
// tenth call: the rounds made tell how often each shape pumps.
int g_pumps_to_cancel = 0;
Status CancelOnTenthPump() { return ++g_pumps_to_cancel >= 10 ? Status{kStCancelled} : Status{kOk}; }

TEST_F(ExecProcTest, EveryLoopPumpsEachRoundAndACancelStopsIt) {
  struct Case {
    const char* shape;
    const char* source;
    const char* rounds;  // N when the tenth pump cancels
  };
  // For DO_WHILE: N=0 pumps once, then two pumps a round. Four rounds reach nine pumps, and the
  // tenth cancels at the fifth DO_WHILE with N still 4. The IF case: 1 + 4×2 = 9, so it stops with
  // N=2.
  const Case cases[] = {
      // N=0 pumps once; then DO_WHILE and N=N+1 once a round.
      {"DO_WHILE ... LOOP", "N=0\nDO_WHILE 1\nN=N+1\nLOOP", "4"},
      {"DO ... LOOP with nothing else", "N=0\nDO\nLOOP", "0"},
      {"DO ... LOOP", "N=0\nDO\nN=N+1\nLOOP", "4"},
      {"GOTO back", "N=0\n:top\nN=N+1\nGOTO top", "4"},
      {"GOTO to itself", "N=0\n:top\nGOTO top", "0"},
      {"DO ... LOOP_WHILE", "N=0\nDO\nN=N+1\nLOOP_WHILE 1", "3"},
      // DO_WHILE, N=N+1, IF, one branch: four a round; ELSE and ENDIF none.
      {"IF ... ELSE ... ENDIF inside", "N=0\nDO_WHILE 1\nN=N+1\nIF N>9999\nA=1\nELSE\nA=2\nENDIF\nLOOP", "2"},
  };
  ExecServices sv;
  sv.progress_pump = &CancelOnTenthPump;
  ExecSetServices(sv);
  for (const Case& c : cases) {
    g_pumps_to_cancel = 0;
    Globals("N=0");
    EXPECT_EQ(Run(c.source), kStCancelled) << c.shape;
    // Exactly ten pumps proves the run stopped at the first cancel, not after more statements.
    EXPECT_EQ(g_pumps_to_cancel, 10) << c.shape;
    EXPECT_EQ(Var("N"), c.rounds) << c.shape;
  }
}

int g_winopen = 0;
int g_scope_restores = 0;
// Closes one pretend window a call, and fails once none are left, so a restore that called it too
// often would show.
Status CloseOneWindow() {
  if (g_winopen == 0) return kStDataOutBound;
  --g_winopen;
  return kOk;
}
// Pops one pretend scope and sets the file count back to what that scope recorded. With no scope
// left it fails with kStInternal.
Status RestoreOneScope() {
  ++g_scope_restores;
  DictState& d = Core().dict;
  if (d.scope_depth == 0) return kStInternal;
  d.file_count = d.scopes[--d.scope_depth].files;
  return kOk;
}

TEST_F(ExecProcTest, ContextRestoredAfterAWholeRun) {
  ExecServices sv;
  sv.winopen_close = &CloseOneWindow;
  sv.struct_scope_restore = &RestoreOneScope;
  ExecSetServices(sv);
  g_winopen = 3;
  g_scope_restores = 0;
  DictState& d = Core().dict;
  d.file_count = 2;
  // A file added without a scope (a loaded dictionary) stays: nothing to pop.
  EXPECT_EQ(ExecRestoreContext(ExecContextMark{0, 1, false}), kOk);
  EXPECT_EQ(g_scope_restores, 0);
  EXPECT_EQ(d.file_count, 2);
  EXPECT_EQ(g_winopen, 0);
  // Two scopes pushed since the mark are popped.
  d.scopes[0].files = 2;
  d.scopes[1].files = 3;
  d.scope_depth = 2;
  d.file_count = 4;
  // Two scopes are popped: the first sets the file count to scopes[1].files=3, the second to
  // scopes[0].files=2.
  EXPECT_EQ(ExecRestoreContext(ExecContextMark{0, 2, false}), kOk);
  EXPECT_EQ(g_scope_restores, 2);
  EXPECT_EQ(d.file_count, 2);
}

}  // namespace
}  // namespace eng::test
