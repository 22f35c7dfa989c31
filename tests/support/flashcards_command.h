#pragma once
// The built flashcards command run in a test's folder as a shell would run it: standard output
// into out.txt, errors into err.txt, no standard input.
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "host/scenes/scene_file.h"
#include "support/archives.h"
#include "support/test_host.h"

namespace fc::testing {

struct CommandOutcome {
  int code = -1;    // the exit code (128 + the signal's number when one ended it, as a shell says)
  std::string out;  // what it wrote on standard output
  std::string err;  // what it wrote on standard error
};

// `before` goes ahead of the command in the shell that runs it: variables (`PATH=/nonexistent`),
// a wrapper such as `timeout 30`, which bounds a run that would hang (exit 124), or commands
// ending in `;` that set the shell up first (`ulimit -f 20;`).
inline CommandOutcome RunFlashcards(const TempDir& dir, const std::string& args, const std::string& before = "") {
  const std::string command = "cd " + Quoted(dir.path()) + " && (" + before + " '" FLASHCARDS_BINARY "' " + args +
                              ") >out.txt 2>err.txt </dev/null";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, host::ReadTextFile(dir / "out.txt"),
          host::ReadTextFile(dir / "err.txt")};
}

}  // namespace fc::testing
