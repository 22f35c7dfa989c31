// The web page beside the native build, both measured in the same run on the same cores:
//   - a host step at 1080 x 1920 in the card scene with the camera (the demo's camera video) and
//     the cat card tracked: the page's in headless chromium (scripts/web/page_bench.sh, the page's
//     own step time, drawing and putting the frame into the canvas included) beside the native
//     host's Host::step with a sink that makes the frame RGBA as the canvas sink does;
//   - from the start of loading to the menu drawn, the second time the page is loaded (the
//     browser's cache warm; Start tapped as soon as the program is ready), beside the native
//     host made, its first scene loaded and its first frame drawn;
//   - the longest step from the tap on Start to the cat found (the loading screen, the card scene
//     starting and its cards prepared), on both.
// Both run from the tap on the menu's Start button to the card scene, the camera open from the
// start, so the card scene's cards are prepared behind the loading screen on both. The page must
// be built first (./scripts/web.sh); without it the benchmark says so and fails. Wall times:
// the page cannot be timed otherwise, so the native host is timed the same way, and the machine's
// load is printed beside them.
#include <sched.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_table.h"
#include "host/camera/camera_service.h"
#include "host/draw/frame_output.h"
#include "host/input/input_state.h"
#include "host/loop/host.h"
#include "host/loop/pacer.h"
#include "host/media/camera_source.h"
#include "host/recognition/card_recognition.h"
#include "host/scenes/scenes.h"
#include "host/world/world.h"
#include "platform/tracking.h"
#include "system/components.h"

namespace {

using namespace fc;
using bench::Figure;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kTrackedSteps = 150;          // steps with the card tracked, on each side
constexpr int kMenuFrames = 120;            // the menu settles before Start is tapped
constexpr Vec2 kStart{540, 600};            // the menu's Start button (assets/demo.script)
constexpr const char* kCamera = "camera/cat-held-up.mp4";

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// What the canvas sink does with a frame before the browser takes it: RGB made RGBA.
class RgbaSink : public host::FrameSink {
 public:
  bool write(const host::RgbImage& picture, std::uint64_t, std::string&) override {
    const std::size_t pixels = std::size_t(picture.width) * std::size_t(picture.height);
    rgba_.resize(pixels * 4);
    const std::uint8_t* in = picture.pixels.data();
    std::uint8_t* out = rgba_.data();
    for (std::size_t i = 0; i < pixels; ++i, in += 3, out += 4) out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = 255;
    return true;
  }

 private:
  std::vector<std::uint8_t> rgba_;
};

struct Figures {
  double menuMs = 0;                // start to the menu drawn
  std::vector<double> trackedSteps;  // ms, the cat tracked
  double startingLongestMs = 0;     // from the tap to the cat found
};

bool catTracked(host::Host& host) {
  for (Component* c : host.world().components())
    if (auto* t = dynamic_cast<CardTarget*>(c); t && t->gameObject().name() == "catTarget") return t->isTracked();
  return false;
}

Figures Native(const fs::path& device) {
  Figures f;
  host::HostConfig config;
  config.assetsDir = FLASHCARDS_ASSETS_DIR;
  config.deviceDir = device;
  config.logToStderr = false;
  const auto start = Clock::now();
  host::Host host(config);
  host.service<host::FrameOutput>().addSink(std::make_shared<RgbaSink>());
  auto& camera = host.service<host::CameraService>();
  camera.open((fs::path(FLASHCARDS_ASSETS_DIR) / kCamera).string());
  host.scenes().loadNow("Menu");
  host::DueWorkPacer pacer;
  pacer.step(host);
  f.menuMs = Ms(Clock::now() - start);
  for (int i = 1; i < kMenuFrames; ++i) pacer.step(host);
  auto& input = host.service<host::InputState>();
  input.pointerDown(kStart);
  pacer.step(host);
  input.pointerUp();
  bool found = false;
  for (int guard = 0; f.trackedSteps.size() < kTrackedSteps && guard < 20000; ++guard) {
    if (camera.ended()) camera.open((fs::path(FLASHCARDS_ASSETS_DIR) / kCamera).string());  // the page's camera loops
    pacer.beforeStep(host);
    const auto before = Clock::now();
    host.step();
    const double ms = Ms(Clock::now() - before);
    const bool tracked = catTracked(host);
    if (!found) f.startingLongestMs = std::max(f.startingLongestMs, ms);
    found = found || tracked;
    if (tracked) f.trackedSteps.push_back(ms);
  }
  return f;
}

// The page's figures from scripts/web/page_bench.sh's JSON; false when it could not run.
bool Page(const fs::path& root, const fs::path& build, Figures& f, nlohmann::json& said) {
  const std::string command = "'" + (root / "scripts/web/page_bench.sh").string() + "' '" + (root / "build-web/site").string() +
                              "' '" + build.string() + "' " + std::to_string(kTrackedSteps);
  FILE* out = popen(command.c_str(), "r");
  if (!out) return false;
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
  if (pclose(out) != 0) return false;
  said = nlohmann::json::parse(text.substr(text.find('{')), nullptr, false);
  if (!said.is_object()) return false;
  f.menuMs = said["warm"]["menuMs"].get<double>();
  for (const auto& ms : said["tracked"]) f.trackedSteps.push_back(ms.get<double>());
  f.startingLongestMs = said["startingLongest"].get<double>();
  return true;
}

std::string Load() {
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  sched_getaffinity(0, sizeof allowed, &allowed);
  return Figure("load average %.1f %.1f %.1f", load[0], load[1], load[2]) + " on " +
         std::to_string(CPU_COUNT(&allowed)) + " cores allowed";
}

}  // namespace

int main() {
  const fs::path root = fs::path(FLASHCARDS_ASSETS_DIR).parent_path();
  const fs::path build = fs::path(FLASHCARDS_BINARY).parent_path();
  if (!fs::is_regular_file(root / "build-web/site/flashcards.wasm")) {
    std::printf("the page is not built: run ./scripts/web.sh first\n");
    return 1;
  }
  RegisterSystemComponents();
  host::UseCameraBackends({host::OpenCameraSource, host::WatchForCards});
  std::printf("before: %s\n", Load().c_str());
  const fs::path device = fs::temp_directory_path() / ("page-bench-" + std::to_string(getpid()));
  fs::create_directories(device);
  const Figures native = Native(device);
  fs::remove_all(device);
  Figures page;
  nlohmann::json said;
  if (!Page(root, build, page, said)) {
    std::printf("the page's run (scripts/web/page_bench.sh) failed\n");
    return 1;
  }
  std::printf("after: %s\n", Load().c_str());

  const double pageStep = Median(page.trackedSteps), nativeStep = Median(native.trackedSteps);
  std::printf("host step at 1080x1920, card scene, camera, the cat tracked (median of %zu / %zu): page %.2f ms, native %.2f ms (%.2fx)\n",
              page.trackedSteps.size(), native.trackedSteps.size(), pageStep, nativeStep, pageStep / nativeStep);
  std::printf("start to the menu drawn: page %.0f ms with a warm cache (cold: %.0f ms; ready %.0f ms), native %.0f ms\n",
              page.menuMs, said["cold"]["menuMs"].get<double>(), said["warm"]["readyMs"].get<double>(), native.menuMs);
  std::printf("longest step from Start to the cat found: page %.1f ms (frame %d; the card scene's first: %d), native %.1f ms\n",
              page.startingLongestMs, said.value("startingLongestFrame", -1), said.value("cardSceneFrame", -1),
              native.startingLongestMs);
  std::printf("the page's sound ring ran short %d times\n", said.value("underruns", 0));

  bench::Table table;
  table.row("host step 1080x1920, card scene, camera, a card tracked (median, page / native)", Figure("%.2f ms", pageStep),
            Figure("%.2f ms", nativeStep), "<= 10 ms and <= 1.6x native",
            pageStep <= 10 && pageStep <= 1.6 * nativeStep);
  table.row("page load to the menu drawn, warm cache (page / native start)", Figure("%.2f s", page.menuMs / 1000),
            Figure("%.2f s", native.menuMs / 1000), "<= 3 s", page.menuMs <= 3000);
  table.row("longest step from Start to the card found (page / native)", Figure("%.1f ms", page.startingLongestMs),
            Figure("%.1f ms", native.startingLongestMs), "<= 100 ms: no step prepares the cards (570 ms when one did)",
            page.startingLongestMs <= 100);
  return 0;
}
