// From a card's found notification to its spoken name playing, on the demo's card scene: a store
// language and every pack language. Two figures per language:
//   - frames from the found frame until the name plays, with frames paced by the wall clock
//     (--realtime), where background work is handed over only once it has finished;
//   - in the default mode, the milliseconds the next frame's start waits for the audio request
//     (reading and decoding the pack file), against a frame's 16.7 ms,
// beside sox decoding the same file as a whole process, measured in this run. Medians.
// Goal: a store language plays in the found frame; every pack language in the next frame.
// Exits non-zero only when something could not be measured; missed goals are printed.
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "audio/music_manger.h"
#include "bench_process.h"
#include "bench_table.h"
#include "cards/move.h"
#include "host/loop/host.h"
#include "host/scenes/scenes.h"
#include "host/tracking/tracker.h"
#include "language/load.h"
#include "platform/files.h"
#include "system/components.h"

extern char** environ;

namespace {

using namespace fc;
using Clock = std::chrono::steady_clock;
using D = load::Direction;

struct Case {
  const char* label;
  D language;
  const char* pack;  // the pack file of the cat under assets/packs, or none
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double SoxMs(const std::filesystem::path& file) {
  std::vector<double> times;
  for (int i = 0; i < 15; ++i) {
    auto start = Clock::now();
    if (!fc::bench::RunQuietly({"sox", file.string(), "-t", "raw", "/dev/null"})) return -1;
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return Median(times);
}

// A host on the demo's assets whose device folder holds the demo's packs.
class CardHost {
 public:
  CardHost(const std::filesystem::path& device, bool realtime) {
    host::HostConfig config;
    config.assetsDir = FLASHCARDS_ASSETS_DIR;
    config.deviceDir = device;
    config.realtime = realtime;
    config.logToStderr = false;
    RegisterSystemComponents();
    host_ = std::make_unique<host::Host>(config);
    const std::filesystem::path language = device / ("data/data/" + config.appId + "/files/Language");
    std::filesystem::create_directories(language);
    std::filesystem::copy(std::filesystem::path(FLASHCARDS_ASSETS_DIR) / "packs", language,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    host_->scenes().loadNow("Cards");
    // Real-time frames start on the wall clock's schedule only once the set-up's delay is made up.
    host_->run(realtime ? 15 : 1);
  }
  host::Host& host() { return *host_; }

  void event(host::TrackingEvent e) { host_->service<host::Tracker>().queue(e, "catTarget", "bench"); }
  const SoundClip* playing() const {
    AudioPlayer* p = MusicManger::player.get();
    return p && p->isPlaying() ? p->clip().get() : nullptr;
  }

 private:
  std::unique_ptr<host::Host> host_;
};

// Frames after the found frame until a new clip plays; -1 when none within a second.
int FramesToSpeech(CardHost& cards) {
  const SoundClip* before = cards.playing();
  cards.event(host::TrackingEvent::Found);
  for (int frame = 0; frame < 60; ++frame) {
    cards.host().step();
    if (cards.playing() && cards.playing() != before) return frame;
  }
  return -1;
}

void LoseCard(CardHost& cards) {
  cards.event(host::TrackingEvent::Lost);
  cards.host().step();
  MusicManger::Stop();
}

struct Figures {
  int frames = -1;
  double waitMs = 0;
};

Figures Measure(const std::filesystem::path& device, const Case& c, int rounds) {
  Figures out;
  {
    CardHost realtime(device, true);
    load::LanguageSel = c.language;
    std::vector<int> frames;
    for (int i = 0; i < rounds; ++i) {
      frames.push_back(FramesToSpeech(realtime));
      LoseCard(realtime);
    }
    out.frames = *std::max_element(frames.begin(), frames.end());
    if (*std::min_element(frames.begin(), frames.end()) < 0) out.frames = -1;
  }
  CardHost paced(device, false);
  load::LanguageSel = c.language;
  std::vector<double> waits;
  for (int i = 0; i < rounds; ++i) {
    paced.event(host::TrackingEvent::Found);
    paced.host().step();
    // What the headless runner does before the next frame: wait for the request.
    auto start = Clock::now();
    paced.host().background().awaitDue(paced.host().frame() + 1, paced.host().config().waitLimitSeconds);
    waits.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    paced.host().step();
    LoseCard(paced);
  }
  out.waitMs = Median(waits);
  return out;
}

}  // namespace

int main() {
  fc::bench::Table table;
  // A store language, and every pack language.
  const Case cases[] = {
      {"English", D::English, nullptr},
      {"Chinese", D::Chinese, "zhongwen01/cat/cat02.ogg"},
      {"Japan", D::Japan, "riyu01/cat.wav"},
      {"Alabai", D::Alabai, "alabo/cat.ogg"},
      {"Deyu", D::Deyu, "deyu/cat.mp3"},
      {"Fayu", D::Fayu, "fayu/cat.wav"},
      {"Yinduyu", D::Yinduyu, "yinduyu/cat.wav"},
      {"Xibanya", D::Xibanya, "xibanyayu/cat.wav"},
      {"Putaoyayu", D::Putaoyayu, "putaoyayu/cat.wav"},
      {"Hanyu", D::Hanyu, "hanyu/cat.wav"},
      {"Yuenanyu", D::Yuenanyu, "yuenanyu/cat.wav"},
      {"Tuerqiyu", D::Tuerqiyu, "tuerqiyu/cat.wav"},
      {"Malaiyu", D::Malaiyu, "malaiyu/cat.wav"},
      {"Yinniyu", D::Yinniyu, "yinniyu01/cat.ogg"},
      {"Taiyu", D::Taiyu, "taiyu/cat.wav"},
      {"Jiekeyu", D::Jiekeyu, "jiekeyu/cat.ogg"},
  };
  std::random_device rd;
  const auto device = std::filesystem::temp_directory_path() / ("card-bench-" + std::to_string(rd()));
  const int rounds = 20;
  std::printf(
      "found -> spoken name playing, the demo's cat card (clips of about 0.5 s, 22.05 kHz mono), 60 frames a "
      "second,\n");
  cpu_set_t cpus;
  const int cores = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 0;
  std::printf("%d cores for this run (taskset -c 0,1 gives two); %d rounds each; frames: the most in --realtime;\n",
              cores, rounds);
  std::printf("wait: the default mode's frame-start wait for the request; sox: decoding the same file. Medians.\n\n");
  std::printf("language  format  frames  wait ms (of 16.7)  sox ms   goal\n");
  bool measured = true;
  for (const Case& c : cases) {
    Figures f = Measure(device, c, rounds);
    const auto file = std::filesystem::path(FLASHCARDS_ASSETS_DIR) / "packs" / (c.pack ? c.pack : "");
    const double sox = c.pack ? SoxMs(file) : 0;
    const int goal = c.pack ? 1 : 0;
    const bool met = f.frames >= 0 && f.frames <= goal && f.waitMs < 1000.0 / 60;
    const char* format = !c.pack                      ? "store"
                         : file.extension() == ".wav" ? "WAV"
                         : file.extension() == ".ogg" ? "Ogg"
                                                      : "MP3";
    if (c.pack)
      std::printf("%-9s %-7s %6d  %17.3f  %6.2f   %s\n", c.label, format, f.frames, f.waitMs, sox,
                  met ? "met" : "MISSED");
    else
      std::printf("%-9s %-7s %6d  %17.3f  %6s   %s\n", c.label, format, f.frames, f.waitMs, "-",
                  met ? "met" : "MISSED");
    table.row(std::string("found to spoken name, ") + c.label + " (" + format + ")",
              fc::bench::Figure("%d frames, %.3f ms wait", f.frames, f.waitMs),
              c.pack ? fc::bench::Figure("%.2f ms (sox)", sox) : "-",
              fc::bench::Figure("<= %d frames, wait < 16.7 ms", goal), met);
    measured = measured && f.frames >= 0 && sox >= 0;
  }
  std::error_code ec;
  std::filesystem::remove_all(device, ec);
  return measured ? 0 : 1;
}
