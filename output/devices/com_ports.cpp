/*
 * Keeps serial ports in the com slots of the output state, a slot being in use while its fd is 0
 * or more. ComOpenSpec reads a port text with ComParseSpec, then ComOpen takes the first free
 * slot, finds the device path through ComPortPath, opens the port and sets its line. ComRead,
 * ComWrite and ComClose act only on open slots. ComStartPolling sets a window timer, keyed by the
 * slot, whose ComPollTimer posts kComDataMessage while bytes wait and the error count holds;
 * ComClose kills that timer before closing the port.
 */
#include "output/devices/com_ports.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

#include "core/messages/err_register.h"
#include "core/numbers/clock.h"
#include "core/store/var_store.h"
#include "core/text/scratch_arena.h"
#include "output/devices/output_messages.h"
#include "output/devices/output_state.h"
#include "platform/system/serial_port.h"
#include "platform/winsys/win_core.h"

namespace eng {

namespace {

// parity_index is a position in this string, and ComOpen maps it back to the letter.
constexpr std::string_view kParities = "EMNOS";

// Null for a slot past kComSlots or one not open; callers answer kStLowFailure.
ComPortSlot* Open(uint16_t slot) {
  if (slot >= kComSlots) return nullptr;
  ComPortSlot& s = Out().com[slot];
  return s.fd >= 0 ? &s : nullptr;
}

// Item n (counted from 1) of a comma list, trimmed of blanks; empty when the list has fewer items,
// e.g. Item("9600, 8 ,N", 2) is "8".
std::string Item(std::string_view list, int n) {
  size_t start = 0;
  for (int i = 1; i < n; ++i) {
    size_t c = list.find(',', start);
    if (c == std::string_view::npos) return {};
    start = c + 1;
  }
  size_t end = list.find(',', start);
  std::string_view v = list.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  size_t a = v.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  return std::string(v.substr(a, v.find_last_not_of(' ') - a + 1));
}

}  // namespace

std::string ComPortPath(std::string_view name) {
  // Only the one digit after "COM" counts: "COM12:" gives 1, and no digit gives 0.
  int n = name.size() > 3 && std::isdigit(static_cast<unsigned char>(name[3])) ? name[3] - '0' : 0;
  std::string var = "COM" + std::to_string(n) + "$";
  {
    ScratchScope scope;
    // A declared, non-empty text variable COMn$ wins over the configured path; the scratch scope
    // frees what the lookup used.
    VarRef ref = VarLookup(StrOf(var));
    if (ref.declared() && ref.type == kVarText) {
      StrPair v = VarGetStr(ref.index);
      if (v.ok() && !v.empty()) return v.str();
    }
  }
  auto it = Out().config.com_paths.find(n);
  if (it != Out().config.com_paths.end()) return it->second;
  // n = 0 also maps to /dev/ttyS0.
  return "/dev/ttyS" + std::to_string(n > 0 ? n - 1 : 0);
}

bool ComParseSpec(std::string_view text, ComSpec& out) {
  size_t colon = text.find(':');
  // "COM1:" with nothing after the colon is refused.
  if (colon == std::string_view::npos || colon + 1 >= text.size()) return false;
  std::string_view items = text.substr(colon + 1);
  std::string second = Item(items, 2), third = Item(items, 3), stop = Item(items, 4);
  // Either order of data bits and parity: a letter second is the parity.
  std::string data = second, parity = third;
  // For "9600,N,8,1" item 2 is "N", so data becomes "8" and parity "N".
  if (!second.empty() && std::isalpha(static_cast<unsigned char>(second[0]))) std::swap(data, parity);
  char letter = parity.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(parity[0])));
  size_t index = letter ? kParities.find(letter) : std::string_view::npos;
  // The name keeps its colon: "COM1:".
  out.name = std::string(text.substr(0, colon + 1));
  out.speed = std::atoi(Item(items, 1).c_str());
  // Only the first character of the data bits is read, so "8" gives 8.
  out.data_bits = data.empty() ? 0 : data[0] - '0';
  // A lowercase letter is uppercased first ("n" gives 2); a missing letter or one outside EMNOS
  // gives 0xFFFF.
  out.parity_index = index == std::string_view::npos ? 0xFFFF : static_cast<uint16_t>(index);
  out.stop_bits = stop.empty() ? 0 : stop[0] - '0';
  return true;
}

uint16_t ComOpenSpec(std::string_view text, bool overlapped) {
  ComSpec spec;
  if (!ComParseSpec(text, spec)) return kStLowFailure;
  return ComOpen(spec.name, spec.speed, spec.data_bits, spec.parity_index, spec.stop_bits, overlapped);
}

uint16_t ComOpen(std::string_view name, int speed, int data_bits, uint16_t parity_index, int stop_bits,
                 bool /*overlapped*/) {
  OutputState& o = Out();
  uint16_t slot = 0;
  while (slot < kComSlots && o.com[slot].fd >= 0) ++slot;
  if (slot == kComSlots) return kStLowFailure;
  const std::string path = ComPortPath(name);
  // errno is cleared so the value read after a failed open is the open's own.
  errno = 0;
  int fd = plat::SerialOpen(path);
  if (fd < 0) {
    // errno is saved before any other call can change it.
    const int err = errno;
    // A missing node and a device that is not a serial line each get their own message; every
    // refusal answers kStDeviceTimeout.
    if (err == ENOENT) return OutFail(kStDeviceTimeout, std::string(name) + " (" + path + ")", kMsgPortMissing.view());
    if (err == ENOTTY) return OutFail(kStDeviceTimeout, std::string(name) + " (" + path + ")", kMsgNotSerial.view());
    // Any other refusal says the system's reason as well (in use, no
    // permission, ...).
    return OutFail(kStDeviceTimeout, std::string(name) + " (" + path + ")",
                   std::string(kMsgPortBusy.view()) + ": " + std::strerror(err));
  }
  plat::SerialSettings s;
  s.speed = speed;
  s.data_bits = data_bits;
  // An index outside EMNOS passes '?' to the platform layer.
  s.parity = parity_index < kParities.size() ? kParities[parity_index] : '?';
  // Any stop-bit count but 2 is taken as 1.
  s.stop_bits = stop_bits == 2 ? 2 : 1;
  if (!plat::SerialConfigure(fd, s)) {
    // The slot was not yet filled, so closing the descriptor leaves it free.
    plat::SerialClose(fd);
    return kStLowFailure;
  }
  o.com[slot].fd = fd;
  o.com[slot].name = std::string(name);
  o.com[slot].window = plat::kNoWindow;
  // The error count at opening is the baseline the first poll compares with.
  o.com[slot].errors = plat::SerialErrorCount(fd);
  return slot;
}

void ComClose(uint16_t slot) {
  ComPortSlot* s = Open(slot);
  if (!s) return;
  // The timer's id is the slot number, as ComStartPolling sets it.
  if (s->window != plat::kNoWindow && Out().config.win) Out().config.win->KillTimer(s->window, slot);
  plat::SerialClose(s->fd);
  *s = ComPortSlot{};
}

Status ComRead(uint16_t slot, uint16_t n, std::string* out) {
  ComPortSlot* s = Open(slot);
  if (!s) return kStLowFailure;
  // 0xFFFF asks for whatever waits, up to 384 bytes; any other n asks for exactly n.
  size_t want = n == kComReadWaiting ? kComReadMax : n;
  std::string buf(want, '\0');
  long got = plat::SerialReadNow(s->fd, buf.data(), want);
  // A read that returns fewer bytes than an exact n asked for fails, dropping what came.
  if (got <= 0 || (n != kComReadWaiting && static_cast<size_t>(got) != want)) return kStLowFailure;
  buf.resize(static_cast<size_t>(got));
  // The bytes are handed to the scratch arena before buf is moved into out.
  ScratchText(buf);
  if (out) *out = std::move(buf);
  return kOk;
}

std::string ComReadQuiet(uint16_t slot) {
  std::string text;
  uint64_t last = ClockMonotonicMs();
  for (;;) {
    std::string piece;
    {
      ScratchScope scope;
      // Each read's scratch entry is freed by the scope at once, since piece keeps the bytes.
      if (ComRead(slot, kComReadWaiting, &piece) == kOk) {
        text += piece;
        last = ClockMonotonicMs();
      }
    }
    // Nothing on the first read ends the loop at once, with an empty answer.
    if (text.empty()) break;
    // New data restarts the 5 ms wait, so a steady stream keeps the loop reading.
    if (ClockMonotonicMs() - last >= 5) break;
    ClockSleepMs(1);
  }
  return text;
}

Status ComWrite(uint16_t slot, std::string_view bytes) {
  ComPortSlot* s = Open(slot);
  if (!s) return kStLowFailure;
  // A partial write (the port stopped taking bytes within the chunk time) answers kStDeviceIo.
  size_t done = plat::SerialWrite(s->fd, bytes.data(), bytes.size(), static_cast<int>(Out().config.serial_chunk_ms));
  return done == bytes.size() ? kOk : Status{kStDeviceIo};
}

Status ComStartPolling(plat::Hwnd window, uint16_t slot) {
  ComPortSlot* s = Open(slot);
  plat::WinSystem* ws = Out().config.win;
  // Polling needs both an open slot and a window system.
  if (!s || !ws) return kStLowFailure;
  s->window = window;
  // The slot is captured by value, and ComPollTimer checks again that it is open at each tick.
  ws->SetTimer(window, slot, kComPollMs, [slot](plat::WinSystem&, plat::Hwnd, int) { ComPollTimer(slot); });
  return kOk;
}

void ComPollTimer(uint16_t slot) {
  ComPortSlot* s = Open(slot);
  plat::WinSystem* ws = Out().config.win;
  if (!s || !ws) return;
  uint32_t errors = plat::SerialErrorCount(s->fd);
  // The baseline moves at every tick, so new line errors hold back only the tick that sees them.
  bool clean = errors == s->errors;
  s->errors = errors;
  int waiting = plat::SerialWaiting(s->fd);
  // The message carries the slot and the number of bytes waiting.
  if (clean && waiting > 0) ws->Post(s->window, kComDataMessage, slot, waiting);
}

}  // namespace eng
