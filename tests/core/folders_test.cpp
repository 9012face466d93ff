/*
 * Tests path helpers: joining and splitting paths, folding "." and ".." against a base, and
 * extensions by kind. Also covered are the program path from the stored command line and folder
 * kinds derived from settings and the current folder. Further cases cover %NAME% macros, searching
 * a file along a folder list, creating folders, temp names, the start menu name and the language
 * help folder. Settings are written into the kSettings list through Set and macro text is expanded
 * through Expand. Relative paths resolve against the fixture's dir_, the current folder unless a
 * test changes it, and EnvGuard keeps environment changes within one test.
 */
#include "core/files/folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/messages/err_register.h"
#include "core/start/cmd_line.h"
#include "core/store/dyn_strings.h"
#include "core/store/string_lists.h"
#include "tests/support/temp_folder.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the length of a test.
class EnvGuard {
 public:
  // Remembers the old value, if any, before overwriting it.
  EnvGuard(const char* name, const char* value) : name_(name) {
    if (const char* old = ::getenv(name)) old_ = std::string(old);
    ::setenv(name, value, 1);
  }
  // Restores the old value, or removes the variable when there was none before.
  ~EnvGuard() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class FoldersTest : public TempFolderTest {
 protected:
  // ASSERT_EQ inside this void helper returns from the helper only, so the calling test goes on
  // after a failed set.
  static void Set(uint16_t element, const std::string& text) {
    ASSERT_EQ(DynStrSet(sl::kSettings, element, StrOf(text)), kOk);
  }
  static std::string Expand(const std::string& text) { return S(AppPathKinds(StrOf(text))); }
  std::string Dir() const { return dir_.string(); }
};

TEST_F(FoldersTest, JoinSplitAndFold) {
  struct Join {
    const char* a;
    const char* b;
    const char* out;
  } joins[] = {
      {"a\\", "\\b", "a/b"}, {"C:", "x", "C:/x"}, {"", "x", "x"},      {"a", "", "a"},
      {"a/", "b", "a/b"},    {"a", "/b", "a/b"},  {"a", "b\\c", "a/b/c"},
  };
  // Backslashes become '/', a separator at the join is not doubled, and an empty side gives the
  // other side unchanged.
  for (const Join& j : joins) EXPECT_EQ(S(PathJoin(StrOf(j.a), StrOf(j.b))), j.out) << j.a << " " << j.b;

  struct Split {
    const char* path;
    int parts;
    const char* out;
  } splits[] = {
      {"d\\a.b.c", 4 | 8, "a.b.c"},
      {"C:\\a\\b\\f.txt", 1, "C:"},
      {"C:\\a\\b\\f.txt", 2, "\\a\\b"},
      {"C:\\a\\b\\f.txt", 3, "C:\\a\\b"},
      {"C:\\a\\b\\f.txt", 4, "f"},
      {"C:\\a\\b\\f.txt", 8, ".txt"},
      {"C:\\a\\b\\f.txt", 6, "\\a\\b/f"},
      {"C:file.txt", 5, "C:file"},
      {"/opt/pl/pelmora", 3, "/opt/pl"},
      {"/pelmora", 3, "/"},
      {"/pelmora", 6, "/pelmora"},
      {"a.dir/file", 8, ""},
      {"file", 4, "file"},
      {"", 15, ""},
  };
  // parts is a bit mask, as the C:\a\b\f.txt rows show: 1 drive, 2 folder, 4 name and 8 extension.
  // 3 gives "C:\a\b" and 6 joins folder and name with '/'. The extension starts at the last dot of
  // the name, so 4 | 8 on a.b.c gives "a.b.c", while a dot in a folder name makes no extension.
  for (const Split& s : splits) EXPECT_EQ(S(PathSplit(StrOf(s.path), s.parts)), s.out) << s.path << " " << s.parts;

  struct Fold {
    const char* base;
    const char* rel;
    const char* out;
  } folds[] = {
      {"C:\\a\\b", "..\\..\\x", "C:/x"},
      {"/t/a/b", "..\\data", "/t/a/data"},
      {"/t/a/", "../x", "/t/x"},
      {"/t", "../../x", "/x"},
      {"C:\\a", "..\\..\\..\\x", "C:/x"},
      {"a/./b", "./c", "a/b/c"},
      {"", "..\\data", "data"},
  };
  // Each ".." removes one folder from the base and extra ones stop at the root or drive, so "/t"
  // with "../../x" gives "/x"; with an empty base they are dropped.
  for (const Fold& f : folds)
    EXPECT_EQ(S(PathFoldDots(StrOf(f.base), StrOf(f.rel))), f.out) << f.base << " " << f.rel;

  EXPECT_EQ(S(PathAddExt(StrOf("PLMENU"), StrOf("PMT"))), "PLMENU.PMT");
  EXPECT_EQ(S(PathSlashes(StrOf("a\\b/c\\"))), "a/b/c/");
  struct Ext {
    int n;
    const char* out;
  } exts[] = {{0, ""}, {1, ""}, {2, "FD"}, {3, "DIR"}, {4, "NDX"}, {5, "TMP"}, {6, "TXT"}, {7, ""}, {130, "fd"}, {134, "txt"}};
  // Kinds 2 to 6 have extensions and the others give ""; 130 and 134 give the lower-case forms of
  // kinds 2 and 6, that is the kind plus 128.
  for (const Ext& e : exts) EXPECT_EQ(S(PathKindExt(e.n)), e.out) << e.n;
}

TEST_F(FoldersTest, ProgramWords) {
  // The quoted first word is the program path; the /TRACE switch does not count as a word.
  ASSERT_EQ(CmdLineStore(StrOf("\"/opt/my apps/pelmora\" second /TRACE:1")), kOk);
  EXPECT_EQ(S(PathProgram(0)), "/opt/my apps/pelmora");
  // Word 0 is the program path without quotes, 2 is its folder and 1 is the next word.
  EXPECT_EQ(S(PathProgram(2)), "/opt/my apps");
  EXPECT_EQ(S(PathProgram(1)), "second");
  EXPECT_EQ(S(PathFolder(kPathRunPath)), "/opt/my apps");
  EXPECT_FALSE(PathOnHighDrive());
  ASSERT_EQ(CmdLineStore(StrOf("prog /TRACE:1")), kOk);
  EXPECT_EQ(S(PathProgram(1)), "");
  ASSERT_EQ(CmdLineStore(StrOf("F:\\apps\\pl.exe")), kOk);
  // A program on drive F counts as high, one on drive C does not.
  EXPECT_TRUE(PathOnHighDrive());
  // The run path keeps the backslashes of the command line.
  EXPECT_EQ(S(PathFolder(kPathRunPath)), "F:\\apps");
  ASSERT_EQ(CmdLineStore(StrOf("C:\\apps\\pl.exe")), kOk);
  EXPECT_FALSE(PathOnHighDrive());
}

TEST_F(FoldersTest, FolderKinds) {
  fs::create_directories(dir_ / "a" / "b");
  fs::current_path(dir_ / "a" / "b");
  ASSERT_EQ(CmdLineStore(StrOf("\"/opt/pl/pelmora\"")), kOk);
  Set(sl::kAppFolder, "/srv/app");
  Set(sl::kDatabaseLogin, "host1,'Sales DB',user,pw");
  std::string cwd = (dir_ / "a" / "b").string();

  struct Case {
    int kind;
    std::string folder;
  } cases[] = {
      {kPathRunPath, "/opt/pl"},
      {kPathDefault, "/srv/app"},
      // The data folder follows the current folder while the documents folder is not set.
      {kPathData, (dir_ / "a" / "data").string()},
      {kPathDocs, cwd},
      {kPathHelp, "/srv/app/Help"},
      {kPathBackup, "Backups"},
      {kPathBackRel, cwd + "/Backups/HOST1/Sales DB"},
      {0, ""},
      {8, ""},
  };
  // The data folder is "data" beside the current folder. The backup-relative folder adds the
  // upper-cased host and the unquoted database name, and kinds 0 and 8 give "".
  for (const Case& c : cases) EXPECT_EQ(S(PathFolder(c.kind)), c.folder) << c.kind;

  Set(sl::kDocsFolder, "/home/u/docs");
  Set(sl::kHelpFolder, "/srv/help_es");
  // Once the documents folder is set, the data folder moves beside it and backups go inside it.
  EXPECT_EQ(S(PathFolder(kPathData)), "/home/u/data");
  EXPECT_EQ(S(PathFolder(kPathDocs)), "/home/u/docs");
  EXPECT_EQ(S(PathFolder(kPathHelp)), "/srv/help_es");
  EXPECT_EQ(S(PathFolder(kPathBackup)), "/home/u/docs/Backups");
  EXPECT_EQ(S(PathFolderFile(StrOf("x.dat"), kPathDefault)), "/srv/app/x.dat");

  // A program on drive F or later takes its data folder beside the application folder.
  ASSERT_EQ(CmdLineStore(StrOf("G:\\pl\\pelmora.exe")), kOk);
  Set(sl::kAppFolder, "G:\\pl\\apps");
  // The data folder is "data" beside the application folder, written with '/' separators.
  EXPECT_EQ(S(PathFolder(kPathData)), "G:/pl/data");
}

TEST_F(FoldersTest, PercentMacros) {
  fs::create_directories(dir_ / "a" / "b");
  fs::current_path(dir_ / "a" / "b");
  EnvGuard temp("TEMP", "/var/tmp/eng");
  ASSERT_EQ(CmdLineStore(StrOf("\"/opt/pl/pelmora\" /TRACE:3")), kOk);
  Set(sl::kIdentity, "PLMRQV13:Norvique");
  Set(sl::kTitle, "Pelmora");
  Set(sl::kLanguage, "ES");
  Set(sl::kAppFolder, "/srv/app");
  Set(sl::kDatabaseLogin, "'Host A',db1");
  std::string data = (dir_ / "a" / "data").string();

  struct Case {
    const char* text;
    std::string out;
  } cases[] = {
      {"%APPPATH_DATA%\\x", data + "\\x"},
      {"%TEMP%", "/var/tmp/eng"},
      {"%temp%", "/var/tmp/eng"},
      {"a%NOPE%b", "ab"},
      {"%APNAME%FSTAT.DAT", "PLFSTAT.DAT"},
      // A setting first expands the whole text: the later folder macro is lost.
      {"%APNAME%\\%TEMP%", "PL\\"},
      {"%TEMP%\\%APNAME%", "/var/tmp/eng\\PL"},
      // Folder macros are replaced inside quotes too; settings only outside.
      {"'%APPPATH_DEFAULT%'", "'/srv/app'"},
      {"echo '%APNAME%' %APNAME%", "echo '%APNAME%' PL"},
      {"%APDESCRIP%/%LANGMODULE.DOCPATH%/%DATAPATH%", "Pelmora/ES//srv/app"},
      {"%DATABASE_HOST%:%DATABASE_DBNAME%:%DATABASE_USER%", "Host A:DB1:"},
      {"%COMMANDLINE%", "\"/opt/pl/pelmora\" /TRACE:3"},
      {"100%", "100%"},
      {"", ""},
  };
  // Environment names match regardless of case, unknown macros vanish and a lone % stays. The
  // database macros read the login fields, upper-casing the database name and giving "" for the
  // missing user.
  for (const Case& c : cases) EXPECT_EQ(Expand(c.text), c.out) << c.text;

  // Here %TEMP% is removed rather than read from the environment, and quotes keep a macro as it
  // stands.
  EXPECT_EQ(S(EnvKeyNames(StrOf("%TEMP%x%APNAME%"))), "xPL");
  EXPECT_EQ(S(EnvKeyNames(StrOf("'%APNAME%'"))), "'%APNAME%'");
}

TEST_F(FoldersTest, MacrosWhoseValuesHoldMacros) {
  Set(sl::kIdentity, "PLMRQV13:Norvique");
  // A value naming another macro is expanded in turn.
  Set(sl::kDocsFolder, "%APNAME%docs");
  // %HELPPATH% takes the documents folder value here, and that value's %APNAME% is expanded in
  // turn.
  EXPECT_EQ(Expand("%HELPPATH%"), "PLdocs");
  // A value naming its own macro ends the expansion, leaving it as it stands.
  Set(sl::kTitle, "A %APDESCRIP% B");
  EXPECT_EQ(Expand("[%APDESCRIP%]"), "[A %APDESCRIP% B]");
  EXPECT_EQ(S(EnvKeyNames(StrOf("%APDESCRIP%"))), "A %APDESCRIP% B");
  EnvGuard temp("TEMP", "%TEMP%");
  // An environment value naming its own macro is left unexpanded.
  EXPECT_EQ(Expand("%TEMP%\\x"), "%TEMP%\\x");
  EnvGuard home("HOMEPATH", "%TEMP%/h");
  EXPECT_EQ(Expand("%HOMEPATH%"), "%TEMP%/h");
}

TEST_F(FoldersTest, FindFileAlongFolders) {
  fs::create_directories("f1");
  fs::create_directories("f2");
  // A folder bearing the file's name is skipped.
  fs::create_directories("f1/PLDICC.DAT");  // a folder is not the file
  Put("f2/pldicc.dat", "x");
  Put("here.txt", "x");
  // The file is found though its case differs, and the result uses the requested name.
  EXPECT_EQ(S(PathFindFile(StrOf("f1,f2"), StrOf("PLDICC.DAT"))), "f2/PLDICC.DAT");
  // Spaces around the list items are ignored.
  EXPECT_EQ(S(PathFindFile(StrOf(" f1 , f2 "), StrOf("PLDICC.DAT"))), "f2/PLDICC.DAT");
  // A file in the current folder is found though it is in neither listed folder.
  EXPECT_EQ(S(PathFindFile(StrOf("f1,f2"), StrOf("here.txt"))), "here.txt");
  EXPECT_EQ(S(PathFindFile(StrOf("f1,f2"), StrOf("none.txt"))), "");
  EXPECT_EQ(S(PathFindFile(StrOf(""), StrOf(""))), "");
}

TEST_F(FoldersTest, MakeDirs) {
  EXPECT_EQ(PathMakeDirs(StrOf("x/y\\z")), kOk);
  EXPECT_TRUE(fs::is_directory("x/y/z"));
  EXPECT_EQ(PathMakeDirs(StrOf("x/y\\z/")), kOk);
  EXPECT_EQ(PathMakeDirs(StrOf(Dir() + "/abs/one")), kOk);
  EXPECT_TRUE(fs::is_directory("abs/one"));

  // A name without any separator is refused with kStDataError, named in the incident, and nothing
  // is created.
  EXPECT_EQ(PathMakeDirs(StrOf("plain")), kStDataError);
  EXPECT_NE(S(ErrIncidentText()).find("plain"), std::string::npos);
  EXPECT_FALSE(fs::exists("plain"));

  Put("file", "x");
  // A path through an existing file fails with kStLowFailure and leaves the file intact.
  EXPECT_EQ(PathMakeDirs(StrOf("file/sub")), kStLowFailure);
  EXPECT_EQ(Get("file"), "x");
}

TEST_F(FoldersTest, TempFileNamesAreFreshInTheTempFolder) {
  EnvGuard temp("TEMP", Dir().c_str());
  std::string a = S(PathTempFile(StrOf("kv")));
  std::string b = S(PathTempFile(StrOf("kv")));
  // Names start with the TEMP folder followed by "/kv"; the + 3 covers the slash and the prefix.
  ASSERT_EQ(a.substr(0, Dir().size() + 3), Dir() + "/kv");
  EXPECT_NE(a, b);
  // Only a name is made; no file is created.
  EXPECT_FALSE(fs::exists(a));
}

TEST_F(FoldersTest, StartMenuName) {
  fs::create_directories("app");
  Set(sl::kIdentity, "PLMRQV13:Norvique");
  Set(sl::kAppFolder, Dir() + "/app");
  ASSERT_EQ(CmdLineStore(StrOf("prog")), kOk);
  EXPECT_EQ(S(AppStartMenuName(StrOf("GIVEN"))), "GIVEN");
  EXPECT_EQ(S(AppStartMenuName(StrOf(""))), "");
  Put("app/plmenu.ppn", "x");
  // The file found is named upper-cased, without its extension.
  EXPECT_EQ(S(AppStartMenuName(StrOf(""))), "PLMENU");
  ASSERT_EQ(CmdLineStore(StrOf("prog /APSTART:other,2")), kOk);
  // Once /APSTART names a menu, plmenu.ppn is no longer used; that name, with its ",2", is
  // returned only when OTHER.PMT exists.
  EXPECT_EQ(S(AppStartMenuName(StrOf(""))), "");
  Put("app/OTHER.PMT", "x");
  EXPECT_EQ(S(AppStartMenuName(StrOf(""))), "OTHER,2");
}

TEST_F(FoldersTest, HelpFolderByLanguage) {
  Set(sl::kLanguage, "ES");
  ASSERT_EQ(HelpSetFolder(StrOf("/srv/app/Help_%s")), kOk);
  // %s is replaced by the language in lower case.
  EXPECT_EQ(S(DynStrGet(sl::kSettings, sl::kHelpFolder)), "/srv/app/Help_es");
  EXPECT_EQ(S(PathFolder(kPathHelp)), "/srv/app/Help_es");
}

}  // namespace
}  // namespace eng::test
