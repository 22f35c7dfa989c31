// The flashcards command: runs the app headless on a simulated phone, or live in a window (see
// README.md and docs/sessions.md). This file reads the command line; run.cpp, play.cpp and
// demo.cpp do the work.
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cards.h"
#include "host/camera/camera_service.h"
#include "host/input/mouse_fingers.h"
#include "host/loop/log.h"
#include "host/media/camera_source.h"
#include "host/recognition/card_recognition.h"
#include "packs.h"
#include "play.h"
#include "run.h"
#include "system/components.h"

namespace {

using fc::app::RunOptions;

// A side of a screen or window: digits only, read without wrapping (4294968376 is no 1080).
std::optional<int> parseSide(std::string_view text) {
  int side = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), side);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty() || text[0] == '-') return {};
  if (side < 1 || side > 16384) return {};
  return side;
}

std::optional<std::pair<int, int>> parseScreen(const std::string& text) {
  const auto x = text.find('x');
  if (x == std::string::npos) return {};
  const auto width = parseSide(std::string_view(text).substr(0, x)), height = parseSide(std::string_view(text).substr(x + 1));
  if (!width || !height) return {};
  return std::pair{*width, *height};
}

// Accepts only the full 19-character form, such as 2026-01-01T09:00:00. The length test makes
// short fields fail, and the final %c catches leftover text.
std::optional<fc::LocalDateTime> parseClock(const std::string& text) {
  fc::LocalDateTime t;
  char extra = 0;
  if (text.size() != 19 || std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &t.year, &t.month, &t.day, &t.hour,
                                       &t.minute, &t.second, &extra) != 6)
    return {};
  using namespace std::chrono;
  // The calendar type knows month lengths and leap years: 2024-02-29 is accepted, 2026-02-29 is
  // not.
  year_month_day date{year{t.year}, month{unsigned(t.month)}, day{unsigned(t.day)}};
  // The lower bounds are needed because %2d also reads a sign, so "-1" as the hour gets this far.
  // A leap second, 60, is refused.
  if (!date.ok() || t.hour > 23 || t.minute > 59 || t.second > 59 || t.hour < 0 || t.minute < 0 || t.second < 0)
    return {};
  return t;
}

// Seconds from 0 to `most`; NaN and infinities, which CLI11's ranges let through, are refused.
CLI::Validator SecondsUpTo(double most) {
  // A CLI11 validator returns an empty string to accept and an error text to refuse.
  return CLI::Validator(
      [most](std::string& s) {
        double seconds = 0;
        char extra = 0;
        // The range test is written as a negation because NaN fails every comparison; testing for
        // seconds < 0 or seconds > most would let it pass. With a limit of 3600, "12.5" converts
        // one item and passes, while "12.5s" converts two and is refused.
        if (std::sscanf(s.c_str(), "%lf%c", &seconds, &extra) != 1 || !(seconds >= 0 && seconds <= most))
          return "expected seconds from 0 to " + std::to_string(static_cast<long long>(most)) + ", not '" + s + "'";
        return std::string();
      },
      "");
}

// Background work is waited for at most an hour at a frame start; a scene load spread as long.
const CLI::Validator kWaitLimit = SecondsUpTo(3600);
const CLI::Validator kLoadSeconds = SecondsUpTo(3600);
const CLI::Validator kScreen(
    [](std::string& s) {
      return parseScreen(s) ? "" : "expected WIDTHxHEIGHT in pixels, each from 1 to 16384, such as 1080x1920";
    },
    "");
const CLI::Validator kClock(
    [](std::string& s) { return parseClock(s) ? "" : "expected a date and time YYYY-MM-DDTHH:MM:SS"; }, "");

// Holds the values that need converting as text, next to the options they end up in. CLI11 does
// not run validators on an option that was not given, so these defaults must themselves parse, or
// finishSessionFlags would dereference an empty optional.
struct RunFlags {
  RunOptions options;
  std::string platform = "android", screen = "1080x1920", clock = "2026-01-01T09:00:00";
};

// The options `run` and `play` share; `withoutScript` says what the command does without one.
void addSessionOptions(CLI::App* run, RunFlags& f, const std::string& withoutScript) {
  auto& o = f.options;
  o.host.assetsDir = FLASHCARDS_ASSETS_DIR;
  run->add_option("script", o.script, "Session script (docs/sessions.md); '-' reads standard input; none: " + withoutScript)
      ->type_name("SCRIPT");
  run->add_option("--assets", o.host.assetsDir, "Assets folder with scenes/, resources/, streaming/")
      ->type_name("DIR")
      ->check(CLI::Validator(CLI::ExistingDirectory).description(""))
      ->capture_default_str();
  run->add_option("--device", o.host.deviceDir, "Device folder, kept after the run (default: a temporary one, removed)")
      ->type_name("DIR");
  run->add_option("--scene", o.scene, "First scene (default: \"firstScene\" in the assets' settings.json)")
      ->type_name("NAME");
  run->add_option("--platform", f.platform, "Running platform")
      ->type_name("NAME")
      ->check(CLI::IsMember({"android", "desktop"}))
      ->capture_default_str();
  run->add_option("--fps", o.host.fps, "Frames per second of the virtual clock")
      ->type_name("N")
      ->check(CLI::Range(1, 1000))
      ->capture_default_str();
  run->add_option("--screen", f.screen,
                  "Screen size in pixels (the scenes' buttons and words, laid out for 1080x1920, are scaled to fit "
                  "it and centred)")
      ->type_name("WxH")
      ->check(kScreen)
      ->capture_default_str();
  run->add_option("--clock", f.clock, "The phone's local date and time at frame 0")
      ->type_name("TIME")
      ->check(kClock)
      ->capture_default_str();
  run->add_option("--log", o.host.logFile, "Also write the log to FILE as FRAME<TAB>info|error<TAB>TEXT lines")
      ->type_name("FILE");
  run->add_option("--wait-limit", o.host.waitLimitSeconds,
                  "Longest real wait, in seconds, for background work at a frame start")
      ->type_name("SECONDS")
      ->check(kWaitLimit)
      ->capture_default_str();
  run->add_option(
         "--load-seconds", o.host.loadSeconds,
         "Spread each background scene load over at least SECONDS of the clock, so the loading read-out climbs")
      ->type_name("SECONDS")
      ->check(kLoadSeconds)
      ->capture_default_str();
  run->add_option("--dump", o.dump, "Write the scene dump at the end of the run to FILE")->type_name("FILE");
  run->add_option("--frames-out", o.framesOut,
                  "Write drawn frames into DIR as PNG files: every frame, or those the script's frame lines ask for")
      ->type_name("DIR");
  run->add_option("--audio-out", o.audioOut, "Write everything the players play to FILE, a 48 kHz stereo WAV")
      ->type_name("FILE");
  run->add_option("--video-out", o.videoOut,
                  "Write the session to FILE as an MP4 (H.264 and AAC, at the run's frame rate, at most 960 pixels on "
                  "its longer "
                  "side) with the ffmpeg program")
      ->type_name("FILE.mp4");
  run->add_option(
         "--camera", o.camera,
         "The camera picture behind the app: a camera device (/dev/video0), a video file (MP4, WebM, AVI...), an "
         "image, "
         "or a folder of images (30 a second, in name order); video picture k shows in frame k by the video's own "
         "times, or the newest with --realtime")
      ->type_name("SOURCE");
  run->add_flag("--mirror", o.mirror,
                "Flip the camera picture left to right, as a front camera shows its user (also for the script's "
                "camera lines)");
  run->add_option(
         "--camera-calibration", o.cameraCalibration,
         "The camera's calibration file (docs/cards.md), for the poses of the cards recognised in the camera picture "
         "of --camera or of the script's camera lines; default: the main camera's field of view")
      ->type_name("FILE");
}

void addRunCommand(CLI::App& app, RunFlags& f) {
  auto* run = app.add_subcommand("run", "Run the app from its first scene, driven by a session script");
  addSessionOptions(run, f, "one frame");
  run->add_flag("--realtime", f.options.host.realtime,
                "Pace frames by the wall clock; hand over background work as it finishes");
}

// `window` stays text until playCommand; empty means that no size was asked for.
struct PlayFlags {
  RunFlags run;
  std::string window;
  fc::host::WindowOptions options;
};

void addPlayCommand(CLI::App& app, PlayFlags& f) {
  auto* play = app.add_subcommand("play",
                                  "Play the app live in a window, paced by the wall clock, with this computer's mouse, "
                                  "touch screen, keys and speakers; a script, if given, runs on the same timeline");
  addSessionOptions(play, f.run, "the app from its first scene until the window closes");
  play->add_option("--window", f.window,
                   "Window size in pixels (default: the screen's, scaled down to fit the desktop)")
      ->type_name("WxH")
      ->check(kScreen);
  play->add_flag("--full-screen", f.options.fullScreen, "Start full screen (F11 switches)");
  play->footer(std::string("Mouse and keys: ") + fc::host::kMouseMapping + ".");
}

// Reads what `run` and `play` share into their options.
void finishSessionFlags(RunFlags& f) {
  auto& o = f.options;
  // Call only after a successful parse: the dereferences below depend on kScreen and kClock having
  // accepted any text the user gave.
  o.host.platform = f.platform == "desktop" ? fc::RuntimePlatform::Desktop : fc::RuntimePlatform::Android;
  std::tie(o.host.screenWidth, o.host.screenHeight) = *parseScreen(f.screen);
  o.host.clockStart = *parseClock(f.clock);
  // The dump goes to standard output and video progress to standard error, so redirecting one
  // leaves the other out.
  o.dumpOutput = &std::cout;
  o.videoProgress = &std::cerr;
  // Redrawing is turned on only when standard error is a terminal.
  o.videoRedraw = isatty(STDERR_FILENO) != 0;
}

// A word where a command was expected is named (with the commands there are), rather than
// reported as a command missing.
std::string parseErrorText(CLI::App& app, const CLI::ParseError& e) {
  CLI::App* level = &app;
  while (!level->get_subcommands().empty()) level = level->get_subcommands().front();
  const std::vector<std::string> left = level->remaining();
  if (!dynamic_cast<const CLI::RequiredError*>(&e) || level->get_require_subcommand_min() == 0 || left.empty())
    return e.what();
  if (left.front().starts_with('-')) return "unknown option '" + left.front() + "'";
  std::string commands;
  for (const CLI::App* command : level->get_subcommands([](CLI::App*) { return true; }))
    commands += (commands.empty() ? "" : ", ") + command->get_name();
  return "unknown command '" + left.front() + "' (the commands: " + commands + ")";
}

// Turns the session's count of failed script lines into the exit code: 0 for none, otherwise 1
// with a message.
int reportFailures(const fc::app::RunResult& result) {
  if (result.failedLines == 0) return 0;
  std::cerr << "flashcards: " << result.failedLines << " script line(s) could not be carried out (see the log)\n";
  return 1;
}

int runCommand(RunFlags& f, const fc::app::PackFlags& packs) {
  finishSessionFlags(f);
  fc::host::DownloadProgress progress(std::cerr, isatty(STDERR_FILENO) != 0);
  std::unique_ptr<fc::host::BundledPacks> bundled;  // outlives the run's host
  fc::app::RunObserver observer;
  observer.started = [&](fc::host::Host& host) { fc::app::SetUpPacks(host, packs.packServer, &progress, &bundled); };
  return reportFailures(fc::app::RunSession(f.options, observer));
}

int playCommand(PlayFlags& f, const fc::app::PackFlags& packs) {
  finishSessionFlags(f.run);
  if (!f.window.empty()) std::tie(f.options.width, f.options.height) = *parseScreen(f.window);
  fc::host::DownloadProgress progress(std::cerr, isatty(STDERR_FILENO) != 0);
  std::unique_ptr<fc::host::BundledPacks> bundled;  // outlives the run's host
  auto setUp = [&](fc::host::Host& host) { fc::app::SetUpPacks(host, packs.packServer, &progress, &bundled); };
  return reportFailures(fc::app::RunPlay(f.run.options, f.options, setUp, std::cerr));
}

}  // namespace

int main(int argc, char** argv) {
  fc::RegisterSystemComponents();  // scenes and scripts name the app's components
  // Every host's camera reads named sources through the media room and is watched for cards.
  fc::host::UseCameraBackends({fc::host::OpenCameraSource, fc::host::WatchForCards});
  CLI::App app{
      "flashcards: the flash-cards app, headless on a simulated phone with a virtual clock, or live in a window"};
  app.require_subcommand(1);
  RunFlags runFlags;
  addRunCommand(app, runFlags);
  PlayFlags playFlags;
  addPlayCommand(app, playFlags);
  auto* demo = app.add_subcommand("demo",
                                  "Run the tour of the app on the bundled assets, leaving its log, sound, frames, "
                                  "dumps and phone folder in the --out folder");
  fc::app::DemoOptions demoOptions;
  demoOptions.assetsDir = FLASHCARDS_ASSETS_DIR;
  demo->add_option("--out", demoOptions.outDir, "Output folder (the demo's outputs in it are replaced)")
      ->type_name("DIR")
      ->capture_default_str();
  demo->add_flag("--realtime", demoOptions.realtime, "Pace the tour by the wall clock, for people watching");
  demo->add_option("--video-out", demoOptions.videoOut,
                   "Write the tour as an MP4 to FILE (default: tour.mp4 in the --out folder)")
      ->type_name("FILE.mp4");
  demo->add_flag("--no-video", demoOptions.noVideo, "Leave the tour video out");
  demo->add_option("--wait-limit", demoOptions.waitLimitSeconds,
                   "Longest real wait, in seconds, for background work at a frame start (longer for a run slowed "
                   "by a tool such as valgrind)")
      ->type_name("SECONDS")
      ->check(kWaitLimit)
      ->capture_default_str();
  fc::app::PackFlags packFlags;
  fc::app::AddPackCommands(app, packFlags);
  fc::app::CardFlags cardFlags;
  fc::app::AddCardCommands(app, cardFlags);
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {  // --help
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "flashcards: " << fc::host::Log::escape(parseErrorText(app, e)) << " (see flashcards --help)\n";
    return 2;
  }
  try {
    if (demo->parsed()) {
      demoOptions.terminal = isatty(STDOUT_FILENO) != 0;
      return fc::app::RunDemo(demoOptions, std::cout);
    }
    if (int code = fc::app::RunPackCommand(packFlags); code >= 0) return code;
    if (int code = fc::app::RunCardCommand(cardFlags); code >= 0) return code;
    if (app.got_subcommand("play")) return playCommand(playFlags, packFlags);
    return runCommand(runFlags, packFlags);
  } catch (const std::exception& e) {
    std::cerr << "flashcards: " << fc::host::Log::escape(e.what()) << '\n';
    return 1;
  }
}
