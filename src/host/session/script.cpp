// Session scripts (see script.h): reading lines into commands through the table of command
// parsers, and the run that carries them out. The built-in commands are in script_commands.cpp.
#include "host/session/script.h"

#include <cmath>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>

#include "host/loop/host.h"
#include "host/loop/log.h"
#include "host/session/dump.h"
#include "platform/quote.h"

namespace fc::host {
namespace {

// Built from the built-in commands on first use, so a command can be added at any time without a
// set-up call.
std::map<std::string, ScriptParser, std::less<>>& parsers() {
  static std::map<std::string, ScriptParser, std::less<>> table = [] {
    std::map<std::string, ScriptParser, std::less<>> t;
    for (auto& [name, parser] : BuiltinScriptCommands()) t[name] = std::move(parser);
    return t;
  }();
  return table;
}

// Counting the carriage return as blank lets trim remove it from scripts with Windows line ends.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

std::vector<std::string> splitWords(const std::string& s) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && blank(s[i])) ++i;
    std::size_t start = i;
    while (i < s.size() && !blank(s[i])) ++i;
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

// `text` must be trimmed and not empty, as ParseScript ensures: words[0] has to exist and stand at
// the very start.
ScriptCommand parseLine(const std::string& text, const std::string& where) {
  std::vector<std::string> words = splitWords(text);
  auto it = parsers().find(words[0]);
  if (it == parsers().end()) throw ScriptError(where + ": unknown command '" + Quote(words[0]) + "'");
  // The parser gets the arguments both split and as written: "cmd a  b" gives the words a and b,
  // and the text "a  b" with its inner blanks kept.
  ScriptLine line{{words.begin() + 1, words.end()}, trim(std::string_view(text).substr(words[0].size()))};
  try {
    return {where, text, it->second(line)};
  } catch (const ScriptError& e) {
    throw ScriptError(where + ": " + words[0] + ": " + Quote(e.what()));
  }
}

}  // namespace

// Replaces a command of the same name, built-in ones included. Scripts parsed earlier keep the old
// one.
void AddScriptCommand(std::string name, ScriptParser parser) { parsers()[std::move(name)] = std::move(parser); }

// Every line is parsed before any command runs, so a mistake in the last line stops the script at
// the start. Skipped lines still count in the line numbers.
Script ParseScript(const std::string& text, const std::string& source) {
  Script script{source, {}};
  std::istringstream in(text);
  std::string raw;
  for (int number = 1; std::getline(in, raw); ++number) {
    // A UTF-8 byte order mark would otherwise stick to the first command's name or hide a leading
    // #.
    if (number == 1 && raw.starts_with("\xEF\xBB\xBF")) raw.erase(0, 3);
    std::string line = trim(raw);
    if (line.empty() || line[0] == '#') continue;
    script.commands.push_back(parseLine(line, source + ":" + std::to_string(number)));
  }
  return script;
}

Script LoadScript(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ScriptError("cannot read the script " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  return ParseScript(text.str(), file.string());
}

// Checks for a quit before each frame, so a long wait ends early; each frame run settles
// `pending_`.
void ScriptRun::stepFrames(std::uint64_t frames) {
  for (std::uint64_t i = 0; i < frames && !host_.quitRequested(); ++i) {
    pacer_.step(host_);
    pending_ = false;
  }
}

// Part frames round up: 0.51 s at 60 frames per second is 30.6, so 31 frames run. Zero seconds run
// none.
void ScriptRun::stepSeconds(double seconds) {
  // The small allowance keeps 0.5 s at 60 frames per second at 30 frames despite rounding.
  stepFrames(static_cast<std::uint64_t>(std::ceil(seconds * host_.config().fps - 1e-9)));
}

void ScriptRun::dump(const std::filesystem::path& file) {
  if (file.empty()) {
    // Without an output stream, a dump with no file name does nothing.
    if (options_.dumpOutput) *options_.dumpOutput << DumpScenes(host_, false) << '\n' << std::flush;
    return;
  }
  WriteDump(host_, file.is_absolute() ? file : options_.outputDir / file);
}

bool ScriptRun::finished() const { return quit_ || host_.quitRequested(); }

void ScriptRun::finish() {
  // Gives whatever still waits for a frame its one frame before the run ends; after a host quit
  // stepFrames runs none.
  if (pending_) stepFrames(1);
}

// Counts and logs without throwing, so the script goes on with its next command.
void ScriptRun::fail(const std::string& where, const std::string& what) {
  ++failures_;
  host_.log().error(where + ": " + what);
}

void RunScript(ScriptRun& run, const Script& script, const std::function<void(const ScriptCommand&)>& before) {
  for (const auto& command : script.commands) {
    if (run.finished()) break;
    if (before) before(command);
    command.apply(run, command);
  }
  // Reached after an early stop as well, so `finish` runs either way.
  run.finish();
}

}  // namespace fc::host
