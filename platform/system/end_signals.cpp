#include "platform/system/end_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace plat {

namespace {

constexpr int kAsked[] = {SIGHUP, SIGTERM, SIGINT};

volatile sig_atomic_t g_signal = 0;
int g_pipe[2] = {-1, -1};
bool g_installed = false;

// The terminal an immediate end gives back. Written before the handlers can
// read it (the descriptor last, with a fence), read only in a handler.
struct Terminal {
  std::atomic<int> fd{-1};
  struct termios modes {};
  char reset[64] = {};
  size_t reset_len = 0;
};
Terminal g_term;

void WriteAll(int fd, const char* p, size_t n) {
  while (n) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    p += w;
    n -= size_t(w);
  }
}

// Gives the terminal back (async-signal-safe calls only).
void RestoreTerminal() {
  const int fd = g_term.fd.load(std::memory_order_acquire);
  if (fd < 0) return;
  WriteAll(fd, g_term.reset, g_term.reset_len);
  ::tcsetattr(fd, TCSANOW, &g_term.modes);
}

// Ends the program at once by the signal, the terminal given back.
void DieBy(int sig) {
  const int saved = errno;
  RestoreTerminal();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
  errno = saved;
}

void OnAsked(int sig) {
  if (g_signal != 0) {
    // Asked again while the first is served: no more waiting.
    DieBy(sig);
    return;
  }
  g_signal = sig;
  const int saved = errno;
  if (g_pipe[1] >= 0) {
    const char b = 1;
    ssize_t n = ::write(g_pipe[1], &b, 1);
    (void)n;
  }
  errno = saved;
}

void OnAbort(int sig) { DieBy(sig); }

}  // namespace

void EndSignalsInstall() {
  if (g_installed) return;
  g_installed = true;
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_pipe[0] = g_pipe[1] = -1;
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  for (int sig : kAsked) sigaddset(&sa.sa_mask, sig);
  sa.sa_flags = SA_RESTART;
  sa.sa_handler = OnAsked;
  for (int sig : kAsked) {
    // A signal ignored by whoever started the program stays ignored (a job
    // started with nohup keeps running when the terminal closes).
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(sig, &sa, nullptr);
  }
  struct sigaction ab {};
  sigemptyset(&ab.sa_mask);
  ab.sa_flags = SA_RESETHAND;
  ab.sa_handler = OnAbort;
  ::sigaction(SIGABRT, &ab, nullptr);
}

int EndSignalled() { return g_signal; }

int EndSignalFd() { return g_pipe[0]; }

void EndSignalsSetTerminal(int fd, const termios* modes, const std::string& reset) {
  if (fd < 0 || !modes) {
    g_term.fd.store(-1, std::memory_order_release);
    return;
  }
  g_term.fd.store(-1, std::memory_order_release);
  g_term.modes = *modes;
  g_term.reset_len = std::min(reset.size(), sizeof g_term.reset);
  std::memcpy(g_term.reset, reset.data(), g_term.reset_len);
  g_term.fd.store(fd, std::memory_order_release);
}

void EndSignalsFinish() {
  const int sig = g_signal;
  if (sig == 0) return;
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

const char* EndSignalName(int signal) {
  switch (signal) {
    case SIGHUP: return "SIGHUP";
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGABRT: return "SIGABRT";
    default: return "?";
  }
}

void EndSignalsClear() {
  g_signal = 0;
  if (g_pipe[0] >= 0) {
    char buf[16];
    while (::read(g_pipe[0], buf, sizeof buf) > 0) {
    }
  }
}

}  // namespace plat
