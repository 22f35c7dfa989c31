// The bundled demo (see run.h): the tour of the whole app, from the menu to the animal scene,
// driven by the demo script on the demo's assets and its own pack server, with its outputs in
// one folder and a line per step for the person watching.
#include <chrono>
#include <cstdio>
#include <ostream>

#include "host/formats/regular_file.h"
#include "host/media/video_encoder.h"
#include "packs.h"
#include "run.h"
#include "step_summary.h"

namespace fc::app {
namespace {

// Clears what an earlier demo left, so the folder holds this run only, and makes the folders
// the script writes its frames and dumps into.
void clearOutputs(const std::filesystem::path& outDir) {
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  if (ec) throw RunError("cannot make the output folder " + outDir.string() + ": " + host::SystemReason(ec.value()));
  for (const char* name : {"log.txt", "dump.json", "session.wav", "tour.mp4", "device", "frames", "dumps", "packs"})
    std::filesystem::remove_all(outDir / name);
  std::filesystem::create_directories(outDir / "dumps");
}

std::string Joined(const std::vector<std::string>& keys) {
  std::string text;
  for (const std::string& key : keys) text += (text.empty() ? "" : ", ") + key;
  return text.empty() ? "none" : text;
}

std::string seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", s);
  return text;
}

// The tour video: asked for by name, or tour.mp4 in the output folder when ffmpeg is there.
std::filesystem::path tourVideo(const DemoOptions& demo, std::ostream& summary) {
  if (demo.noVideo) return {};
  if (!demo.videoOut.empty()) return demo.videoOut;
  if (!host::FindFfmpeg().empty()) return demo.outDir / "tour.mp4";
  summary
      << "no tour.mp4: the video needs the ffmpeg program (Debian's ffmpeg package), and there is none on the PATH\n";
  return {};
}

}  // namespace

int RunDemo(const DemoOptions& demo, std::ostream& summary) {
  clearOutputs(demo.outDir);
  RunOptions options;
  options.host.assetsDir = demo.assetsDir;
  options.host.deviceDir = demo.outDir / "device";
  options.host.logFile = demo.outDir / "log.txt";
  options.host.logToStderr = false;
  options.host.realtime = demo.realtime;
  options.host.waitLimitSeconds = demo.waitLimitSeconds;
  options.script = demo.assetsDir / "demo.script";
  options.dump = demo.outDir / "dump.json";
  options.audioOut = demo.outDir / "session.wav";
  options.framesOut = demo.outDir / "frames";
  options.outputDir = demo.outDir;

  StepSummary steps(options.script, summary);
  summary << "flashcards demo: the tour of the app on the assets in " << demo.assetsDir.string() << '\n';
  options.videoOut = tourVideo(demo, summary);
  options.videoProgress = &summary;  // lines, not redrawn: the steps' lines come between
  host::BundledPacks packs(demo.assetsDir / "packs", demo.outDir / "packs");
  summary << "packs " << Joined(packs.keys()) << " served from " << packs.folder().string() << " at "
          << packs.baseAddress() << '\n';
  host::DownloadProgress progress(summary, demo.terminal);
  RunObserver observer{
      [&](host::Host& host, const host::ScriptCommand& command) { steps.beforeCommand(host, command); },
      [&](host::Host& host) { steps.flushLog(host); },
      [&](host::Host& host) { SetUpPacks(host, packs.baseAddress(), &progress); }};
  const auto start = std::chrono::steady_clock::now();
  RunResult result = RunSession(options, observer);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

  summary << "the tour ended at frame " << result.frames << ", " << seconds(double(result.frames) / options.host.fps)
          << " on the virtual clock in " << seconds(took.count()) << (result.appQuit ? "; the app quit" : "") << "; "
          << result.logLines << " log lines, " << result.logErrors << " errors\n";
  summary << "outputs in " << demo.outDir.string() << "/: log.txt, session.wav, "
          << (options.videoOut == demo.outDir / "tour.mp4" ? "tour.mp4 (the tour as a video), " : "")
          << "dump.json, dumps/, frames/, device/ (the phone's folder), packs/ (the packs served)\n";
  return result.failedLines == 0 && result.logErrors == 0 ? 0 : 1;
}

}  // namespace fc::app
