/*
 * Picks the run's input device once, in Open: the terminal front end when it is wanted and opens,
 * else the headless front end with no script. Parts holds both front ends, the window system they
 * share and the two message boxes. The stall handler set by Open keeps a terminal's report for
 * Close, or in a batch run writes WaitingLine once and sets cancelled.
 */
#include "platform/frontends/run_windows.h"

#include <unistd.h>

#include "platform/controls/ctl_msgbox.h"
#include "platform/controls/msgbox_headless.h"
#include "platform/frontends/headless_driver.h"
#include "platform/frontends/term_frontend.h"
#include "platform/system/end_signals.h"
#include "platform/winsys/win_core.h"

namespace plat {

struct RunWindows::Parts {
  Parts(std::FILE* err, const std::string& program)
      : ws(&headless), batch_box(HeadlessMsgBox::Mode::kBatch, err, program) {}
  HeadlessFrontEnd headless;  // no script: nothing will ever come
  TermFrontEnd term;
  WinSystem ws;
  HeadlessMsgBox batch_box;
  std::unique_ptr<WinMsgBox> term_box;
};

RunWindows::RunWindows(std::string program, std::FILE* err)
    : program_(std::move(program)), err_(err), parts_(std::make_unique<Parts>(err, program_)) {}

RunWindows::~RunWindows() { Close(); }

void RunWindows::Open(bool use_terminal) {
  Parts& p = *parts_;
  std::string error;
  terminal_ = use_terminal && isatty(STDIN_FILENO) && p.term.Open(error);
  if (terminal_) {
    p.ws.SetFrontEnd(&p.term);
    p.ws.SetTerminalDesk(true);
    p.term.Attach(&p.ws);
    p.term_box = std::make_unique<WinMsgBox>(p.ws);
    // A terminal that goes away ends every loop; the run then ends normally.
    p.ws.SetStallHandler([this](WinSystem&, const std::string& report) { report_ = report; });
    return;
  }
  p.headless.Attach(&p.ws);
  p.ws.SetStallHandler([this](WinSystem& ws, const std::string&) {
    // cancelled_ makes the line and the notice come once, however many loops stall afterwards.
    if (cancelled_) return;
    if (EndSignalled()) return;  // no window waits: the program was asked to end
    cancelled_ = true;
    const std::string line = WaitingLine(program_, ws);
    std::fwrite(line.data(), 1, line.size(), err_);
    std::fflush(err_);
    if (notice_) notice_();
  });
}

void RunWindows::Close() {
  if (!terminal_) return;
  parts_->term.Close();
  terminal_ = false;
  if (EndSignalled()) report_.clear();  // the loops ended because a signal asked
  if (!report_.empty()) {
    std::fwrite(report_.data(), 1, report_.size(), err_);
    report_.clear();
  }
}

WinSystem& RunWindows::ws() { return parts_->ws; }

MsgBoxService& RunWindows::msgbox() {
  // term_box exists only after a terminal Open; otherwise, and after Close, the batch box answers.
  if (terminal_ && parts_->term_box) return *parts_->term_box;
  return parts_->batch_box;
}

std::string RunWindows::WaitingLine(std::string_view program, const WinSystem& ws) {
  Hwnd h = ws.Active();
  if (!ws.IsWindow(h) || !ws.IsShown(h)) {
    h = kNoWindow;
    const std::vector<Hwnd>& tops = ws.TopLevels();
    // Walks TopLevels from its end and takes the last entry that is shown.
    for (size_t i = tops.size(); i-- > 0;) {
      if (ws.IsShown(tops[i])) {
        h = tops[i];
        break;
      }
    }
  }
  std::string name;
  if (const Window* w = ws.Rec(h)) {
    name = ws.GetText(h);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    name.erase(0, name.find_first_not_of(' '));
    if (name.empty()) name = w->class_name.empty() ? std::string(KindName(w->kind)) : w->class_name;
  }
  std::string out;
  if (!program.empty()) out.append(program).append(": ");
  if (name.empty()) {
    out += "el programa espera una respuesta";
  } else {
    // The caption is code page 1252, and the line written is UTF-8.
    out += "la ventana «" + Cp1252ToUtf8(name) + "» espera una respuesta";
  }
  out += " y no hay terminal ni guion que pueda darla: cancelado\n";
  return out;
}

}  // namespace plat
