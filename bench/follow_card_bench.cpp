// What the prop holder riding on the card costs a frame: the demo's card scene with the cat card
// tracked and moved every frame, as the recogniser moves it, beside the same scene without the
// holder's FollowCard, taken turn about in one host so both see the same machine.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "bench_table.h"
#include "host/loop/host.h"
#include "host/scenes/scene_file.h"
#include "host/scenes/scenes.h"
#include "host/tracking/tracker.h"
#include "host/world/world.h"
#include "platform/engine.h"
#include "system/components.h"

namespace {

using namespace fc;
namespace fs = std::filesystem;

// The demo's assets with a second card scene, "CardsStill": the same without FollowCard.
void WriteAssets(const fs::path& dir) {
  const fs::path demo = FLASHCARDS_ASSETS_DIR;
  fs::create_directories(dir / "scenes");
  fs::create_directory_symlink(demo / "resources", dir / "resources");
  fs::copy(demo / "streaming", dir / "streaming", fs::copy_options::recursive);  // installed as files, not a link
  fs::copy_file(demo / "settings.json", dir / "settings.json");
  const std::string scene = host::ReadTextFile(demo / "scenes/Cards.json");
  const std::string follower = R"(, "components": [{"type": "FollowCard")";
  const auto at = scene.find(follower);
  if (at == std::string::npos) throw std::runtime_error("the card scene has no FollowCard");
  const auto end = scene.find("}]", at) + 2;  // the component and the list it is in
  std::FILE* out = std::fopen((dir / "scenes/Cards.json").c_str(), "w");
  std::fputs(scene.c_str(), out);
  std::fclose(out);
  out = std::fopen((dir / "scenes/CardsStill.json").c_str(), "w");
  std::fputs((scene.substr(0, at) + scene.substr(end)).c_str(), out);
  std::fclose(out);
}

// Milliseconds a frame over `frames` frames, the card moved before each as the recogniser would.
double msPerFrame(host::Host& host, GameObject card, int frames) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int f = 0; f < frames; ++f) {
    card.setPosition({0.3f * std::sin(f * 0.05f), 0, 2 + 0.2f * std::cos(f * 0.03f)});
    host.step();
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / frames;
}

// The frame cost in one scene; throws unless the holder follows the card exactly when it should.
double Measure(host::Host& host, const std::string& scene, bool following, int frames) {
  host.scenes().loadNow(scene);
  host.run(1);
  host.service<host::Tracker>().queue(host::TrackingEvent::Found, "catTarget", "bench");
  host.run(30);  // the found frame's loading and the name's start are behind
  GameObject card = host::FindByPath(host.world().allRoots(), "catTarget"),
             holder = host::FindByPath(host.world().allRoots(), "GongJu");
  const double ms = msPerFrame(host, card, frames);
  if ((glm::distance(card.position(), holder.position()) < 1e-5f) != following)
    throw std::runtime_error(scene + ": the prop holder " + (following ? "does not follow" : "follows") + " the card");
  return ms;
}

}  // namespace

int main() {
  const fs::path dir = fs::temp_directory_path() / "flashcards-follow-card-bench";
  fs::remove_all(dir);
  WriteAssets(dir);
  host::HostConfig config;
  config.assetsDir = dir;
  config.deviceDir = dir / "device";
  config.logToStderr = false;
  RegisterSystemComponents();
  double with = 1e300, without = 1e300;
  {
    host::Host host(config);
    for (int round = 0; round < 7; ++round) {  // the best of each, turn about, to see past a busy machine
      with = std::min(with, Measure(host, "Cards", true, 2000));
      without = std::min(without, Measure(host, "CardsStill", false, 2000));
    }
  }
  const double added = with - without;
  std::printf("card scene frame, cat card tracked and moving: %.4f ms with the holder following it, %.4f ms "
              "without; following adds %.4f ms (goal <= 0.05 ms)\n",
              with, without, added);
  fc::bench::Table table;
  table.row("following the card, added to a card scene frame", fc::bench::Figure("%.4f ms", added),
            fc::bench::Figure("%.4f ms a frame without it", without), "<= 0.05 ms", added <= 0.05);
  fs::remove_all(dir);
}
