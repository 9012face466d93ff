/*
 * Tests the numbered stream layer. StrmOpen hands out 0 and 1 for the console name "CON" and
 * numbers from 3 up for files. When it fails, it returns kStrmNone and records the code, module
 * and file name, or with kStrmQuiet it returns the status itself. Reads and writes take a
 * position, kStrmHere for the current one, and a length or kStrmLine. Whole-file helpers, rename,
 * remove and locks work on names. These names pass through PathResolve, which matches each part of
 * a name written in another case, with backslashes or a drive prefix, against folder listings. It
 * keeps those listings only while a folder is unchanged.
 */
#include "core/files/streams.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <functional>
#include <string>
#include <vector>

#include "core/files/path_resolve.h"
#include "core/messages/err_register.h"
#include "core/store/runtime.h"
#include "tests/support/temp_folder.h"

namespace eng::test {
namespace {

using StreamsTest = TempFolderTest;

// Wraps a C string as the StrPair the stream calls take.
StrPair N(const char* s) { return StrFromC(s); }

// Reads every line of a file until the first failure or the end.
std::vector<std::string> Lines(const char* name, Status* last) {
  std::vector<std::string> out;
  // Opened without update, so a missing file is not created (see
  // MissingFileWithAndWithoutCreation).
  uint16_t s = StrmOpen(N(name), kStrmNoUpdate);
  EXPECT_NE(s, kStrmNone);
  // The cap of 100 reads stops the loop even if no read fails; every file read here has fewer
  // lines.
  for (int i = 0; i < 100; ++i) {
    StrPair p = StrmReadLine(s, kStrmHere, kStrmLine);
    if (!p.ok()) {
      *last = StrError(p);
      break;
    }
    out.push_back(p.str());
  }
  StrmClose(s);
  return out;
}

TEST_F(StreamsTest, ConsoleGivesTheStandardStreamsAndNeverClosesThem) {
  // With kStrmWrite the console is stream 1 and writes to stdout; without it, and also with
  // kStrmAppend, it is stream 0 and reads stdin.
  EXPECT_EQ(StrmOpen(N("CON"), kStrmWrite), 1);
  EXPECT_EQ(StrmOpen(N("CON"), 0), 0);
  EXPECT_EQ(StrmOpen(N("CON"), kStrmWrite | kStrmQuiet), 1);
  EXPECT_EQ(StrmOpen(N("CON"), kStrmWrite | kStrmAppend), 0);
  // Closing the console streams leaves them in place: their handles are still stdin and stdout
  // afterwards.
  StrmClose(0);
  StrmClose(1);
  EXPECT_EQ(StrmHandle(0), stdin);
  EXPECT_EQ(StrmHandle(1), stdout);
  // No file named "CON" is made in the work folder.
  EXPECT_FALSE(Has("CON"));
  // Only the exact upper-case name is the console.
  uint16_t s = StrmOpen(N("con"), kStrmWrite);
  EXPECT_GE(s, 3);
  StrmClose(s);
  EXPECT_TRUE(Has("con"));
}

TEST_F(StreamsTest, LineEndings) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  // A line ends at CR LF, at a lone CR or at a lone LF. "\n\r" is therefore two ends with an empty
  // line between them, unlike "\r\n".
  const Case cases[] = {
      {"a\r\nb\rc", {"a", "b", "c"}},
      {"a\r\nb\r\n\x1a", {"a", "b"}},
      {"a\n\nb\n", {"a", "", "b"}},
      // A CR LF split between two 512-byte pieces is one line end.
      {std::string(511, 'x') + "\r\nb", {std::string(511, 'x'), "b"}},
      {std::string(511, 'x') + "\rb", {std::string(511, 'x'), "b"}},
      {std::string(1023, 'y') + "\r\n\r\nz", {std::string(1023, 'y'), "", "z"}},
      {"", {}},
      // A Ctrl-Z is left out only as the file's last byte, alone in its
      // 512-byte piece of the line.
      {"ab\x1a", {"ab\x1a"}},
      {"\x1a\r\nb", {"\x1a", "b"}},
      {std::string(512, 'x') + "\x1a", {std::string(512, 'x')}},
      {std::string(511, 'x') + "\x1a", {std::string(511, 'x') + "\x1a"}},
      {"a\n\rb", {"a", "", "b"}},
  };
  // Each case overwrites the same file and reads it whole through Lines.
  for (const Case& c : cases) {
    Put("lines.txt", c.bytes);
    Status last = 0;
    EXPECT_EQ(Lines("lines.txt", &last), c.lines) << c.bytes.substr(0, 20);
    // Every reading ends with kStDiskIo, whatever the line endings.
    EXPECT_EQ(last, kStDiskIo);
  }
  // Reaching the end of a file records no error.
  EXPECT_EQ(ErrLastCode(), 0);
}

// Lines are read through the stream's buffer: what is written or appended
// after a line was read, through the stream or by another writer, is read
// next, and the end met before is no end once the file has grown.
TEST_F(StreamsTest, LinesReadAfterWritesAndGrowth) {
  Put("grow.txt", "a\r\n");
  uint16_t reader = StrmOpen(N("grow.txt"), kStrmNoUpdate);
  ASSERT_GE(reader, 3);
  EXPECT_EQ(S(StrmReadLine(reader, kStrmHere, kStrmLine)), "a");
  EXPECT_EQ(StrError(StrmReadLine(reader, kStrmHere, kStrmLine)), kStDiskIo);
  std::ofstream("grow.txt", std::ios::binary | std::ios::app) << "b\r\nc";
  EXPECT_EQ(S(StrmReadLine(reader, kStrmHere, kStrmLine)), "b");
  // The last piece "c", with no line end after it, is still given as a line.
  EXPECT_EQ(S(StrmReadLine(reader, kStrmHere, kStrmLine)), "c");
  EXPECT_EQ(StrError(StrmReadLine(reader, kStrmHere, kStrmLine)), kStDiskIo);
  StrmClose(reader);

  // Flags 0 open for reading and writing and create the file if it is missing.
  uint16_t both = StrmOpen(N("both.txt"), 0);
  ASSERT_GE(both, 3);
  EXPECT_EQ(StrmWrite(both, kStrmHere, "one\r\n", 5), 5);
  // Reading from position 0 sees "one", which was written through the same stream just before.
  EXPECT_EQ(S(StrmReadLine(both, 0, kStrmLine)), "one");
  EXPECT_EQ(StrmWrite(both, kStrmHere, "two\r\n", 5), 5);
  // Position 5 is just after "one\r\n", so the read gets the second line.
  EXPECT_EQ(S(StrmReadLine(both, 5, kStrmLine)), "two");
  // After the line read at 5 the position is past its CR LF: 5 + 5 = 10.
  EXPECT_EQ(StrmTell(both), 10);
  StrmClose(both);
}

TEST_F(StreamsTest, OverlongLineIsAFailureNotTheEnd) {
  // The middle line of 70000 bytes cannot be returned, so Lines stops after "short". It never
  // reaches "last", and the stop is kStStringTooLong, not the end.
  Put("long.txt", "short\r\n" + std::string(70000, 'x') + "\r\nlast");
  Status last = 0;
  EXPECT_EQ(Lines("long.txt", &last), std::vector<std::string>{"short"});
  EXPECT_EQ(last, kStStringTooLong);
  EXPECT_EQ(ErrLastCode(), kStStringTooLong);
  EXPECT_EQ(ErrLastModule(), kModStreams);
  // The incident text is the name as given to StrmOpen.
  EXPECT_EQ(S(ErrIncidentText()), "long.txt");

  // With a small buffer, StrmRead tells a line that does not fit from the end.
  Put("two.txt", "abcdef\r\nxy");
  uint16_t s = StrmOpen(N("two.txt"), kStrmNoUpdate);
  char buf[4];
  // "abcdef" needs 6 bytes but the buffer holds 4, so the read gives kStrmTooLong rather than
  // kStrmEnd.
  EXPECT_EQ(StrmRead(s, 0, kStrmLine, buf, 4), kStrmTooLong);
  // Position 8 is just after "abcdef\r\n", so the line read is "xy", 2 bytes.
  EXPECT_EQ(StrmRead(s, 8, kStrmLine, buf, 4), 2);
  EXPECT_EQ(StrmRead(s, kStrmHere, kStrmLine, buf, 4), kStrmEnd);
  // A position of 100, past the 10-byte file, also reads as kStrmEnd.
  EXPECT_EQ(StrmRead(s, 100, 4, buf, 4), kStrmEnd);
  // A number instead of kStrmLine reads that many bytes: 3 bytes from position 1 give "bcd".
  EXPECT_EQ(StrmRead(s, 1, 3, buf, 4), 3);
  EXPECT_EQ(std::string(buf, 3), "bcd");
  StrmClose(s);
}

TEST_F(StreamsTest, RecordsAtAndBeyondOffset65535) {
  // Records are 85 bytes long. Record 771 starts at 771 * 85 = 65535, the largest 16-bit value,
  // and record 800 starts at 68000, beyond it.
  const size_t len = 85;
  uint16_t s = StrmOpen(N("recs.dat"), 0);
  ASSERT_GE(s, 3);
  std::string r800(len, 'A'), r771(len, 'B');
  // Writing record 800 first grows the file to 801 * 85 = 68085 bytes, so record 771 is written
  // inside the file, not at its end.
  ASSERT_EQ(StrmWrite(s, StrmPos(800 * len), r800.data(), len), StrmCount(len));
  ASSERT_EQ(StrmWrite(s, StrmPos(771 * len), r771.data(), len), StrmCount(len));
  EXPECT_EQ(771 * len, 65535u);
  EXPECT_EQ(StrmSize(s), int64_t(801 * len));
  char buf[len];
  // A position of 65535 passed on its own is taken as that offset, and it reads record 771.
  ASSERT_EQ(StrmRead(s, 65535, len, buf, len), StrmCount(len));
  EXPECT_EQ(std::string(buf, len), r771);
  // Rewritten in place.
  std::string again(len, 'C');
  ASSERT_EQ(StrmWrite(s, 65535, again.data(), len), StrmCount(len));
  // Rewriting record 771 in place leaves the size unchanged.
  EXPECT_EQ(StrmSize(s), int64_t(801 * len));
  ASSERT_EQ(StrmRead(s, 65535, len, buf, len), StrmCount(len));
  EXPECT_EQ(std::string(buf, len), again);
  // The "here" position of a write is the end.
  ASSERT_EQ(StrmWrite(s, kStrmHere, "z", 1), 1);
  EXPECT_EQ(StrmSize(s), int64_t(801 * len + 1));
  StrmClose(s);
}

TEST_F(StreamsTest, Write65535BytesIsACount) {
  uint16_t s = StrmOpen(N("big.dat"), kStrmWrite);
  std::string bytes(65535, 'q');
  // Writing exactly 65535 bytes returns that count, not a failure value.
  EXPECT_EQ(StrmWrite(s, 0, bytes.data(), bytes.size()), 65535);
  // A null buffer with a nonzero length is refused with kStrmFailed.
  EXPECT_EQ(StrmWrite(s, 0, nullptr, 3), kStrmFailed);
  // StrmWriteChecked returns a status. A failed StrPair given as data passes its own error
  // through, as the next line shows.
  EXPECT_EQ(StrmWriteChecked(s, kStrmHere, N("tail")), kOk);
  EXPECT_EQ(StrmWriteChecked(s, kStrmHere, StrFail(kStDataError)), kStDataError);
  StrmClose(s);
  // The checked write at kStrmHere went after the 65535 bytes, so the file is the bytes plus
  // "tail".
  EXPECT_EQ(Get("big.dat"), bytes + "tail");
}

TEST_F(StreamsTest, MissingFileWithAndWithoutCreation) {
  // Without kStrmQuiet the missing file gives kStrmNone and the error is recorded. With it, the
  // next open returns kStFileNotFound itself.
  EXPECT_EQ(StrmOpen(N("none.txt"), kStrmNoUpdate), kStrmNone);
  EXPECT_EQ(ErrLastCode(), kStFileNotFound);
  EXPECT_EQ(ErrLastModule(), kModStreams);
  EXPECT_EQ(S(ErrIncidentText()), "none.txt");
  EXPECT_FALSE(Has("none.txt"));
  EXPECT_EQ(StrmOpen(N("none.txt"), kStrmNoUpdate | kStrmQuiet), kStFileNotFound);

  // Flags 0 create the missing file.
  uint16_t s = StrmOpen(N("none.txt"), 0);
  EXPECT_GE(s, 3);
  StrmClose(s);
  EXPECT_TRUE(Has("none.txt"));
}

TEST_F(StreamsTest, UnreadableExistingFileIsNotTruncated) {
  // The file is made write-only and the folder open to all, so that only the file's read bit can
  // stop the open.
  Put("locked.txt", "keep me");
  ::chmod("locked.txt", 0200);  // writable, not readable
  ::chmod(".", 0777);
  // As root, the file is given to uid and gid 65534, and the child below switches to them, because
  // root would not be stopped by the read bit. The child exits with 2 if the switch fails.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown("locked.txt", 65534, 65534), 0);
  }
  // Run the open as an ordinary user, so that the permission bits count.
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(2);
        std::_Exit(StrmOpen(N("locked.txt"), kStrmQuiet) == kStFileNotFound ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  ::chmod("locked.txt", 0600);
  // The open with flags 0 failed on the unreadable file without emptying it.
  EXPECT_EQ(Get("locked.txt"), "keep me");
}

TEST_F(StreamsTest, BadNamesAndAFullTable) {
  // A name with a NUL inside, a name of 384 characters, an empty name and a failed StrPair are
  // each refused with kStDataError.
  std::string nul("a\0b", 3);
  std::string long_name(384, 'n');
  struct Case {
    StrPair name;
    uint16_t flags;
    Status want;
  };
  // A folder used as a file name gives kStFileNotFound in each mode, and so does a file in a
  // missing folder.
  std::filesystem::create_directory("folder");
  const Case cases[] = {
      {N(""), 0, kStDataError},
      {StrOf(long_name), 0, kStDataError},
      {StrOf(nul), 0, kStDataError},
      {StrFail(kStDataError), 0, kStDataError},
      {N("folder"), 0, kStFileNotFound},
      {N("folder"), kStrmNoUpdate, kStFileNotFound},
      {N("folder"), kStrmWrite, kStFileNotFound},
      {N("nofolder/x.txt"), kStrmNoUpdate, kStFileNotFound},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StrmOpen(c.name, c.flags | kStrmQuiet), c.want) << S(c.name);
  // No file "a" appears, so the NUL name was not cut short at its NUL and opened.
  EXPECT_FALSE(Has("a"));

  std::vector<uint16_t> open;
  // The 37 files take numbers 3 through 39 in order, which fills every free number.
  for (int i = 0; i < 37; ++i) {
    uint16_t s = StrmOpen(StrOf("f" + std::to_string(i)), kStrmWrite);
    ASSERT_EQ(s, 3 + i);
    open.push_back(s);
  }
  // When no number is free, the next open fails with kStDataOutBound before any file is made. Even
  // the console name fails, although its numbers are 0 and 1.
  EXPECT_EQ(StrmFreeNumber(), kStrmNone);
  EXPECT_EQ(StrmOpen(N("one-more"), kStrmWrite), kStrmNone);
  EXPECT_EQ(ErrLastCode(), kStDataOutBound);
  EXPECT_FALSE(Has("one-more"));
  EXPECT_EQ(StrmOpen(N("CON"), kStrmWrite | kStrmQuiet), kStDataOutBound);
  StrmClose(open[5]);
  // Closing open[5], which is number 3 + 5 = 8, frees exactly that number.
  EXPECT_EQ(StrmFreeNumber(), 8);
  // Number 40 is past the last stream number, so setting its handle is refused and reading it
  // gives null.
  EXPECT_EQ(StrmSetHandle(40, nullptr), kStrmNone);
  EXPECT_EQ(StrmHandle(40), nullptr);
}

TEST_F(StreamsTest, CaseInsensitiveNamesAndAmbiguity) {
  Put("pldicc.dat", "dictionary");
  // The upper-case name finds "pldicc.dat" because it is the only name that matches when case is
  // ignored.
  EXPECT_EQ(S(StrmReadFile(N("PLDICC.DAT"), 0, kStrmAll)), "dictionary");
  std::filesystem::create_directory("Data");
  Put("Data/file.txt", "in data");
  // A drive with a leading backslash makes the name start at the root, like the absolute form in
  // ResolverForms, so the work folder's Data is not found and the read fails.
  EXPECT_EQ(S(StrmReadFile(N("C:\\DATA\\FILE.TXT"), 0, kStrmAll)).substr(0, 6), "<fail ");
  EXPECT_EQ(S(StrmReadFile(N("DATA\\FILE.TXT"), 0, kStrmAll)), "in data");
  // Offset 3 and length 4 of "in data" give "data".
  EXPECT_EQ(S(StrmReadFile(N("data/File.Txt"), 3, 4)), "data");

  // A new file is created with its name as written, inside the matched folder.
  uint16_t s = StrmOpen(N("DATA\\New.TXT"), kStrmWrite);
  ASSERT_GE(s, 3);
  StrmClose(s);
  EXPECT_TRUE(Has("Data/New.TXT"));

  // Now "pldicc.dat" and "PLDicc.dat" both match "PLDICC.DAT". Each open fails as not found, none
  // makes a new file, and the resolver marks the name ambiguous.
  Put("PLDicc.dat", "other");
  EXPECT_EQ(StrmOpen(N("PLDICC.DAT"), kStrmNoUpdate | kStrmQuiet), kStFileNotFound);
  EXPECT_EQ(StrmOpen(N("PLDICC.DAT"), kStrmQuiet), kStFileNotFound);
  EXPECT_FALSE(Has("PLDICC.DAT"));
  ResolvedPath rp = PathResolve("PLDICC.DAT");
  EXPECT_TRUE(rp.ambiguous);
  // The exact name is always taken as it is.
  EXPECT_EQ(S(StrmReadFile(N("pldicc.dat"), 0, kStrmAll)), "dictionary");
  // The size of an ambiguous name reads as 0.
  EXPECT_EQ(StrmFileSize(N("PLDICC.DAT")), 0u);
}

// The folders searched for a name written in another case are listed once
// while they stay unchanged; a file made since, by this program or another,
// is found, and two names that differ in case only are still refused.
TEST_F(StreamsTest, FolderListingsKeptWhileTheFolderIsUnchanged) {
  namespace fs = std::filesystem;
  fs::create_directory("Defs");
  Put("Defs/menu.ppn", "m");
  // Folders last changed long ago: their listings can be kept.
  auto settle = [] {
    // The second timespec is the modification time; the two folders get the same old times.
    const timespec old[2] = {{1'600'000'000, 0}, {1'600'000'000, 123}};
    for (const char* folder : {".", "Defs"}) ASSERT_EQ(::utimensat(AT_FDCWD, folder, old, 0), 0) << folder;
  };
  auto listings = [] { return Core().folders.listings_made; };
  settle();
  const uint64_t before = listings();
  // Three names in other case need only two listings: the work folder and Defs are each listed
  // once and the third lookup reuses them.
  EXPECT_EQ(PathResolve("DEFS/MENU.PPN").path, "Defs/menu.ppn");
  EXPECT_EQ(PathResolve("defs/Menu.Ppn").path, "Defs/menu.ppn");
  // A missing file keeps the folder as found on disk and the file name as written.
  EXPECT_EQ(PathResolve("DEFS/MISSING.PPN").path, "Defs/MISSING.PPN");
  EXPECT_EQ(listings() - before, 2u) << "the work folder and Defs, once each";

  struct Case {
    const char* what;
    std::function<void()> change;
    const char* name;
    std::string path;
    bool ambiguous;
  };
  const Case cases[] = {
      {"another writer adds a file", [] { Put("Defs/other.ppn", "o"); }, "DEFS/OTHER.PPN", "Defs/other.ppn", false},
      {"this program adds a file", [] { StrmClose(StrmOpen(N("Defs/own.ppn"), kStrmWrite)); }, "DEFS/OWN.PPN",
       "Defs/own.ppn", false},
      {"this program renames a file",
       [] { EXPECT_EQ(StrmRenameFile(N("Defs/own.ppn"), N("Defs/moved.ppn")), kOk); }, "DEFS/MOVED.PPN",
       "Defs/moved.ppn", false},
      {"another writer adds the same name in another case", [] { Put("Defs/MENU.ppn", "M"); }, "DEFS/MENU.PPN", "",
       true},
      {"this program removes one of the two", [] { EXPECT_EQ(StrmRemoveFile(N("Defs/MENU.ppn")), kOk); },
       "DEFS/Menu.PPN", "Defs/menu.ppn", false},
  };
  // Each case settles the folders and resolves once, which may list them again after the last
  // change. A second resolve must not list again. Then the change is made, and the name must be
  // found or marked ambiguous as if the folder were listed anew.
  for (const Case& c : cases) {
    settle();
    EXPECT_EQ(PathResolve("DEFS/NONE").path, "Defs/NONE");
    const uint64_t kept = listings();
    EXPECT_EQ(PathResolve("DEFS/NONE").path, "Defs/NONE");
    EXPECT_EQ(listings(), kept) << "kept before " << c.what;
    c.change();
    const ResolvedPath r = PathResolve(c.name);
    EXPECT_EQ(r.ambiguous, c.ambiguous) << c.what;
    // An ambiguous result has no path to compare.
    if (!c.ambiguous) EXPECT_EQ(r.path, c.path) << c.what;
  }
}

TEST_F(StreamsTest, ResolverForms) {
  std::filesystem::create_directories("A/b");
  Put("A/b/c.txt", "");
  struct Case {
    const char* name;
    std::string path;
    bool exists;
  };
  std::string here = std::filesystem::current_path().string();
  const Case cases[] = {
      {"a\\B\\C.TXT", "A/b/c.txt", true},
      {"a//b/./c.txt", "A/b/./c.txt", true},
      {"x:a\\b\\new.TXT", "A/b/new.TXT", false},
      {"NEW\\deeper.txt", "NEW/deeper.txt", false},
      {"/", "/", true},
  };
  for (const Case& c : cases) {
    ResolvedPath r = PathResolve(c.name);
    EXPECT_EQ(r.status, kOk) << c.name;
    EXPECT_EQ(r.path, c.path) << c.name;
    EXPECT_EQ(r.exists, c.exists) << c.name;
  }
  // A drive followed by an absolute path keeps the path, with each part matched as found on disk.
  ResolvedPath abs = PathResolve("C:" + here + "\\A\\B\\C.txt");
  EXPECT_EQ(abs.path, here + "/A/b/c.txt");
  EXPECT_EQ(PathResolve("").status, kStDataError);
}

TEST_F(StreamsTest, WholeFileHelpers) {
  Put("data.txt", "a much longer old content");
  // kStrmReplace replaces the whole content, so the file shrinks to the 3 bytes written, and the
  // count is returned.
  ASSERT_EQ(StrmWriteFileAt(N("data.txt"), kStrmReplace, "new", 3), 3);
  EXPECT_EQ(Get("data.txt"), "new");
  ASSERT_EQ(StrmWriteFileAt(N("data.txt"), kStrmHere, "+end", 4), 4);
  // kStrmHere appended "+end", and position 1 overwrites one byte, giving "nEw+end".
  ASSERT_EQ(StrmWriteFileAt(N("data.txt"), 1, "E", 1), 1);
  EXPECT_EQ(Get("data.txt"), "nEw+end");
  // A zero-length write fails. StrmWriteFileAt reports this with kStrmFailed, while StrmWriteFile
  // returns the status kStFileIo.
  EXPECT_EQ(StrmWriteFileAt(N("data.txt"), 0, "x", 0), kStrmFailed);
  EXPECT_EQ(StrmWriteFile(N("made.txt"), kStrmReplace, "m", 1), kOk);
  EXPECT_EQ(StrmWriteFile(N("made.txt"), 0, "m", 0), kStFileIo);
  EXPECT_EQ(StrmFileSize(N("made.txt")), 1u);
  // A missing file's size reads as 0.
  EXPECT_EQ(StrmFileSize(N("gone.txt")), 0u);

  char buf[8];
  // From offset 3 of the 7-byte "nEw+end", kStrmAll reads the 4 bytes left, which fits the 8-byte
  // buffer.
  EXPECT_EQ(StrmReadFilePart(N("data.txt"), 3, kStrmAll, buf, sizeof buf), 4);
  EXPECT_EQ(std::string(buf, 4), "+end");
  EXPECT_EQ(StrmReadFilePart(N("gone.txt"), 0, 1, buf, sizeof buf), kStrmFailed);

  Put("text.txt", "a\r\nb\nc\rd");
  // StrmReadText joins lines with the given separator. CR LF and LF end lines here, but the lone
  // CR between c and d is kept, unlike in StrmReadLine.
  EXPECT_EQ(S(StrmReadText(N("text.txt"), N("|"))), "a|b|c\rd");
  EXPECT_EQ(S(StrmReadText(N("gone.txt"), N("|"))), "<fail 65535>");

  std::string big(70000, 'x');
  Put("big.txt", big);
  // 70000 bytes cannot be read whole, but the first 10 can.
  EXPECT_EQ(S(StrmReadFile(N("big.txt"), 0, kStrmAll)), "<fail 146>");
  EXPECT_EQ(S(StrmReadFile(N("big.txt"), 0, 10)), std::string(10, 'x'));
  EXPECT_EQ(S(StrmReadFile(N("gone.txt"), 0, kStrmAll)), "<fail 65535>");
  // More than the free arena is refused whole.
  while (ScratchFreeBytes() > 60000) ASSERT_EQ(ScratchReserve(30000, kFillLeave), kOk);
  // With at most 60000 bytes of scratch free, a 65000-byte read fails rather than giving part of
  // the file.
  EXPECT_EQ(S(StrmReadFile(N("big.txt"), 0, 65000)), "<fail 145>");
}

TEST_F(StreamsTest, FailedRewriteKeepsTheOldFile) {
  std::string old(100, 'o');
  Put("parms.prc", old);
  ::chmod("parms.prc", 0640);
  // The new file cannot be written whole: the file size limit stops it.
  struct sigaction ign {}, prev {};
  // SIGXFSZ is ignored, so going past the size limit makes the write fail instead of ending the
  // process.
  ign.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ign, &prev);
  struct rlimit saved;
  ::getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit small = saved;
  // Limits new writes to 1000 bytes, so the 5000-byte rewrite cannot finish. The limit and the
  // signal action are restored before the checks.
  small.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string fresh(5000, 'n');
  StrmCount r = StrmWriteFileAt(N("parms.prc"), kStrmReplace, fresh.data(), fresh.size());
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &prev, nullptr);
  EXPECT_EQ(r, kStrmFailed);
  EXPECT_EQ(Get("parms.prc"), old);
  // Nothing but the old file is left in the folder.
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(".")) {
    (void)e;
    ++entries;
  }
  // The failed rewrite left no other file behind in the folder.
  EXPECT_EQ(entries, 1);
  // A successful rewrite keeps the file's mode.
  ASSERT_EQ(StrmWriteFileAt(N("parms.prc"), kStrmReplace, fresh.data(), fresh.size()), 5000);
  struct stat st;
  ::stat("parms.prc", &st);
  // The mode 0640 set before survives the rewrite.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // A folder cannot be rewritten as a file.
  std::filesystem::create_directory("dir");
  EXPECT_EQ(StrmWriteFileAt(N("dir"), kStrmReplace, "x", 1), kStrmFailed);
  // The rewrite fails and the folder is still a folder.
  EXPECT_TRUE(std::filesystem::is_directory("dir"));
}

TEST_F(StreamsTest, RenameNeverReplaces) {
  Put("old.dat", "old");
  Put("new.dat", "new");
  // A rename onto an existing name fails, also when the target is written in another case.
  EXPECT_EQ(StrmRenameFile(N("old.dat"), N("new.dat")), kStLowFailure);
  EXPECT_EQ(StrmRenameFile(N("old.dat"), N("NEW.DAT")), kStLowFailure);
  EXPECT_EQ(Get("old.dat"), "old");
  EXPECT_EQ(Get("new.dat"), "new");
  // The source may be written in another case; afterwards only the new name holds the data.
  EXPECT_EQ(StrmRenameFile(N("OLD.DAT"), N("third.dat")), kOk);
  EXPECT_EQ(Get("third.dat"), "old");
  EXPECT_FALSE(Has("old.dat"));
  EXPECT_EQ(StrmRenameFile(N("old.dat"), N("x.dat")), kStLowFailure);
  EXPECT_EQ(StrmRemoveFile(N("THIRD.DAT")), kOk);
  // Remove also matches case, and a second remove of the gone file fails.
  EXPECT_EQ(StrmRemoveFile(N("third.dat")), kStLowFailure);
}

TEST_F(StreamsTest, SeekTellSizeEofAndLocks) {
  Put("f.txt", "0123456789");
  uint16_t s = StrmOpen(N("f.txt"), 0);
  EXPECT_EQ(StrmSize(s), 10);
  EXPECT_EQ(StrmSeek(s, 4), kOk);
  EXPECT_EQ(StrmTell(s), 4);
  EXPECT_FALSE(StrmEof(s));
  // Seeking to the size, 10, puts the stream at its end.
  EXPECT_EQ(StrmSeek(s, 10), kOk);
  EXPECT_TRUE(StrmEof(s));
  // A negative position is refused with kStDiskIo.
  EXPECT_EQ(StrmSeek(s, -5), kStDiskIo);
  // The console stdout stream has no size and reads as -1, while the stdin stream tells 0.
  EXPECT_EQ(StrmSize(1), -1);
  EXPECT_EQ(StrmTell(0), 0);

  uint16_t t = StrmOpen(N("f.txt"), 0);
  EXPECT_EQ(StrmLock(s, StrmLockKind::kExclusive), kOk);
  // While s holds an exclusive lock, t cannot take even a shared one.
  EXPECT_EQ(StrmLock(t, StrmLockKind::kShared), kStFileOpening);
  // s moves down to shared, so t may share it, but t still cannot take an exclusive lock.
  EXPECT_EQ(StrmLock(s, StrmLockKind::kShared), kOk);
  EXPECT_EQ(StrmLock(t, StrmLockKind::kShared), kOk);
  EXPECT_EQ(StrmLock(t, StrmLockKind::kExclusive), kStFileOpening);
  StrmClose(s);
  // Closing s releases its lock, so t now gets the exclusive lock.
  EXPECT_EQ(StrmLock(t, StrmLockKind::kExclusive), kOk);
  // The console stream cannot be locked and gives kStBadFileNumber.
  EXPECT_EQ(StrmLock(1, StrmLockKind::kShared), kStBadFileNumber);
  StrmClose(t);
}

}  // namespace
}  // namespace eng::test
