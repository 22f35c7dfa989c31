#pragma once
// The runs the flashcards command starts: a session of the app on an assets folder, driven by a
// session script, and the bundled demo. The command line itself is in main.cpp.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>

#include "host/loop/host.h"
#include "host/session/script.h"

namespace fc::app {

// A run that cannot start or that broke off; its text is one line for the user.
class RunError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RunOptions {
  host::HostConfig host;                  // assets, device folder, platform, clock, log...
  std::string scene;                      // empty: the "firstScene" of the assets' settings.json
  std::filesystem::path script;           // empty: no script, one frame; "-": standard input
  std::filesystem::path dump;             // the final scene dump; empty: none
  std::filesystem::path audioOut;         // everything heard, as a 48 kHz stereo WAV; empty: none
  std::filesystem::path framesOut;        // drawn frames as PNG files; empty: none
  std::filesystem::path videoOut;         // the session as an MP4 (H.264 and AAC); empty: none
  std::ostream* videoProgress = nullptr;  // the video's progress line, redrawn when videoRedraw
  bool videoRedraw = false;
  std::string camera;                       // the camera source: a device, video, image or folder
  bool mirror = false;                      // the camera pictures flipped left to right
  std::filesystem::path cameraCalibration;  // the camera's lens (docs/cards.md); empty: the AR camera's field of view
  std::filesystem::path outputDir = ".";    // where the script's relative dump and frame files go
  std::ostream* dumpOutput = nullptr;       // the script's bare `dump` lines
  // What comes before each step; null: the wait for due work, or the wall clock when realtime.
  host::FramePacer* pacer = nullptr;
};

struct RunResult {
  std::string scene;
  std::uint64_t frames = 0;
  bool appQuit = false;  // the app asked to quit (the back key on android)
  int failedLines = 0;   // script lines that could not be carried out
  std::size_t logLines = 0, logErrors = 0;
};

// Sees each script command just before it is carried out, and the host once the script is done;
// `started` sees the host once it is made, before the first scene loads.
struct RunObserver {
  std::function<void(host::Host&, const host::ScriptCommand&)> beforeCommand;
  std::function<void(host::Host&)> afterScript;
  std::function<void(host::Host&)> started;
};

// Reads the script and the settings, starts the host on the first scene, runs the script and
// writes the final dump. Throws RunError (or ScriptError) before the first frame for bad input.
RunResult RunSession(const RunOptions& options, const RunObserver& observe = {});

// The first scene that an assets folder names in its settings.json.
std::string FirstScene(const std::filesystem::path& assetsDir);

struct DemoOptions {
  std::filesystem::path assetsDir;
  std::filesystem::path outDir = "demo-out";
  bool realtime = false;           // paced by the wall clock for people watching
  std::filesystem::path videoOut;  // empty: tour.mp4 in outDir
  bool noVideo = false;            // no video at all
  bool terminal = false;           // the summary goes to a terminal: progress redrawn in place
  double waitLimitSeconds = host::HostConfig{}.waitLimitSeconds;  // a slowed run (valgrind) needs longer
};

// The bundled demo, the tour of the app: its script on its assets with its own pack server,
// leaving log.txt, session.wav, dump.json, dumps/, frames/, device/ and packs/ in `outDir`, with
// one line per step on `summary`. Returns the exit code.
int RunDemo(const DemoOptions& demo, std::ostream& summary);

}  // namespace fc::app
