// Field references "NAME{file}": parsing, assignment, and the expression
// evaluator's access to fields through the installed table.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/builtins/fn_builtins.h"
#include "core/expr/exp_code.h"
#include "core/expr/exp_eval.h"
#include "core/expr/field_access.h"
#include "core/messages/err_register.h"
#include "core/numbers/field_compat.h"
#include "core/store/dyn_strings.h"
#include "core/store/obj_table.h"
#include "core/store/sys_vars.h"
#include "core/text/scratch_arena.h"
#include "data/dict/dict_define.h"
#include "data/dict/dict_query.h"
#include "data/dict/field_ref.h"
#include "data/dict/record_buffer.h"
#include "tests/support/data_fixture.h"

namespace eng::test {
namespace {

class FieldRefTest : public DataFixtureTest {
 protected:
  void SetUp() override {
    DataFixtureTest::SetUp();
    for (uint16_t f = 1; f <= fx::kFileCount; ++f) ASSERT_EQ(BufInit(f), kOk);
    SysVarSet(kVarCurFil, fx::kClientes);
  }

  // A field read through the installed table, or "status N" when it fails;
  // the same read through a compiled program kept for the whole test must
  // give the same, so that the reference it resolved once follows every
  // change as well.
  std::string ReadOrStatus(const char* ref) {
    std::string value;
    Status s = FieldRead(StrOf(ref), &value, nullptr);
    std::string read = s == kOk ? value : "status " + std::to_string(s);
    std::shared_ptr<const ExpCode>& code = programs_[ref];
    if (!code) code = ExpCompile(StrOf(ref));
    if (!code) {
      ADD_FAILURE() << ref << " not compiled";
      return read;
    }
    ScratchScope scope;
    StrPair v = ExpCodeEvalStr(*code);
    EXPECT_EQ(v.ok() ? v.str() : "status " + std::to_string(StrError(v)), read) << ref;
    return read;
  }

  std::map<std::string, std::shared_ptr<const ExpCode>> programs_;
};

TEST_F(FieldRefTest, ReferencesResolveFileAndField) {
  struct Case {
    const char* ref;
    Status status;
    uint16_t file, field;
  };
  const Case cases[] = {
      {"CODE{}", kOk, 1, 1},
      {"CODE{1}", kOk, 1, 1},
      {"CODE{clientes}", kOk, 1, 1},
      {"CODE{CLIENTES}", kOk, 1, 1},
      {"AMT{movs}", kOk, 2, 4},
      {"3{2}", kOk, 2, 3},
      {"{1}", kOk, 1, 0},
      {"CODE{0}", kStFileOutBound, 0, 0},
      {"CODE{31}", kStFileOutBound, 0, 0},
      {"CODE{5}", kStFileOutBound, 0, 0},
      {"CODE{nofile}", kStFileOutBound, 0, 0},
      {"code{1}", kStSyntax, 1, 0},
      {"NOPE{1}", kStSyntax, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ref);
    DictFieldRefResult r = DictFieldRef(StrOf(c.ref));
    EXPECT_EQ(r.status, c.status);
    if (c.status == kOk) {
      EXPECT_EQ(r.file, c.file);
      EXPECT_EQ(r.field, c.field);
      EXPECT_EQ(r.desc.field, c.field);
    }
  }
  EXPECT_EQ(DictFieldRef(StrOf("DATE{movs}")).desc.type, 'D');
  EXPECT_EQ(DictFieldRef(StrOf("DATE{movs}")).desc.offset, 13);
}

TEST_F(FieldRefTest, MalformedReferencesAre147WithTheReferenceAsIncident) {
  for (const char* ref : {"CODE", "}CODE{", "CODE{1}x", "CODE}1{", "CODE{1"}) {
    SCOPED_TRACE(ref);
    ErrIncident(kOk, StrPair{}, false);
    EXPECT_EQ(DictFieldRef(StrOf(ref)).status, kStSyntax);
    EXPECT_EQ(ErrIncidentText().str(), std::string("Field:") + ref);
  }
}

TEST_F(FieldRefTest, EmptyFieldPartIsRefusedOnUse) {
  DictFieldRefResult r = DictFieldRef(StrOf("{1}"));
  EXPECT_EQ(r.status, kOk);
  EXPECT_EQ(DictCheckField(r.file, r.field), kStDataOutBound);
  EXPECT_EQ(BufAssignFieldRef(StrOf("{1}"), StrOf("x")), kStDataOutBound);
}

TEST_F(FieldRefTest, CurrentFileOutOfRangeIs161) {
  SysVarSet(kVarCurFil, 0);
  EXPECT_EQ(DictFieldRef(StrOf("CODE{}")).status, kStFileOutBound);
}

TEST_F(FieldRefTest, AssignWritesTheCurrentRecord) {
  ASSERT_EQ(BufAssignFieldRef(StrOf("CITY{clientes}"), StrOf("Madrid")), kOk);
  EXPECT_EQ(S(BufFieldText(1, 3, kBufCurrent)), "Madrid" + std::string(14, ' '));
  EXPECT_EQ(BufAssignFieldRef(StrOf("CITY{9}"), StrOf("x")), kStFileOutBound);
}

TEST_F(FieldRefTest, ExpressionsReachFieldsThroughTheInstalledTable) {
  FieldAccessInstall(nullptr);
  char type = 0;
  EXPECT_EQ(FieldTypeOf(StrOf("CODE{}"), &type), kStFileOutBound);
  DataInstallFieldAccess();
  ASSERT_EQ(FieldAssign(StrOf("NAME{1}"), StrOf("Lucia")), kOk);
  std::string value;
  ASSERT_EQ(FieldRead(StrOf("NAME{clientes}"), &value, &type), kOk);
  EXPECT_EQ(value, "Lucia" + std::string(25, ' '));
  EXPECT_EQ(type, 'A');
  ASSERT_EQ(FieldTypeOf(StrOf("AMT{2}"), &type), kOk);
  EXPECT_EQ(type, '2');
  EXPECT_EQ(FieldTypeOf(StrOf("9{2}"), &type), kStDataOutBound);
  EXPECT_EQ(FieldRead(StrOf("NAME"), &value, &type), kStSyntax);
  EXPECT_EQ(FieldAssign(StrOf("NAME{0}"), StrOf("x")), kStFileOutBound);
  FieldAccessInstall(nullptr);
}

// Expressions read a field where it lies in the record buffer, unless its
// read converts the stored bytes: with the old-format dates on, a
// six-character date is widened and a "D"-coded number decoded, as they are
// read through the table.
TEST_F(FieldRefTest, ExpressionsReadFieldsInPlaceUnlessTheReadConvertsThem) {
  DataInstallFieldAccess();
  ASSERT_EQ(FnInstallValueBuiltins(), kOk);
  const DictExtent four = DictExtentNow();
  ASSERT_EQ(DictDefineFile(0, StrOf("OLD"), StrOf("")), kOk);
  ASSERT_EQ(DictDefineField(StrOf("TEXT"), 4, 'A'), kOk);
  ASSERT_EQ(DictDefineField(StrOf("WHEN"), 6, 'F'), kOk);
  ASSERT_EQ(DictDefineField(StrOf("QTY"), 6, 'N'), kOk);
  ASSERT_EQ(DictDefineField(StrOf("AMT"), 6, '2'), kOk);
  ASSERT_EQ(BufInit(5), kOk);
  ASSERT_EQ(BufStore(5, kBufCurrent, StrOf("abcdC40305   D12 12.50")), kOk);
  auto text = [](const char* e) {
    ScratchScope scope;
    StrPair v = ExpEvalStr(StrOf(e));
    return v.ok() ? v.str() : "status " + std::to_string(StrError(v));
  };
  auto in_place = [](const char* ref) {
    StrPair view;
    char type = 0;
    bool at = false;
    EXPECT_EQ(FieldReadView(StrOf(ref), &view, &type, &at), kOk);
    return at;
  };
  EXPECT_TRUE(in_place("TEXT{5}"));
  EXPECT_TRUE(in_place("AMT{5}"));
  for (uint16_t compat : {uint16_t(0), kCompatDate6}) {
    SCOPED_TRACE(compat);
    SysVarSet(kVarCompat, int16_t(compat));
    EXPECT_EQ(in_place("WHEN{5}"), compat == 0);
    EXPECT_EQ(in_place("QTY{5}"), compat == 0);
    EXPECT_EQ(text("TEXT{5}+WHEN{5}"), compat ? "abcd20240305" : "abcdC40305");
    EXPECT_EQ(text("FN$MIDS(TEXT{5};2;2)+WHEN{5}"), compat ? "bc20240305" : "bcC40305");
  }
  // Numbers are read from the stored bytes; a reference that names no
  // field, or a file out of range, fails as a read does.
  EXPECT_EQ(text("CHK$(AMT{5}>12;'more';'less')"), "more");
  SysVarSet(kVarCompat, kCompatDate6);
  EXPECT_EQ(text("CHK$(QTY{5}==6;'decoded';'raw')"), "decoded");
  SysVarSet(kVarCompat, 0);
  EXPECT_EQ(text("NOPE{5}"), "status " + std::to_string(kStSyntax));
  EXPECT_EQ(text("TEXT{9}"), "status " + std::to_string(kStFileOutBound));
  ASSERT_EQ(DictTruncate(four), kOk);
  FieldAccessInstall(nullptr);
}

// A text field is read where it lies in the record buffer; its value must
// still be the bytes read when the record changes later in the same
// expression: by an assignment, an application function, a built-in whose
// handler was replaced after the compile, or a CHK$ branch; and the result
// handed out must outlive the record.
TEST_F(FieldRefTest, TextsReadInPlaceKeepTheirBytesWhenTheRecordChangesLater) {
  DataInstallFieldAccess();
  ASSERT_EQ(FnInstallValueBuiltins(), kOk);
  const DictExtent four = DictExtentNow();
  ASSERT_EQ(DictDefineFile(0, StrOf("HELD"), StrOf("")), kOk);
  ASSERT_EQ(DictDefineField(StrOf("TEXT"), 4, 'A'), kOk);
  ASSERT_EQ(DictDefineField(StrOf("MORE"), 4, 'A'), kOk);
  ASSERT_EQ(BufInit(5), kOk);
  auto renew = [](FnArgs& a) -> Status {
    if (Status s = BufStore(5, kBufCurrent, StrOf("newXnewY"))) return s;
    a.result_text = true;
    return StrError(ScratchText("|"));
  };
  ASSERT_EQ(FnRegister(StrOf("RENEW$"), renew), kOk);
  struct Case {
    const char* expr;
    const char* want;
  };
  const Case cases[] = {
      {"TEXT{5}", "abcd"},
      {"TEXT{5}+MORE{5}", "abcdefgh"},
      {"TEXT{5}+(TEXT{5}='wxyz')+TEXT{5}", "abcdwxyzwxyz"},
      {"TEXT{5}+(MORE{5}=TEXT{5}+'')+MORE{5}", "abcdabcdabcd"},
      {"TEXT{5}+RENEW$()+TEXT{5}", "abcd|newX"},
      {"FN$MIDS(MORE{5};2;2)+RENEW$()+FN$MIDS(MORE{5};2;2)", "fg|ew"},
      {"TEXT{5}+CHK$(TEXT{5}=='abcd';RENEW$();'no')+TEXT{5}", "abcd|newX"},
      {"TEXT{5}+FN$TRIM(' ')+TEXT{5}", "abcd|newX"},
  };
  for (bool compiled : {false, true}) {
    // The direct FN$TRIM is compiled first, then replaced by a handler that
    // changes the record (the built-ins are put back at the end of a round).
    std::vector<std::shared_ptr<const ExpCode>> codes;
    for (const Case& c : cases) codes.push_back(ExpCompile(StrOf(c.expr)));
    ASSERT_EQ(FnInstallBuiltin(kFnTrim, renew), kOk);
    for (size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      SCOPED_TRACE(std::string(c.expr) + (compiled ? " compiled" : " as text"));
      ASSERT_EQ(BufStore(5, kBufCurrent, StrOf("abcdefgh")), kOk);
      ScratchScope scope;
      ASSERT_NE(codes[i], nullptr);
      StrPair v = compiled ? ExpCodeEvalStr(*codes[i]) : ExpEvalStr(StrOf(c.expr));
      ASSERT_TRUE(v.ok()) << StrError(v);
      ASSERT_EQ(BufStore(5, kBufCurrent, StrOf("........")), kOk);
      EXPECT_EQ(v.str(), c.want);
    }
    ASSERT_EQ(FnInstallValueBuiltins(), kOk);
  }
  ASSERT_EQ(DictTruncate(four), kOk);
  FieldAccessInstall(nullptr);
}

// References are resolved once and kept: what is read must still follow the
// current file for "{}" and every change of the dictionary.
TEST_F(FieldRefTest, ReadsFollowTheCurrentFileAndTheDictionaryAfterTheFirstRead) {
  DataInstallFieldAccess();
  auto read = [this](const char* ref) { return ReadOrStatus(ref); };
  // NAME is field 2 of clientes and field 1 of params.
  ASSERT_EQ(FieldAssign(StrOf("NAME{clientes}"), StrOf("Ann")), kOk);
  ASSERT_EQ(FieldAssign(StrOf("NAME{params}"), StrOf("RATE")), kOk);
  for (int round = 0; round < 2; ++round) {
    SysVarSet(kVarCurFil, fx::kClientes);
    EXPECT_EQ(read("NAME{}"), "Ann" + std::string(27, ' '));
    SysVarSet(kVarCurFil, fx::kParams);
    EXPECT_EQ(read("NAME{}"), "RATE    ");
  }

  // A fifth file, cut and defined again with another layout under the same
  // names: its first NAME now comes first, and is the one read.
  const DictExtent four = DictExtentNow();
  ASSERT_EQ(DictDefineFile(0, StrOf("EXTRA"), StrOf("")), kOk);
  ASSERT_EQ(DictDefineField(StrOf("X"), 5, 'A'), kOk);
  ASSERT_EQ(DictDefineField(StrOf("NAME"), 4, 'A'), kOk);
  ASSERT_EQ(BufInit(5), kOk);
  ASSERT_EQ(BufStore(5, kBufCurrent, StrOf("xxxxxabcd")), kOk);
  EXPECT_EQ(read("NAME{5}"), "abcd");
  EXPECT_EQ(read("NAME{extra}"), "abcd");
  ASSERT_EQ(DictTruncate(four), kOk);
  EXPECT_EQ(read("NAME{5}"), "status " + std::to_string(kStFileOutBound));
  ASSERT_EQ(DictDefineFile(0, StrOf("EXTRA"), StrOf("")), kOk);
  ASSERT_EQ(DictDefineField(StrOf("NAME"), 6, 'A'), kOk);
  ASSERT_EQ(DictDefineField(StrOf("NAME"), 4, 'A'), kOk);
  ASSERT_EQ(BufInit(5), kOk);
  ASSERT_EQ(BufStore(5, kBufCurrent, StrOf("second1234")), kOk);
  EXPECT_EQ(read("NAME{5}"), "second");
  EXPECT_EQ(read("NAME{extra}"), "second");
  DictFieldRefResult r = DictFieldRef(StrOf("NAME{5}"));
  EXPECT_EQ(r.field, 1);
  EXPECT_EQ(r.desc.length, 6);
  FieldAccessInstall(nullptr);
}

// A compiled assignment keeps its field resolved: it must still write where
// the field lies after the file is defined again with another layout, and
// fail as an assignment without a program does while the buffer is not set up.
TEST_F(FieldRefTest, CompiledNumberAssignmentsFollowTheDictionary) {
  DataInstallFieldAccess();
  ASSERT_EQ(FnInstallValueBuiltins(), kOk);
  const std::shared_ptr<const ExpCode> code = ExpCompile(StrOf("AMT{extra}=12.5"));
  ASSERT_NE(code, nullptr);
  const DictExtent four = DictExtentNow();
  // The same record length either way: only where AMT lies changes.
  auto define = [](bool amount_first) {
    ASSERT_EQ(DictDefineFile(0, StrOf("EXTRA"), StrOf("")), kOk);
    if (!amount_first) {
      ASSERT_EQ(DictDefineField(StrOf("X"), 2, 'A'), kOk);
    }
    ASSERT_EQ(DictDefineField(StrOf("AMT"), 6, '2'), kOk);
    if (amount_first) {
      ASSERT_EQ(DictDefineField(StrOf("X"), 2, 'A'), kOk);
    }
  };
  auto record = [] {
    StrPair r = BufRecord(5, kBufCurrent);
    return r.ok() ? r.str() : "status " + std::to_string(StrError(r));
  };
  define(false);
  EXPECT_EQ(ExpCodeRun(*code), FieldAssignNumber(StrOf("AMT{extra}"), DecValue{0}));
  ASSERT_EQ(BufInit(5), kOk);
  EXPECT_EQ(ExpCodeRun(*code), kOk);
  EXPECT_EQ(record(), "   12.50");
  ASSERT_EQ(DictTruncate(four), kOk);
  define(true);
  ASSERT_EQ(BufInit(5), kOk);
  EXPECT_EQ(ExpCodeRun(*code), kOk);
  EXPECT_EQ(record(), " 12.50  ");
  ASSERT_EQ(DictTruncate(four), kOk);
  FieldAccessInstall(nullptr);
}

// A kept reference is checked by the dictionary's epoch alone: a change of
// the names or descriptions made other than by defining or cutting files
// must be seen by the next read as well.
TEST_F(FieldRefTest, ReadsFollowNameAndDescriptionChangesMadeOutsideDefinitions) {
  DataInstallFieldAccess();
  auto read = [this](const char* ref) { return ReadOrStatus(ref); };
  ASSERT_EQ(FieldAssign(StrOf("NAME{clientes}"), StrOf("Ann")), kOk);
  const std::string ann = "Ann" + std::string(27, ' ');
  const std::string unknown_field = "status " + std::to_string(kStSyntax);
  const std::string unknown_file = "status " + std::to_string(kStFileOutBound);
  // NAME is field 2 of clientes, clientes the first file name.
  const uint16_t name_at = DictFieldIndex(fx::kClientes, 2);
  const DictFieldDesc name_desc = DictField(fx::kClientes, 2);
  DictFieldDesc shorter = name_desc;
  shorter.length = 3;
  auto rename_field = [&](const char* to) { ASSERT_EQ(DynStrSet(dl::kFieldNames, name_at, StrOf(to)), kOk); };
  auto rename_file = [](const char* to) { ASSERT_EQ(DynStrSet(dl::kFileNames, 0, StrOf(to)), kOk); };
  auto describe = [&](const DictFieldDesc& d) { ASSERT_TRUE(ObjTableSet(kObjFieldDescs, name_at, d)); };
  struct Case {
    const char* what;
    std::function<void()> change, undo;
    const char* ref;
    std::string after;
  };
  const Case cases[] = {
      {"field renamed in the name list", [&] { rename_field("OTHER"); }, [&] { rename_field("NAME"); },
       "NAME{clientes}", unknown_field},
      {"field renamed, read by its new name", [&] { rename_field("OTHER"); }, [&] { rename_field("NAME"); },
       "OTHER{clientes}", ann},
      {"file renamed in the name list", [&] { rename_file("gente"); }, [&] { rename_file("clientes"); },
       "NAME{clientes}", unknown_file},
      {"field description rewritten", [&] { describe(shorter); }, [&] { describe(name_desc); }, "NAME{clientes}",
       "Ann"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(read("NAME{clientes}"), ann);
    c.change();
    EXPECT_EQ(read(c.ref), c.after);
    c.undo();
    EXPECT_EQ(read("NAME{clientes}"), ann);
  }
  // The object tables ended and started again: the files keep their count
  // but have no fields left to find.
  ObjTableFreeAll();
  ASSERT_EQ(ObjTableInit(), kOk);
  EXPECT_EQ(read("NAME{clientes}"), unknown_field);
  FieldAccessInstall(nullptr);
}

}  // namespace
}  // namespace eng::test
