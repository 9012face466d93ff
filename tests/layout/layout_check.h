// Checks of the repository's shape, read from its files (nothing is built or run):
// - CheckIncludes: every quoted include of a source file (.h, .cpp) names a file that exists,
//   from the repository root, in a layer the including file's layer may include. The one-way
//   rule: platform <- core <- data <- ui, output <- apps; ui/ and output/ do not include each
//   other; a layer may include every layer below it. The sub-folders of a layer are one library
//   and may include each other. tests/<layer>/ may include what <layer>/ may, and tests/;
//   tests/apps, tests/support, tests/docs, tests/layout and bench/ may include any layer.
// - CheckFolderSizes: no engine folder (platform, core, data, ui, output, apps and their
//   sub-folders) holds more than max_files source files directly.
// - CheckFileLengths: no source file is longer than max_lines lines unless a line among its
//   first 40 says why ("Longer than usual because ...").
// - CheckFolderReadmes: every sub-folder of a layer split by component (platform, core, data,
//   ui, output) that holds source files has a README.md of what it holds and what it may include.
// Each finding names the file (relative to the root), the line (0: the whole file) and the fault.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace eng::layout {

struct Finding {
  std::string file;
  int line = 0;
  std::string what;
};

// Whether a file in folder `from` (relative to the root, "core/text") may include `target`
// ("data/dict/dict_query.h") by the one-way rule alone.
bool MayInclude(const std::string& from, const std::string& target);

std::vector<Finding> CheckIncludes(const std::filesystem::path& root);
std::vector<Finding> CheckFolderSizes(const std::filesystem::path& root, std::size_t max_files);
std::vector<Finding> CheckFileLengths(const std::filesystem::path& root, std::size_t max_lines);
std::vector<Finding> CheckFolderReadmes(const std::filesystem::path& root);

// "file:line: what", one finding a line, for a test's message.
std::string Describe(const std::vector<Finding>& findings);

}  // namespace eng::layout
