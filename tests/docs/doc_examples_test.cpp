// Every example of the guide (docs/*.md) runs through the built programs
// without a terminal and gives the output the guide shows; a chapter that
// drifts from the programs fails here, naming its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/docs/doc_examples.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

// The engine entry is the parent folder of the docs folder and is passed to sh blocks as ENGINE.
const DocPrograms kPrograms{PELMORA_EXE, TRUVESCA_EXE, fs::path(DOCS_DIR).parent_path().string()};

std::vector<std::string> Chapters() {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(DOCS_DIR))
    if (e.path().extension() == ".md") names.push_back(e.path().filename().string());
  // Sorting gives the chapters a fixed order, whatever order the folder listing returns.
  std::sort(names.begin(), names.end());
  return names;
}

fs::path Scratch(const std::string& tag) {
  std::random_device rd;
  // A random number in the name keeps separate calls in separate folders under the temporary
  // directory.
  fs::path p = fs::temp_directory_path() / ("docstest-" + tag + "-" + std::to_string(rd()));
  fs::create_directories(p);
  return p;
}

class ChapterTest : public testing::TestWithParam<std::string> {};

TEST_P(ChapterTest, EveryExampleGivesTheOutputShown) {
  fs::path scratch = Scratch("chapter");
  std::vector<std::string> problems =
      CheckChapter(fs::path(DOCS_DIR) / GetParam(), fs::path(DOCS_DIR) / "examples" / "app", scratch, kPrograms);
  // Each problem is reported as its own failure, so one run shows every line that drifted.
  for (const std::string& p : problems) ADD_FAILURE() << p;
  fs::remove_all(scratch);
}

std::string TestName(const testing::TestParamInfo<std::string>& info) {
  std::string n;
  // Characters other than letters and digits become underscores, since test parameter names allow
  // only those.
  for (char c : info.param) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(Docs, ChapterTest, testing::ValuesIn(Chapters()), TestName);

// The checker itself: a chapter whose shown output, exit code or written
// file disagrees with the program, or whose run prints what it does not
// show, is reported at the line of the block.
TEST(DocCheckerTest, AChapterThatDriftsIsReportedAtItsLine) {
  struct Case {
    const char* what;
    const char* chapter;
    const char* problem;  // the start of the one problem expected; empty: none
  };
  // Each chapter is a small Markdown text; an empty problem means the run must agree, and the
  // others give the start of the one message expected.
  const Case cases[] = {
      {"agrees", "```prx\nMESSAGE 'hola'\n```\n```output\npelmora: hola\n```\n", ""},
      {"agrees on a failure's exit code", "```prx\nA=(1\n```\n\n```output\n"
       "pelmora: Error Fallo de loop(ExpExec): par\xC3\xA9ntesis sin cerrar: al '(' de aqu\xC3\xAD le falta su ')'\n"
       "  ../apps/example.prx, l\xC3\xADnea 1, columna 3: A=(1\n"
       "                                             ^\n(exit code 129)\n```\n", ""},
      {"a file written as shown, ^W and all, and commands in the application folder",
       "```file apps/t.pdc\n01001A^W\n```\n```sh\ncat apps/t.pdc\ntest -d \"$ENGINE/docs\"\n```\n"
       "```output\n01001A^W\n```\n", ""},
      {"commands that print what is not shown", "```sh\necho hola\n```\n", "t.md:1: the run of line 1 differs"},
      {"commands that fail", "```sh\nfalse\n```\n```output\n```\n", "t.md:4: the run of line 1 differs"},
      {"a file saved as UTF-8", "```file apps/u.prx utf-8\nMESSAGE 'A\xC3\xB1o'\n```\n```run\n"
       "pelmora \"/RUN:'PrcExec u.prx'\"\n```\n```output\n"
       "pelmora: aviso: ../apps/u.prx est\xC3\xA1 guardado como UTF-8 y se lee como c\xC3\xB3" "digo 1252 (una "
       "\xC2\xAB\xC3\xB1\xC2\xBB se lee \xC2\xAB\xC3\x83\xC2\xB1\xC2\xBB): "
       "convi\xC3\xA9rtalo con iconv -f UTF-8 -t CP1252\n"
       "pelmora: A\xC3\x83\xC2\xB1o\n```\n", ""},
      {"a file block with a word after its path other than utf-8", "```file apps/x.prx latin1\nN=1\n```\n",
       "t.md:1: a file block names one path"},
      {"another text shown", "```prx\nMESSAGE 'hola'\n```\n```output\npelmora: adios\n```\n",
       "t.md:4: the run of line 1 differs"},
      {"another exit code shown", "```prx\nMESSAGE 'hola'\n```\n```output\npelmora: hola\n(exit code 6)\n```\n",
       "t.md:4: the run of line 1 differs"},
      {"output not shown", "text\n```prx\nMESSAGE 'hola'\n```\n", "t.md:2: the run of line 2 differs"},
      {"a written file that differs", "```prx\nWRITE('A.TXT';-3;'uno')\n```\n```written A.TXT\ndos\n```\n",
       "t.md:4: file A.TXT differs"},
      {"a written file missing", "```prx\nN=1\n```\n```written B.TXT\nuno\n```\n", "t.md:4: the run wrote no file"},
      {"an unknown block", "```bash\nls\n```\n", "t.md:1: unknown block kind 'bash'"},
      {"a run of another program", "```run\nls -l\n```\n", "t.md:1: a run block holds one line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path scratch = Scratch("checker");
    std::ofstream(scratch / "t.md", std::ios::binary) << c.chapter;
    std::vector<std::string> problems =
        CheckChapter(scratch / "t.md", fs::path(DOCS_DIR) / "examples" / "app", scratch / "run", kPrograms);
    if (*c.problem == 0) {
      // The message after << is built only when the check fails, so front() is read only when
      // problems is not empty.
      EXPECT_TRUE(problems.empty()) << problems.front();
    } else {
      ASSERT_EQ(problems.size(), 1u);
      // rfind at position 0 checks that the message starts with the expected text.
      EXPECT_EQ(problems[0].rfind(c.problem, 0), 0u) << problems[0];
    }
    fs::remove_all(scratch);
  }
}

}  // namespace
}  // namespace eng::test
