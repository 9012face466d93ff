/*
 * Runs the fenced examples of a Markdown chapter against the built programs and collects each
 * disagreement as a "chapter:line: text" message. ReadBlocks splits the chapter into blocks by
 * fence, and CheckChapter makes a fresh application folder and feeds each block in order to a
 * ChapterRun. A ChapterRun keeps the result of the last run or sh block as pending until an output
 * block compares it. Any running, file or written block first settles a pending run as one that
 * must print nothing and end with 0. Text is turned between UTF-8 and code page 1252 at the edges
 * so that files on disk are single-byte.
 */
#include "tests/docs/doc_examples.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "tests/apps/program_run.h"

namespace eng::test {

namespace fs = std::filesystem;

namespace {

struct Block {
  // Used in every problem message, both for the block itself and as "the run of line N" in output
  // comparisons.
  int line = 0;       // the line of the opening fence, from 1
  std::string kind;   // the word after the fence
  std::string arg;    // the rest of the fence line
  std::string body;   // the lines inside, each ending in LF
};

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

std::vector<Block> ReadBlocks(const fs::path& chapter, std::vector<std::string>& problems) {
  std::ifstream in(chapter, std::ios::binary);
  std::vector<Block> blocks;
  std::string line;
  int n = 0;
  std::optional<Block> open;
  while (std::getline(in, line)) {
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Any line starting with three backticks toggles the block state; the words on a closing fence
    // are ignored.
    if (line.rfind("```", 0) == 0) {
      if (open) {
        blocks.push_back(*open);
        open.reset();
        continue;
      }
      Block b;
      b.line = n;
      // A fence line of "```file apps/x.prx utf-8" gives kind "file" and arg "apps/x.prx utf-8".
      std::string info = Trim(line.substr(3));
      size_t sp = info.find(' ');
      b.kind = info.substr(0, sp);
      b.arg = sp == std::string::npos ? "" : Trim(info.substr(sp + 1));
      open = b;
      continue;
    }
    if (open) open->body += line + "\n";
  }
  // An unclosed block is reported and dropped from the list, so none of its lines run.
  if (open) problems.push_back(chapter.filename().string() + ":" + std::to_string(open->line) + ": block not closed");
  return blocks;
}

// UTF-8 to code page 1252 for the characters of Western European texts (up
// to U+00FF); the files of an application are single-byte texts.
std::string ToCp1252(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // Only lead bytes C2 and C3 are joined with the next byte: C3 A9 gives (0x03 << 6) | 0x29 =
    // 0xE9. Any other byte, including longer UTF-8 sequences, is copied unchanged.
    if (c >= 0xC2 && c <= 0xC3 && i + 1 < s.size()) {
      out += static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F));
      ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string FromCp1252(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // The reverse of ToCp1252: 0xE9 becomes 0xC3 0xA9, so every byte from 0x80 up turns into two
      // bytes.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// A written file as shown: without the blanks at the ends of lines and the
// blank lines at its end (a report fills its page with them).
std::string Shown(const std::string& s) {
  std::string out, line;
  std::istringstream in(s);
  // "ab  \n\n\n" gives the lines "ab", "" and "", and the loop below then trims "ab\n\n\n" to
  // "ab\n".
  while (std::getline(in, line)) {
    size_t e = line.find_last_not_of(' ');
    out += (e == std::string::npos ? "" : line.substr(0, e + 1)) + "\n";
  }
  while (out.size() >= 2 && out.compare(out.size() - 2, 2, "\n\n") == 0) out.pop_back();
  // A file of blank lines only ends as "\n", which counts as empty.
  return out == "\n" ? "" : out;
}

// Whether the output agrees with the shown text, where "<today>" in the
// shown text stands for the date of the run as dd-mm-yy.
bool Agrees(const std::string& shown, const std::string& got) {
  static const std::string kToday = "<today>";
  size_t s = 0, g = 0;
  for (;;) {
    size_t t = shown.find(kToday, s);
    if (t == std::string::npos) return got.compare(g, std::string::npos, shown, s, std::string::npos) == 0;
    if (got.compare(g, t - s, shown, s, t - s) != 0) return false;
    g += t - s;
    // Only the shape is checked: "12-34-56" passes, since each of the eight places must be a digit
    // or a dash at places 2 and 5.
    if (got.size() < g + 8) return false;
    for (int i = 0; i < 8; ++i)
      if ((i == 2 || i == 5) ? got[g + i] != '-' : !std::isdigit(static_cast<unsigned char>(got[g + i]))) return false;
    g += 8;
    s = t + kToday.size();
  }
}

std::string NoCr(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != '\r') out += c;
  return out;
}

// A shell-like command line: words split at blanks, double quotes keep
// blanks (and are dropped), redirections of standard input are left out.
std::vector<std::string> SplitCommand(const std::string& line) {
  std::vector<std::string> words;
  std::string w;
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      // A quote pair marks the word as present, so "" yields an empty word rather than nothing.
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) words.push_back(w);
      w.clear();
      any = false;
    } else {
      w += c;
      any = true;
    }
  }
  if (any) words.push_back(w);
  std::vector<std::string> out;
  for (const std::string& x : words)
    if (x.rfind("<", 0) != 0) out.push_back(x);
  return out;
}

class ChapterRun {
 public:
  ChapterRun(const fs::path& chapter, const fs::path& app, const DocPrograms& programs)
      : name_(chapter.filename().string()), app_(app), programs_(programs) {}

  // Each block kind except output settles a pending run first, so an output block must follow its
  // run directly to be compared with it.
  void Step(const Block& b) {
    if (b.kind == "text") return;
    if (b.kind == "file") {
      Settle();
      std::vector<std::string> words = SplitCommand(b.arg);
      const bool utf8 = words.size() == 2 && words[1] == "utf-8";
      // Accepts either one path, or a path followed by "utf-8"; two words with anything else, or
      // three or more, are refused.
      if (words.empty() || (words.size() == 2 && !utf8) || words.size() > 2) {
        Problem(b.line, "a file block names one path, and \"utf-8\" after it or nothing");
        return;
      }
      // Without "utf-8", the chapter's UTF-8 text is stored as 1252 bytes.
      Write(app_ / words[0], utf8 ? b.body : ToCp1252(b.body));
    } else if (b.kind == "sh") {
      Settle();
      RunShell(b.line, b.body);
    } else if (b.kind == "prx") {
      Settle();
      std::string file = b.arg.empty() ? "example.prx" : b.arg;
      Write(app_ / "apps" / file, ToCp1252(b.body));
      Run(b.line, programs_.pelmora, {"/RUN:'PrcExec " + file + "'"});
    } else if (b.kind == "run") {
      Settle();
      std::vector<std::string> words = SplitCommand(Trim(b.body));
      std::string exe;
      if (!words.empty() && words[0] == "pelmora") exe = programs_.pelmora;
      if (!words.empty() && words[0] == "truvesca") exe = programs_.truvesca;
      // The body must hold exactly one line feed, at its end, so a run block is one command line.
      if (exe.empty() || b.body.find('\n') + 1 != b.body.size()) {
        Problem(b.line, "a run block holds one line that starts with pelmora or truvesca");
        return;
      }
      Run(b.line, exe, std::vector<std::string>(words.begin() + 1, words.end()));
    } else if (b.kind == "output") {
      if (!pending_) {
        Problem(b.line, "an output block with no run before it");
        return;
      }
      std::string want = b.body;
      int code = 0;
      size_t last = want.rfind("(exit code ");
      // "(exit code N)" counts only at the start of a line; 11 is the length of "(exit code ", and
      // the marker is cut from the text expected.
      if (last != std::string::npos && (last == 0 || want[last - 1] == '\n')) {
        code = std::stoi(want.substr(last + 11));
        want.erase(last);
      }
      Compare(b.line, want, code);
      pending_ = false;
    } else if (b.kind == "written") {
      Settle();
      fs::path p = app_ / "work" / b.arg;
      if (!fs::exists(p)) {
        Problem(b.line, "the run wrote no file " + b.arg);
        return;
      }
      // The written file is read as 1252, turned into UTF-8, and CRs are dropped before trimming,
      // so it compares with the chapter's text.
      std::string got = Shown(NoCr(FromCp1252(ReadFile(p))));
      if (got != Shown(b.body)) Problem(b.line, "file " + b.arg + " differs:\n--- shown\n" + b.body + "--- written\n" + got);
    } else {
      Problem(b.line, "unknown block kind '" + b.kind + "' (text, file, sh, prx, run, output, written)");
    }
  }

  // A run nobody checked must have written nothing and ended with 0.
  void Settle() {
    // A run with no output block is compared with empty text and exit code 0.
    if (pending_) Compare(run_line_, "", 0);
    pending_ = false;
  }

  std::vector<std::string> problems;

 private:
  void Write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }

  // The commands as the reader runs them, in the application folder.
  void RunShell(int line, const std::string& commands) {
    // The script sits in the scratch folder, beside the application folder, so it does not appear
    // among the files that commands such as ls would list.
    const fs::path script = app_.parent_path() / "commands.sh";
    Write(script, commands);
    int code = -1;
    // sh -e stops at the first failing command; 2>&1 merges standard error into the output, which
    // is why err is cleared.
    last_.out = Shell("cd " + Quote(app_.string()) + " && ENGINE=" + Quote(programs_.engine) + " /bin/sh -e " +
                          Quote(script.string()) + " 2>&1",
                      &code);
    last_.err.clear();
    last_.exit_code = code;
    run_line_ = line;
    pending_ = true;
  }

  static std::string Quote(const std::string& s) {
    std::string out = "'";
    // Each single quote becomes '\'' so the path stays one shell word: it ends the quoting, adds a
    // literal quote, and reopens.
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  }

  void Run(int line, const std::string& exe, const std::vector<std::string>& args) {
    // Programs run in the work folder with the tag "doc", unlike sh blocks, which run in the
    // application folder.
    last_ = RunProgram(exe, app_ / "work", args, "doc");
    run_line_ = line;
    pending_ = true;
  }

  void Compare(int line, const std::string& want, int code) {
    // Output and error are joined in that order and CRs are dropped, so line ends compare as LF.
    std::string got = NoCr(last_.out + last_.err);
    if (!Agrees(want, got) || last_.exit_code != code)
      Problem(line, "the run of line " + std::to_string(run_line_) + " differs:\n--- shown (exit code " +
                        std::to_string(code) + ")\n" + want + "--- got (exit code " +
                        std::to_string(last_.exit_code) + ")\n" + got);
  }

  void Problem(int line, const std::string& what) { problems.push_back(name_ + ":" + std::to_string(line) + ": " + what); }

  std::string name_;
  fs::path app_;
  DocPrograms programs_;
  RunResult last_;
  int run_line_ = 0;
  bool pending_ = false;
};

}  // namespace

std::vector<std::string> CheckChapter(const fs::path& chapter, const fs::path& base, const fs::path& scratch,
                                      const DocPrograms& programs) {
  std::vector<std::string> problems;
  std::vector<Block> blocks = ReadBlocks(chapter, problems);
  fs::path app = scratch / "app";
  // The folder is recreated for every chapter, so no file from an earlier chapter survives.
  fs::remove_all(app);
  fs::create_directories(app);
  auto first = std::find_if(blocks.begin(), blocks.end(), [](const Block& b) { return b.kind != "text"; });
  // Only a chapter whose first running block is sh starts empty; any other gets a copy of base and
  // a work folder.
  if (first == blocks.end() || first->kind != "sh") {
    fs::copy(base, app, fs::copy_options::recursive);
    fs::create_directories(app / "work");
  }
  ChapterRun run(chapter, app, programs);
  for (const Block& b : blocks) run.Step(b);
  // Checks a run left pending by the last block.
  run.Settle();
  problems.insert(problems.end(), run.problems.begin(), run.problems.end());
  return problems;
}

}  // namespace eng::test
