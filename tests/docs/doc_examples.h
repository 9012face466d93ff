// The examples of a chapter of the guide, and their run. A chapter is a
// Markdown file; its fenced blocks are read by the word after the fence:
//   text          an illustration (a syntax form, a layout): not run
//   file PATH     a file of the application, written to PATH of the scratch
//                 application folder (apps/..., data/..., work/...)
//   prx [NAME]    a procedure, written to apps/NAME (example.prx) and run
//                 with pelmora "/RUN:'PrcExec NAME'" without a terminal
//   run           one command line: pelmora or truvesca and its options,
//                 run in the work folder without a terminal
//   output        what the last run wrote (standard output, then standard
//                 error); a last line "(exit code N)" gives its exit code;
//                 "<today>" stands for the date of the run (dd-mm-yy)
//   written NAME  the contents of a file the last run wrote, from the work
//                 folder, compared without the blanks at line ends and the
//                 blank lines at its end
// Every run is checked: a run followed by no output block must write nothing
// and end with 0. In file blocks ^W, ^X and ^Y stand for the characters
// 0x17, 0x18 and 0x19 (the line markers of print templates). Texts are UTF-8 in the chapter and code page 1252 in the
// application's files; line ends are compared as LF.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace eng::test {

struct DocPrograms {
  std::string pelmora;
  std::string truvesca;
};

// Runs every example of the chapter in order on one fresh copy of `base`
// made under `scratch`; returns one text per disagreement, each starting
// with "<chapter>:<line>: ".
std::vector<std::string> CheckChapter(const std::filesystem::path& chapter,
                                      const std::filesystem::path& base,
                                      const std::filesystem::path& scratch, const DocPrograms& programs);

}  // namespace eng::test
