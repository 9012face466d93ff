// The accounting program adding accounts until the disk is full: a small
// file system of its own (a 1 MB tmpfs in a mount namespace of the test),
// or, where none can be mounted, a limit on the size of files (the same
// failure injected). The procedure stops saying what happened and naming
// the file; the record file is left a whole number of records; the session
// stays marked open; once some room is made, the next start recovers and
// opens the file with every record written before the failure.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tests/apps/program_run.h"
#include "tests/apps/sample_copy.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmux_pane.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

constexpr size_t kLength = 76;  // CODIGO 8, NOMBRE 40, DEBE_ACTUAL 14, HABER_ACTUAL 14

std::set<std::string> Codes(const std::string& records) {
  std::set<std::string> out;
  for (size_t at = 0; at + kLength <= records.size(); at += kLength)
    if (records[at] != 27) out.insert(records.substr(at, 8));
  return out;
}

class FullDiskTest : public TempFolderTest {};

TEST_F(FullDiskTest, AFullDiskStopsTheWriterAndLosesNoRecord) {
  const fs::path root = CopySample("Pelmora", dir_ / "sample").parent_path();
  std::ofstream(root / "apps" / "llena.prx", std::ios::binary)
      << "FILESEL('cuentas;2')\r\n"
         "N=0\r\n"
         "DO_WHILE N<1000000\r\n"
         "N=N+1\r\n"
         "FILELOCATE('NEW';cuentas)\r\n"
         "CODIGO{8}=FN$MASK('########';N)\r\n"
         "NOMBRE{8}='Cuenta '+FN$MASK('########';N)\r\n"
         "DEBE_ACTUAL{8}=N\r\n"
         "RC_INSERT 'cuentas'\r\n"
         "LOOP\r\n";
  std::ofstream(root / "apps" / "abre.prx", std::ios::binary) << "FILESEL('cuentas;2')\r\nFILESEL('RESTORE')\r\n";
  const fs::path disk = dir_ / "disk", out = dir_ / "out";
  fs::create_directories(disk);
  fs::create_directories(out);
  const std::string d = ShellQuote(disk.string()), o = ShellQuote(out.string()), exe = ShellQuote(PELMORA_EXE);
  // Everything on the small disk runs in one shell: copy the sample there
  // with a file taking room, fill the disk, keep what it left, make room,
  // start again and keep what that left.
  const std::string steps =
      "cp -R " + ShellQuote(root.string()) + "/. " + d + " && "
      "head -c 200000 /dev/zero > " + d + "/room && cd " + d + "/work && "
      "(" + exe + " \"/RUN:'PrcExec llena.prx'\" </dev/null 2>" + o + "/fill.err; echo $? >" + o + "/fill.rc) && "
      "cp cuentas.FD PLFSTAT.DAT " + o + "/ && rm ../room && "
      "(" + exe + " \"/RUN:'PrcExec abre.prx'\" </dev/null 2>" + o + "/next.err; echo $? >" + o + "/next.rc) && "
      "cp cuentas.FD " + o + "/next.FD && cp cuentas.DIR " + o + "/next.DIR; ls -a > " + o + "/files.txt";
  int code = -1;
  std::string cause = "no queda espacio en el disco";
  std::string shell = Shell("unshare -rm sh -c " +
                                ShellQuote("mount -t tmpfs -o size=1m none " + d + " && " + steps),
                            &code);
  if (!fs::exists(out / "fill.rc")) {
    // No file system can be mounted here: files may not grow past 750 KB.
    cause = "el fichero ha llegado al tamaño máximo permitido";
    const std::string limited = "trap '' XFSZ; ulimit -f 1500; ";
    std::string s2 = steps;
    s2.replace(s2.find("(" + exe + " \"/RUN:'PrcExec llena.prx'\""), 1, "(" + limited);
    shell = Shell("sh -c " + ShellQuote(s2), &code);
  }
  ASSERT_TRUE(fs::exists(out / "fill.rc")) << shell;
  const std::string fill_err = ReadFile(out / "fill.err");
  EXPECT_NE(ReadFile(out / "fill.rc"), "0\n") << fill_err;
  EXPECT_NE(fill_err.find("cuentas.FD: " + cause), std::string::npos) << fill_err;
  EXPECT_EQ(ReadFile(out / "PLFSTAT.DAT"), "1") << "left open: the next start recovers";
  const std::string filled = ReadFile(out / "cuentas.FD");
  EXPECT_EQ(filled.size() % kLength, 0u) << "no partial record left at the end";
  const std::set<std::string> before = Codes(filled);
  EXPECT_GT(before.size(), 5000u);

  const std::string next_err = ReadFile(out / "next.err");
  EXPECT_EQ(ReadFile(out / "next.rc"), "0\n") << next_err;
  const std::string records = ReadFile(out / "next.FD"), index = ReadFile(out / "next.DIR");
  EXPECT_EQ(Codes(records), before) << "every record written before the failure";
  ASSERT_GE(index.size(), 8u);
  int32_t n = 0;
  std::memcpy(&n, index.data() + 4, 4);
  EXPECT_EQ(size_t(n), before.size()) << "the index lists them all";
}

}  // namespace
}  // namespace eng::test
