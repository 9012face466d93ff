// A program run inside a private tmux server on a pane of 80 x 25 (or the
// size SetSize or Start gives), which can be resized: keys and
// mouse reports go in with send-keys, the pane is captured and polled for a
// text with a deadline (never a fixed long sleep). Start answers false when
// tmux cannot start, so that a test can skip.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace eng::test {

inline std::string ShellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The first line of a file a pane's command writes when it ends (its exit
// code), once the line is complete; empty when it does not come in time.
inline std::string WaitFirstLine(const std::filesystem::path& path, int ms = 8000) {
  for (int waited = 0; waited <= ms; waited += 50) {
    std::ifstream f(path);
    std::string line;
    if (std::getline(f, line) && !f.eof()) return line;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

class TmuxPane {
 public:
  explicit TmuxPane(std::string name) : socket_(std::move(name) + "-" + std::to_string(getpid())) {}
  ~TmuxPane() {
    if (started_) Tmux("kill-server");
  }

  // The pane's size for the next Start.
  void SetSize(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
  }

  // Starts the shell command in the pane (in the folder given); false with
  // tmux's answer when it cannot start.
  // A size of 0 takes the one SetSize gave.
  bool Start(const std::string& folder, const std::string& command, std::string& error, int cols = 0,
             int rows = 0) {
    if (cols == 0) cols = columns_;
    if (rows == 0) rows = rows_;
    int status = 0;
    const std::string shell = "cd " + ShellQuote(folder) + " && env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color " +
                              command;
    error = Tmux("-f /dev/null new-session -d -s run -x " + std::to_string(cols) + " -y " + std::to_string(rows) +
                     " " + ShellQuote(shell),
                 &status);
    started_ = status == 0;
    return started_;
  }

  // Starts the program in `work`, its standard error and exit code written
  // to stderr.txt and exit.txt in the folder above.
  bool StartLogged(const std::filesystem::path& work, const std::string& exe, std::string& error, int cols = 0,
                   int rows = 0) {
    return Start(work.string(), ShellQuote(exe) + " 2>../stderr.txt; echo $? >../exit.txt", error, cols, rows);
  }

  std::string Pane() { return Tmux("capture-pane -p -t run"); }
  // The pane with its attributes as escape sequences (underline, reverse).
  std::string PaneWithAttributes() { return Tmux("capture-pane -p -e -t run"); }
  // The terminal changes size, as when its window is resized.
  void Resize(int cols, int rows) {
    Tmux("resize-window -t run -x " + std::to_string(cols) + " -y " + std::to_string(rows));
  }

  // The cursor's cell as "column,row" (0-based).
  std::string Cursor() {
    std::string at = Tmux("display -p -t run '#{cursor_x},#{cursor_y}'");
    while (!at.empty() && (at.back() == '\n' || at.back() == '\r')) at.pop_back();
    return at;
  }
  // Waits until the cursor stands on the cell (column,row) or the deadline passes.
  bool WaitCursor(const std::string& at, int ms = 8000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      if (Cursor() == at) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // Waits until the pane shows the text (true) or the deadline passes.
  bool WaitFor(const std::string& text, int ms = 8000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      if (Pane().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Waits until the pane no longer shows the text.
  bool WaitGone(const std::string& text, int ms = 8000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      if (Pane().find(text) == std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  void Keys(const std::string& keys) { Tmux("send-keys -t run " + keys); }
  void Literal(const std::string& text) { Tmux("send-keys -t run -l " + ShellQuote(text)); }
  // A left click on a cell (0-based column and row), as an SGR mouse report.
  void Click(int col, int row) {
    const std::string at = std::to_string(col + 1) + ";" + std::to_string(row + 1);
    Literal("\x1b[<0;" + at + "M\x1b[<0;" + at + "m");
  }

  // Where the pane shows the text, its first place or its last: the column
  // (counted in characters, not UTF-8 bytes) and row; false when it does not
  // show.
  bool Find(const std::string& text, bool last, int* col, int* row) {
    std::istringstream rows(Pane());
    std::string line;
    bool found = false;
    for (int r = 0; std::getline(rows, line); ++r) {
      const size_t at = line.find(text);
      if (at == std::string::npos) continue;
      int c = 0;
      for (size_t i = 0; i < at; ++i)
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++c;
      *col = c;
      *row = r;
      found = true;
      if (!last) break;
    }
    return found;
  }

  // Clicks the first character of the last place the pane shows the text;
  // false when it does not show.
  bool ClickOn(const std::string& text) {
    int col = 0, row = 0;
    if (!Find(text, true, &col, &row)) return false;
    Click(col + 1, row);
    return true;
  }

  // Runs a tmux command on the private server (bounded by timeout); its
  // output. The pane is the target "run".
  std::string Tmux(const std::string& args, int* status = nullptr) {
    std::string cmd = "timeout 10 tmux -L " + socket_ + " " + args + " 2>&1";
    std::string out;
    if (std::FILE* p = popen(cmd.c_str(), "r")) {
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      int rc = pclose(p);
      if (status) *status = rc;
    } else if (status) {
      *status = -1;
    }
    return out;
  }

 private:
  std::string socket_;
  int columns_ = 80;
  int rows_ = 25;
  bool started_ = false;
};

// The pane shows the text before the deadline; the failure carries the pane.
inline ::testing::AssertionResult Shows(TmuxPane& pane, const std::string& text) {
  if (pane.WaitFor(text)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << text << "\" did not show:\n" << pane.Pane();
}
// The pane no longer shows the text before the deadline.
inline ::testing::AssertionResult Gone(TmuxPane& pane, const std::string& text) {
  if (pane.WaitGone(text)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << text << "\" stayed:\n" << pane.Pane();
}
// The pane's row that first shows the text (empty when none does).
inline std::string RowWith(TmuxPane& pane, const std::string& text) {
  std::istringstream rows(pane.Pane());
  std::string row;
  while (std::getline(rows, row))
    if (row.find(text) != std::string::npos) return row;
  return {};
}
// Clicks the first place of the pane that shows the text, `offset` columns
// into it; false when no row shows it.
inline bool ClickOn(TmuxPane& pane, const std::string& text, int offset) {
  int col = 0, row = 0;
  if (!pane.Find(text, false, &col, &row)) return false;
  pane.Click(col + offset, row);
  return true;
}

}  // namespace eng::test
