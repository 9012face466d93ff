#include "data/trans/trans_loop.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "core/messages/err_register.h"
#include "core/proc/exec_handlers.h"
#include "core/proc/exec_run.h"
#include "core/start/hooks.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "core/store/var_store.h"
#include "data/records/record_statements.h"
#include "tests/data/trans_fixture.h"

namespace eng::test {
namespace {

using V = std::vector<std::string>;

class TransLoopTest : public TransTest {
 protected:
  // CODE|NAME|CITY of every customer, blanks trimmed.
  V Customers() {
    V out;
    auto trim = [](std::string s) { return s.erase(s.find_last_not_of(' ') + 1); };
    for (const std::string& r : Records(fx::kClientes))
      out.push_back(trim(r.substr(0, 10)) + "|" + trim(r.substr(10, 30)) + "|" + trim(r.substr(40, 20)));
    return out;
  }
  // Files other than the fixture's, the inputs and the log: what a run left.
  V TempFiles() {
    V out;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      const std::string ext = e.path().extension().string();
      if (ext == ".TMP" || ext == ".tmp" || ext == ".new") out.push_back(e.path().filename().string());
    }
    return out;
  }
  static Status RunNonBatch(uint16_t f, const std::string& name, uint16_t mode,
                            const std::vector<std::pair<uint16_t, std::string>>& parms = {}) {
    TransParmsClear();
    TransParmSet(kTpFile, std::to_string(f));
    for (const auto& [n, v] : parms) TransParmSet(n, v);
    return TransRun(name, 0xFFFF, mode, nullptr, nullptr);
  }
};

// Bad import records: each refused with a log line; batch mode imports the
// rest and answers 126 (163 when none is left), otherwise the run stops and
// nothing is added. Either way the answer says how many and why.
TEST_F(TransLoopTest, BadImportRecordsAreRefusedAndLogged) {
  const std::string good = "\"GOOD\",\"Good name\",\"Leon\"\r\n";
  const std::string seq_good = std::string("GOOD      ") + std::string(30 + 20, ' ') + "\r\n";
  struct Case {
    const char* what;
    uint16_t mode;
    std::string input;
    Status batch_status;     // status of the batch run
    size_t batch_imported;   // records imported by the batch run
    size_t refused;          // log lines
    Status stop_status;      // status of the same import outside batch mode
  };
  const Case cases[] = {
      {"over-long line", 21, std::string("LONG") + std::string(70, 'x') + "\r\n" + seq_good, kStBadData, 1, 1,
       kStStringTooLong},
      {"too few values", 53, "\"ANA\",\"Ana\"\r\n" + good, kStBadData, 1, 1, kStDataError},
      {"too many values", 53, "\"ANA\",\"Ana\",\"Lugo\",\"x\"\r\n" + good, kStBadData, 1, 1, kStDataError},
      {"quote inside a value", 53, "\"AN\"A\",\"Ana\",\"Lugo\"\r\n" + good, kStBadData, 1, 1, kStDataError},
      // Outside quotes a line holds no control byte and no byte without a
      // character (inside them any byte is the value's own).
      {"control byte in a line", 21, "A\x01A" + seq_good.substr(3) + seq_good, kStBadData, 1, 1, kStDataError},
      {"control byte outside quotes", 53, "\"ANA\",A\x01na,\"Lugo\"\r\n" + good, kStBadData, 1, 1, kStDataError},
      {"byte without a character", 53, "\"ANA\",A\x81na,\"Lugo\"\r\n" + good, kStBadData, 1, 1,
       kStDataError},
      {"value longer than its field", 53, "\"ANA\",\"" + std::string(31, 'n') + "\",\"Lugo\"\r\n" + good,
       kStBadData, 1, 1, kStStringTooLong},
      {"two bad, one good", 53, "\"A\"x\r\n" + good + "1,2\r\n", kStBadData, 1, 2, kStDataError},
      {"a quote that never closes", 53, good + "\"ANA\",\"Ana\r\nLugo\r\n", kStBadData, 1, 1, kStDataError},
      {"every record bad", 53, "\"A\"x\r\n1,2\r\n", kStDataError, 0, 2, kStDataError},
      {"partial relative record", 5, std::string(60, 'R') + "SHORT", kStBadData, 1, 1, kStFileIo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put("in.txt", c.input);
    Empty(fx::kClientes);
    std::filesystem::remove("trans.log");
    ErrSetLast(0, 0, 0, 0);
    EXPECT_EQ(Run(fx::kClientes, "in.txt", c.mode), c.batch_status);
    EXPECT_EQ(Records(fx::kClientes).size(), c.batch_imported);
    const V lines = LogLines();
    EXPECT_EQ(lines.size(), c.refused);
    for (const std::string& l : lines) EXPECT_EQ(l.rfind("Import in.txt registro ", 0), 0u) << l;
    const std::string said = Incident();
    EXPECT_NE(said.find("in.txt: " + std::to_string(c.refused) + " registro"), std::string::npos) << said;
    EXPECT_NE(said.find(c.batch_imported ? "1 importado;" : "ninguno importado"), std::string::npos) << said;
    EXPECT_NE(said.find("el primero: registro "), std::string::npos) << said;
    Empty(fx::kClientes);
    EXPECT_EQ(RunNonBatch(fx::kClientes, "in.txt", c.mode), c.stop_status);
    EXPECT_EQ(Records(fx::kClientes).size(), 0u);
    EXPECT_EQ(Incident().rfind("in.txt: registro ", 0), 0u) << Incident();
    EXPECT_EQ(TempFiles(), V{}) << "the collected records' file is removed";
  }
  // Nothing to import is no refusal.
  Put("in.txt", "");
  EXPECT_EQ(Run(fx::kClientes, "in.txt", 53), kStNoData);
}

// Sequential lines shorter than the record (an editor cut their blanks)
// are read as if the blanks were there.
TEST_F(TransLoopTest, ShortSequentialLinesAreFilledWithBlanks) {
  Put("in.txt", "ANA\r\nBETO      Beto Ruiz\r\nCARLA     Carla Gomez                   Soria\r\n");
  EXPECT_EQ(Run(fx::kClientes, "in.txt", 21), kOk);
  EXPECT_EQ(Customers(), (V{"ANA||", "BETO|Beto Ruiz|", "CARLA|Carla Gomez|Soria"}));
  Empty(fx::kClientes);
  EXPECT_EQ(Run(fx::kClientes, "in.txt", 21, {{kTpStruct, "10;CODE{},30;NAME{}"}}), kOk);
  EXPECT_EQ(Customers(), (V{"ANA||", "BETO|Beto Ruiz|", "CARLA|Carla Gomez|"}));
}

// A replace import (DELETING) builds the new records beside the file and
// puts them in its place only when the run succeeded: one whose every
// record is refused, one stopped at a bad record, and one refused because
// another program holds the file all leave the file byte for byte as it was.
TEST_F(TransLoopTest, AReplaceImportThatFailsLeavesTheFileAsItWas) {
  AddCustomers();
  const DataFileNames names = DictDataFileNames(fx::kClientes);
  const std::string records = Get(names.records), index = Get(names.index);
  auto unchanged = [&](const char* what) {
    EXPECT_EQ(Get(names.records), records) << what;
    EXPECT_EQ(Get(names.index), index) << what;
    EXPECT_EQ(TempFiles(), V{}) << what;
  };
  // A picture where a delimited text was expected: every line refused.
  std::string png = "\x89PNG\r\n\x1a\n";
  png += std::string("\0\0\0\rIHDR\0\0\0\x10", 12) + "\r\nIDAT\x78\x9c\r\n";
  Put("in.csv", png);
  EXPECT_EQ(Run(fx::kClientes, "in.csv", 56 | kTransExternFile | kTransImport), kStDataError);
  EXPECT_NE(Incident().find("ninguno importado"), std::string::npos) << Incident();
  unchanged("every record refused");
  // A file of bad lines, in batch mode and outside it.
  Put("in.csv", "\"A\"x\r\n1,2\r\n\"B\",\"only two\"\r\n");
  EXPECT_EQ(Run(fx::kClientes, "in.csv", 56 | kTransExternFile | kTransImport), kStDataError);
  EXPECT_NE(Incident().find("in.csv: 3 registros rechazados, ninguno importado; el primero: registro 1"), std::string::npos)
      << Incident();
  unchanged("bad lines");
  Put("in.csv", "\"NEW\",\"New\",\"Lugo\"\r\n1,2\r\n");
  EXPECT_EQ(RunNonBatch(fx::kClientes, "in.csv", 56 | kTransExternFile | kTransImport), kStDataError);
  unchanged("stopped at the second line");
  // Another program holds the file: refused after the wait, nothing changed.
  DataSetLockWaitMs(50);
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    char c = DataFileOpen(fx::kClientes, 0) == 0 ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    (void)!::read(done[0], &c, 1);
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  EXPECT_EQ(Run(fx::kClientes, "in.csv", 56 | kTransExternFile | kTransImport), kStPermission);
  ASSERT_EQ(::write(done[1], "x", 1), 1);
  ::waitpid(pid, nullptr, 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
  unchanged("held by another program");
  // A good file replaces the records whole, with nothing left beside them.
  Put("in.csv", "\"NEW\",\"New\",\"Lugo\"\r\n\"ZED\",\"Zed\",\"\"\r\n");
  EXPECT_EQ(Run(fx::kClientes, "in.csv", 56 | kTransExternFile | kTransImport), kOk);
  EXPECT_EQ(Customers(), (V{"NEW|New|Lugo", "ZED|Zed|"}));
  EXPECT_EQ(TempFiles(), V{});
  EXPECT_FALSE(Has("clientes.lock"));
}

TEST_F(TransLoopTest, AMissingImportFileFailsTheRunAndLeavesNothing) {
  AddCustomers();
  const Status s = Run(fx::kClientes, "nothere.csv", 53);
  EXPECT_GE(s, kStFirstError);
  EXPECT_EQ(Records(fx::kClientes).size(), 3u);
  EXPECT_EQ(TempFiles(), V{});
}

TEST_F(TransLoopTest, ANumberThatDoesNotParseIsRefusedNeverEvaluated) {
  Put("in.txt",
      "\"ANA\",1,\"20240105\",12a.5\r\n"
      "\"ANA\",2,\"20240105\",FILEDEL(2)\r\n"
      "\"ANA\",3,\"20240105\",7.25\r\n");
  EXPECT_EQ(Run(fx::kMovs, "in.txt", 53), kStBadData) << "two refused, one imported";
  const V recs = Records(fx::kMovs);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0], "ANA         320240105      7.25");
  const V lines = LogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Import in.txt registro 1 rechazado: 163 de Datos (no es un n\xFAmero en AMT{2}: 12a.5)");
}

TEST_F(TransLoopTest, ALineLongerThanTheOldLimitIsStillOneRecord) {
  // 10 characters of code, then two widths of 999 characters that are skipped.
  Put("in.txt", "LONG      " + std::string(1998, 'x') + "\r\nNEXT      " + std::string(1998, 'y') + "\r\n");
  EXPECT_EQ(Run(fx::kClientes, "in.txt", 21, {{kTpStruct, "10;CODE{},999;,999;"}}), kOk);
  EXPECT_EQ(Customers(), (V{"LONG||", "NEXT||"}));
  // A line beyond 65,535 bytes ends the run, also in batch mode.
  Empty(fx::kClientes);
  Put("in.txt", "\"A\",\"B\",\"C\"\r\n" + std::string(70000, 'z') + "\r\n");
  EXPECT_EQ(Run(fx::kClientes, "in.txt", 53), kStStringTooLong);
  EXPECT_EQ(Customers(), V{});
}

TEST_F(TransLoopTest, ExportsFollowTheConditionAndTheBounds) {
  AddCustomers();
  Open(fx::kClientes);
  ASSERT_EQ(Add(fx::kClientes, {"DORA", "Dora", "Madrid"}), kOk);
  DataFileClose(fx::kClientes);
  struct Case {
    const char* what;
    std::vector<std::pair<uint16_t, std::string>> parms;
    std::string want;
  };
  const Case cases[] = {
      {"condition skips the first record of the range", {{kTpCond, "FN$TRIM(CITY{})=='Madrid'"}, {kTpStruct, "CODE{}"}},
       "\"ANA\"\r\n\"DORA\"\r\n"},
      {"bounds from LIMITS$", {{kTpLimits, "'B','C'"}, {kTpStruct, "CODE{}"}}, "\"BETO\"\r\n\"CARLA\"\r\n"},
      {"both", {{kTpLimits, "'B','Z'"}, {kTpCond, "FN$TRIM(CITY{})=='Madrid'"}, {kTpStruct, "CODE{}"}}, "\"DORA\"\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Run(fx::kClientes, "out.txt", 52, c.parms), kOk);
    EXPECT_EQ(Get("out.txt"), c.want);
  }
  // Nothing matching: 127, and the count is 0.
  EXPECT_EQ(Run(fx::kClientes, "out.txt", 52, {{kTpCond, "FN$TRIM(CITY{})=='Roma'"}}), kStNoData);
  EXPECT_EQ(Count(), 0u);
  // An append adds to the file.
  ASSERT_EQ(Run(fx::kClientes, "out.txt", 52 | kTransAppend, {{kTpLimits, "'A','A'"}, {kTpStruct, "CODE{}"}}), kOk);
  ASSERT_EQ(Run(fx::kClientes, "out.txt", 52 | kTransAppend, {{kTpLimits, "'B','B'"}, {kTpStruct, "CODE{}"}}), kOk);
  EXPECT_EQ(Get("out.txt"), "\"ANA\"\r\n\"BETO\"\r\n");
}

TEST_F(TransLoopTest, DeleteRunRemovesEveryMatchingRecord) {
  Open(fx::kClientes);
  for (const char* code : {"A1", "B1", "B2", "B3", "B4", "B5", "C1"})
    ASSERT_EQ(Add(fx::kClientes, {code, "n", "x"}), kOk);
  DataFileClose(fx::kClientes);
  EXPECT_EQ(Run(fx::kClientes, "", 8, {{kTpCond, "CODE{}>='B'&&CODE{}<'C'"}}), kOk);
  EXPECT_EQ(Count(), 5u);
  EXPECT_EQ(Customers(), (V{"A1|n|x", "C1|n|x"}));
}

TEST_F(TransLoopTest, UpdateRunRewritesEachRecord) {
  AddCustomers();
  EXPECT_EQ(Run(fx::kClientes, "", 1, {{kTpWrExp, "CITY{}='Lima'"}, {kTpLimits, "'B','Z'"}}), kOk);
  EXPECT_EQ(Customers(), (V{"ANA|Ana Pe\xF1" "a|Madrid", "BETO|Alberto Ruiz|Lima", "CARLA|Carla Gomez|Lima"}));
}

TEST_F(TransLoopTest, ImportsSkipOrMergeExistingKeys) {
  AddCustomers();
  Put("in.txt", "\"ANA\",\"New Ana\",\"Vigo\"\r\n\"ZOE\",\"Zoe\",\"Cadiz\"\r\n");
  // Without OVERWRITE an existing key is skipped, a new one added.
  EXPECT_EQ(Run(fx::kClientes, "in.txt", 53), kOk);
  EXPECT_EQ(Count(), 1u);
  EXPECT_EQ(Customers(), (V{"ANA|Ana Pe\xF1" "a|Madrid", "BETO|Alberto Ruiz|Sevilla", "CARLA|Carla Gomez|",
                            "ZOE|Zoe|Cadiz"}));
  // With OVERWRITE only existing keys are merged: MERGE$ sees the imported
  // record in the saved copy (CITY kept from the existing record).
  Put("in.txt", "\"ANA\",\"New Ana\",\"Vigo\"\r\n\"YAGO\",\"Yago\",\"Jaen\"\r\n");
  EXPECT_EQ(Run(fx::kClientes, "in.txt", 53 | kTransOverwrite, {{kTpMerge, "NAME{}=_$(6;0)"}}), kOk);
  V got = Customers();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].substr(0, 4), "ANA|");
  EXPECT_EQ(got[0].substr(got[0].size() - 7), "|Madrid");
}

// Keys found in the input itself are not looked for: the collected records
// are all added, the duplicate key as the record layer allows it.
TEST_F(TransLoopTest, ImportsIntoAnEmptyFileAddEveryCollectedRecord) {
  Put("in.txt", "\"ANA\",\"Ana\",\"Vigo\"\r\n\"ANA\",\"Otra Ana\",\"Lugo\"\r\n\"BETO\",\"Beto\",\"Jaen\"\r\n");
  Empty(fx::kClientes);
  EXPECT_EQ(Run(fx::kClientes, "in.txt", 53), kOk);
  const V all = {"ANA|Ana|Vigo", "ANA|Otra Ana|Lugo", "BETO|Beto|Jaen"};
  EXPECT_EQ(Count(), 3u);
  EXPECT_EQ(Customers(), all);
  // With OVERWRITE there is nothing to merge into.
  Empty(fx::kClientes);
  EXPECT_EQ(Run(fx::kClientes, "in.txt", 53 | kTransOverwrite), kStNoData);
  EXPECT_EQ(Customers(), V{});
  // A record file left empty is searched like any other: still nothing found.
  Put("clientes.FD", "");
  EXPECT_EQ(Run(fx::kClientes, "in.txt", 53, {{kTpCond, "1"}}), kOk);
  EXPECT_EQ(Customers(), all);
  // Into a file that holds ANA, only the new keys are added.
  Empty(fx::kClientes);
  Put("one.txt", "\"ANA\",\"Ana\",\"Vigo\"\r\n");
  ASSERT_EQ(Run(fx::kClientes, "one.txt", 53), kOk);
  EXPECT_EQ(Run(fx::kClientes, "in.txt", 53), kOk);
  EXPECT_EQ(Customers(), (V{"ANA|Ana|Vigo", "BETO|Beto|Jaen"}));
}

TEST_F(TransLoopTest, ACopyToAnotherFileMatchesTheFieldsByName) {
  AddCustomers();
  Open(fx::kTotales);
  ASSERT_EQ(Add(fx::kTotales, {"OLD", "5"}), kOk);
  DataFileClose(fx::kTotales);
  // CODE comes from the customers; TOTAL, not a customer field, stays as in
  // a new blank record.
  EXPECT_EQ(Run(fx::kClientes, "totales", kTransExternFile | kTransIsSql, {{kTpLimits, "'B','Z'"}}), kOk);
  EXPECT_EQ(Count(), 2u);
  EXPECT_EQ(Records(fx::kTotales), (V{"BETO                  ", "CARLA                 ", "OLD               5.00"}));
  // A name that is no other dictionary file fails the run.
  EXPECT_GE(Run(fx::kClientes, "clientes", kTransExternFile | kTransIsSql), kStFirstError);
}

TEST_F(TransLoopTest, StandardStreams) {
  AddCustomers();
  // stdout writes standard output.
  testing::internal::CaptureStdout();
  ASSERT_EQ(Run(fx::kClientes, "stdout", 52, {{kTpStruct, "CODE{}"}, {kTpLimits, "'A','A'"}}), kOk);
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\"ANA\"\r\n");
  // "pipe" and "stdin" are standard input: nothing is written, the records count.
  for (const char* name : {"pipe", "stdin"}) {
    EXPECT_EQ(Run(fx::kClientes, name, 52), kOk) << name;
    EXPECT_EQ(Count(), 3u);
  }
  // An import from stdin ends cleanly at the end of the input.
  Empty(fx::kClientes);
  Put("in.txt", "\"X1\",\"a\",\"b\"\r\n\"X2\",\"c\",\"d\"\r\n");
  std::FILE* in = std::fopen("in.txt", "rb");
  ASSERT_NE(in, nullptr);
  StrmSetHandle(0, in);
  const Status s = Run(fx::kClientes, "stdin", 53);
  StrmSetHandle(0, stdin);
  std::fclose(in);
  EXPECT_EQ(s, kOk);
  EXPECT_EQ(Customers(), (V{"X1|a|b", "X2|c|d"}));
}

TEST_F(TransLoopTest, RulesAreSwitchedOffOnlyWhenTriggerAsksAndComeBack) {
  AddCustomers();
  struct Case {
    const char* trigger;
    const char* wrexp;
    Status status;
    int16_t seen;  // _UPSTAT bit 1 during the run
  };
  const Case cases[] = {
      {"", "_USER01=_UPSTAT", kOk, 0},
      {"ENABLE", "_USER01=_UPSTAT", kOk, 1},
      {"DISABLE", "_USER01=_UPSTAT", kOk, 0},
      {"", "_USER01=_UPSTAT;CODE{9}=1", kStFirstWarning, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.trigger) + " " + c.wrexp);
    SysVarSet(kVarUpStat, 1);
    SysVarSet(kVarUser01, -1);
    Status s = Run(fx::kClientes, "", 3, {{kTpTrigger, c.trigger}, {kTpWrExp, c.wrexp}});
    if (c.status == kOk) EXPECT_EQ(s, kOk);
    else EXPECT_GE(s, kStFirstWarning);
    EXPECT_EQ(SysVarGet(kVarUser01) & 1, c.seen);
    EXPECT_EQ(SysVarBits(kVarUpStat) & 1, 1);
  }
}

TEST_F(TransLoopTest, CountingReportsTheMatchesInTheMessage) {
  Open(fx::kMovs);
  for (int i = 1; i <= 12; ++i) ASSERT_EQ(AddMov("C", std::to_string(i), "1"), kOk);
  ASSERT_EQ(AddMov("D", "1", "1"), kOk);
  DataFileClose(fx::kMovs);
  EXPECT_EQ(Run(fx::kMovs, "", kTransIndexChk, {{kTpCond, "FN$TRIM(CODE{})=='C'"}}), kStDetailText);
  EXPECT_EQ(S(ErrIncidentText()), "Contados 12 registros en movs");
}

TEST_F(TransLoopTest, ParametersNamedAfterTheTransactionComeFirst) {
  AddCustomers();
  ASSERT_EQ(DynStrPush(sl::kModuleParms, StrOf("COND$:=\"FN$TRIM(CODE{})=='ANA'\":out.txt.COND$:=\"FN$TRIM(CODE{})=='BETO'\":"
                                               "STRUCT$:=\"CODE{}\":DELIMITED:=1")),
            kOk);
  TransParmsClear();
  TransParmSet(kTpFile, "1");
  EXPECT_EQ(TransRun("out.txt", 0, kTransExternFile | kTransStream | kTransBatch, nullptr, nullptr), kOk);
  EXPECT_EQ(Get("out.txt"), "\"BETO\"\r\n");
  TransParmsClear();
  TransParmSet(kTpFile, "1");
  EXPECT_EQ(TransRun("other.txt", 0, kTransExternFile | kTransStream | kTransBatch, nullptr, nullptr), kOk);
  EXPECT_EQ(Get("other.txt"), "\"ANA\"\r\n");
  DynStrPop(sl::kModuleParms);
  // The block is emptied after a run.
  EXPECT_EQ(TransParm(kTpStruct), "");
}

TEST_F(TransLoopTest, TheSecondPassGoesToTheApplicationHookWhenInstalled) {
  static int calls = 0;
  calls = 0;
  HookSetFn(HookMergeFn([](uint32_t, uint32_t, uint32_t, uint16_t) -> Status {
              ++calls;
              return kOk;
            }),
            kHookTransMerge);
  Put("in.txt", "\"X1\",\"a\",\"b\"\r\n");
  EXPECT_EQ(Run(fx::kClientes, "in.txt", 53), kOk);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Customers(), V{});
}

TEST_F(TransLoopTest, ExportAndImportStatementsRunFromProcedures) {
  ExecRegisterHandlers();
  DataInstallRecordStatements();
  DataInstallTransStatements();
  AddCustomers();
  ASSERT_EQ(DynStrPush(sl::kModuleParms, StrOf("FILE:=1:STRUCT$:=\"\"")), kOk);
  Put("s.prx", "EXPORT 'c.csv',48,0\n");
  ASSERT_EQ(ExecRunMenuProc(StrOf("s.prx"), nullptr), kOk);
  ExpectGolden("c.csv", "clientes.csv");
  Empty(fx::kClientes);
  Put("s.prx", "IMPORT 'c.csv',48,0\n");
  ASSERT_EQ(ExecRunMenuProc(StrOf("s.prx"), nullptr), kOk);
  EXPECT_EQ(SysVarGet(kVarStat), 0);
  EXPECT_EQ(Customers().size(), 3u);
  // Nothing to import: 127 goes to _STAT and the procedure goes on.
  Put("empty.csv", "");
  Put("s.prx", "IMPORT 'empty.csv',48,0\n_USER02=7\n");
  ASSERT_EQ(ExecRunMenuProc(StrOf("s.prx"), nullptr), kOk);
  EXPECT_EQ(SysVarGet(kVarStat), kStNoData);
  EXPECT_EQ(SysVarGet(kVarUser02), 7);
  DynStrPop(sl::kModuleParms);
}

}  // namespace
}  // namespace eng::test
