#pragma once
// Session scripts: plain text, one command a line, '#' comment lines (format in docs/sessions.md).
// A script is read whole before its run starts, so a bad line is reported before any frame runs.
// Commands apply to the next frame: input events are fed to the host's input between frames,
// clicks and calls are queued for the taps slot in script order; `wait` runs frames.
//
//   ParseScript / LoadScript   text or file to commands; ScriptError "FILE:LINE: reason"
//   AddScriptCommand           one more command word (tracking adds found/lost this way)
//   ScriptRun                  what a command acts on: the host, frames, dumps, the end
//   RunScript                  carries the commands out in order
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/loop/pacer.h"

namespace fc::host {

class Host;

class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ScriptRun {
 public:
  struct Options {
    std::filesystem::path outputDir;     // where relative dump files are written
    std::ostream* dumpOutput = nullptr;  // bare `dump` lines: compact JSON, one a line
    FramePacer* pacer = nullptr;         // before each step; null: the wait for due work
  };
  ScriptRun(Host& host, Options options)
      : host_(host), options_(std::move(options)), pacer_(options_.pacer ? *options_.pacer : dueWork_) {}

  Host& host() { return host_; }
  const std::filesystem::path& outputDir() const { return options_.outputDir; }
  void stepFrames(std::uint64_t frames);         // stops early once the app has quit
  void stepSeconds(double seconds);              // whole frames, at least `seconds` of virtual time
  void dump(const std::filesystem::path& file);  // empty: to the dump output
  void expectFrame() { pending_ = true; }        // a command waits for the next frame to take effect
  void quit() { quit_ = true; }
  bool finished() const;  // a quit line was read, or the app quit
  void finish();          // lets commands still waiting have their frame
  // A line that could not be carried out: logged as an error, counted, and the run goes on.
  void fail(const std::string& where, const std::string& what);
  int failures() const { return failures_; }

 private:
  Host& host_;
  Options options_;
  DueWorkPacer dueWork_;
  FramePacer& pacer_;
  bool pending_ = false;
  bool quit_ = false;
  int failures_ = 0;
};

struct ScriptCommand {
  std::string where;  // "FILE:LINE"
  std::string text;   // the line as written, without surrounding blanks
  std::function<void(ScriptRun&, const ScriptCommand&)> apply;
};

struct Script {
  std::string source;
  std::vector<ScriptCommand> commands;
};

// A command word's parser gets the words after it and the rest of the line as written; it
// throws ScriptError with the reason when the line is wrong.
struct ScriptLine {
  std::vector<std::string> words;
  std::string rest;
};
using ScriptParser = std::function<std::function<void(ScriptRun&, const ScriptCommand&)>(const ScriptLine&)>;
void AddScriptCommand(std::string name, ScriptParser parser);               // replaces a parser of that name
std::vector<std::pair<std::string, ScriptParser>> BuiltinScriptCommands();  // script_commands.cpp

Script ParseScript(const std::string& text, const std::string& source);
Script LoadScript(const std::filesystem::path& file);  // source: the path as given

// Carries out the commands in order until the script ends, a quit line, or the app quits.
// `before` sees each command just before it is carried out.
void RunScript(ScriptRun& run, const Script& script, const std::function<void(const ScriptCommand&)>& before = {});

}  // namespace fc::host
