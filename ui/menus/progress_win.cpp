#include "ui/menus/progress_win.h"

#include "core/files/script_io.h"
#include "core/messages/msg_box.h"
#include "core/messages/msg_catalog.h"
#include "core/numbers/clock.h"
#include "core/numbers/dec_value.h"
#include "core/text/scratch_arena.h"
#include "platform/controls/ctl_button.h"
#include "platform/controls/ctl_progress.h"
#include "platform/controls/ctl_static.h"
#include "platform/system/end_signals.h"
#include "platform/winsys/win_keys.h"
#include "ui/menus/popups.h"
#include "ui/windows/key_rows.h"
#include "ui/windows/ui_state.h"
#include "ui/windows/win_create.h"
#include "ui/windows/win_loop.h"
#include "ui/windows/win_stack.h"

namespace eng {

namespace {

constexpr int kProgKind = 7;
constexpr uint64_t kProgIdleMs = 5000;
constexpr int kControlX = 20, kControlY = 10, kControlH = 17;
constexpr int kButtonW = 70, kButtonH = 20, kButtonY = 35;
constexpr int kBodyHeight = 90;
constexpr int kWidthSpare = 40;

ProgState& P() { return Ui().progress; }

uint16_t WidthOf(uint16_t width) { return width == 0 || width == 0xFFFF ? kProgDefaultWidth : width; }

// Esc, the Cancel button and the close box set the cancel flag; the window
// stays until ProgClose, because the operation that opened it is still
// running and steps it.
int64_t ProgWinProc(plat::WinSystem& ws, plat::Hwnd h, uint32_t msg, uint64_t w, int64_t l) {
  switch (msg) {
    case plat::kWmCommand:
      if (plat::CommandId(w) == kIdProgCancel && plat::CommandCode(w) == plat::kCmdClicked) P().cancel = 1;
      break;
    case plat::kWmKeyDown:
      if (w == plat::kVkEscape) P().cancel = 1;
      break;
    case plat::kWmClose:
      P().cancel = 1;
      return 0;
    default:
      break;
  }
  return plat::WinSystem::DefProc(ws, h, msg, w, l);
}

// The text line in the control's place: a grey panel with the text centred.
plat::Hwnd MakeTextControl(plat::WinSystem& ws, plat::Hwnd window, uint16_t width) {
  return plat::CreateStatic(ws, window, kIdProgControl, {kControlX, kControlY, width, kControlH}, "",
                            plat::kSsBanner | plat::kSsCenter);
}

// The banner of a procedure that runs: message 0016 and the keys that stop it.
void ShowBusy() {
  ScratchScope scope;
  const std::string text = MsgText("0016").str() + "\r\n" + std::string(kProgBusyKeys.view());
  PopupBannerShow(StrOf(text));
}

}  // namespace

const ProgState& ProgGetState() { return P(); }

Status ProgOpen(uint16_t width, uint32_t total) {
  if (P().window != plat::kNoWindow) return kOk;
  return ProgCreate(width, total, false);
}

Status ProgCreate(uint16_t width, uint32_t total, bool text_mode) {
  plat::WinSystem* ws = UiWs();
  if (!ws) return kStNotAvailable;
  width = WidthOf(width);
  ScratchScope scope;
  const plat::Hwnd owner = WinTop();
  StrPair class_name = GeomWinKindClass(kProgKind, StrPair{});
  const GeomSize outer = WinOuterSize({width + kWidthSpare, kBodyHeight}, 5, false);
  const plat::Point at = WinCentre(outer.w, outer.h);
  // The window says the same as the banner, and more.
  if (P().busy) {
    PopupBannerHide();
    P().busy = false;
  }
  plat::Hwnd h = WinCreateClassWindow(class_name, MsgText("0016"), GeomWinKindStyle(kProgKind), at.x, at.y, outer.w,
                                      outer.h, 0, &ProgWinProc);
  if (!h) return kStNotAvailable;
  WinSetKeys(h, WinKeys::kProgress);
  ProgState& p = P();
  const std::string label = p.label;
  p = ProgState{};
  p.width = width;
  p.window = h;
  p.owner = owner;
  p.total = total;
  p.label = label;
  p.text_mode = text_mode ? 1 : 0;
  p.control = text_mode ? MakeTextControl(*ws, h, width)
                        : plat::CreateProgress(*ws, h, kIdProgControl, {kControlX, kControlY, width, kControlH});
  plat::CreateButton(*ws, h, kIdProgCancel, {width - 50, kButtonY, kButtonW, kButtonH}, MsgText("0020").view());
  ws->Show(h, plat::ShowCmd::kShow);
  ws->Activate(h);
  p.tick_mark = ClockMonotonicMs();
  return p.control ? kOk : Status{kStCommonCtl};
}

void ProgBarStep(uint32_t total, uint32_t increment) {
  ProgState& p = P();
  if (p.window == plat::kNoWindow) ProgOpen(p.width, p.total);
  if (!p.range_set) {
    // The range is fixed once, at the first step; a later step with the bar
    // still at 0 (a scaled bar) must not scale it again.
    uint64_t range = p.total ? p.total : total;
    p.cyclic = range == 0 ? 1 : 0;
    if (range == 0) range = kProgCyclicRange;
    while (range > kProgMaxRange) {
      range /= 2;
      p.divisor = (p.divisor == 0 ? 1 : p.divisor) * 2;
    }
    p.range = static_cast<uint32_t>(range);
    p.range_set = true;
    if (plat::WinSystem* ws = UiWs()) plat::ProgressSetRange(*ws, p.control, 0, static_cast<int>(range));
  }
  int64_t shown = increment == 0 ? 1 : increment;
  if (p.divisor) {
    p.remainder += shown;
    shown = NumDivRound(p.remainder, p.divisor);
    p.remainder -= shown * p.divisor;
  }
  p.position = static_cast<uint32_t>(p.position + shown);
  if (p.cyclic && p.position > kProgCyclicRange) p.position = 1;
  if (plat::WinSystem* ws = UiWs()) plat::ProgressSetPos(*ws, p.control, static_cast<int>(p.position));
}

Status ProgShowText(StrPair text) {
  ProgState& p = P();
  if (p.window == plat::kNoWindow) {
    if (Status s = ProgCreate(kProgDefaultWidth, p.total, true); s && s != kStCommonCtl) return s;
  }
  plat::WinSystem* ws = UiWs();
  if (ws && !text.empty()) {
    if (!p.text_mode) {
      // The bar gives way to a text line of the same place and size.
      ws->Destroy(p.control);
      p.control = MakeTextControl(*ws, p.window, p.width);
      p.text_mode = 1;
    }
    ws->SetText(p.control, text.view());
  }
  return ProgPump();
}

Status ProgStep(uint32_t total, uint32_t increment, StrPair text) {
  if (P().text_mode) return ProgShowText(text);
  ProgBarStep(total, increment);
  return ProgPump();
}

Status ProgTextStep(uint32_t, uint16_t, StrPair text) { return ProgShowText(text); }

Status ProgTick(int phase) {
  Status s = ProgPump();
  const uint64_t now = ClockMonotonicMs();
  ProgState& p = P();
  if (phase == 0) {
    p.tick_mark = now;
  } else if (phase == 2 && now - p.tick_mark >= kProgTickMs) {
    ProgBarStep(0, 1);
    P().tick_mark = now;
  }
  return s;
}

Status ProgPump() {
  // A signal asked the program to end: the work in hand stops at this step.
  if (plat::EndSignalled()) return kStCancelled;
  if (P().window != plat::kNoWindow) WinPumpMessages();
  return P().cancel ? Status{kStCancelled} : kOk;
}

Status ProgProcedurePump() {
  // ProgPump's steps, with the window layer's state reached once: this runs
  // before every statement of every procedure.
  if (plat::EndSignalled()) return kStCancelled;
  UiState& ui = Ui();
  if (ui.progress.window != plat::kNoWindow) WinPumpMessages();
  ProgState& p = ui.progress;
  if (p.cancel) return kStCancelled;
  // The keyboard is looked at every so many statements and at most every
  // kProgInterruptMs, so that a procedure runs at full speed meanwhile.
  if ((++p.statements & 0x3FF) != 0) return kOk;
  plat::WinSystem* ws = ui.ws;
  if (!ws) return kOk;
  const uint64_t now = ws->Now();
  if (now - p.interrupt_mark < kProgInterruptMs) return kOk;
  // A long pause since the last look (the program waited for the user) is
  // no running: the time counts from here.
  if (p.run_since == 0 || now - p.interrupt_mark > kProgIdleMs) p.run_since = now;
  p.interrupt_mark = now;
  if (!p.busy && p.window == plat::kNoWindow && now - p.run_since >= kProgBusyMs && ScriptAttended()) {
    ShowBusy();
    p.busy = true;
  }
  if (!ws->TakeInterruptKey()) return kOk;
  {
    ScratchScope scope;
    if (MsgAskYesNo(StrOf(kProgInterruptQuestion.view())) == 1) return kStCancelled;
  }
  // The question brought the window below to the front: the banner goes
  // back on top of it.
  if (P().busy) {
    PopupBannerHide();
    ShowBusy();
  }
  return kOk;
}

bool ProgProcedureBusy() { return P().run_since != 0 || P().busy; }

void ProgClose() {
  ProgState& p = P();
  const plat::Hwnd h = p.window;
  if (p.busy) PopupBannerHide();
  p = ProgState{};
  plat::WinSystem* ws = UiWs();
  if (!ws || h == plat::kNoWindow) return;
  // Off the stack first: the window below is enabled and activated, and the
  // end of a step never counts as the user closing the program's last window.
  WinStackPop(h);
  ws->Destroy(h);
}

bool ProgActive() { return P().total != 0; }

void ProgSetTitle(StrPair text) {
  if (plat::WinSystem* ws = UiWs(); ws && P().window) ws->SetText(P().window, text.view());
}

void ProgSetStep(int64_t divisor) {
  P().divisor = divisor;
  P().remainder = 0;
}

void ProgReset(uint16_t width, uint32_t total, StrPair text) {
  ProgState& p = P();
  p.width = width;
  p.total = total;
  p.label = text.str();
}

}  // namespace eng
