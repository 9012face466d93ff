/*
 * Implements the declared checks by reading files only. Sources walks the chosen top folders and
 * returns every .h and .cpp path, relative to the root and sorted, so each check reports its
 * findings in a fixed order. CheckIncludes scans each line for quoted includes. It judges each
 * include first by whether the file exists from the root, then by MayInclude, which looks up the
 * LayerMay table by the first path parts. The other checks count source files per folder, lines
 * per file and README.md per component folder, and Describe turns any result into a test message.
 */
#include "tests/layout/layout_check.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace eng::layout {

namespace fs = std::filesystem;

namespace {

// The layers in the order of the one-way rule. CheckFolderSizes walks only these, while
// CheckIncludes and CheckFileLengths add tests and bench to them.
const std::vector<std::string> kEngine = {"platform", "core", "data", "ui", "output", "apps"};

// What each layer may include, itself included.
const std::map<std::string, std::set<std::string>>& LayerMay() {
  // Built once, on the first call. ui and output leave each other out of their rows, so they sit
  // side by side. apps may include every layer but neither tests nor bench.
  static const std::map<std::string, std::set<std::string>> may = {
      {"platform", {"platform"}},
      {"core", {"platform", "core"}},
      {"data", {"platform", "core", "data"}},
      {"ui", {"platform", "core", "data", "ui"}},
      {"output", {"platform", "core", "data", "output"}},
      {"apps", {"platform", "core", "data", "ui", "output", "apps"}},
  };
  return may;
}

// Returns the n-th slash-separated part of path, counting from 0: for "core/text", 0 gives "core"
// and 1 gives "text", while 1 on "core" gives "" because no slash is found. The last part runs to
// the end because find then returns npos and substr clamps the length.
std::string Component(const std::string& path, int n) {
  std::string::size_type start = 0;
  for (int i = 0; i < n; ++i) {
    start = path.find('/', start);
    if (start == std::string::npos) return "";
    ++start;
  }
  return path.substr(start, path.find('/', start) - start);
}

bool IsSource(const fs::path& p) { return p.extension() == ".h" || p.extension() == ".cpp"; }

// Every source file under the given top folders, relative to the root, sorted.
std::vector<std::string> Sources(const fs::path& root, const std::vector<std::string>& tops) {
  std::vector<std::string> out;
  for (const auto& top : tops) {
    std::error_code ec;
    // A missing top folder is skipped rather than reported, so a tree with no bench or tests can
    // still be checked.
    if (!fs::is_directory(root / top, ec)) continue;
    // Iteration stops quietly at the first filesystem error, and the rest of that top folder is
    // left out.
    for (auto it = fs::recursive_directory_iterator(root / top, ec); !ec && it != fs::end(it); it.increment(ec)) {
      if (it->is_regular_file() && IsSource(it->path())) out.push_back(fs::relative(it->path(), root).generic_string());
    }
  }
  // Sorting fixes the order of findings, and the fixture tests compare findings by index.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

// from is a folder, not a file, and its first part picks the row. Under tests, the second part
// picks the layer whose rule applies: "tests/core" may include what core may, plus tests/. Any
// other second part, such as support, docs, layout or apps, gets the apps row, which holds every
// layer. bench may include bench, tests and every layer. Any other top folder, and any target
// outside the layers, is refused.
bool MayInclude(const std::string& from, const std::string& target) {
  const std::string top = Component(from, 0);
  const std::string to = Component(target, 0);
  const auto& may = LayerMay();
  if (auto it = may.find(top); it != may.end()) return it->second.count(to) > 0;
  if (top == "tests") {
    if (to == "tests") return true;
    const std::string layer = Component(from, 1);
    if (layer != "apps" && may.count(layer)) return may.at(layer).count(to) > 0;
    return may.at("apps").count(to) > 0;
  }
  if (top == "bench") return to == "bench" || to == "tests" || may.at("apps").count(to) > 0;
  return false;
}

std::vector<Finding> CheckIncludes(const fs::path& root) {
  // Matches only quoted includes at the start of a line and allows spaces before and after the #.
  // Angle-bracket includes and commented-out includes are never checked.
  static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<Finding> out;
  std::vector<std::string> tops = kEngine;
  tops.push_back("tests");
  tops.push_back("bench");
  for (const auto& file : Sources(root, tops)) {
    std::ifstream in(root / file);
    std::string line;
    int n = 0;
    // MayInclude judges the including file's folder, not the file itself.
    const std::string folder = fs::path(file).parent_path().generic_string();
    while (std::getline(in, line)) {
      ++n;
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string target = m[1];
      std::error_code ec;
      // The target is resolved from the repository root, never relative to the including file. A
      // missing file is reported as such and is not checked by layer, so each include gives at
      // most one finding.
      if (!fs::is_regular_file(root / target, ec)) {
        out.push_back({file, n, "includes \"" + target + "\", which is no file from the repository root"});
      } else if (!MayInclude(folder, target)) {
        out.push_back({file, n, "includes \"" + target + "\": " + Component(folder, 0) + "/ may not include " +
                                    Component(target, 0) + "/ (platform <- core <- data <- ui, output <- apps)"});
      }
    }
  }
  return out;
}

std::vector<Finding> CheckFolderSizes(const fs::path& root, std::size_t max_files) {
  std::map<std::string, std::size_t> count;
  // Counts only the files that sit directly in a folder: a file in core/text counts for core/text
  // and not for core. Files under tests and bench are never counted.
  for (const auto& file : Sources(root, kEngine)) ++count[fs::path(file).parent_path().generic_string()];
  std::vector<Finding> out;
  for (const auto& [folder, n] : count) {
    // Exactly max_files passes; 41 files against a limit of 40 is reported.
    if (n > max_files) {
      out.push_back({folder, 0, "holds " + std::to_string(n) + " source files directly, more than " +
                                    std::to_string(max_files) + ": split it by component"});
    }
  }
  return out;
}

std::vector<Finding> CheckFileLengths(const fs::path& root, std::size_t max_lines) {
  std::vector<std::string> tops = kEngine;
  tops.push_back("tests");
  tops.push_back("bench");
  std::vector<Finding> out;
  for (const auto& file : Sources(root, tops)) {
    std::ifstream in(root / file);
    std::string line;
    std::size_t n = 0;
    bool reason = false;
    while (std::getline(in, line)) {
      // getline also counts a last line that has no newline. The marker counts only within the
      // first 40 lines, so a file with 45 lines before the marker has no reason.
      if (++n <= 40 && line.find("Longer than usual because") != std::string::npos) reason = true;
    }
    if (n > max_lines && !reason) {
      out.push_back({file, 0, std::to_string(n) + " lines, more than " + std::to_string(max_lines) +
                                  " with no \"Longer than usual because ...\" in its header: split it by job "
                                  "or give the reason"});
    }
  }
  return out;
}

std::vector<Finding> CheckFolderReadmes(const fs::path& root) {
  std::set<std::string> folders;
  // apps, tests and bench are never checked here.
  for (const auto& file : Sources(root, {"platform", "core", "data", "ui", "output"})) {
    const fs::path folder = fs::path(file).parent_path();
    // Keeps only folders that hold a source file directly and lie below a layer's root.
    // core/expr/notes counts and core does not, and a folder that holds only sub-folders never
    // needs a README.md.
    if (!Component(folder.generic_string(), 1).empty()) folders.insert(folder.generic_string());
  }
  std::vector<Finding> out;
  std::error_code ec;
  for (const auto& folder : folders) {
    if (!fs::is_regular_file(root / folder / "README.md", ec)) {
      out.push_back({folder, 0, "has no README.md (what it holds and what it may include)"});
    }
  }
  return out;
}

std::string Describe(const std::vector<Finding>& findings) {
  std::ostringstream s;
  for (const auto& f : findings) s << f.file << ":" << f.line << ": " << f.what << "\n";
  return s.str();
}

}  // namespace eng::layout
