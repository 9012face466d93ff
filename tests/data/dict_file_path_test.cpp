// A dictionary file on disk: its names from the dictionary, and records
// added and found through the keys the dictionary gives it.
#include "data/dict/dict_file_path.h"

#include "core/store/sys_vars.h"
#include "tests/support/data_fixture.h"

namespace eng::test {
namespace {

class DictFilePathTest : public DataFixtureTest {};

// kPathName gives the bare name. The record and index paths add ".FD" and ".DIR" and are prefixed
// by the file's folder when it has one. An undefined file such as 31 gives "", and DictFileList
// joins the paths of all files with commas.
TEST_F(DictFilePathTest, NamesAndLayoutFromTheDictionary) {
  const std::string folder = DictFileFolder(fx::kClientes).str();
  const std::string lead = folder.empty() ? "" : folder + "/";
  EXPECT_EQ(DictFilePath(fx::kClientes, kPathName), "clientes");
  EXPECT_EQ(DictFilePath(fx::kClientes, kPathRecords), lead + "clientes.FD");
  EXPECT_EQ(DictFilePath(fx::kMovs, kPathIndex), lead + "movs.DIR");
  EXPECT_EQ(DictFilePath(31, kPathRecords), "");
  EXPECT_EQ(DictFileList(kPathRecords),
            lead + "clientes.FD," + lead + "movs.FD," + lead + "totales.FD," + lead + "params.FD");

  // The second key of movs has three parts and starts at offset 13; its Length() sums the part
  // lengths to 21.
  DataFileLayout movs = DictFileLayout(fx::kMovs);
  EXPECT_EQ(movs.record_length, 31);
  ASSERT_EQ(movs.keys.size(), 2u);
  EXPECT_EQ(movs.keys[1].count, 3);
  EXPECT_EQ(movs.keys[1].parts[0].offset, 13);
  EXPECT_EQ(movs.keys[1].Length(), 21u);
  EXPECT_EQ(DictFileLayout(fx::kParams).keys.size(), 1u) << "the automatic key";

  // Records added through the dictionary's layout are found by both keys.
  if (!folder.empty()) std::filesystem::create_directories(folder);
  DataFileStore f;
  // An exclusive open creates clientes.lock, and Close removes it.
  ASSERT_EQ(f.Open(DictDataFileNames(fx::kClientes), DictFileLayout(fx::kClientes), kOpenExclusive), kOk);
  EXPECT_TRUE(Has("clientes.lock"));
  // Pads code, name and city to 10, 30 and 20 bytes, which make up the 60-byte clientes record.
  auto rec = [](std::string code, std::string name, std::string city) {
    code.resize(10, ' ');
    name.resize(30, ' ');
    city.resize(20, ' ');
    return code + name + city;
  };
  ASSERT_EQ(f.Add(rec("C2", "Ana", "Soria"), 1, nullptr), kOk);
  ASSERT_EQ(f.Add(rec("C1", "Luis", "Soria"), 1, nullptr), kOk);
  std::string out;
  // Key 1 is on CODE, so a lookup of "C1" finds Luis, even though he was added second.
  ASSERT_EQ(f.Locate(1, "C1", &out).position, kNdxFound);
  EXPECT_EQ(out.substr(10, 4), "Luis");
  // Key 2 orders by CITY and then CODE. Both records are in Soria, so C1 comes first.
  ASSERT_EQ(f.Move(2, kNdxFirst, &out).position, kNdxFound);
  EXPECT_EQ(out.substr(0, 2), "C1") << "CITY then CODE";
  ASSERT_EQ(f.Close(), kOk);
  EXPECT_FALSE(Has("clientes.lock"));
}

}  // namespace
}  // namespace eng::test
