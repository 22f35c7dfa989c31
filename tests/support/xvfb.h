#pragma once
// A virtual X display for tests of the live window: Xvfb on a display number it picks itself,
// stopped when the test ends, with a window manager on it when a test needs what one does (full
// screen).
#include <errno.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace fc::testing {

class Xvfb {
 public:
  Xvfb() {
    for (int attempt = 0; attempt < 10 && display_.empty(); ++attempt) start(displayToTry(attempt));
  }
  ~Xvfb() {
    for (pid_t pid : {windowManager_, pid_}) {
      if (pid <= 0) continue;
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  const std::string& display() const { return display_; }  // empty when Xvfb did not start

  // Starts evilwm, a window manager that honours full-screen requests; true once it has claimed
  // the display (its mark on the root window), which a request sent before would miss.
  bool startWindowManager() {
    if (display_.empty() || windowManager_ > 0) return windowManager_ > 0;
    windowManager_ = fork();
    if (windowManager_ == 0) {
      setenv("DISPLAY", display_.c_str(), 1);
      // The server's built-in font: Xvfb may have no font files to find evilwm's own in.
      execlp("evilwm", "evilwm", "-fn", "fixed", static_cast<char*>(nullptr));
      _exit(127);
    }
    const std::string check = "DISPLAY=" + display_ + " xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'";
    for (int attempt = 0; attempt < 400; ++attempt) {  // 20 s: a busy machine starts it slowly
      if (std::system(check.c_str()) == 0) return true;
      if (waitpid(windowManager_, nullptr, WNOHANG) == windowManager_) {  // it gave up: nothing to wait for
        windowManager_ = -1;
        return false;
      }
      usleep(50000);
    }
    return false;
  }

 private:
  // Tests in parallel each start a server. Left to pick a number, servers started at once all try
  // the lowest free one and may all lose, so each asks for its own, spread by the process id.
  static int displayToTry(int attempt) { return 100 + (int(getpid()) * 7 + attempt * 131) % 800; }

  // A server that loses the race for its display number may name it and then exit, so a server
  // counts only once it is still running a moment later.
  void start(int number) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      const std::string display = ":" + std::to_string(number);
      execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten",
             "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char text[16] = {};
    ssize_t got = -1;
    while (pid_ > 0 && (got = read(fds[0], text, sizeof text - 1)) < 0 && errno == EINTR) {}
    close(fds[0]);
    const std::string named(text, got > 0 ? std::size_t(got) : 0);
    if (pid_ <= 0) return;
    usleep(300000);
    const bool exited = waitpid(pid_, nullptr, WNOHANG) == pid_;
    if (named.empty() || exited) {
      if (!exited) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
      }
      pid_ = -1;
      return;
    }
    display_ = ":" + named.substr(0, named.find('\n'));
  }

  pid_t pid_ = -1, windowManager_ = -1;
  std::string display_;
};

}  // namespace fc::testing
