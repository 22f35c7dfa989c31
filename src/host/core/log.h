#pragma once
// The developer log: information and error lines to stderr and, when a file is given, to it as
// "FRAME<TAB>info|error<TAB>TEXT" (newlines inside a text written as \n). Tests read the lines back.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fc::host {

struct LogLine {
  std::uint64_t frame = 0;
  bool error = false;
  std::string text;
};

class Log {
 public:
  Log(std::function<std::uint64_t()> frame, bool toStderr, const std::filesystem::path& file);
  void info(std::string_view text) { write(false, text); }
  void error(std::string_view text) { write(true, text); }
  const std::vector<LogLine>& lines() const { return lines_; }
  bool contains(std::string_view text) const;   // some line is exactly `text`
  static std::string escape(std::string_view text);

 private:
  void write(bool error, std::string_view text);
  std::function<std::uint64_t()> frame_;
  bool toStderr_;
  std::ofstream file_;
  std::vector<LogLine> lines_;
};

}  // namespace fc::host
