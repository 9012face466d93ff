// A CUPS daemon of a test's own: its configuration, spool and socket in a
// private folder (no port, so that test runs on one machine never meet), and
// raw queues whose backend writes each job it receives, byte for byte, to a
// file "job-<n>" in the folder's "jobs" folder. Programs reach it through
// CUPS_SERVER (ServerEnv()). Start answers false with the reason when the
// cups-daemon package is not installed or the daemon does not come up, so
// that a test can skip with that message.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace eng::test {

class CupsServer {
 public:
  static constexpr const char* kDaemon = "/usr/sbin/cupsd";
  static constexpr const char* kHelpers = "/usr/lib/cups/daemon";

  CupsServer() = default;
  CupsServer(const CupsServer&) = delete;
  CupsServer& operator=(const CupsServer&) = delete;
  ~CupsServer() { Stop(); }

  // Starts the daemon with the printers given (the first is the default).
  bool Start(const std::vector<std::string>& printers, std::string& why) {
    namespace fs = std::filesystem;
    if (::access(kDaemon, X_OK) != 0 || !fs::exists(std::string(kHelpers) + "/cups-exec")) {
      why = "the cups-daemon package is not installed (scripts/install-deps installs it)";
      return false;
    }
    // A short folder: the socket's path must fit a socket address.
    char tmpl[] = "/tmp/cupsXXXXXX";
    if (!::mkdtemp(tmpl)) {
      why = "no temporary folder";
      return false;
    }
    root_ = tmpl;
    std::error_code ec;
    for (const char* d : {"etc", "spool", "cache", "state", "log", "bin/backend", "jobs"})
      fs::create_directories(root_ / d, ec);
    // The daemon runs its backends as another user: it must reach the
    // backend and write the jobs.
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec, ec);
    fs::permissions(root_ / "jobs", fs::perms::all, ec);
    fs::create_directory_symlink(kHelpers, root_ / "bin/daemon", ec);
    Write("bin/backend/capture",
          "#!/bin/sh\n"
          "# Writes each job to the folder of its device URI (capture:<folder>).\n"
          "if [ $# -eq 0 ]; then echo 'direct capture \"Unknown\" \"Capture\"'; exit 0; fi\n"
          "umask 022\n"
          "dir=\"${DEVICE_URI#capture:}\"\n"
          "if [ $# -ge 6 ]; then cat \"$6\" > \"$dir/.job-$1\"; else cat > \"$dir/.job-$1\"; fi\n"
          "mv \"$dir/.job-$1\" \"$dir/job-$1\"\n");
    fs::permissions(root_ / "bin/backend/capture", fs::perms::owner_all | fs::perms::group_read |
                                                        fs::perms::group_exec | fs::perms::others_read |
                                                        fs::perms::others_exec, ec);
    const std::string r = root_.string();
    Write("etc/cups-files.conf", "ServerRoot " + r + "/etc\nRequestRoot " + r + "/spool\nCacheDir " + r +
                                     "/cache\nStateDir " + r + "/state\nServerBin " + r +
                                     "/bin\nDataDir /usr/share/cups\nErrorLog " + r +
                                     "/log/error_log\nAccessLog " + r + "/log/access_log\nPageLog " + r +
                                     "/log/page_log\nTempDir " + r + "/spool\nSystemGroup root\n");
    Write("etc/cupsd.conf", "Listen " + Socket() +
                                "\nLogLevel info\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                                "<Location />\nOrder allow,deny\nAllow all\n</Location>\n");
    std::string queues;
    for (size_t i = 0; i < printers.size(); ++i)
      queues += std::string(i == 0 ? "<DefaultPrinter " : "<Printer ") + printers[i] + ">\nInfo " + printers[i] +
                "\nDeviceURI capture:" + r + "/jobs\nState Idle\nAccepting Yes\nShared No\n" +
                (i == 0 ? "</DefaultPrinter>\n" : "</Printer>\n");
    Write("etc/printers.conf", queues);
    pid_ = ::fork();
    if (pid_ == 0) {
      int out = ::open((r + "/log/daemon.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int in = ::open("/dev/null", O_RDONLY);
      if (out >= 0 && in >= 0) {
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
      }
      ::execl(kDaemon, kDaemon, "-f", "-c", (r + "/etc/cupsd.conf").c_str(), "-s",
              (r + "/etc/cups-files.conf").c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (pid_ < 0 || !AwaitSocket(30000)) {
      why = "the private CUPS daemon did not start: " + Read(root_ / "log/daemon.txt") +
            Read(root_ / "log/error_log");
      Stop();
      return false;
    }
    return true;
  }

  void Stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      for (int i = 0; i < 100 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (::waitpid(pid_, &status, WNOHANG) == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
      }
      pid_ = -1;
    }
    if (!root_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(root_, ec);
      root_.clear();
    }
  }

  std::string Socket() const { return (root_ / "s").string(); }
  // The environment setting that sends a program's jobs here.
  std::string ServerEnv() const { return "CUPS_SERVER=" + Socket(); }

  // The jobs received so far, in the order they came (oldest first).
  std::vector<std::string> Jobs() const {
    std::vector<std::pair<int, std::string>> found;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(root_ / "jobs", ec)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("job-", 0) == 0) found.emplace_back(std::atoi(name.c_str() + 4), Read(e.path()));
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (auto& f : found) out.push_back(std::move(f.second));
    return out;
  }

  // Waits (generously: the machine may be loaded) until n jobs have come.
  std::vector<std::string> AwaitJobs(size_t n, int ms = 60000) const {
    for (int waited = 0; waited < ms; waited += 50) {
      std::vector<std::string> jobs = Jobs();
      if (jobs.size() >= n) return jobs;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return Jobs();
  }

  std::string Log() const { return Read(root_ / "log/error_log"); }

 private:
  void Write(const std::string& rel, const std::string& text) const {
    std::ofstream(root_ / rel, std::ios::binary) << text;
  }
  static std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool AwaitSocket(int ms) {
    for (int waited = 0; waited < ms; waited += 50) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {  // the daemon ended
        pid_ = -1;
        return false;
      }
      int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un a{};
      a.sun_family = AF_UNIX;
      std::string path = Socket();
      path.copy(a.sun_path, sizeof a.sun_path - 1);
      bool up = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
      if (fd >= 0) ::close(fd);
      if (up) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  std::filesystem::path root_;
  pid_t pid_ = -1;
};

}  // namespace eng::test
