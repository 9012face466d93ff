// Building the dictionary by hand: order rules, limits, and going back to
// an earlier extent (the structure scopes of procedures).
#include <gtest/gtest.h>

#include <vector>

#include "core/messages/err_register.h"
#include "core/store/dyn_strings.h"
#include "core/store/sys_vars.h"
#include "tests/support/data_fixture.h"

namespace eng::test {
namespace {

// Fills the part slots in list order starting from slot 0, so Parts({{0, 6}}) sets part[0] to
// offset 0 and length 6; the later slots keep the values a default DictKeyRanges gives them.
DictKeyRanges Parts(std::initializer_list<DictKeyPart> parts) {
  DictKeyRanges r;
  size_t i = 0;
  for (DictKeyPart p : parts) r.part[i++] = p;
  return r;
}

// Built on CoreTest rather than the data fixture, so the dictionary starts with no files, and the
// first DictDefineField has no file to attach to.
class DictDefineTest : public CoreTest {};

// Each field joins the most recently defined file, and its offset is the sum of the lengths
// already in that file. The field name is right-trimmed and the file name is lowercased.
TEST_F(DictDefineTest, FieldsGoToTheLastFileAndStackTheirOffsets) {
  // With no file defined yet, a field is refused with kStFileOutBound.
  EXPECT_EQ(DictDefineField(StrOf("X"), 3, 'A'), kStFileOutBound);
  ASSERT_EQ(DictDefineFile(1, StrOf("One"), StrOf("")), kOk);
  ASSERT_EQ(DictDefineField(StrOf("A  "), 3, 'A'), kOk);
  ASSERT_EQ(DictDefineFile(2, StrOf("Two"), StrOf("")), kOk);
  ASSERT_EQ(DictDefineField(StrOf("B"), 4, 'N'), kOk);
  ASSERT_EQ(DictDefineField(StrOf("C"), 5, '2'), kOk);
  EXPECT_EQ(DictFieldCount(1), 1);
  EXPECT_EQ(DictFieldCount(2), 2);
  // B fills bytes 0 to 3 of file 2, so C starts at 4; the 3 bytes of A belong to file 1 and do not
  // count.
  EXPECT_EQ(DictField(2, 2).offset, 4);
  EXPECT_EQ(DictField(2, 2).field, 2);
  EXPECT_EQ(DictField(2, 2).file, 2);
  EXPECT_EQ(DictFieldName(1, 1).str(), "A");
  EXPECT_EQ(DictFileName(2).str(), "two");
}

// Three files, each with one field K whose length is twice the file number: 2, 4 and 6.
TEST_F(DictDefineTest, KeysGivenOutOfFileOrderStayWithTheirFiles) {
  for (int f = 1; f <= 3; ++f) {
    ASSERT_EQ(DictDefineFile(uint8_t(f), StrOf("F" + std::to_string(f)), StrOf("")), kOk);
    ASSERT_EQ(DictDefineField(StrOf("K"), uint16_t(f * 2), 'A'), kOk);
  }
  ASSERT_EQ(DictDefineKey(3, 1, Parts({{0, 6}})), kOk);  // files 1 and 2 get automatic keys
  ASSERT_EQ(DictDefineKey(1, 1, Parts({{1, 1}})), kOk);  // a second key of file 1
  EXPECT_EQ(DictKeyCount(1), 2);
  EXPECT_EQ(DictKeyParts(1, 2).parts.part[0].offset, 1);
  // File 2 never got an explicit key, so its automatic key spans its only field, K, which is 4
  // long.
  EXPECT_EQ(DictKeyParts(2, 1).parts.part[0].length, 4);
  EXPECT_EQ(DictKeyParts(3, 1).parts.part[0].length, 6);
  // File 4 does not exist and 0 names no file, so both are refused with kStDataError.
  EXPECT_EQ(DictDefineKey(4, 1, Parts({{0, 1}})), kStDataError);
  EXPECT_EQ(DictDefineKey(0, 1, Parts({{0, 1}})), kStDataError);
}

// The data fixture loads four files: clientes, movs, totales and params.
class DictScopeTest : public DataFixtureTest {};

// Holds the file numbers the reset hook receives, in call order; each test clears it before it
// installs RecordReset.
std::vector<uint16_t> g_resets;
void RecordReset(uint16_t file) { g_resets.push_back(file); }

TEST_F(DictScopeTest, ScopeRestoreTakesBackEverythingDefinedSince) {
  // The current file is set before the push so the test can check that the restore also undoes
  // DictSelectFile(5).
  SysVarSet(kVarCurFil, 2);
  DictExtent before = DictExtentNow();
  uint16_t names_before = DynStrCount(dl::kFieldNames);
  ASSERT_EQ(DictScopePush(), kOk);
  // File number 0 appends the next file, which is 5 after the fixture's four.
  ASSERT_EQ(DictDefineFile(0, StrOf("TMP"), StrOf("")), kOk);
  ASSERT_EQ(DictDefineField(StrOf("K"), 4, 'A'), kOk);
  ASSERT_EQ(DictDefineField(StrOf("V"), 9, '2'), kOk);
  ASSERT_EQ(DictDefineKey(5, 1, Parts({{0, 4}})), kOk);
  ASSERT_EQ(DictDefineRelation(5, StrOf("1R1K1=K{}")), kOk);
  DictSelectFile(5);
  ASSERT_EQ(DictFileCount(), 5);

  g_resets.clear();
  DictSetFileResetHook(RecordReset);
  // During the restore the hook runs once, for the removed file 5.
  ASSERT_EQ(DictScopeRestore(), kOk);
  DictSetFileResetHook(nullptr);
  EXPECT_EQ(g_resets, std::vector<uint16_t>{5});

  DictExtent after = DictExtentNow();
  EXPECT_EQ(after.files, before.files);
  EXPECT_EQ(after.fields, before.fields);
  EXPECT_EQ(after.keys, before.keys);
  EXPECT_EQ(SysVarGet(kVarCurFil), 2);
  EXPECT_EQ(DynStrCount(dl::kFieldNames), names_before);
  // The object tables for field descriptors and key parts shrink back to the counts recorded in
  // the extent.
  EXPECT_EQ(ObjTableInfo(kObjFieldDescs, 0), before.fields);
  EXPECT_EQ(ObjTableInfo(kObjKeyParts, 0), before.keys);
  EXPECT_EQ(DictFileByName(StrOf("tmp")), 0);
  EXPECT_EQ(S(DictFileNames()), "clientes,movs,totales,params");

  // The same number defined again starts clean.
  ASSERT_EQ(DictDefineFile(0, StrOf("OTHER"), StrOf("")), kOk);
  // A new file 5 inherits none of the removed file's fields, keys or relation text.
  EXPECT_EQ(DictFieldCount(5), 0);
  EXPECT_EQ(DictRelationText(5).str(), "");
  EXPECT_EQ(DictKeyCount(5), 0);
}

// A scope also takes back fields and keys added to files that existed before the push. Params
// keeps its two fields, its 48-byte record and its single automatic key.
TEST_F(DictScopeTest, FieldsAndKeysAddedToKeptFilesGoToo) {
  DictExtent before = DictExtentNow();
  ASSERT_EQ(DictScopePush(), kOk);
  ASSERT_EQ(DictDefineField(StrOf("EXTRA"), 5, 'A'), kOk);  // to params, the last file
  ASSERT_EQ(DictDefineKey(fx::kParams, 1, Parts({{8, 4}})), kOk);
  ASSERT_EQ(DictScopeRestore(), kOk);
  EXPECT_EQ(DictFieldCount(fx::kParams), 2);
  EXPECT_EQ(DictRecordLength(fx::kParams), 48);
  EXPECT_EQ(DictKeyCount(fx::kParams), 1);
  EXPECT_EQ(DictExtentNow().fields, before.fields);
  EXPECT_EQ(DictExtentNow().keys, before.keys);
}

// Seven pushes nest; the eighth is refused with kStDataOutBound. Each scope adds one file, so the
// count reaches 4 + 7 = 11, and each restore removes one file.
TEST_F(DictScopeTest, SevenScopesNestAndTheEighthIsRefused) {
  for (int i = 0; i < 7; ++i) {
    ASSERT_EQ(DictScopePush(), kOk);
    ASSERT_EQ(DictDefineFile(0, StrOf("S" + std::to_string(i)), StrOf("")), kOk);
  }
  EXPECT_EQ(DictScopePush(), kStDataOutBound);
  EXPECT_EQ(DictFileCount(), 11);
  for (int i = 6; i >= 0; --i) {
    ASSERT_EQ(DictScopeRestore(), kOk);
    EXPECT_EQ(DictFileCount(), 4 + i);
  }
  // With no scope left nothing is removed.
  EXPECT_EQ(DictScopeRestore(), kStDataOutBound);
  // The failed restore records "RESTORE" as the incident text.
  EXPECT_EQ(ErrIncidentText().str(), "RESTORE");
  EXPECT_EQ(DictFileCount(), 4);
}

// Even outside any scope, the hook runs for each new file with its number, here 5 and then 6.
TEST_F(DictScopeTest, ResetHookSeesEveryNewFile) {
  g_resets.clear();
  DictSetFileResetHook(RecordReset);
  ASSERT_EQ(DictDefineFile(0, StrOf("A"), StrOf("")), kOk);
  ASSERT_EQ(DictDefineFile(0, StrOf("B"), StrOf("")), kOk);
  DictSetFileResetHook(nullptr);
  EXPECT_EQ(g_resets, (std::vector<uint16_t>{5, 6}));
}

}  // namespace
}  // namespace eng::test
