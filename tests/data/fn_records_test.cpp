// The record, file, stream and procedure built-ins and the record statements,
// run through expressions and procedures on the shared fixture.
#include <gtest/gtest.h>

#include <string>

#include "core/builtins/fn_builtins.h"
#include "core/builtins/fn_builtins_detail.h"
#include "core/expr/exp_eval.h"
#include "core/expr/field_access.h"
#include "core/messages/err_register.h"
#include "core/proc/exec_compile.h"
#include "core/proc/exec_handlers.h"
#include "core/proc/exec_keywords.h"
#include "core/proc/exec_run.h"
#include "core/start/hooks.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/store/sys_vars.h"
#include "core/store/var_store.h"
#include "core/text/scratch_arena.h"
#include "data/dict/field_ref.h"
#include "data/dict/record_buffer.h"
#include "data/records/app_start.h"
#include "data/records/fn_records.h"
#include "data/records/record_layer.h"
#include "data/records/record_statements.h"
#include "data/rules/relup_rules.h"
#include "tests/support/data_fixture.h"

namespace eng::test {
namespace {

constexpr int64_t kFailed = -1000000;

// Fixture that wires the record layer into the expression engine and opens the movements and
// totals files with their rules loaded, so each test starts with both rule counters at zero. Tests
// reach files by number (2 is movs, 3 is totales) or by name.
class RecordBuiltinsTest : public DataFixtureTest {
 protected:
  void SetUp() override {
    DataFixtureTest::SetUp();
    // Installation order: variables first, then field access and the built-ins, then the statement
    // handlers before the record statements that are registered on top of them.
    ASSERT_EQ(VarInitSystem(), kOk);
    DataInstallFieldAccess();
    FnInstallValueBuiltins();
    DataInstallRecordBuiltins();
    ExecRegisterHandlers();
    DataInstallRecordStatements();
    ASSERT_EQ(DynStrSet(sl::kSettings, sl::kIdentity, StrOf("PLMRQV13:Norvique")), kOk);
    // Movements keep T; any rule on the totals file counts in N.
    Put("PLRELUP.DAT", "0200T=T+_SGN*AMT{2}\r\n0300N=N+1\r\n");
    // Each file is opened in mode 0, where status 0 or 2 both count as open, and then its
    // relational-update rules are loaded from PLRELUP.DAT, which must already be written.
    for (uint16_t f : {fx::kMovs, fx::kTotales}) {
      Status open = DataFileOpen(f, 0);
      ASSERT_TRUE(open == 0 || open == 2) << open;
      ASSERT_EQ(RelUpdLoad(f, StrOf("")), kOk);
    }
    // Runs before T and N are assigned, so the assignment below finds the file-number variables in
    // place.
    ASSERT_EQ(ExpFileNumberVars(), kOk);
    // The counters start at zero here, so every expected T or N in a test is the sum of that
    // test's own rule runs.
    ASSERT_EQ(ExpExecute(StrOf("T=0;N=0")), kOk);
  }
  void TearDown() override {
    // The dialog and field access are process-wide installs; clearing them keeps one test's dialog
    // or provider from reaching the next test.
    DataSetFileDialog(nullptr);
    FieldAccessInstall(nullptr);
    DataFixtureTest::TearDown();
  }

  // The value of a numeric expression, or kFailed - status.
  static int64_t Num(const std::string& expr) {
    // The scope releases the evaluator's scratch values when Num returns, so the result must be
    // read out of ScratchTop before then.
    ScratchScope scope;
    Status s = ExpEvalText(StrOf(expr));
    // Error statuses map to distinct values below kFailed, so a test can expect a specific status
    // as kFailed - kStSyntax and the like.
    if (s >= kStFirstError) return kFailed - s;
    // Status 1 has no value to read, so it maps to kFailed itself.
    if (s == 1) return kFailed;
    return fn::WholeOf(ScratchTop());
  }
  static std::string Text(const std::string& expr) {
    ScratchScope scope;
    // The text is turned into a std::string while the scratch scope still holds it.
    return S(ExpEvalStr(StrOf(expr)));
  }
  static Status Eval(const std::string& expr) {
    ScratchScope scope;
    return ExpEvalText(StrOf(expr));
  }
  static Status Exec(const std::string& list) {
    ScratchScope scope;
    return ExpExecute(StrOf(list));
  }
  Status Run(const std::string& source) {
    // Every run overwrites s.prx, so each call runs only the source it was given.
    Put("s.prx", source);
    return ExecRunMenuProc(StrOf("s.prx"), nullptr);
  }
  // A total's record on disk by its key, "<none>" when absent.
  static std::string TotalCodeOf(const std::string& code) {
    ScratchScope scope;
    // Locates by key 1 in mode 0; any nonzero status counts as absent, and on success field 1 of
    // the current buffer holds the key padded to its width.
    if (DataFileLocate(fx::kTotales, 1, StrOf(code), 0) != 0) return "<none>";
    return S(BufFieldText(fx::kTotales, 1, kBufCurrent));
  }
};

TEST_F(RecordBuiltinsTest, FileFindAddsOnlyWithFlag4AndRunsNoRules) {
  // Without flag 4 a missing key returns 2, the same code that IER(3) reports for the file
  // afterwards.
  EXPECT_EQ(Num("FILEFIND('X99';3;1)"), 2);
  EXPECT_EQ(Num("FN#FLEN('totales')"), 0) << "nothing added without flag 4";
  EXPECT_EQ(Num("IER(3)"), 2);

  // With flag 4 the missing key is added and the call returns 0; the code comes back padded to 10
  // characters.
  EXPECT_EQ(Num("FILEFIND('X99';3;1;4)"), 0);
  EXPECT_EQ(Num("FN#FLEN('totales')"), 1);
  EXPECT_EQ(TotalCodeOf("X99"), "X99       ");
  EXPECT_EQ(Num("N"), 0) << "the add bypasses the relational-update rules";

  // Found: read, nothing added.
  EXPECT_EQ(Num("FILEFIND('X99';3;1;4)"), 0);
  EXPECT_EQ(Num("FN#FLEN(3)"), 1);
  // A value sorting between two keys is not found either: added too.
  ASSERT_EQ(Num("FILEFIND('ZZ';3;1;5)"), 0);
  EXPECT_EQ(Num("FILEFIND('M';3;1;5)"), 0);
  EXPECT_EQ(Num("FN#FLEN('totales')"), 3);
  EXPECT_EQ(TotalCodeOf("M"), "M         ");
  // An empty value adds nothing.
  EXPECT_EQ(Num("FILEFIND('';3;1;4)"), 1);
  EXPECT_EQ(Num("FN#FLEN('totales')"), 3);
  // A closed file counts what its record file holds.
  ASSERT_EQ(DataFileClose(fx::kTotales), kOk);
  // The name is matched regardless of case ('TOTALES' as well as 'totales').
  EXPECT_EQ(Num("FN#FLEN('TOTALES')"), 3);
}

TEST_F(RecordBuiltinsTest, FileFindFlag8MovesFirstThenNextWithinTheBound) {
  // Three records are added first: A1, A2 and B1.
  for (const char* code : {"A1", "A2", "B1"}) ASSERT_EQ(Num(std::string("FILEFIND('") + code + "';3;1;5)"), 0);
  // Flag 8 lands on A2, the record after the first one found from 'A', as the test name says.
  EXPECT_EQ(Num("FILEFIND('A';3;1;8)"), 0);
  EXPECT_EQ(Text("CODE{3}"), "A2        ");
  // With bound '0' the first record found, A1, already lies beyond it, so 2 is returned.
  EXPECT_EQ(Num("FILEFIND('0';3;1;8)"), 2) << "the first record's key passed the bound";
  // A closed file is a failure of the expression.
  ASSERT_EQ(DataFileClose(fx::kTotales), kOk);
  // Once the file is closed, FILEFIND is no longer a not-found result but a failure status.
  EXPECT_EQ(Num("FILEFIND('A1';3;1)"), kFailed - kStFileNotInit);
}

TEST_F(RecordBuiltinsTest, FileLocateMovesAndDeletesWithoutRules) {
  // Both RC_INSERT forms, a quoted spec and a file number with an empty second argument, add
  // through the rules: 10 + 7 gives T = 17.
  ASSERT_EQ(Run("FILELOCATE('NEW';2)\nCODE{2}='A'\nN_LINE{2}=1\nAMT{2}=10\nRC_INSERT '2'\n"
                "FILELOCATE('NEW';2)\nCODE{2}='B'\nN_LINE{2}=1\nAMT{2}=7\nRC_INSERT 2,''\n"),
            kOk)
      << S(ErrIncidentText());
  EXPECT_EQ(Num("T"), 17);
  // With the current file set to movs, FILELOCATE without a file argument works on it.
  SysVarSet(kVarCurFil, fx::kMovs);
  EXPECT_EQ(Num("FILELOCATE('TOP')"), 0);
  EXPECT_EQ(Text("CODE{2}"), "A         ");
  EXPECT_EQ(Num("FILELOCATE('next')"), 0) << "a synonym";
  EXPECT_EQ(Text("CODE{2}"), "B         ");
  // Past the last record the move returns 2.
  EXPECT_EQ(Num("FILELOCATE('NXT')"), 2) << "past the last record";
  EXPECT_EQ(Num("FILELOCATE('TOP';2)"), 0);
  // An unknown word is a syntax failure of the whole expression.
  EXPECT_EQ(Num("FILELOCATE('BOGUS';2)"), kFailed - kStSyntax);
  EXPECT_EQ(Text("CODE{2}"), "A         ") << "a refused word leaves the buffer alone";
  EXPECT_EQ(Num("FILELOCATE('BOT';2)"), 0);
  // The buffer was moved to the last record (B) first, so the delete removes B and leaves A alone
  // in the file.
  EXPECT_EQ(Num("FILELOCATE('DEL';2)"), 0);
  EXPECT_EQ(Num("FN#FLEN('movs')"), 1);
  EXPECT_EQ(Num("T"), 17) << "the delete runs no rule";
  EXPECT_EQ(Num("FILELOCATE('TOP';2)"), 0);
  EXPECT_EQ(Text("CODE{2}"), "A         ");
}

TEST_F(RecordBuiltinsTest, RecordStatementsKeepARuleTotalRight) {
  // Add, rewrite and delete through the hooked write, with KEY$ and FILEFIND.
  // K$ and R belong to the test, so that they outlive each run's variables.
  ASSERT_EQ(Exec("K$='';R=9"), 0);
  // The file is named as movs in both FILELOCATE and the RC_INSERT spec; K$ captures A's key while
  // A is still in the buffer.
  ASSERT_EQ(Run("FILELOCATE('NEW';movs)\nCODE{2}='A'\nN_LINE{2}=1\nAMT{2}=10\nRC_INSERT 'movs,1'\n"
                "K$=KEY$(2)\nFILELOCATE('NEW';2)\nCODE{2}='B'\nN_LINE{2}=1\nAMT{2}=7\nRC_INSERT '2'\n"),
            kOk)
      << S(ErrIncidentText());
  EXPECT_EQ(Num("T"), 17);
  // The rewrite takes 10 back over the saved copy and adds 25: 17 - 10 + 25 = 32.
  ASSERT_EQ(Run("R=FILEFIND(K$;2;1)\nAMT{2}=25\nRC_WRITE '2'\n"), kOk) << S(ErrIncidentText());
  EXPECT_EQ(Num("R"), 0);
  EXPECT_EQ(Num("T"), 32) << "-10 over the old record, +25 over the new";
  EXPECT_EQ(Num("FILEFIND(K$;2;1)"), 0);
  EXPECT_EQ(Text("AMT{2}"), "25");
  // Deleting A removes its 25, so T goes from 32 to 7.
  ASSERT_EQ(Run("FILEFIND(K$;2;1)\nRC_DELETE '2'\n"), kOk);
  EXPECT_EQ(Num("T"), 7);
  EXPECT_EQ(Num("FN#FLEN('movs')"), 1);
  EXPECT_EQ(Num("FILEFIND(K$;2;1)"), 1) << "gone: the value now stands before B";
  // RC_INSERT is the plain add: a key that exists is added once more.
  EXPECT_EQ(Run("FILELOCATE('NEW';2)\nCODE{2}='B'\nN_LINE{2}=1\nAMT{2}=99\nRC_INSERT '2'\n"), kOk)
      << S(ErrIncidentText());
  EXPECT_EQ(Num("FN#FLEN('movs')"), 2);
}

TEST_F(RecordBuiltinsTest, RcUpdateIsNotAvailableAndBadSpecsFail) {
  // RC_UPDATE fails with kStLowFailure; the run stops there.
  EXPECT_EQ(Run("RC_UPDATE 2,1,'AMT{2}=0'\nX=1\n"), kStLowFailure);
  // An unbalanced spec fails with some error status; only the range of the status is checked.
  EXPECT_GE(Run("RC_INSERT '(2'\n"), kStFirstError);
  // A text-valued spec where a file number is needed gives kStIncompatibleTypes.
  EXPECT_EQ(Run("RC_INSERT 'FN$CHRS(65)'\n"), kStIncompatibleTypes);
}

TEST_F(RecordBuiltinsTest, FileRelFetchesAndCreatesRelatedRecords) {
  ASSERT_EQ(Run("FILELOCATE('NEW';2)\nCODE{2}='A'\nN_LINE{2}=1\nAMT{2}=10\nRC_INSERT '2'\n"), kOk);
  // movs 3R1K1=CODE{}: the total of the line's code, created with flag 4 and
  // updated by the raw statements that follow the fourth argument.
  EXPECT_EQ(Num("FILEREL(2;3;1;4;TOTAL{3}=TOTAL{3}+AMT{2})"), 0);
  EXPECT_EQ(SysVarGet(kVarRelRes), 4);
  EXPECT_EQ(TotalCodeOf("A"), "A         ");
  EXPECT_EQ(Text("TOTAL{3}"), "10");
  // Statements run in order on the existing total: 10 + 10 = 20, then 20 * 2 = 40, and there is
  // still only one total record.
  EXPECT_EQ(Num("FILEREL(2;3;1;4;TOTAL{3}=TOTAL{3}+AMT{2};TOTAL{3}=TOTAL{3}*2)"), 0);
  EXPECT_EQ(Text("TOTAL{3}"), "40");
  EXPECT_EQ(Num("FN#FLEN(3)"), 1);
  EXPECT_EQ(Num("FILEREL(2;3;9)"), kFailed - kStDataError) << "no such relation";
}

TEST_F(RecordBuiltinsTest, FileRelAdjustsItsFlagsAndLeavesScansToHook3) {
  // Static storage lets the lambda stay captureless, which it must be to convert to the hook's
  // function-pointer type.
  static uint16_t seen;
  static std::string statements;
  // The hook returns 7 only for movs to totals by relation 1, so a result of 7 proves the call
  // went through the hook.
  HookSetFn(static_cast<HookRelFetchFn>([](uint16_t a, uint16_t b, uint16_t c, uint16_t flags, StrPair text) -> Status {
              seen = flags;
              statements = text.str();
              return a == 2 && b == 3 && c == 1 ? Status{7} : Status{kStDataError};
            }),
            kHookRelFetch);
  // _UPSTAT carries bit 4 here; the cases below rely on it to route flag-4 fetches to the hook.
  SysVarSet(kVarUpStat, 1 | 4);
  struct Case {
    const char* expr;
    int16_t last_key;
    uint16_t flags;
  };
  // Observed flag adjustments: flag 6 reaches the hook as 5 when _LASTKEY is 0 and as 7 when it is
  // 23 or 29; flag 22 arrives as 0x17.
  for (const Case& c : {Case{"FILEREL(2;3;1;6;X=1)", 0, 5}, Case{"FILEREL(2;3;1;6;X=1)", 23, 7},
                        Case{"FILEREL(2;3;1;6;X=1)", 29, 7}, Case{"FILEREL(2;3;1;22;X=1)", 0, 0x17}}) {
    SysVarSet(kVarLastKey, c.last_key);
    seen = 0;
    EXPECT_EQ(Num(c.expr), 7) << c.expr;
    EXPECT_EQ(seen, c.flags) << c.expr << " _LASTKEY " << c.last_key;
    EXPECT_EQ(statements, "X=1");
  }
  // Without flag 4, or outside statistics steps, the fetch is the data layer's.
  seen = 0;
  // Flags 2 lack bit 4, so the data layer answers 2 for the missing total and the hook is never
  // called.
  EXPECT_EQ(Num("FILEREL(2;3;1;2)"), 2);
  EXPECT_EQ(seen, 0);
  // With bit 4 dropped from _UPSTAT, even flag 4 stays with the data layer.
  SysVarSet(kVarUpStat, 1);
  EXPECT_EQ(Num("FILEREL(2;3;1;4)"), 0);
  EXPECT_EQ(seen, 0);
  EXPECT_EQ(SysVarGet(kVarRelRes), 4) << "the data layer created the total";
}

TEST_F(RecordBuiltinsTest, KeyAndIerReadTheBuffersAndControlBlocks) {
  EXPECT_EQ(SysVarGet(kVarCurFil), 0);
  EXPECT_EQ(Text("KEY$()"), "");
  // With no current file, IER() fails as out of bounds, while KEY$() just yields empty text.
  EXPECT_EQ(Num("IER()"), kFailed - kStDataOutBound);
  ASSERT_EQ(Num("FILEFIND('A1';3;1;5)"), 0);
  SysVarSet(kVarCurFil, fx::kMovs);
  EXPECT_EQ(Text("KEY$(3)"), "A1        ");
  EXPECT_EQ(Num("IER(3)"), 0);
  // The bare IER() reads movs' block because movs is the current file, not the totals file just
  // searched.
  EXPECT_EQ(Num("IER()"), 2) << "the current file's block";
  // Parts: movs key 1 is CODE + N_LINE; the first part alone; the saved copy.
  ASSERT_EQ(Exec("FILELOCATE('NEW';2);CODE{2}='Q';N_LINE{2}=4"), 0);
  // CODE is 10 characters left-aligned and N_LINE is 3 characters right-aligned.
  const std::string code = "Q" + std::string(9, ' '), line = "  4";
  EXPECT_EQ(Text("KEY$(2;1)"), code + line);
  // The extra arguments 1;1 select the first key part alone, the code.
  EXPECT_EQ(Text("KEY$(2;1;1;1)"), code);
  EXPECT_EQ(Text("KEY$(2;2;1)"), std::string(8, ' ') + code + line) << "key 2 is DATE + CODE + N_LINE";
  // Part selector 2 reads the saved copy, which nothing has filled since NEW, so it is 13 blanks.
  EXPECT_EQ(Text("KEY$(2;1;2)"), std::string(13, ' ')) << "the saved copy is still blank";
  // Selector 3 is refused with a syntax failure.
  EXPECT_EQ(Num("KEY$(2;1;3)"), kFailed - kStSyntax);
}

TEST_F(RecordBuiltinsTest, FldsReadsFieldsVariablesAndScreenFields) {
  ASSERT_EQ(Exec("FILELOCATE('NEW';3);CODE{3}='K1';X$='text';N#=2"), 0);
  EXPECT_EQ(Text("FN$FLDS(CODE{3})"), "K1        ");
  EXPECT_EQ(Text("FN$FLDS(CODE{3};2)"), "          ");
  // The part argument is evaluated: N# is 2, so this matches the literal part 2 above.
  EXPECT_EQ(Text("FN$FLDS(CODE{3};N#)"), "          ") << "the part is evaluated";
  EXPECT_EQ(Text("FN$FLDS(X$)"), "text");
  EXPECT_EQ(Text("FN$FLDS(FN$CHRS(66))"), "B");
  EXPECT_EQ(Num("FN$FLDS(N#)"), 2) << "a number stays a number";
  // A bare name that is neither field nor variable is a syntax error while no field provider is
  // installed.
  EXPECT_EQ(Eval("FN$FLDS(SCREENNAME)"), kStSyntax);
  EXPECT_EQ(Eval("FN$FLDS(NOFIELD{3})"), kStSyntax);
  // The provider receives the name and mode; the result shows the mode 2 was passed through.
  HookSetFn(static_cast<HookFieldProviderFn>([](StrPair name, uint16_t mode, StrPair) -> StrPair {
              return ScratchText(name.str() + "/" + std::to_string(mode));
            }),
            kHookFieldProvider);
  EXPECT_EQ(Text("FN$FLDS(SCREENNAME;2)"), "SCREENNAME/2");
}

TEST_F(RecordBuiltinsTest, ReadWriteAndStreams) {
  // Mode -3 writes the whole file; the text's CR LF is kept verbatim.
  EXPECT_EQ(Num("WRITE('t.txt';-3;'L1'+FN$CHRS(13)+FN$CHRS(10)+'L2')"), 0);
  EXPECT_EQ(Get("t.txt"), "L1\r\nL2");
  EXPECT_EQ(Num("WRITE('t.txt';-1;'!')"), 0) << "appended at the end";
  EXPECT_EQ(Text("READ$('t.txt')"), "L1\r\nL2!");
  // The offset is zero-based: in "L1\r\nL2!" offset 4 is L, so length 2 gives "L2".
  EXPECT_EQ(Text("READ$('t.txt';4;2)"), "L2");
  EXPECT_EQ(Text("READ$('missing.txt')"), "");
  // FN#FLEN of a text file is its byte count, 7 here.
  EXPECT_EQ(Num("FN#FLEN('t.txt')"), 7);
  EXPECT_EQ(Num("FN#FLEN('missing.txt')"), 0);
  EXPECT_EQ(Eval("WRITE(;0;'x')"), kStSyntax) << "no destination";
  EXPECT_EQ(Eval("WRITE('t.txt';0)"), kStSyntax) << "exactly three arguments";

  // Mode 8 opens a read stream; the handle it returns is a number of at least 3.
  ASSERT_EQ(Exec("S=FILESEL('t.txt';8)"), 0);
  const int64_t stream = Num("S");
  ASSERT_GE(stream, 3);
  // A -1 read returns the next line without its CR LF.
  EXPECT_EQ(Text("READ$(S;-1)"), "L1");
  // A length-0 read at -1 peeks: it returns empty text until the end, then the same character as
  // FN$CHRS(26).
  EXPECT_EQ(Text("READ$(S;-1;0)"), "") << "not at the end yet";
  EXPECT_EQ(Text("READ$(S;-1)"), "L2!");
  EXPECT_EQ(Text("READ$(S;0;0)"), std::string(1, '\x1a'));
  EXPECT_EQ(Text("READ$(S;-1)"), "") << "the end is the empty text, no failure";
  // Position 0 returns to the start and reads the first line.
  EXPECT_EQ(Text("READ$(S;0)"), "L1") << "position 0 is the start of the file";
  // FILESEL with a handle closes that stream.
  EXPECT_EQ(Num("FILESEL(S)"), 0);
  EXPECT_EQ(Text("READ$(S;-1;0)"), "") << "a closed stream";
  EXPECT_EQ(Num("FILESEL('nofolder/x.txt';8)"), kFailed - kStLowFailure);

  ASSERT_EQ(Exec("S=FILESEL('w.txt';2)"), 0);
  const int64_t out = Num("S");
  ASSERT_GE(out, 3);
  // Both appends return 0, so their sum does too.
  EXPECT_EQ(Num("WRITE(S;-1;'ab')+WRITE(S;-1;'cd')"), 0);
  // Position 0 writes over the first byte: "abcd" becomes "Xbcd".
  EXPECT_EQ(Num("WRITE(S;0;'X')"), 0);
  EXPECT_EQ(Num("FILESEL(S)"), 0);
  EXPECT_EQ(Get("w.txt"), "Xbcd");
}

TEST_F(RecordBuiltinsTest, ProcedureReadsAStreamToItsEndAndStoresEachLine) {
  Put("lines.txt", "C1;Ana\r\nC2;Bruno\r\nC1;Ana Maria\r\n");
  // Opening clientes in mode 8 is expected to return 2.
  ASSERT_EQ(DataFileOpen(fx::kClientes, 8), 2);
  ASSERT_EQ(Exec("N=0"), 0);
  // Each line: the customer found or added, its name written with the hooked write.
  ASSERT_EQ(Run("S=FILESEL('lines.txt';8)\n"
                "DO_UNTIL READ$(S;-1;0)==FN$CHRS(26)\n"
                "L$=READ$(S;-1)\n"
                "FILEFIND(FN$PARM(L$;1;59);1;1;5)\n"
                "NAME{1}=FN$PARM(L$;2;59)\n"
                "RC_WRITE '1'\n"
                "N=N+1\n"
                "LOOP\n"
                "FILESEL(S)\n"
                "WRITE('count.txt';-3;'records: '+FN$CHRS(48+FN#FLEN('clientes')))\n"),
            kOk)
      << S(ErrIncidentText());
  EXPECT_EQ(Num("N"), 3);
  EXPECT_EQ(Get("count.txt"), "records: 2");
  ScratchScope scope;
  ASSERT_EQ(DataFileLocate(fx::kClientes, 1, StrOf("C1"), 0), 0);
  // The second C1 line's name replaced the first; NAME is padded to 30 characters.
  EXPECT_EQ(S(BufFieldText(fx::kClientes, 2, kBufCurrent)), "Ana Maria" + std::string(21, ' '));
  ASSERT_EQ(DataFileLocate(fx::kClientes, 1, StrOf("C2"), 0), 0);
  EXPECT_EQ(S(BufFieldText(fx::kClientes, 2, kBufCurrent)), "Bruno" + std::string(25, ' '));
}

TEST_F(RecordBuiltinsTest, WriteAndExecParameterFiles) {
  Put("p.dat", "A=5;C=2");
  // Mode -2 merges assignments into the parameter file and runs it: A is replaced, B$ is added,
  // and C keeps its value.
  EXPECT_EQ(Num("WRITE('p.dat';-2;\"A=1,B$='x'\")"), 0);
  EXPECT_EQ(Num("A"), 1);
  EXPECT_EQ(Text("B$"), "x");
  EXPECT_EQ(Num("C"), 2);
  ASSERT_EQ(Exec("A=9;C=9"), 0);
  // EXEC$ runs the file again and yields empty text, restoring A and C from the file.
  EXPECT_EQ(Text("EXEC$('p.dat')"), "");
  EXPECT_EQ(Num("A"), 1) << "the file is executed again";
  EXPECT_EQ(Num("C"), 2);
  EXPECT_EQ(Eval("EXEC$('none.dat')"), kStFileNotFound);
}

TEST_F(RecordBuiltinsTest, ExecRunsAProcedureEntryThroughHook1) {
  Put("f.prx", "DEF_FN TOTAL\nX=3\nX*14\nEND\nDEF_FN NAME\n'abc'\n");
  // The statement handlers registered at the start bring hook 1: an entry
  // runs before any procedure has been compiled (a window's statements may
  // be the first to call one).
  const uint16_t depth = DynStrCount(sl::kReturnBuffer);
  // The TOTAL entry evaluates 3 * 14, and the number comes back as text with two decimals.
  EXPECT_EQ(Text("EXEC$('f.prx';'TOTAL')"), "42.00");
  EXPECT_EQ(Text("EXEC$('f.prx';'NAME')+'!'"), "abc!");
  // The entry's value goes through the return buffer and is popped again, so its depth is
  // unchanged.
  EXPECT_EQ(DynStrCount(sl::kReturnBuffer), depth) << "the value is popped";
  EXPECT_EQ(Eval("EXEC$('f.prx';'NOSUCH')"), kStSyntax);
  EXPECT_EQ(DynStrCount(sl::kReturnBuffer), depth);
  // Without hook 1 no procedure is reached.
  HookSetFn(static_cast<HookExecFunctionFn>(nullptr), kHookExecFunction);
  // With hook 1 cleared, the call is not available and the incident text names EXEC$().
  EXPECT_EQ(Eval("EXEC$('f.prx';'TOTAL')"), kStNotAvailable);
  EXPECT_NE(S(ErrIncidentText()).find("EXEC$()"), std::string::npos);
}

TEST_F(RecordBuiltinsTest, FileSelAndFileSelectApplyOpenStates) {
  EXPECT_EQ(Num("FILESEL('clientes')"), 0);
  // Selecting by name sets open flags 8 and makes the file current.
  EXPECT_EQ(DataFileCtrl(fx::kClientes).open_flags, 8) << "read-write and current";
  EXPECT_EQ(SysVarGet(kVarCurFil), fx::kClientes);
  // RESTORE resets the open state to flags 0.
  EXPECT_EQ(Num("FILESEL('RESTORE')"), 0);
  EXPECT_EQ(DataFileCtrl(fx::kClientes).open_flags, 0);
  EXPECT_EQ(Num("FILESEL('nofile')"), kFailed - kStFileOpening);

  // The procedure sees params open; after the run its flags are back to 0.
  EXPECT_EQ(Run("FILESELECT 'params'\nR=FN#FLEN('params')\n"), kOk) << S(ErrIncidentText());
  EXPECT_EQ(Num("R"), 0);
  EXPECT_EQ(DataFileCtrl(fx::kParams).open_flags, 0) << "the run restored the open state";
  EXPECT_EQ(Run("FILESELECT 'nofile'\n"), kStFileOpening);
}

TEST_F(RecordBuiltinsTest, FileSelectDialogGoesThroughTheInstalledService) {
  // With no dialog service installed, the statement is not available.
  EXPECT_EQ(Run("FILESELECT 3,0\n"), kStNotAvailable);
  DataSetFileDialog([](uint16_t kind, uint16_t flags, std::string* chosen) -> Status {
    // Kind 9 simulates the user cancelling; other kinds return a name built from kind and flags.
    if (kind == 9) return kStCancelled;
    *chosen = "K" + std::to_string(kind) + "F" + std::to_string(flags) + ".PRX";
    return kOk;
  });
  ASSERT_EQ(DynStrCount(sl::kReturnBuffer), 0);
  EXPECT_EQ(Run("FILESELECT 3,2\n"), kOk);
  EXPECT_EQ(S(DynStrTop(sl::kReturnBuffer)), "K3F2.PRX") << "pushed onto the empty list";
  // A single argument leaves the flags at 0; the dialog's name replaces the top element rather
  // than adding one.
  EXPECT_EQ(Run("FILESELECT '4'\n"), kOk);
  EXPECT_EQ(DynStrCount(sl::kReturnBuffer), 1);
  EXPECT_EQ(S(DynStrTop(sl::kReturnBuffer)), "K4F0.PRX") << "the top element replaced";
  // A cancel stops the run with kStCancelled and leaves the return buffer's top as it was.
  EXPECT_EQ(Run("FILESELECT 9,0\nX=1\n"), kStCancelled);
  EXPECT_EQ(S(DynStrTop(sl::kReturnBuffer)), "K4F0.PRX");
  // The statistics statements are served too: an unknown sub-command, and
  // steps without the window layer.
  EXPECT_EQ(Run("FILESCAN 'a','b','c','d','e'\n"), kStDataError);
  EXPECT_EQ(Run("STATSTEPS 'x'\n"), kStNotAvailable);
}

// Runs without the fixture: it resets the core, starts the application core from a start line, and
// checks that start-up itself installs the record built-ins and statements.
TEST(RecordBuiltinsStartTest, StartUpInstallsTheBuiltinsAndStatements) {
  CoreRuntimeReset();
  MemSetLimits(kArenaProgramKb, 0xFFFF);
  ASSERT_EQ(AppInitCore(kStartLineText, StrOf("\"/p/prog\""), nullptr), kOk);
  for (uint16_t n : {kFnFlen, kFnFileFind, kFnFileLocate, kFnFileSel, kFnRead, kFnWrite, kFnFlds, kFnKey,
                     kFnIer, kFnExec})
    EXPECT_TRUE(FnBuiltinInstalled(n)) << n;
  EXPECT_NE(ExecGetServices().struct_scope_restore, nullptr);
  ExecArgs args;
  // RC_UPDATE reached straight through the records entry gives kStLowFailure, the same result as
  // from a procedure.
  EXPECT_EQ(ExecRunRecords(kExecRcUpdate, args), kStLowFailure) << "served by the data layer";
  // The field access install and core state are cleared so later tests start clean.
  FieldAccessInstall(nullptr);
  CoreRuntimeReset();
}

}  // namespace
}  // namespace eng::test
