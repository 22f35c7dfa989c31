// The bundled demo (see run.h): the demo scene driven by the demo script, its outputs in one
// folder and a line per step for the person watching.
#include <iomanip>
#include <ostream>

#include "host/log.h"
#include "packs.h"
#include "run.h"

namespace fc::app {
namespace {

// Prints the log lines written since the last call, under the step that wrote them.
class LogEcho {
 public:
  explicit LogEcho(std::ostream& out) : out_(out) {}
  void flush(host::Host& host) {
    const auto& lines = host.log().lines();
    for (; shown_ < lines.size(); ++shown_)
      out_ << "              " << (lines[shown_].error ? "error: " : "log: ") << host::Log::escape(lines[shown_].text) << '\n';
  }
 private:
  std::ostream& out_;
  std::size_t shown_ = 0;
};

// Clears what an earlier demo left, so the folder holds this run only.
void clearOutputs(const std::filesystem::path& outDir) {
  std::filesystem::create_directories(outDir);
  for (const char* name : {"log.txt", "dump.json", "session.wav", "device"}) std::filesystem::remove_all(outDir / name);
}

}  // namespace

int RunDemo(const std::filesystem::path& assetsDir, const std::filesystem::path& outDir, std::ostream& summary) {
  clearOutputs(outDir);
  RunOptions options;
  options.host.assetsDir = assetsDir;
  options.host.deviceDir = outDir / "device";
  options.host.logFile = outDir / "log.txt";
  options.host.logToStderr = false;
  options.script = assetsDir / "demo.script";
  options.dump = outDir / "dump.json";
  options.audioOut = outDir / "session.wav";
  options.outputDir = outDir;

  summary << "flashcards demo: " << options.script.filename().string() << " on the assets in " << assetsDir.string() << '\n';
  DemoPacks packs(assetsDir / "packs", outDir / "packs", summary);
  host::DownloadProgress progress(summary, false);
  LogEcho echo(summary);
  RunObserver observer{[&](host::Host& host, const host::ScriptCommand& command) {
                         echo.flush(host);
                         // Every command takes effect in (or, for a wait, runs from) the next frame.
                         summary << "frame " << std::setw(5) << host.frame() + 1 << "  " << command.text << '\n';
                       },
                       [&](host::Host& host) { echo.flush(host); },
                       [&](host::Host& host) { SetUpPacks(host, packs.baseAddress(), &progress); }};
  RunResult result = RunSession(options, observer);
  summary << "ended at frame " << result.frames << (result.appQuit ? ", the app quit" : "") << ": " << result.logLines
          << " log lines, " << result.logErrors << " errors\n";
  summary << "outputs: " << (outDir / "log.txt").string() << ", " << (outDir / "dump.json").string() << ", "
          << (outDir / "session.wav").string() << ", " << (outDir / "device").string() << "/, " << (outDir / "packs").string() << "/\n";
  return result.failedLines == 0 && result.logErrors == 0 ? 0 : 1;
}

}  // namespace fc::app
