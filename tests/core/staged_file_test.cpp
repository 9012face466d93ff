// Files written beside their target and put in place when complete: the
// target is untouched until the commit, a discard leaves nothing behind, and
// failures name the file and the cause.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "core/files/staged_file.h"
#include "core/messages/err_register.h"
#include "tests/support/temp_folder.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

// Fixture for the staged-file tests. Put, Get and Has work on paths relative to the current
// folder, which Entries() lists by default, so the count is 1 after one Put.
class StagedFileTest : public TempFolderTest {
 protected:
  // Counts the entries of one folder without descending into subfolders. Each listed entry adds
  // one, so the count is 0 for a folder whose files have all been removed or never committed.
  static size_t Entries(const fs::path& folder = ".") {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(folder)) n += e.path().empty() ? 0 : 1;
    return n;
  }
};

// Replace and append modes are each crossed with commit and with discard. Each case restarts
// out.txt as "old|" with mode 0640, so the mode check afterwards shows that the commit kept the
// target's mode and did not reset it.
TEST_F(StagedFileTest, ReplaceAndAppendOnlyOnCommit) {
  struct Case {
    const char* what;
    bool append;
    bool commit;
    std::string after;
  };
  const Case cases[] = {
      {"a committed replacement", false, true, "new"},
      {"a discarded replacement", false, false, "old|"},
      {"a committed append", true, true, "old|new"},
      {"a discarded append", true, false, "old|"},
  };
  for (const Case& c : cases) {
    Put("out.txt", "old|");
    ::chmod("out.txt", 0640);
    StagedFile f;
    ASSERT_EQ(StagedCreate("out.txt", c.append, f), kOk) << c.what;
    // Only out.txt is listed here, so the file being written adds no entry to the folder until it
    // is committed.
    EXPECT_EQ(Entries(), 1u) << c.what << ": the file being written has no name yet";
    Put(f.path(), "new");
    EXPECT_EQ(Get("out.txt"), "old|") << c.what << ": the target stays as it was until the commit";
    if (c.commit) {
      EXPECT_EQ(StagedCommit(f), kOk) << c.what;
    } else {
      StagedDiscard(f);
    }
    // In append mode a commit leaves the old content followed by what was written, "old|new". A
    // discard leaves "old|" in both modes.
    EXPECT_EQ(Get("out.txt"), c.after) << c.what;
    EXPECT_EQ(Entries(), 1u) << c.what << ": no other file is left";
    // Mode 0640 is owner read and write plus group read. Masking with perms::all drops everything
    // but those permission bits.
    EXPECT_EQ(fs::status("out.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
        << c.what << ": the file keeps its mode";
    // After a commit or a discard f holds nothing, which is why the second StagedCommit below
    // returns kOk and changes nothing.
    EXPECT_TRUE(f.empty()) << c.what;
    EXPECT_EQ(StagedCommit(f), kOk) << c.what << ": a second commit does nothing";
  }
  // A new file, found case-insensitively when it exists under another case.
  StagedFile f;
  ASSERT_EQ(StagedCreate("NEW.TXT", false, f), kOk);
  Put(f.path(), "a");
  ASSERT_EQ(StagedCommit(f), kOk);
  // NEW.TXT now exists, so staging "new.txt" finds it. The commit writes "b" into NEW.TXT and
  // creates no lower-case file.
  ASSERT_EQ(StagedCreate("new.txt", false, f), kOk);
  Put(f.path(), "b");
  ASSERT_EQ(StagedCommit(f), kOk);
  EXPECT_EQ(Get("NEW.TXT"), "b");
  EXPECT_FALSE(Has("new.txt"));
}

TEST_F(StagedFileTest, CopiesShareOneFileThatGoesWithTheLast) {
  // A copy discards for all: the other copy's commit then does nothing.
  StagedFile a;
  ASSERT_EQ(StagedCreate("a.txt", false, a), kOk);
  // b is a copy that shares a's staged file, so discarding through b also leaves a empty.
  StagedFile b = a;
  Put(b.path(), "x");
  StagedDiscard(b);
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(StagedCommit(a), kOk);
  EXPECT_FALSE(Has("a.txt"));
  // A file whose copies all went uncommitted leaves nothing.
  {
    StagedFile c;
    ASSERT_EQ(StagedCreate("c.txt", false, c), kOk);
    Put(c.path(), "y");
  }
  // The count is 0 because a.txt was never committed and c's staged file went with its last copy
  // when c left scope.
  EXPECT_EQ(Entries(), 0u);
  // A commit through one copy is seen by the other.
  StagedFile d;
  ASSERT_EQ(StagedCreate("d.txt", false, d), kOk);
  StagedFile e = d;
  Put(d.path(), "z");
  EXPECT_EQ(StagedCommit(e), kOk);
  EXPECT_TRUE(d.empty());
  EXPECT_EQ(Get("d.txt"), "z");
}

TEST_F(StagedFileTest, FailuresNameTheFileAndTheCause) {
  Put("plain", "x");
  fs::create_directory("folder");
  struct Case {
    const char* name;
    Status status;
    const char* incident;
  };
  const Case cases[] = {
      {"missing/out.txt", kStFileIo, "missing/out.txt: la carpeta no existe"},
      {"plain/out.txt", kStFileIo, "plain/out.txt: una parte de la ruta no es una carpeta"},
      {"folder", kStFileIo, "folder: es una carpeta, no un fichero"},
  };
  for (const Case& c : cases) {
    // Clears the recorded incident first, so ErrIncidentText shows only the message from this
    // case's StagedCreate.
    ErrIncident(0, StrPair{}, false);
    StagedFile f;
    EXPECT_EQ(StagedCreate(c.name, false, f), c.status) << c.name;
    EXPECT_EQ(ErrIncidentText().view(), c.incident) << c.name;
    EXPECT_TRUE(f.empty()) << c.name;
  }
  // Only "plain" and "folder" remain, so none of the failed creates left a staged file behind.
  EXPECT_EQ(Entries(), 2u);
  // The target's folder goes before the commit: the commit fails and names the file.
  fs::create_directory("gone");
  StagedFile f;
  ASSERT_EQ(StagedCreate("gone/out.txt", false, f), kOk);
  // The target's folder is removed while f is still staged, so the commit has nowhere to put the
  // file.
  fs::remove_all("gone");
  EXPECT_EQ(StagedCommit(f), kStFileIo);
  EXPECT_NE(ErrIncidentText().view().find("gone/out.txt"), std::string_view::npos) << ErrIncidentText().str();
}

TEST_F(StagedFileTest, CausesOfSystemErrors) {
  struct Case {
    int error;
    Status status;
    const char* cause;
  };
  const Case cases[] = {
      {ENOENT, kStFileIo, "la carpeta no existe"},       {EACCES, kStOpen, "permiso denegado"},
      {EROFS, kStOpen, "el disco es de solo lectura"}, {ENOSPC, kStDiskIo, "no queda espacio en el disco"},
      {EIO, kStDiskIo, "error de lectura o escritura en el disco"}, {EBADF, kStFileIo, "error del sistema 9"},
  };
  // FileErrorStatus maps an errno to a Status and writes its cause text. An errno with no text of
  // its own, such as EBADF, falls back to kStFileIo with a cause that carries the errno's number.
  for (const Case& c : cases) {
    std::string cause;
    EXPECT_EQ(FileErrorStatus(c.error, &cause), c.status) << c.error;
    EXPECT_EQ(cause, c.cause) << c.error;
  }
}

TEST_F(StagedFileTest, OnlyMissingOrRegularFilesAreStaged) {
  Put("plain", "x");
  // A regular file and a missing path can be staged. A device such as /dev/null cannot.
  EXPECT_TRUE(StagedApplies("plain"));
  EXPECT_TRUE(StagedApplies("absent.txt"));
  EXPECT_FALSE(StagedApplies("/dev/null"));
}

}  // namespace
}  // namespace eng::test
