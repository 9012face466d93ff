/*
 * Checks parameter files. Loading runs each line of a file as assignments. A missing file is an
 * error only when the second argument is 1, and a file is looked up along the application folders
 * after %APNAME% is expanded. Saving puts the new items first, keeps the first item of each name,
 * writes the file back where it was found and reloads it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/builtins/fn_call.h"
#include "core/expr/exp_parm_file.h"
#include "core/messages/err_register.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "tests/support/exp_fixture.h"
#include "tests/support/temp_folder.h"

namespace eng::test {
namespace {

class ParmFileTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // Every test below reads or assigns variables, so the variable system must be initialised
    // first.
    ASSERT_EQ(VarInitSystem(), kOk);
  }
  // A read status of 1 means the value was text, left on the scratch top; any other status
  // converts the number accumulator to text, so texts and numbers both compare as strings.
  static std::string Var(const std::string& name) {
    ScratchScope scope;
    Status s = VarRead(StrOf(name));
    if (s == 1) return ScratchTop().str();
    return DecToText(NumAccValue()).str();
  }
  // Lets the save test check that only the saved file is left in the working directory afterwards.
  static int Entries() {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(".")) {
      (void)e;
      ++n;
    }
    return n;
  }
};

TEST_F(ParmFileTest, LoadRunsEveryLine) {
  // CRLF and LF both end a line, ';' separates statements and is kept inside quotes, and C# is 1 +
  // 1.5 = 2.5.
  Put("p.prc", "A=1\r\nB$='x;y'\r\n\r\nC#=A+1.5;D=2\nE=D*2");
  ASSERT_EQ(ExpLoadParmFile(StrOf("p.prc"), 0), kOk);
  EXPECT_EQ(Var("A"), "1");
  EXPECT_EQ(Var("B$"), "x;y");
  EXPECT_EQ(Var("C#"), "2.5");  // a blank line does not end the file
  EXPECT_EQ(Var("E"), "4");
}

TEST_F(ParmFileTest, MissingAndEmptyFiles) {
  // With 0 a missing file is not an error; with 1 it is, and the incident text names the file.
  EXPECT_EQ(ExpLoadParmFile(StrOf("none.prc"), 0), kOk);
  EXPECT_EQ(ExpLoadParmFile(StrOf("none.prc"), 1), kStFileNotFound);
  EXPECT_NE(ErrIncidentText().str().find("none.prc"), std::string::npos);
  Put("empty.prc", "");
  EXPECT_EQ(ExpLoadParmFile(StrOf("empty.prc"), 1), kOk);
  Put("bad.prc", "A=1\nB$=5");
  // B$=5 puts a number into a text variable, so loading stops with the type error.
  EXPECT_EQ(ExpLoadParmFile(StrOf("bad.prc"), 0), kStIncompatibleTypes);
}

TEST_F(ParmFileTest, FoundAlongTheApplicationFolders) {
  std::filesystem::create_directories("one");
  std::filesystem::create_directories("two");
  Put("two/q.prc", "Q=7");
  // The folder setting is a comma-separated list; q.prc exists only under two.
  DynStrSet(sl::kSettings, sl::kAppFolder, StrOf("one,two"));
  ASSERT_EQ(ExpLoadParmFile(StrOf("q.prc"), 1), kOk);
  EXPECT_EQ(Var("Q"), "7");
  // Saving rewrites the file where it was found.
  ASSERT_EQ(ExpSaveParmFile(StrOf("q.prc"), StrOf("R=8")), kOk);
  // R is new, so it comes first, and the old Q=7 follows it, joined by ';'.
  EXPECT_EQ(Get("two/q.prc"), "R=8;Q=7");
  EXPECT_FALSE(Has("q.prc"));
}

TEST_F(ParmFileTest, NamesHoldPercentSignMacros) {
  DynStrSet(sl::kSettings, sl::kIdentity, StrOf("PLMRQV13:Norvique"));
  Put("PLx.prc", "M=3");
  // With this identity, %APNAME% expands so that PLx.prc is found; the failed lookup reports the
  // expanded name, PLy.prc.
  ASSERT_EQ(ExpLoadParmFile(StrOf("%APNAME%x.prc"), 1), kOk);
  EXPECT_EQ(Var("M"), "3");
  EXPECT_EQ(ExpLoadParmFile(StrOf("%APNAME%y.prc"), 1), kStFileNotFound);
  EXPECT_NE(ErrIncidentText().str().find("PLy.prc"), std::string::npos);
}

TEST_F(ParmFileTest, SaveWritesNewItemsFirstAndKeepsTheFirstOfEachName) {
  Put("p.dat", "A=5;C=2\r\nD$='keep'");
  ASSERT_EQ(ExpExecute(StrOf("x=0")), kOk);
  // A and C are already in the file, so their old values 5 and 2 are dropped for the new items,
  // while D$ keeps its place after them.
  ASSERT_EQ(ExpSaveParmFile(StrOf("p.dat"), StrOf("A=1,B$='x',C,E$=x")), kOk);
  // C alone is written with its current value: C was never loaded, so 0.
  EXPECT_EQ(Get("p.dat"), "A=1;B$='x';C=0;E$='';D$='keep'");
  EXPECT_EQ(Var("A"), "1");  // the new file was loaded
  EXPECT_EQ(Var("B$"), "x");
  EXPECT_EQ(Var("D$"), "keep");
  EXPECT_EQ(Entries(), 1);
}

// Reads integer argument 1, returns any failure status as is, and keeps only the low byte as a
// one-character scratch text.
Status Chrs(FnArgs& args) {
  FnIntArg a = FnArgInt(args, 1, 0);
  if (a.status) return a.status;
  char c = static_cast<char>(a.value);
  StrPair r = ScratchText(std::string_view(&c, 1));
  return r.ok() ? kOk : StrError(r);
}

TEST_F(ParmFileTest, SavedTextsReloadExactly) {
  FnInstallBuiltin(kFnChrs, Chrs);
  // Holds a single quote, double quotes, ';', ',', CR and LF, yet the saved file must be one line
  // and reload to the same bytes.
  const std::string tricky = "it's \"quoted\";\r\nnext, line\rend";
  ASSERT_EQ(VarAssign(StrOf("T$"), StrOf(tricky)), kOk);
  ASSERT_EQ(ExpSaveParmFile(StrOf("t.prc"), StrOf("T$")), kOk);
  ASSERT_EQ(VarAssign(StrOf("T$"), StrOf("changed")), kOk);
  ASSERT_EQ(ExpLoadParmFile(StrOf("t.prc"), 1), kOk);
  EXPECT_EQ(Var("T$"), tricky);
  EXPECT_EQ(Get("t.prc").find('\n'), std::string::npos);  // one line
}

TEST_F(ParmFileTest, FailingNewItemLeavesTheOldFile) {
  Put("p.dat", "A=5");
  // Multiplying a text fails while the new item is evaluated, so p.dat keeps its old content.
  EXPECT_EQ(ExpSaveParmFile(StrOf("p.dat"), StrOf("B='a'*2")), kStIncompatibleTypes);
  EXPECT_EQ(Get("p.dat"), "A=5");
}

}  // namespace
}  // namespace eng::test
