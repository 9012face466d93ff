// The window system of a program run and the input device it runs on,
// chosen once at start: the terminal when standard input is one and the
// terminal opens; otherwise a batch run (cron, CI, a pipe, /RUN and /INPUT
// scripts) on the headless front end with no script. Both carry the same
// window system, so that windows open, fields take values and window
// statements work alike with and without a terminal.
//
// Terminal: message boxes are the window system's own; a terminal that goes
// away ends every loop, and its report is written to standard error once the
// terminal is given back (Close, or the destructor). A signal that asks the
// program to end (platform/system/end_signals.h) ends every loop too, in
// both kinds of run, without a report or a line naming a window.
// Batch: every message box is written to standard error and answered with
// its safe default (HeadlessMsgBox, batch mode). A loop that would wait for
// a person stops waiting for good: one line naming the window goes to
// standard error, every loop of the run ends at once, and cancelled() tells
// the program, which ends the run as cancelled (122). It never hangs.
//   pelmora: window "Cierre del ejercicio" waits for input, and no terminal or script can answer it: cancelled
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/controls/msgbox.h"
#include "platform/winsys/win_types.h"

namespace plat {

class WinSystem;

class RunWindows {
 public:
  // `program` names the program in front of every line written to `err`.
  explicit RunWindows(std::string program, std::FILE* err = stderr);
  ~RunWindows();
  RunWindows(const RunWindows&) = delete;
  RunWindows& operator=(const RunWindows&) = delete;

  // Takes the terminal when `use_terminal` and standard input is one and it
  // opens; a batch run otherwise.
  void Open(bool use_terminal = true);
  // Gives the terminal back and writes the report of a terminal that went
  // away; nothing for a batch run. The window system stays usable.
  void Close();

  bool batch() const { return !terminal_; }
  WinSystem& ws();
  MsgBoxService& msgbox();
  // A batch loop waited for input that cannot come: the run is cancelled.
  bool cancelled() const { return cancelled_; }
  // Called once, right after the line naming the window is written.
  void SetCancelNotice(void (*notice)()) { notice_ = notice; }

  // The line a batch run writes when a window waits (UTF-8, ending in a
  // newline): the window is the active one, else the topmost shown one,
  // named by its caption, else its class name; with none shown the program
  // itself waits (for a key).
  static std::string WaitingLine(std::string_view program, const WinSystem& ws);

 private:
  struct Parts;
  std::string program_;
  std::FILE* err_;
  std::unique_ptr<Parts> parts_;
  bool terminal_ = false;
  bool cancelled_ = false;
  void (*notice_)() = nullptr;
  std::string report_;
};

}  // namespace plat
