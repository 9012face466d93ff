// A pseudo-terminal pair standing for a serial port: the program under test
// opens `slave` (a device path, as a COM port's is) and the test reads and
// writes the other side through `master` (non-blocking).
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace eng::test {

struct PtyPair {
  int master = -1;
  std::string slave;
  PtyPair() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0) slave = ::ptsname(master);
    ::fcntl(master, F_SETFL, O_NONBLOCK);
  }
  ~PtyPair() {
    if (master >= 0) ::close(master);
  }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;
  // What has arrived, read until 50 ms pass without more.
  std::string Drain() {
    std::string out;
    char buf[4096];
    for (int tries = 0; tries < 50; ++tries) {
      ssize_t n = ::read(master, buf, sizeof buf);
      if (n > 0) {
        out.append(buf, static_cast<size_t>(n));
        tries = 0;
      } else {
        ::usleep(1000);
      }
    }
    return out;
  }
  bool Write(const std::string& bytes) {
    return ::write(master, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }
};

}  // namespace eng::test
