// The developer log (see log.h).
#include "host/loop/log.h"

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <limits>
#include <stdexcept>

#include "host/formats/output_file.h"
#include "host/formats/regular_file.h"
#include "platform/quote.h"

namespace fc::host {
namespace {

// The text cut at kMaxLineBytes, at a character's start, saying how much was left off.
std::string clipped(std::string_view text) {
  // Text of exactly kMaxLineBytes bytes passes whole; only longer text is cut, so the loop below
  // can read text[end] without running past the end.
  if (text.size() <= Log::kMaxLineBytes) return std::string(text);
  // Steps back over continuation bytes so no character is split. With 1200 bytes and a three-byte
  // character starting at byte 999, text[1000] is a continuation byte, end becomes 999 and the
  // tail says 201 more bytes.
  std::size_t end = Log::kMaxLineBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end)) + "... (" + std::to_string(text.size() - end) + " more bytes)";
}

// The largest limit keeps Quote from shortening the text a second time and adding its own tail
// after the one from clipped.
std::string escaped(std::string_view text) { return Quote(text, std::numeric_limits<std::size_t>::max()); }

}  // namespace

Log::Log(std::function<std::uint64_t()> frame, bool toStderr, const std::filesystem::path& file)
    : frame_(std::move(frame)), toStderr_(toStderr) {
  if (file.empty()) return;
  if (const std::string fault = OutputFault(file); !fault.empty())
    throw std::runtime_error("cannot write the log file " + file.string() + ": " + fault);
  file_.open(file, std::ios::out | std::ios::trunc);
  if (!file_) throw std::runtime_error("cannot write the log file " + file.string() + ": " + SystemReason(errno));
}

std::string Log::escape(std::string_view text) { return escaped(clipped(text)); }

void Log::write(bool error, std::string_view text) {
  // The kept line is cut but not escaped, so contains() compares against raw text; only stderr and
  // the file get the escaped form.
  LogLine line{frame_(), error, clipped(text)};
  const std::string shown = escaped(line.text);
  if (toStderr_) std::cerr << (error ? "error: " : "") << shown << '\n';
  if (file_.is_open()) {
    file_ << line.frame << '\t' << (error ? "error" : "info") << '\t' << shown << '\n';
    file_.flush();
  }
  ++lineCount_;
  errorCount_ += error;
  lines_.push_back(std::move(line));
  // One line is added per call, so dropping one is enough to hold the limit and keep firstKept()
  // right.
  if (lines_.size() > kKeptLines) lines_.pop_front();
}

bool Log::contains(std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; });
}

}  // namespace fc::host
