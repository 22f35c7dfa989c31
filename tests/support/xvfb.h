#pragma once
// A virtual X display for tests of the live window: Xvfb on a display number it picks itself,
// stopped when the test ends.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace fc::testing {

class Xvfb {
 public:
  Xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char text[16] = {};
    ssize_t got = pid_ > 0 ? read(fds[0], text, sizeof text - 1) : -1;
    close(fds[0]);
    const std::string number(text, got > 0 ? std::size_t(got) : 0);
    if (!number.empty()) display_ = ":" + number.substr(0, number.find('\n'));
  }
  ~Xvfb() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  const std::string& display() const { return display_; }  // empty when Xvfb did not start

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace fc::testing
