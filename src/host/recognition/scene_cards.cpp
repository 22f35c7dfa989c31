// A scene's cards for the recogniser (scene_cards.h). Depends on the world, the scenes, the
// card database and the host's log.
#include "host/recognition/scene_cards.h"

#include <algorithm>
#include <map>

#include "host/loop/host.h"
#include "host/loop/log.h"
#include "host/recognition/card_database.h"
#include "host/scenes/scenes.h"
#include "host/tracking/card_tracking.h"
#include "host/world/world.h"
#include "platform/tracking.h"

namespace fc::host {
namespace {

// Features already built in this process, by image name and content.
std::map<std::pair<std::string, std::uint64_t>, CardFeatures>& builtCards() {
  static std::map<std::pair<std::string, std::uint64_t>, CardFeatures> built;
  return built;
}

}  // namespace

std::vector<SceneCard> LiveCardTargets(World& world) {
  std::vector<SceneCard> live;
  for (Component* c : world.components()) {
    auto* target = dynamic_cast<CardTarget*>(c);
    if (!target || ComponentAccess::destroyed(*c) || target->imageName().empty()) continue;
    const bool again =
        std::any_of(live.begin(), live.end(), [&](const SceneCard& s) { return s.imageName == target->imageName(); });
    if (!again)
      live.push_back({target->imageName(), target->gameObject().name(), target->width(), target->printedWidth(),
                      target->gameObject()});
  }
  return live;
}

SceneCards PrepareSceneCards(Host& host, const std::vector<SceneCard>& targets) {
  const std::string scene = host.scenes().activeName();
  SceneCards out;
  for (const SceneCard& t : targets) {
    try {
      std::uint64_t hash = 0;
      ReadCardImage(t.imageName, CardImagePath(host.config().assetsDir, scene, t.imageName), hash);
      const auto key = std::pair{t.imageName, hash};
      auto& built = builtCards();
      if (!built.contains(key))
        built.emplace(
            key,
            std::move(PrepareCards(host.config().assetsDir, scene, {t.imageName}, [](const std::string&) {}).front()));
      out.features.push_back(built.at(key));
      out.targets.push_back(t);
    } catch (const CardImageError& e) {
      host.log().error(std::string("camera: ") + e.what() + "; the card is left out");
    }
  }
  for (Component* c : host.world().components())
    if (auto* tracking = dynamic_cast<CardTracking*>(c); tracking && !ComponentAccess::destroyed(*c)) {
      out.settings.foundAfter = tracking->foundAfter();
      out.settings.lostAfter = tracking->lostAfter();
      break;
    }
  return out;
}

}  // namespace fc::host
