// The developer log (see log.h).
#include "host/core/log.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>

namespace fc::host {

Log::Log(std::function<std::uint64_t()> frame, bool toStderr, const std::filesystem::path& file)
    : frame_(std::move(frame)), toStderr_(toStderr) {
  if (file.empty()) return;
  // A log left from an earlier run is emptied here.
  file_.open(file, std::ios::out | std::ios::trunc);
  if (!file_) throw std::runtime_error("cannot write the log file " + file.string());
}

std::string Log::escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

// The kept line holds the text as given, while stderr and the file get the escaped one, so each
// message stays on one line there.
void Log::write(bool error, std::string_view text) {
  LogLine line{frame_(), error, std::string(text)};
  std::string escaped = escape(text);
  if (toStderr_) std::cerr << (error ? "error: " : "") << escaped << '\n';
  if (file_.is_open()) {
    file_ << line.frame << '\t' << (error ? "error" : "info") << '\t' << escaped << '\n';
    // Flushed line by line, so the lines already written are not left in the stream's buffer if
    // the program dies.
    file_.flush();
  }
  lines_.push_back(std::move(line));
}

// Compares with the unescaped text, so a caller passes real newlines, not \n written out.
bool Log::contains(std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; });
}

}  // namespace fc::host
