#pragma once
// `flashcards serve` run by a test in the background, from the built command, stopped with SIGTERM.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/scenes/scene_file.h"
#include "support/archives.h"
#include "support/http_servers.h"
#include "support/test_host.h"

extern char** environ;

namespace fc::testing {

// `flashcards serve` in the background, stopped with SIGTERM.
class Served {
 public:
  Served(const std::filesystem::path& cwd, const std::string& args) : out_(cwd / "serve.txt") {
    const std::string command =
        "cd " + Quoted(cwd) + " && exec '" FLASHCARDS_BINARY "' serve " + args + " >serve.txt 2>&1";
    std::vector<char*> argv = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(command.c_str()),
                               nullptr};
    EXPECT_EQ(posix_spawnp(&pid_, "sh", nullptr, nullptr, argv.data(), environ), 0);
    Eventually([&] { return text().find('\n') != std::string::npos || exited(); });
  }
  ~Served() { stop(); }
  std::string text() const { return std::filesystem::exists(out_) ? host::ReadTextFile(out_) : ""; }
  // The port of the address in the first line, "serving DIR at http://HOST:PORT/ ...".
  int port() const {
    const std::string t = text();
    const auto at = t.find(":", t.find("http://") + 7);
    return t.find("http://") == std::string::npos || at == std::string::npos ? 0 : std::atoi(t.c_str() + at + 1);
  }
  bool exited() {
    if (pid_ && waitpid(pid_, &status_, WNOHANG) == pid_) pid_ = 0;
    return pid_ == 0;
  }
  int stop() {
    if (pid_) {
      kill(pid_, SIGTERM);
      waitpid(pid_, &status_, 0);
      pid_ = 0;
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }

 private:
  std::filesystem::path out_;
  pid_t pid_ = 0;
  int status_ = 0;
};

}  // namespace fc::testing
