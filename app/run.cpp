// A session of the app (see run.h): checks every input before the first frame, then runs.
#include "run.h"

#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "host/audio/audio_system.h"
#include "host/camera/camera_service.h"
#include "host/draw/frame_output.h"
#include "host/formats/output_file.h"
#include "host/loop/log.h"
#include "host/media/video_encoder.h"
#include "host/media/video_recorder.h"
#include "host/scenes/scene_file.h"
#include "host/scenes/scenes.h"
#include "host/session/dump.h"

namespace fc::app {
namespace {

// Turns RunOptions into one host session and its RunResult. RunSession reads the script and picks
// the scene while no host exists yet, then attaches camera, audio file, video and frame folder in
// that order, loads the scene and drives the script through a ScriptRun. The set-up helpers turn
// the host failures they expect into RunError, while a script that does not parse leaves as the
// parser's own exception. The observer's callbacks run in between, and the dump, the finished
// media and the counts come after them.
host::Script readScript(const std::filesystem::path& file) {
  if (file.empty()) return {};
  if (file == "-") {
    std::ostringstream text;
    // Reads to the end of standard input before the host is made, so commands cannot be typed in
    // while the session runs.
    text << std::cin.rdbuf();
    return host::ParseScript(text.str(), "stdin");
  }
  if (!std::filesystem::is_regular_file(file)) throw RunError("no script file at " + file.string());
  return host::LoadScript(file);
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  // `out` is empty only before the first name, so {"a", "b"} gives "a, b" without a leading comma.
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out.empty() ? "none" : out;
}

void loadFirstScene(host::Host& host, const std::string& scene) {
  if (!host.scenes().exists(scene))
    throw RunError("no scene '" + scene + "' in " + (host.config().assetsDir / "scenes").string() +
                   " (scenes: " + joined(host.scenes().names()) + ")");
  try {
    host.scenes().loadNow(scene);
  } catch (const host::SceneFileError& e) {
    throw RunError(e.what());
  }
}

// Frames go into --frames-out: every frame, or only those the script's `frame` lines ask for.
void setUpFrames(host::Host& host, const RunOptions& options, const host::Script& script) {
  if (options.framesOut.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(options.framesOut, ec);
  if (ec) throw RunError("cannot make the frames folder " + options.framesOut.string() + ": " + ec.message());
  auto& frames = host.service<host::FrameOutput>();
  frames.setFolder(options.framesOut);
  if (!host::AsksForFrames(script)) frames.writeEveryFrame();
}

// The camera picture, and the recogniser looking at it for the scene's cards (the program's
// camera backends). The mirror and the calibration hold for every camera of the run: --camera's
// and those the script's camera lines open.
void setUpCamera(host::Host& host, const RunOptions& options) {
  std::optional<host::CameraIntrinsics> calibration;
  if (!options.cameraCalibration.empty()) {
    try {
      calibration = host::ReadCalibrationFile(options.cameraCalibration.string());
    } catch (const host::CalibrationError& e) {
      throw RunError(e.what());
    }
  }
  auto& camera = host.service<host::CameraService>();
  camera.configure({options.mirror, std::move(calibration)});
  if (options.camera.empty()) return;
  try {
    camera.open(options.camera);
  } catch (const host::CameraError& e) {
    throw RunError(e.what());
  }
}

// Every output file is checked before any is opened, so a refused one leaves the others (an
// earlier run's log, sound or video) as they were.
void checkOutputs(const RunOptions& options) {
  const std::pair<const char*, const std::filesystem::path*> files[] = {
      {"the log file", &options.host.logFile}, {"the audio file", &options.audioOut}, {"the dump", &options.dump}};
  for (const auto& [what, file] : files)
    if (!file->empty())
      if (const std::string fault = host::OutputFault(*file); !fault.empty())
        throw RunError(std::string("cannot write ") + what + " " + file->string() + ": " + fault);
  if (!options.videoOut.empty())
    if (const std::string fault = host::VideoOutputFault(options.videoOut); !fault.empty()) throw RunError(fault);
}

// After the audio output: setting the WAV file replaces every audio sink.
std::shared_ptr<host::VideoRecorder> setUpVideo(host::Host& host, const RunOptions& options) {
  if (options.videoOut.empty()) return nullptr;
  try {
    return host::VideoRecorder::Attach(host, options.videoOut, options.videoProgress, options.videoRedraw);
  } catch (const host::VideoError& e) {
    throw RunError(e.what());
  }
}

}  // namespace

std::string FirstScene(const std::filesystem::path& assetsDir) {
  std::filesystem::path file = assetsDir / "settings.json";
  if (!std::filesystem::exists(file))
    throw RunError("no " + file.string() + " to name the first scene: give --scene NAME");
  try {
    auto settings = nlohmann::json::parse(host::ReadTextFile(file));
    // The order matters: `contains` and the lookup by key make sense only on an object.
    // {"firstScene": 3} ends here too, and this RunError passes the JSON handler below unchanged.
    if (!settings.is_object() || !settings.contains("firstScene") || !settings["firstScene"].is_string())
      throw RunError(file.string() + ": expected {\"firstScene\": \"NAME\"}");
    return settings["firstScene"].get<std::string>();
  } catch (const nlohmann::json::exception& e) {
    throw RunError(file.string() + ": not valid JSON: " + e.what());
  } catch (const host::SceneFileError& e) {
    throw RunError(e.what());
  }
}

RunResult RunSession(const RunOptions& options, const RunObserver& observe) {
  const auto& assets = options.host.assetsDir;
  if (!std::filesystem::is_directory(assets / "scenes"))
    throw RunError("no assets at " + assets.string() + " (it needs a scenes/ folder)");
  host::Script script = readScript(options.script);
  RunResult result;
  result.scene = options.scene.empty() ? FirstScene(assets) : options.scene;

  checkOutputs(options);
  host::Host host(options.host);
  setUpCamera(host, options);
  if (!options.audioOut.empty()) {
    try {
      host.service<host::AudioSystem>().setOutputFile(options.audioOut);
    } catch (const std::runtime_error& e) {
      throw RunError(e.what());
    }
  }
  const auto video = setUpVideo(host, options);
  setUpFrames(host, options, script);
  if (observe.started) observe.started(host);
  loadFirstScene(host, result.scene);
  host::WallClockPacer wallClock;
  host::FramePacer* pacer = options.pacer ? options.pacer : options.host.realtime ? &wallClock : nullptr;
  host::ScriptRun run(host, {options.outputDir, options.dumpOutput, pacer});
  if (options.script.empty()) run.stepFrames(1);
  host::RunScript(run, script, [&](const host::ScriptCommand& command) {
    if (observe.beforeCommand) observe.beforeCommand(host, command);
  });
  if (observe.afterScript) observe.afterScript(host);
  if (!options.dump.empty()) host::WriteDump(host, options.dump);
  if (!options.audioOut.empty() || video) host.service<host::AudioSystem>().finish();
  if (video) {
    try {
      video->complete();
    } catch (const host::VideoError& e) {
      throw RunError(e.what());
    }
  }

  result.frames = host.frame();
  result.appQuit = host.quitRequested();
  result.failedLines = run.failures();
  result.logLines = host.log().lineCount();
  result.logErrors = host.log().errorCount();
  return result;
}

}  // namespace fc::app
