/*
 * Builds and runs a modal message box: wrapped text, one button per answer, the owner disabled,
 * and messages pumped until an answer comes. The box procedure and each button's replaced
 * procedure share a BoxState, and Finish keeps only the first answer. Buttons handle the keys: Tab
 * and the arrows cycle, Enter presses the focused button, Esc gives the safe answer, and a letter
 * picks by a label's first letter. Afterwards the owner is re-enabled, activation and focus are
 * restored, and the box is logged with its answer.
 */
#include "platform/controls/ctl_msgbox.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <string_view>

#include "platform/controls/ctl_button.h"
#include "platform/controls/ctl_static.h"
#include "platform/winsys/win_core.h"
#include "platform/winsys/win_keys.h"

namespace plat {

namespace {

// answer stays kFailed until Finish sets done; button_windows is in Answers order, which focus
// cycling relies on.
struct BoxState {
  bool done = false;
  MsgAnswer answer = MsgAnswer::kFailed;
  MsgButtons buttons = MsgButtons::kOk;
  MsgAnswer safe = MsgAnswer::kOk;
  std::vector<Hwnd> button_windows;
};

// Breaks at the last blank within width and drops the blanks after it; width 10 splits "aaa bbb
// ccc dd" into "aaa bbb" and "ccc dd". A word longer than width, or a blank only at index 0, is
// cut at width.
std::vector<std::string> WrapText(std::string_view text, size_t width) {
  std::vector<std::string> out;
  size_t start = 0;
  auto add = [&](std::string_view line) {
    while (line.size() > width) {
      size_t cut = line.rfind(' ', width);
      if (cut == std::string_view::npos || cut == 0) cut = width;
      out.emplace_back(line.substr(0, cut));
      line.remove_prefix(cut);
      while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    }
    out.emplace_back(line);
  };
  // A line ends at CR LF, LF or a CR alone (a value may hold any of them).
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
      add(text.substr(start, i - start));
      if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  return out;
}

// The order is the buttons' left-to-right order; a value outside the switch gets OK.
std::vector<MsgAnswer> Answers(MsgButtons b) {
  switch (b) {
    case MsgButtons::kOk: return {MsgAnswer::kOk};
    case MsgButtons::kOkCancel: return {MsgAnswer::kOk, MsgAnswer::kCancel};
    case MsgButtons::kRetryCancel: return {MsgAnswer::kRetry, MsgAnswer::kCancel};
    case MsgButtons::kYesNo: return {MsgAnswer::kYes, MsgAnswer::kNo};
    case MsgButtons::kYesNoCancel: return {MsgAnswer::kYes, MsgAnswer::kNo, MsgAnswer::kCancel};
  }
  return {MsgAnswer::kOk};
}

// The safe answer, which Esc and the close box give and which has the focus
// when the box opens: the caller's unattended answer where the box offers it,
// else Cancel, else No, else OK.
MsgAnswer SafeAnswer(MsgButtons b, MsgAnswer unattended) {
  if (unattended != MsgAnswer::kFailed && MsgButtonsOffer(b, unattended)) return unattended;
  if (MsgButtonsOffer(b, MsgAnswer::kCancel)) return MsgAnswer::kCancel;
  if (MsgButtonsOffer(b, MsgAnswer::kNo)) return MsgAnswer::kNo;
  return MsgAnswer::kOk;
}

// kFailed is never recorded, and answers after the first are ignored.
void Finish(const std::shared_ptr<BoxState>& st, MsgAnswer a) {
  if (a == MsgAnswer::kFailed || st->done) return;
  st->answer = a;
  st->done = true;
}

}  // namespace

MsgAnswer WinMsgBox::Show(const MsgBoxRequest& r) {
  WinSystem& ws = ws_;
  auto st = std::make_shared<BoxState>();
  st->buttons = r.style.buttons;
  st->safe = SafeAnswer(r.style.buttons, r.unattended);
  const Metrics& mx = ws.metrics();

  // The request's owner is used only if it names a live window and fits in 32 bits; otherwise the
  // active window is used.
  Hwnd owner = ws.IsWindow(static_cast<Hwnd>(r.owner)) && r.owner <= 0xFFFFFFFFu ? static_cast<Hwnd>(r.owner)
                                                                                  : ws.Active();
  owner = ws.TopLevelOf(owner);
  const Hwnd saved_focus = ws.Focus();

  const std::vector<MsgAnswer> answers = Answers(r.style.buttons);
  int buttons_width = 0;
  // Each button is its label plus 4 wide with 2 between; labels of 2 and 6 letters give 6 + 2 + 10
  // + 2 - 2 = 18.
  for (MsgAnswer a : answers) buttons_width += static_cast<int>(MsgBoxLabel(labels_, a).size()) + 4 + 2;
  buttons_width -= 2;
  const int max_inner = std::max(10, mx.cols - 6);
  std::vector<std::string> lines = WrapText(r.text, static_cast<size_t>(max_inner));
  // At least the buttons, the caption plus 2, 16, and the widest line, but never over max_inner
  // (screen columns minus 6, at least 10).
  int inner = std::max({buttons_width, static_cast<int>(r.caption.size()) + 2, 16});
  for (const auto& l : lines) inner = std::max(inner, static_cast<int>(l.size()));
  inner = std::min(inner, max_inner);
  // Two margin cells on each side; the rows are a top row, the text, a blank, the buttons and the
  // rest of the frame, centred on the screen.
  const int cols = inner + 4;
  const int rows = static_cast<int>(lines.size()) + 5;
  const int col = std::max(0, (mx.cols - cols) / 2);
  const int row = std::max(0, (mx.rows - rows) / 2);

  CreateParams p;
  p.kind = WinKind::kTop;
  p.class_name = kMsgBoxClass;
  p.text = r.caption;
  p.style = kWsCaption | kWsPopup | kWsModalMark;
  p.owner = owner;
  p.x = col * mx.cell_w;
  p.y = row * mx.cell_h;
  p.w = cols * mx.cell_w;
  p.h = rows * mx.cell_h;
  p.proc = [st](WinSystem& w2, Hwnd h, uint32_t msg, uint64_t w, int64_t l) -> int64_t {
    switch (msg) {
      case kWmSetFocus: {
        // The safe answer's button has the focus, so Enter never answers Yes
        // to a question unless that is also the safe answer.
        Hwnd first = st->button_windows.empty() ? kNoWindow : st->button_windows.front();
        // Falls back to the first button when no button's id equals the safe answer.
        for (Hwnd b : st->button_windows)
          if (w2.Id(b) == static_cast<int>(st->safe)) first = b;
        if (first) w2.SetFocus(first);
        return 0;
      }
      case kWmCommand:
        // Button ids are the answer values, so a clicked id converts straight to the answer.
        if (CommandCode(w) == kCmdClicked) Finish(st, static_cast<MsgAnswer>(CommandId(w)));
        return 0;
      case kMbAnswer: {
        MsgAnswer a = static_cast<MsgAnswer>(w);
        // An answer the box does not offer stalls the run instead of answering.
        if (!MsgButtonsOffer(st->buttons, a)) {
          w2.Stall("the script answers " + std::string(MsgAnswerName(a)) + ", but the box offers " +
                   std::string(MsgButtonsName(st->buttons)));
          return 0;
        }
        Finish(st, a);
        return 0;
      }
      case kWmClose:
        Finish(st, st->safe);
        return 0;
      default:
        return WinSystem::DefProc(w2, h, msg, w, l);
    }
  };
  Hwnd box = ws.Create(p);
  // No box was made: the failure is logged and the owner is never disabled.
  if (!box) {
    log_.push_back(MsgBoxLogEntry{std::string(r.caption), std::string(r.text), r.kind, r.style, r.owner,
                                  MsgAnswer::kFailed});
    return MsgAnswer::kFailed;
  }
  for (size_t i = 0; i < lines.size(); ++i)
    CreateStatic(ws, box, 0, {2 * mx.cell_w, static_cast<int>(i + 1) * mx.cell_h, inner * mx.cell_w, mx.cell_h},
                 lines[i]);
  // Buttons are centred in the inner width, past the two-cell margin.
  int bx = 2 + (inner - buttons_width) / 2;
  const int by = static_cast<int>(lines.size()) + 2;
  for (MsgAnswer a : answers) {
    const std::string& label = MsgBoxLabel(labels_, a);
    int bw = static_cast<int>(label.size()) + 4;
    Hwnd b = CreateButton(ws, box, static_cast<int>(a), {bx * mx.cell_w, by * mx.cell_h, bw * mx.cell_w, mx.cell_h},
                          label);
    st->button_windows.push_back(b);
    bx += bw + 2;
    // The lambda captures prev before SetProc returns the button's previous procedure into it;
    // unhandled messages go on to that procedure.
    auto prev = std::make_shared<WndProc>();
    *prev = ws.SetProc(b, [st, prev, a, labels = labels_](WinSystem& w2, Hwnd h, uint32_t msg, uint64_t w,
                                                           int64_t l) -> int64_t {
      if (msg == kWmKeyDown) {
        auto& bs = st->button_windows;
        auto it = std::find(bs.begin(), bs.end(), h);
        // A handle not in the list counts as the first button.
        size_t i = it == bs.end() ? 0 : static_cast<size_t>(it - bs.begin());
        // Left and Shift+Tab move back, and Tab and Right move forward, wrapping at both ends.
        const bool back = w == kVkLeft || (w == kVkTab && (KeyMods(l) & kModShift));
        if (w == kVkTab || w == kVkLeft || w == kVkRight) {
          size_t n = bs.size();
          w2.SetFocus(bs[back ? (i + n - 1) % n : (i + 1) % n]);
          return 0;
        }
        if (w == kVkReturn) {
          Finish(st, a);
          return 0;
        }
        if (w == kVkEscape) {
          Finish(st, st->safe);
          return 0;
        }
        // Letter keys without Ctrl or Alt pick the first answer, in button order, whose label
        // starts with that letter in either case.
        if (w >= 'A' && w <= 'Z' && !(KeyMods(l) & (kModCtrl | kModAlt))) {
          for (MsgAnswer other : Answers(st->buttons)) {
            const std::string& lab = MsgBoxLabel(labels, other);
            if (!lab.empty() && std::toupper(static_cast<unsigned char>(lab[0])) == static_cast<int>(w)) {
              Finish(st, other);
              return 0;
            }
          }
        }
      }
      return (*prev)(w2, h, msg, w, l);
    });
  }

  // The legend: each button's letter, and what Esc answers; a box with one
  // button names Enter for it (its letter and Esc do the same).
  KeyRow keys;
  if (answers.size() == 1) {
    keys.push_back({"Enter", MsgBoxLabel(labels_, answers[0])});
  } else {
    for (MsgAnswer a : answers) {
      const std::string& label = MsgBoxLabel(labels_, a);
      if (!label.empty()) keys.push_back({std::string(1, label[0]), label});
    }
  }
  // Esc is listed with the safe answer's label, matching what Esc and the close box give.
  keys.push_back({"Esc", MsgBoxLabel(labels_, st->safe)});
  ws.SetKeyRow(box, std::move(keys));

  // Only an owner this call disabled is enabled again.
  bool disabled_owner = false;
  if (owner && ws.IsEnabled(owner)) {
    ws.Enable(owner, false);
    disabled_owner = true;
  }
  ws.Show(box, ShowCmd::kShow);

  Msg m;
  bool quit = false;
  while (!st->done && ws.IsWindow(box)) {
    if (!ws.GetMessage(m)) {
      quit = true;
      break;
    }
    ws.TranslateMessage(m);
    ws.DispatchMessage(m);
  }
  // A loop ended by quit or by the box's window vanishing answers kFailed.
  MsgAnswer answer = st->done ? st->answer : MsgAnswer::kFailed;
  // The owner is re-enabled before the activation below, which requires it to accept input.
  if (disabled_owner && ws.IsWindow(owner)) ws.Enable(owner, true);
  ws.Destroy(box);
  if (quit && !ws.stalled()) ws.PostQuit(static_cast<int>(static_cast<int64_t>(m.w)));
  // Prefers the owner; otherwise reactivates the top-level window of the control that had the
  // focus.
  if (ws.IsWindow(owner) && ws.AcceptsInput(owner)) {
    ws.Activate(owner, saved_focus);
  } else if (ws.IsWindow(saved_focus) && ws.AcceptsInput(saved_focus)) {
    ws.Activate(ws.TopLevelOf(saved_focus), saved_focus);
  }
  // Every shown box is logged, including kFailed results.
  log_.push_back(MsgBoxLogEntry{std::string(r.caption), std::string(r.text), r.kind, r.style, r.owner, answer});
  return answer;
}

// Answers outside the switch get the OK label.
const std::string& MsgBoxLabel(const MsgBoxLabels& l, MsgAnswer a) {
  switch (a) {
    case MsgAnswer::kCancel: return l.cancel;
    case MsgAnswer::kRetry: return l.retry;
    case MsgAnswer::kYes: return l.yes;
    case MsgAnswer::kNo: return l.no;
    default: return l.ok;
  }
}

}  // namespace plat
