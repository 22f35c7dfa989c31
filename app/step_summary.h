#pragma once
// What the demo prints for the person watching it: one line per step of its script, taken from
// the script's "# step: TEXT" comments, and under each step the log lines worth reading (every
// error, and the information lines that are more than a bare number such as a read-out).
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <string>

#include "host/loop/host.h"
#include "host/session/script.h"

namespace fc::app {

class StepSummary {
 public:
  // Reads the captions of `script`; throws RunError when it cannot be read.
  StepSummary(const std::filesystem::path& script, std::ostream& out);

  // Prints the log lines written since the last call, then the caption of `command`, if any.
  void beforeCommand(host::Host& host, const host::ScriptCommand& command);
  void flushLog(host::Host& host);  // the log lines written since the last call
  std::size_t steps() const { return captions_.size(); }

  // The caption of each step by the line number of the command after it.
  static std::map<std::uint64_t, std::string> ReadCaptions(const std::string& scriptText);
  // Worth a line of the summary: errors, and information that is not a bare number.
  static bool Highlight(const std::string& text, bool error);

 private:
  std::ostream& out_;
  std::map<std::uint64_t, std::string> captions_;
  std::uint64_t shown_ = 0;  // the number of the next log line to show
};

}  // namespace fc::app
