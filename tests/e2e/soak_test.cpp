// A long random mix of found and lost cards, taps, drags and weather on the demo's card scene,
// checking after every frame what must always hold. Seeded; the seed is printed so a failure can
// be replayed: FLASHCARDS_SOAK_SEED=N FLASHCARDS_SOAK_FRAMES=M ./unit_tests --gtest_filter=Soak*
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <set>

#include "audio/music_manger.h"
#include "cards/move.h"
#include "host/input/input_state.h"
#include "host/phone/settings.h"
#include "host/tracking/tracker.h"
#include "language/language_select.h"
#include "language/load.h"
#include "packtools/bundled_packs.h"
#include "platform/ui.h"
#include "props/weather_control.h"
#include "screens/take_photo.h"
#include "support/test_host.h"

namespace fc {
namespace {

// Gives the fallback when the variable is unset. Text that does not start with a number counts as
// 0, so FLASHCARDS_SOAK_FRAMES=abc runs no frames.
std::uint64_t setting(const char* name, std::uint64_t fallback) {
  const char* value = std::getenv(name);
  return value ? std::strtoull(value, nullptr, 10) : fallback;
}

// Walks the whole tree from the roots with its own stack, so an object counts at whatever depth it
// hangs.
std::size_t countNamed(host::World& world, const std::set<std::string>& names) {
  std::size_t count = 0;
  std::vector<GameObject> stack = world.allRoots();
  while (!stack.empty()) {
    GameObject o = stack.back();
    stack.pop_back();
    count += names.contains(o.name()) ? 1 : 0;
    for (GameObject child : o.children()) stack.push_back(child);
  }
  return count;
}

TEST(Soak, TheCardSceneKeepsItsInvariantsUnderARandomMix) {
  const std::uint64_t seed = setting("FLASHCARDS_SOAK_SEED", std::random_device{}());
  const std::uint64_t frames = setting("FLASHCARDS_SOAK_FRAMES", 3000);
  std::cout << "soak seed " << seed << ", " << frames << " frames\n";
  SCOPED_TRACE("seed " + std::to_string(seed));

  // The language buttons fetch their packs from the bundled ones, served while the host runs.
  const host::BundledPacks packs(std::filesystem::path(FLASHCARDS_ASSETS_DIR) / "packs");
  testing::TestHost t({FLASHCARDS_ASSETS_DIR, {}});
  std::string error;
  ASSERT_TRUE(t.host().service<host::Settings>().setPackServer(packs.baseAddress(), error)) << error;
  t.loadScene("Cards");
  t.step();
  load::LanguageSel = load::Direction::English;  // a shipped language: no pack is needed

  host::Host& host = t.host();
  // The mix stays in this scene: the buttons that load another scene are put away.
  for (Component* c : host.world().components())
    if (auto* button = dynamic_cast<Button*>(c))
      for (const auto& binding : button->bindings())
        if (binding.operation == "Loading") button->gameObject().setActive(false);
  auto& tracker = host.service<host::Tracker>();
  const std::vector<std::string> cards = {"catTarget",   "dogTarget",     "dog2Target", "duckTarget",
                                          "appleTarget", "banana2Target", "pearTarget"};
  const std::vector<std::string> weather = {"Canvas/Controls/Panel/Xue", "Canvas/Controls/Panel/Yu",
                                             "Canvas/Controls/Panel/Qing"};
  std::set<std::string> tracked;
  std::mt19937_64 rng(seed);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  const std::size_t baseline = host.world().objectCount();
  bool added = false;

  for (std::uint64_t frame = 0; frame < frames; ++frame) {
    switch (pick(6)) {
      case 0: {
        const std::string& card = cards[pick(cards.size())];
        bool lose = tracked.contains(card);
        tracker.queue(lose ? host::TrackingEvent::Lost : host::TrackingEvent::Found, card, "soak");
        if (lose)
          tracked.erase(card);
        else
          tracked.insert(card), added = true;
        break;
      }
      case 1:
        host.service<host::InputState>().pointerDown(Vec2(pick(1080), pick(1920)));
        break;
      case 2:
        host.service<host::InputState>().pointerMove(Vec2(pick(1080), pick(1920)));
        break;
      case 3:
        host.service<host::InputState>().pointerUp();
        break;
      case 4: {
        GameObject button = t.object(weather[pick(weather.size())]);
        host.queueAction([button] { button.getComponent<Button>()->Click(); });
        break;
      }
      default:
        break;  // a quiet frame
    }
    t.step();
    ASSERT_LE(t.object("GongJu").childCount(), 1u) << "frame " << host.frame();
    if (added) {
      ASSERT_EQ(t.object("Main Camera/LostStand/Lost").childCount(), 1u) << "frame " << host.frame();
    }
    ASSERT_LE(countNamed(host.world(), {"xue", "yu", "qing"}), 1u) << "frame " << host.frame();
    ASSERT_LE(host.world().objectCount(), baseline + 40) << "frame " << host.frame();
    for (const auto& line : t.log()) ASSERT_FALSE(line.error) << line.text;
  }
}

}  // namespace
}  // namespace fc
