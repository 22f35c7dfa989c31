// The live backend's two costs, each beside its floor measured in the same run:
//   - drawing one 1080 x 1920 frame of the demo's card scene (a card found, its prop shown) and
//     presenting it letterboxed into a 540 x 960 window, on one core, beside SDL's own stretch of a
//     ready frame of that size into a window of the same size and its present;
//   - a found card to the first sample of its sound taken by the audio device, with frames paced
//     by the wall clock, beside the ring alone: a block written to the device until its first
//     sample is taken.
// Without a display the window is SDL's offscreen one; without a sound card the audio device is
// SDL's dummy one, which takes samples at the real rate. Medians (and the worst for sound).
#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "bench_cpu.h"
#include "bench_table.h"
#include "host/audio/audio_system.h"
#include "host/desktop/sound_device.h"
#include "host/desktop/window.h"
#include "host/draw/drawing.h"
#include "host/loop/host.h"
#include "host/scenes/scenes.h"
#include "host/tracking/tracker.h"
#include "language/load.h"
#include "system/components.h"

namespace {

using namespace fc;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

host::HostConfig DemoConfig(const std::filesystem::path& device, bool realtime) {
  host::HostConfig config;
  config.assetsDir = FLASHCARDS_ASSETS_DIR;
  config.deviceDir = device;
  config.realtime = realtime;
  config.logToStderr = false;
  return config;
}

// The floor under the window's: the least SDL does to show a ready frame of that size in a window
// of that size. The frame is handed over already in the framebuffer's own format (its conversion
// from RGB is left out of the time) and SDL stretches it into the window's framebuffer itself,
// picking the nearest pixel, then presents that framebuffer as the live window does its own.
double BarePresentMs(const host::RgbImage& frame, int rounds) {
  SDL_Window* window = SDL_CreateWindow("bare", 0, 0, 540, 960, 0);
  SDL_Surface* framebuffer = window ? SDL_GetWindowSurface(window) : nullptr;
  SDL_Surface* ready =
      framebuffer ? SDL_CreateRGBSurfaceWithFormat(0, frame.width, frame.height, 32, framebuffer->format->format)
                  : nullptr;
  if (ready && SDL_ConvertPixels(frame.width, frame.height, SDL_PIXELFORMAT_RGB24, frame.pixels.data(), frame.width * 3,
                                 ready->format->format, ready->pixels, ready->pitch) != 0)
    rounds = 0;
  std::vector<double> times;
  for (int i = 0; ready && i < rounds; ++i) {
    const auto start = Clock::now();
    if (SDL_BlitScaled(ready, nullptr, framebuffer, nullptr) != 0 || SDL_UpdateWindowSurface(window) != 0) break;
    times.push_back(Ms(Clock::now() - start));
  }
  if (ready) SDL_FreeSurface(ready);
  if (window) SDL_DestroyWindow(window);
  return times.empty() ? -1 : Median(times);
}

void Present(fc::bench::Table& table, const std::filesystem::path& device) {
  load::LanguageSel = load::Direction::English;
  host::Host host(DemoConfig(device, false));
  host.scenes().loadNow("Cards");
  host.run(2);
  host.service<host::Tracker>().queue(host::TrackingEvent::Found, "catTarget", "bench");
  host.run(10);
  host::LiveWindow window(host, {540, 960, false});
  auto& drawing = host.service<host::Drawing>();
  const int rounds = 60;
  std::vector<double> times;
  std::string error;
  for (int i = 0; i < rounds; ++i) {
    const auto start = Clock::now();
    drawing.draw();
    if (!window.write(*drawing.frameDrawnNow(), host.frame(), error)) break;
    times.push_back(Ms(Clock::now() - start));
  }
  const double bare = BarePresentMs(*drawing.frameDrawnNow(), rounds);
  if (times.empty() || bare < 0) {
    std::printf("the window could not present: %s %s\n", error.c_str(), SDL_GetError());
    std::exit(1);
  }
  const double ours = Median(times);
  std::printf(
      "draw + present, 1080x1920 demo frame into 540x960 (%s video, one core): %.2f ms; SDL's stretch of the ready "
      "frame + present alone: %.2f ms\n",
      SDL_GetCurrentVideoDriver(), ours, bare);
  table.row("live frame: draw 1080x1920 + present into 540x960, one core", fc::bench::Figure("%.2f ms", ours),
            fc::bench::Figure("%.2f ms (SDL stretch + present)", bare), "<= 8 ms", ours <= 8);
}

// Notes where each block starts in the device's stream, and when the device took a sample.
class Tap : public host::AudioSink {
 public:
  explicit Tap(std::shared_ptr<host::SoundDevice> device) : device_(std::move(device)) {}
  bool write(std::span<const float> block, std::string& error) override {
    lastStart = device_->framesQueued();
    lastWritten = Clock::now();
    return device_->write(block, error);
  }
  void finish() override { device_->finish(); }
  // Waits until the device has taken the frame at `position`; the time it was seen taken.
  Clock::time_point taken(std::uint64_t position) const {
    while (device_->framesTaken() <= position) std::this_thread::sleep_for(std::chrono::microseconds(100));
    return Clock::now();
  }
  std::uint64_t lastStart = 0;
  Clock::time_point lastWritten;

 private:
  std::shared_ptr<host::SoundDevice> device_;
};

std::vector<bool> Playing(host::AudioSystem& audio) {
  std::vector<bool> out;
  for (const AudioPlayer* p : audio.players()) out.push_back(p->isPlaying());
  return out;
}

void Sound(fc::bench::Table& table, const std::filesystem::path& device) {
  load::LanguageSel = load::Direction::English;
  host::Host host(DemoConfig(device, true));
  auto sound = host::SoundDevice::open(host.log(), host.config().fps);
  if (!sound) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    sound = host::SoundDevice::open(host.log(), host.config().fps);
  }
  if (!sound) {
    std::printf("no audio device, not even SDL's dummy one: %s\n", SDL_GetError());
    std::exit(1);
  }
  auto tap = std::make_shared<Tap>(sound);
  auto& audio = host.service<host::AudioSystem>();
  audio.addSink(tap);
  host.scenes().loadNow("Cards");
  host.run(60);
  std::vector<double> found, ring;
  for (int round = 0; round < 12; ++round) {
    const std::vector<bool> before = Playing(audio);
    const auto start = Clock::now();
    host.service<host::Tracker>().queue(host::TrackingEvent::Found, "catTarget", "bench");
    for (int frame = 0; frame < 30; ++frame) {
      host.step();
      const std::vector<bool> now = Playing(audio);
      bool started = false;
      for (std::size_t i = 0; i < now.size(); ++i) started = started || (now[i] && (i >= before.size() || !before[i]));
      if (!started) continue;
      found.push_back(Ms(tap->taken(tap->lastStart) - start));
      break;
    }
    host.run(10);
    ring.push_back(Ms(tap->taken(tap->lastStart) - tap->lastWritten));
    host.service<host::Tracker>().queue(host::TrackingEvent::Lost, "catTarget", "bench");
    host.run(90);
  }
  if (found.empty()) {
    std::printf("no sound started at a found card\n");
    std::exit(1);
  }
  const double ours = Median(found), worst = *std::max_element(found.begin(), found.end()), floor = Median(ring);
  std::printf(
      "found card -> first sample taken by the %s audio device: median %.1f ms, worst %.1f ms of %zu; a block to its "
      "first sample alone: %.1f ms; underruns %llu\n",
      SDL_GetCurrentAudioDriver(), ours, worst, found.size(), floor,
      static_cast<unsigned long long>(sound->underruns()));
  table.row("live sound: found card to first sample at the device",
            fc::bench::Figure("%.1f ms (worst %.1f)", ours, worst),
            fc::bench::Figure("%.1f ms (ring and device alone)", floor), "<= 60 ms", worst <= 60);
}

}  // namespace

int main() {
  fc::RegisterSystemComponents();
  if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  std::random_device rd;
  const auto device = std::filesystem::temp_directory_path() / ("live-bench-" + std::to_string(rd()));
  fc::bench::Table table;
  Sound(table, device / "sound");
  bench::PinToOneCore();
  Present(table, device / "present");
  std::error_code ec;
  std::filesystem::remove_all(device, ec);
  return 0;
}
