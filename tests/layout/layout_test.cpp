// The repository keeps its shape: the one-way rule between layers, folders of a readable size,
// files of a readable length. Each check runs on the repository and, to prove it can fail, on
// a small tree written for the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/layout/layout_check.h"

namespace eng::layout {
namespace {

namespace fs = std::filesystem;

// REPO_DIR comes from the build. The first four tests run each check on the real repository, so
// any current violation fails them, with the Describe listing as the message.
const fs::path kRepo = REPO_DIR;

TEST(Layout, IncludesFollowTheOneWayRule) {
  const auto findings = CheckIncludes(kRepo);
  EXPECT_TRUE(findings.empty()) << Describe(findings);
}

TEST(Layout, NoEngineFolderHoldsMoreThanFortySourceFiles) {
  const auto findings = CheckFolderSizes(kRepo, 40);
  EXPECT_TRUE(findings.empty()) << Describe(findings);
}

TEST(Layout, NoSourceFileIsLongerThanEightHundredLinesWithoutAReason) {
  const auto findings = CheckFileLengths(kRepo, 800);
  EXPECT_TRUE(findings.empty()) << Describe(findings);
}

TEST(Layout, EverySubFolderOfASplitLayerHasItsReadme) {
  const auto findings = CheckFolderReadmes(kRepo);
  EXPECT_TRUE(findings.empty()) << Describe(findings);
}

// Each case gives a folder, not a file, as from, as MayInclude expects. "tests/core" to data fails
// because core's row lacks data, while "tests/ui" to tests/support passes through the
// tests-to-tests rule.
TEST(Layout, MayIncludeTable) {
  struct Case {
    const char* from;
    const char* target;
    bool may;
  };
  const Case cases[] = {
      {"core/text", "core/store/runtime.h", true},        // sub-folders of a layer: one library
      {"core/proc", "platform/system/child_process.h", true},
      {"core/expr", "data/dict/dict_query.h", false},     // no include up
      {"platform/winsys", "core/text/status.h", false},   // platform depends on nothing of ours
      {"data/records", "platform/winsys/win_core.h", true},
      {"data/records", "ui/windows/win_stack.h", false},
      {"ui/menus", "output/devices/device.h", false},             // ui and output are side by side
      {"output", "ui/windows/win_stack.h", false},
      {"output", "data/dict/dict_query.h", true},
      {"apps/common", "output/devices/device.h", true},
      {"apps/common", "tests/support/core_fixture.h", false},
      {"tests/core", "core/text/status.h", true},
      {"tests/core", "data/dict/dict_query.h", false},    // a layer's tests stay in its layer
      {"tests/ui", "tests/support/core_fixture.h", true},
      {"tests/apps", "ui/windows/win_stack.h", true},
      {"bench", "apps/common/app_head.h", true},
      {"core/text", "vendor/lib.h", false},               // outside the layers
  };
  // The message names the pair, so a failing case can be found among the seventeen.
  for (const auto& c : cases) EXPECT_EQ(MayInclude(c.from, c.target), c.may) << c.from << " -> " << c.target;
}

// A small repository written for one test and removed after it.
class LayoutFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The root is named by process id and test name, so concurrent test processes and the
    // fixture's separate tests never share a tree. Removing it first clears a tree left behind by
    // a run that did not reach TearDown.
    root_ = fs::temp_directory_path() /
            ("layout-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // Creates any missing folders, then writes text. The stream is a temporary, so the file is
  // closed before Put returns.
  void Put(const std::string& rel, const std::string& text) {
    fs::create_directories((root_ / rel).parent_path());
    std::ofstream(root_ / rel) << text;
  }
  // Each line is a declaration ending in a newline, so the text has exactly n lines as
  // CheckFileLengths counts them.
  static std::string Lines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "int x" + std::to_string(i) + ";\n";
    return s;
  }

  fs::path root_;
};

// Every include here goes down a layer or stays within one. The output file's include is indented
// and has spaces after the #, which shows the pattern still matches it, and <vector> is never
// looked at.
TEST_F(LayoutFixture, AGoodTreeHasNoFindings) {
  Put("platform/winsys/win_core.h", "#pragma once\n");
  Put("core/text/status.h", "#pragma once\n#include \"platform/winsys/win_core.h\"\n");
  Put("data/dict/dict.h", "#include \"core/text/status.h\"\n");
  Put("ui/windows/win.cpp", "#include \"data/dict/dict.h\"\n#include <vector>\n");
  Put("output/devices/device.cpp", "  #  include \"data/dict/dict.h\"\n");
  Put("apps/common/main.cpp", "#include \"ui/windows/win.cpp\"\n#include \"output/devices/device.cpp\"\n");
  EXPECT_TRUE(CheckIncludes(root_).empty()) << Describe(CheckIncludes(root_));
  EXPECT_TRUE(CheckFolderSizes(root_, 40).empty());
  EXPECT_TRUE(CheckFileLengths(root_, 800).empty());
}

TEST_F(LayoutFixture, AnIncludeUpOrSidewaysOrOfNoFileIsFound) {
  Put("core/text/status.h", "#pragma once\n");
  Put("data/dict/dict.h", "#pragma once\n");
  Put("output/devices/device.h", "#pragma once\n");
  Put("core/expr/exp.cpp", "// the data layer\n#include \"core/text/status.h\"\n#include \"data/dict/dict.h\"\n");
  Put("ui/menus/menu.cpp", "#include \"output/devices/device.h\"\n");
  Put("core/text/str.cpp", "#include \"core/str_old.h\"\n");  // a path that is gone (moved or removed)
  const auto findings = CheckIncludes(root_);
  // Three findings, one per bad include, in the sorted order of file paths; the headers themselves
  // include nothing.
  ASSERT_EQ(findings.size(), 3u) << Describe(findings);
  EXPECT_EQ(findings[0].file, "core/expr/exp.cpp");
  EXPECT_EQ(findings[0].line, 3);
  EXPECT_NE(findings[0].what.find("core/ may not include data/"), std::string::npos) << findings[0].what;
  EXPECT_EQ(findings[1].file, "core/text/str.cpp");
  EXPECT_NE(findings[1].what.find("no file"), std::string::npos) << findings[1].what;
  EXPECT_EQ(findings[2].file, "ui/menus/menu.cpp");
  EXPECT_NE(findings[2].what.find("ui/ may not include output/"), std::string::npos) << findings[2].what;
}

TEST_F(LayoutFixture, AFolderPastTheLimitIsFoundAndItsSubFoldersCountApart) {
  for (int i = 0; i < 41; ++i) Put("ui/f" + std::to_string(i) + ".h", "");
  for (int i = 0; i < 40; ++i) Put("core/text/t" + std::to_string(i) + ".h", "");
  Put("core/text/README.md", "not a source file\n");
  Put("core/t.h", "");
  const auto findings = CheckFolderSizes(root_, 40);
  ASSERT_EQ(findings.size(), 1u) << Describe(findings);
  EXPECT_EQ(findings[0].file, "ui");
  EXPECT_NE(findings[0].what.find("41"), std::string::npos);
}

TEST_F(LayoutFixture, ASubFolderWithoutItsReadmeIsFound) {
  // core/text and core/expr/notes have their README.md. core/expr holds exp_vm.cpp directly and
  // has none, so only core/expr is reported.
  Put("core/text/status.h", "");
  Put("core/text/README.md", "# core/text/\n");
  Put("core/expr/exp_vm.cpp", "");
  Put("core/expr/notes/x.h", "");                    // any depth below a layer
  Put("core/expr/notes/README.md", "");
  Put("core/flat.h", "");                             // the layer's root needs none
  Put("apps/common/app_head.h", "");                  // apps is not split by component
  Put("tests/core/text/status_test.cpp", "");         // nor are the tests
  const auto findings = CheckFolderReadmes(root_);
  ASSERT_EQ(findings.size(), 1u) << Describe(findings);
  EXPECT_EQ(findings[0].file, "core/expr");
}

TEST_F(LayoutFixture, ALongFileNeedsAReasonInItsHeader) {
  Put("core/expr/long.cpp", "// The machine.\n" + Lines(800));
  Put("core/expr/reasoned.cpp", "// The machine.\n// Longer than usual because one switch runs every code.\n" +
                                    Lines(900));
  Put("core/expr/fits.cpp", Lines(800));
  Put("tests/core/long_test.cpp", Lines(801));
  Put("core/expr/late_reason.cpp", Lines(45) + "// Longer than usual because it is.\n" + Lines(800));
  const auto findings = CheckFileLengths(root_, 800);
  // Tests are counted too, so there are three findings, ordered by path: late_reason sorts before
  // long because "a" comes before "o".
  ASSERT_EQ(findings.size(), 3u) << Describe(findings);
  EXPECT_EQ(findings[0].file, "core/expr/late_reason.cpp");  // the reason belongs in the header
  EXPECT_EQ(findings[1].file, "core/expr/long.cpp");
  EXPECT_EQ(findings[2].file, "tests/core/long_test.cpp");
}

}  // namespace
}  // namespace eng::layout
