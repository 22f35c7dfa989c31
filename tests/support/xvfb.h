#pragma once
// A virtual X display for tests of the live window: Xvfb on a display number it picks itself,
// stopped when the test ends, with a window manager on it when a test needs what one does (full
// screen).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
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

  // A server is ready once a client can open it: under load its socket appears well before it
  // answers. (Its -displayfd report was not used: under load servers failed to write it.)
  static bool acceptsClients(const std::string& display) {
    return std::system(("xdpyinfo -display " + display + " >/dev/null 2>&1").c_str()) == 0;
  }

  // Whether the display's lock file names `pid`: a server that lost the number to another one
  // started at the same moment would otherwise find the other answering, and the test would share
  // that server (and its window manager) with another test.
  static bool lockHeldBy(const std::string& lock, pid_t pid) {
    std::ifstream file(lock);
    long holder = 0;
    return file >> holder && holder == pid;
  }

  void start(int number) {
    const std::string display = ":" + std::to_string(number), suffix = std::to_string(number);
    const std::string socket = "/tmp/.X11-unix/X" + suffix, lock = "/tmp/.X" + suffix + "-lock";
    if (access(socket.c_str(), F_OK) == 0 || access(lock.c_str(), F_OK) == 0) return;  // taken
    pid_ = fork();
    if (pid_ == 0) {
      // -noreset: by default the server starts afresh whenever its last client leaves, as the
      // readiness probe below does; a window manager connecting in that moment was dropped and
      // exited at once.
      execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp", "-noreset",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid_ < 0) return;
    for (int wait = 0; wait < 400; ++wait) {  // 20 s: a busy machine starts it slowly
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) break;
      if (access(socket.c_str(), F_OK) == 0 && lockHeldBy(lock, pid_) && acceptsClients(display)) {
        display_ = display;
        return;
      }
      usleep(50000);
    }
    if (waitpid(pid_, nullptr, WNOHANG) == 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

  pid_t pid_ = -1, windowManager_ = -1;
  std::string display_;
};

}  // namespace fc::testing
