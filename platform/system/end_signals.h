// The signals that ask a program to end: a hang-up (the terminal closed),
// SIGTERM and SIGINT. Installed once at the start of a run, so that none of
// them kills the program between two steps of its work:
//   - the first one only notes the signal and wakes the waits (the fd of
//     EndSignalFd turns readable): the front ends end every loop, a running
//     procedure or process stops at its next step, and the program ends as
//     it does normally (files closed, the session marked closed, the
//     terminal given back); EndSignalsFinish then ends it by the signal, as
//     the one who sent it expects;
//   - a second one of them, while the first is still being served, and an
//     abort (a fatal error) end the program at once: the terminal is given
//     back its modes first (EndSignalsSetTerminal), the session stays marked
//     open and the next start recovers it.
// Only what a signal handler may do is done in one: a flag, a write to a
// pipe, the terminal's reset and modes, the default action.
#pragma once

#include <string>

struct termios;

namespace plat {

// Installs the handlers (once; later calls do nothing).
void EndSignalsInstall();
// The signal that asked the program to end; 0 while none did.
int EndSignalled();
// A descriptor that turns readable once a signal asked the program to end
// (-1 before the handlers are installed).
int EndSignalFd();
// The terminal an immediate end gives back: its descriptor, the modes it
// had, and the bytes that undo what the program switched on (mouse
// reporting, the other screen). A descriptor of -1 forgets it.
void EndSignalsSetTerminal(int fd, const termios* modes, const std::string& reset);
// After the program has ended its work because of a signal: ends it by that
// signal (nothing when none came).
void EndSignalsFinish();
// The name of a signal, as "SIGTERM".
const char* EndSignalName(int signal);
// Forgets a signal noted (for tests).
void EndSignalsClear();

}  // namespace plat
