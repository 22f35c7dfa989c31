// The app in a web page: the program the page (index.html, page.js) runs. The page mounts the
// device folder from the browser's storage before this starts; main() only makes the program
// ready, and the page calls flashcards_start() once a person has tapped to start (which is when
// a phone's browser lets a page play sound). The host then runs on the browser's main thread,
// the frames its pacer finds due at each animation frame, with the page's canvas, touch, mouse,
// keys and sound at its seams, and the page's camera handed in to the camera service, whose
// pictures the recogniser watches.
// Threads: the page makes a fixed pool of them at load. The worker pool and the rasteriser take
// at most four each, the recogniser runs on the worker pool, and OpenCV gets none of its own:
// its parallel loops would otherwise start one thread per core and wait on the main thread for
// threads the pool does not have.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <opencv2/core.hpp>

#include <exception>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "host/audio/audio_system.h"
#include "host/camera/camera_service.h"
#include "host/draw/frame_output.h"
#include "host/input/input_state.h"
#include "host/loop/host.h"
#include "host/loop/log.h"
#include "host/loop/pacer.h"
#include "host/phone/settings.h"
#include "host/recognition/card_recognition.h"
#include "host/scenes/scenes.h"
#include "host/web/canvas_sink.h"
#include "host/web/page_camera.h"
#include "host/web/page_input.h"
#include "host/web/page_report.h"
#include "host/web/worklet_sound.h"
#include "system/components.h"

namespace {

constexpr const char* kCanvas = "#canvas";
constexpr const char* kAssets = "/assets";
constexpr const char* kDevice = "/device";
constexpr int kCameraWidth = 640, kCameraHeight = 640;  // the camera picture's largest size

EM_JS(void, page_failed, (const char* why), {
  const page = globalThis.flashcardsPage;
  if (page && page.failed) page.failed(UTF8ToString(why));
});

EM_JS(void, page_ended, (), {
  const page = globalThis.flashcardsPage;
  if (page && page.ended) page.ended();
});

EM_JS(void, page_frame, (double frame, double hostMs), {
  const page = globalThis.flashcardsPage;
  if (page && page.frameDone) page.frameDone(frame, hostMs);
});

struct Page {
  std::unique_ptr<fc::host::Host> host;
  std::unique_ptr<fc::host::PageCamera> camera;
  fc::host::FrameCallbackPacer pacer;
  fc::host::PageReport report;
};

Page& page() {
  static Page page;
  return page;
}

std::string firstScene() {
  std::ifstream in(std::string(kAssets) + "/settings.json");
  const auto settings = nlohmann::json::parse(in, nullptr, false);
  if (settings.is_object() && settings.contains("firstScene") && settings["firstScene"].is_string())
    return settings["firstScene"].get<std::string>();
  throw std::runtime_error("the page's assets name no first scene");
}

void attachBackends(Page& p, const std::string& packServer) {
  fc::host::Host& host = *p.host;
  const auto& config = host.config();
  host.service<fc::host::InputState>().addSource(
      std::make_shared<fc::host::PageInput>(kCanvas, config.screenWidth, config.screenHeight));
  host.service<fc::host::FrameOutput>().addSink(std::make_shared<fc::host::CanvasSink>(kCanvas));
  host.service<fc::host::AudioSystem>().addSink(std::make_shared<fc::host::WorkletSound>(config.fps));
  p.camera = std::make_unique<fc::host::PageCamera>(
      host.service<fc::host::CameraService>().openHanded("the page's camera"), kCameraWidth, kCameraHeight);
  std::string error;
  if (!packServer.empty() && !host.service<fc::host::Settings>().setPackServer(packServer, error))
    host.log().error("the page's pack server: " + error);
}

EM_BOOL frame(double timeMs, void*) {
  Page& p = page();
  try {
    p.camera->take();
    const double start = emscripten_get_now();
    if (const int steps = p.pacer.stepDue(*p.host, timeMs / 1000.0))
      page_frame(double(p.host->frame()), (emscripten_get_now() - start) / steps);
    p.report.afterStep(*p.host);
  } catch (const std::exception& e) {
    page_failed(e.what());
    return EM_FALSE;
  }
  if (!p.host->quitRequested()) return EM_TRUE;
  page_ended();
  return EM_FALSE;
}

}  // namespace

// Starts the app; `packServer` is the packs' base address ("" keeps the settings file's).
extern "C" EMSCRIPTEN_KEEPALIVE void flashcards_start(const char* packServer) {
  Page& p = page();
  if (p.host) return;
  try {
    fc::host::HostConfig config;
    config.assetsDir = kAssets;
    config.deviceDir = kDevice;
    config.realtime = true;
    config.logToStderr = false;  // the page report prints each line on the console
    p.host = std::make_unique<fc::host::Host>(config);
    attachBackends(p, packServer ? packServer : "");
    p.host->scenes().loadNow(firstScene());
  } catch (const std::exception& e) {
    page_failed(e.what());
    return;
  }
  emscripten_request_animation_frame_loop(frame, nullptr);
}

int main() {
  cv::setNumThreads(0);
  fc::RegisterSystemComponents();
  fc::host::UseCameraBackends({nullptr, fc::host::WatchForCards});
  return 0;
}
