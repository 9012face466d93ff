// The examples of a chapter of the guide, and their run. A chapter is a
// Markdown file; its fenced blocks are read by the word after the fence:
//   text          an illustration (a syntax form, a layout): not run
//   file PATH     a file of the application, written to PATH of the scratch
//                 application folder (apps/..., data/..., work/...) in code
//                 page 1252, as the guide tells the reader to keep them;
//                 "file PATH utf-8" writes it as an editor saves UTF-8
//   sh            shell commands, run with /bin/sh in the application folder
//                 as the reader types them; ENGINE names the engine's
//                 repository (where the samples are)
//   prx [NAME]    a procedure, written to apps/NAME (example.prx) and run
//                 with pelmora "/RUN:'PrcExec NAME'" without a terminal
//   run           one command line: pelmora or truvesca and its options,
//                 run in the work folder without a terminal
//   output        what the last run or sh block wrote (standard output, then
//                 standard error); a last line "(exit code N)" gives its exit
//                 code; "<today>" stands for the date of the run (dd-mm-yy)
//   written NAME  the contents of a file the last run wrote, from the work
//                 folder, compared without the blanks at line ends and the
//                 blank lines at its end
// Every run is checked: a run followed by no output block must write nothing
// and end with 0. File blocks are written byte for byte as shown (a chapter
// makes the control characters of print templates with an sh block, as the
// reader does). A chapter whose first block that runs (the first not a text
// block) is an sh block makes its own application and starts in an empty
// folder; the others start from a copy
// of `base`. Texts are UTF-8 in the chapter; line ends are compared as LF.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace eng::test {

struct DocPrograms {
  std::string pelmora;
  std::string truvesca;
  std::string engine;  // the repository, ENGINE in sh blocks
};

// Runs every example of the chapter in order on one fresh copy of `base`
// made under `scratch`; returns one text per disagreement, each starting
// with "<chapter>:<line>: ".
std::vector<std::string> CheckChapter(const std::filesystem::path& chapter,
                                      const std::filesystem::path& base,
                                      const std::filesystem::path& scratch, const DocPrograms& programs);

}  // namespace eng::test
