// A scene's cards for the recogniser (scene_cards.h). Depends on the world, the scenes, the
// card database and the host's log.
#include "host/recognition/scene_cards.h"

#include <algorithm>
#include <map>

#include "host/loop/host.h"
#include "host/loop/log.h"
#include "host/recognition/card_database.h"
#include "host/recognition/card_features.h"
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

SceneCards::SceneCards() = default;
SceneCards::~SceneCards() = default;
SceneCards::SceneCards(SceneCards&&) noexcept = default;
SceneCards& SceneCards::operator=(SceneCards&&) noexcept = default;

std::vector<SceneCard> LiveCardTargets(World& world) {
  std::vector<SceneCard> live;
  for (Component* c : world.components()) {
    auto* target = dynamic_cast<CardTarget*>(c);
    if (!target || ComponentAccess::destroyed(*c) || target->imageName().empty()) continue;
    const auto first =
        std::find_if(live.begin(), live.end(), [&](const SceneCard& s) { return s.imageName == target->imageName(); });
    if (first != live.end())
      first->sharers.push_back({target->gameObject().name(), target->width(), target->gameObject()});
    else
      live.push_back({target->imageName(), target->gameObject().name(), target->width(), target->printedWidth(),
                      target->gameObject(), {}});
  }
  return live;
}

SceneCards PrepareSceneCards(Host& host, const std::vector<SceneCard>& targets) {
  const std::string scene = host.scenes().activeName();
  const auto& assets = host.config().assetsDir;
  auto& built = builtCards();
  // Each image is read for its hash; the cards not built yet in this process are prepared together,
  // so the database file is read once however many cards it holds.
  std::vector<std::optional<std::pair<std::string, std::uint64_t>>> keys;
  std::vector<std::string> wanted;
  std::map<std::string, std::string> refused;
  for (const SceneCard& t : targets) {
    try {
      const std::uint64_t hash = StampCardImage(t.imageName, CardImagePath(assets, scene, t.imageName)).hash;
      keys.emplace_back(std::pair{t.imageName, hash});
      if (!built.contains(*keys.back())) wanted.push_back(t.imageName);
    } catch (const CardImageError& e) {
      keys.emplace_back();
      refused[t.imageName] = e.what();
    }
  }
  const auto prepared = PrepareCards(assets, scene, wanted, [&](const std::string& line) {
    const bool unreadable = line.find("not a card database") != std::string::npos;
    unreadable ? host.log().error("camera: " + line) : host.log().info("camera: " + line);
  });
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (!prepared[i].features) {
      refused[wanted[i]] = prepared[i].refused;
      continue;
    }
    built.insert_or_assign(std::pair{wanted[i], prepared[i].features->imageHash}, *prepared[i].features);
  }
  SceneCards out;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const auto found = keys[i] ? built.find(*keys[i]) : built.end();
    if (found == built.end()) {
      host.log().error("camera: " + refused[targets[i].imageName] + "; the card is left out");
      continue;
    }
    out.features.push_back(found->second);
    // Kept from another folder, perhaps: the image is read again from this scene's.
    out.features.back().imageFile = CardImagePath(assets, scene, targets[i].imageName);
    out.targets.push_back(targets[i]);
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
