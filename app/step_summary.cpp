// The demo's summary (see step_summary.h).
#include "step_summary.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string_view>

#include "host/loop/log.h"
#include "host/scenes/scene_file.h"
#include "run.h"

namespace fc::app {
namespace {

// Turns a script's caption comments and the host's log into a running summary. The constructor
// maps each caption to the line number of the command after it; beforeCommand then looks a command
// up by the line number at the end of its `where`. Log lines are printed first, so they stand
// under the step that caused them. shown_ carries the place in the log from one flush to the next.
constexpr std::string_view kCaption = "# step: ";

std::string trimmed(const std::string& line) {
  const auto first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

// "FILE:LINE" to LINE; 0 when it has none.
std::uint64_t lineOf(const std::string& where) {
  // The last colon counts, so a file name with colons in it still gives its line. The 0 for no
  // number matches no caption, since ReadCaptions counts lines from 1.
  const auto colon = where.rfind(':');
  if (colon == std::string::npos) return 0;
  try {
    return std::stoull(where.substr(colon + 1));
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

StepSummary::StepSummary(const std::filesystem::path& script, std::ostream& out) : out_(out) {
  try {
    captions_ = ReadCaptions(host::ReadTextFile(script));
  } catch (const std::exception& e) {
    throw RunError(e.what());
  }
}

std::map<std::uint64_t, std::string> StepSummary::ReadCaptions(const std::string& scriptText) {
  std::map<std::uint64_t, std::string> captions;
  std::istringstream lines(scriptText);
  std::string pending;
  std::uint64_t number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    const std::string text = trimmed(line);
    // A second caption before any command replaces the first, and one with no command after it is
    // dropped.
    if (text.starts_with(kCaption)) pending = text.substr(kCaption.size());
    if (text.empty() || text[0] == '#' || pending.empty()) continue;
    captions[number] = pending;
    pending.clear();
  }
  return captions;
}

namespace {
// A bare number such as "90" or "-1.25": the progress and length lines, too many to echo.
bool bareNumber(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  std::size_t point = text.find('.');
  auto digits = [](std::string_view part) {
    return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
  };
  // Both sides of the point need digits: "5.", ".5" and "1.2.3" are not bare numbers and get
  // printed.
  if (point == std::string_view::npos) return digits(text);
  return digits(text.substr(0, point)) && digits(text.substr(point + 1));
}
}  // namespace

bool StepSummary::Highlight(const std::string& text, bool error) { return error || !bareNumber(text); }

void StepSummary::flushLog(host::Host& host) {
  const host::Log& log = host.log();
  for (shown_ = std::max(shown_, log.firstKept()); shown_ < log.lineCount(); ++shown_) {
    const host::LogLine& line = log.lines()[shown_ - log.firstKept()];
    if (!Highlight(line.text, line.error)) continue;
    out_ << "          " << (line.error ? "error: " : "") << host::Log::escape(line.text) << '\n';
  }
}

void StepSummary::beforeCommand(host::Host& host, const host::ScriptCommand& command) {
  flushLog(host);
  const auto caption = captions_.find(lineOf(command.where));
  if (caption == captions_.end()) return;
  // The command takes effect in the next frame.
  char time[32];
  // At 30 fps, a command met at frame 89 is stamped 3.00s.
  std::snprintf(time, sizeof time, "%7.2fs", static_cast<double>(host.frame() + 1) / host.config().fps);
  out_ << time << "  " << caption->second << '\n' << std::flush;
}

}  // namespace fc::app
