#pragma once
// The developer log: information and error lines streamed to stderr and, when a file is given,
// to it as "FRAME<TAB>info|error<TAB>TEXT" (control bytes and bytes that are not UTF-8 escaped,
// so each is one line). A line's text is cut at kMaxLineBytes. The host keeps only the latest
// kKeptLines lines (tests and the step summary read them back) and the counts of all.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

namespace fc::host {

struct LogLine {
  std::uint64_t frame = 0;
  bool error = false;
  std::string text;
};

class Log {
 public:
  static constexpr std::size_t kKeptLines = 2000;
  static constexpr std::size_t kMaxLineBytes = 1000;

  Log(std::function<std::uint64_t()> frame, bool toStderr, const std::filesystem::path& file);
  void info(std::string_view text) { write(false, text); }
  void error(std::string_view text) { write(true, text); }
  const std::deque<LogLine>& lines() const { return lines_; }  // the latest kKeptLines
  std::uint64_t lineCount() const { return lineCount_; }       // every line written
  std::uint64_t errorCount() const { return errorCount_; }
  std::uint64_t firstKept() const { return lineCount_ - lines_.size(); }  // the number of lines()[0]
  bool contains(std::string_view text) const;                             // some kept line is exactly `text`
  static std::string escape(std::string_view text);                       // as a line writes it: cut and escaped

 private:
  void write(bool error, std::string_view text);
  std::function<std::uint64_t()> frame_;
  bool toStderr_;
  std::ofstream file_;
  std::deque<LogLine> lines_;
  std::uint64_t lineCount_ = 0, errorCount_ = 0;
};

}  // namespace fc::host
