// A scene's cards for the recogniser (scene_cards.h). Depends on the world, the scenes, the
// card database and the host's log.
#include "host/recognition/scene_cards.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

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

using CardKey = std::pair<std::string, std::uint64_t>;  // image name and content hash

// Features already built in this process, by image name and content, and the notes of cards
// built ahead of their scene, by assets folder and scene, kept until the scene's cards are built.
struct BuiltCards {
  std::mutex mutex;
  std::map<CardKey, CardFeatures> features;
  std::map<std::pair<std::filesystem::path, std::string>, std::vector<CardsNote>> untold;
};

BuiltCards& builtCards() {
  static BuiltCards built;
  return built;
}

CardsNote noteOf(const std::string& line) {
  return {line.find("not a card database") != std::string::npos, "camera: " + line};
}

// Builds the cards of `wanted` not built yet into the process's cards; returns why each refused
// one is refused, by image name.
std::map<std::string, std::string> buildMissing(const std::filesystem::path& assetsDir, const std::string& scene,
                                                const std::vector<std::string>& wanted,
                                                std::vector<CardsNote>& notes) {
  const auto prepared = PrepareCards(assetsDir, scene, wanted, [&](const std::string& line) { notes.push_back(noteOf(line)); });
  std::map<std::string, std::string> refused;
  BuiltCards& built = builtCards();
  const std::lock_guard lock(built.mutex);
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (prepared[i].features)
      built.features.insert_or_assign(CardKey{wanted[i], prepared[i].features->imageHash}, *prepared[i].features);
    else
      refused[wanted[i]] = prepared[i].refused;
  }
  return refused;
}

bool isBuilt(const CardKey& key) {
  BuiltCards& built = builtCards();
  const std::lock_guard lock(built.mutex);
  return built.features.contains(key);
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

SceneCardsRequest GatherSceneCards(Host& host, std::vector<SceneCard> targets) {
  SceneCardsRequest request{host.config().assetsDir, host.scenes().activeName(), std::move(targets), {}};
  for (Component* c : host.world().components())
    if (auto* tracking = dynamic_cast<CardTracking*>(c); tracking && !ComponentAccess::destroyed(*c)) {
      request.settings.foundAfter = tracking->foundAfter();
      request.settings.lostAfter = tracking->lostAfter();
      break;
    }
  return request;
}

SceneCards BuildSceneCards(const SceneCardsRequest& request, std::vector<CardsNote>& notes) {
  const auto& [assets, scene, targets, settings] = request;
  // Each image is read for its hash; the cards not built yet in this process are prepared together,
  // so the database file is read once however many cards it holds.
  std::vector<std::optional<CardKey>> keys;
  std::vector<std::string> wanted;
  std::map<std::string, std::string> refused;
  for (const SceneCard& t : targets) {
    try {
      keys.emplace_back(CardKey{t.imageName, StampCardImage(t.imageName, CardImagePath(assets, scene, t.imageName)).hash});
      if (!isBuilt(*keys.back())) wanted.push_back(t.imageName);
    } catch (const CardImageError& e) {
      keys.emplace_back();
      refused[t.imageName] = e.what();
    }
  }
  {
    BuiltCards& built = builtCards();
    const std::lock_guard lock(built.mutex);
    auto untold = built.untold.extract(std::pair{assets, scene});
    if (untold) notes.insert(notes.end(), untold.mapped().begin(), untold.mapped().end());
  }
  refused.merge(buildMissing(assets, scene, wanted, notes));
  SceneCards out;
  out.settings = settings;
  BuiltCards& built = builtCards();
  const std::lock_guard lock(built.mutex);
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const auto found = keys[i] ? built.features.find(*keys[i]) : built.features.end();
    if (found == built.features.end()) {
      notes.push_back({true, "camera: " + refused[targets[i].imageName] + "; the card is left out"});
      continue;
    }
    out.features.push_back(found->second);
    // Kept from another folder, perhaps: the image is read again from this scene's.
    out.features.back().imageFile = CardImagePath(assets, scene, targets[i].imageName);
    out.targets.push_back(targets[i]);
  }
  return out;
}

std::vector<std::string> BuildCardsAhead(const std::filesystem::path& assetsDir, const std::string& scene,
                                         const std::vector<std::string>& imageNames) {
  std::vector<std::string> ready, wanted;
  for (const std::string& name : imageNames) try {
      if (isBuilt({name, StampCardImage(name, CardImagePath(assetsDir, scene, name)).hash}))
        ready.push_back(name);
      else
        wanted.push_back(name);
    } catch (const CardImageError&) {
      // Refused again, and told, when the scene's cards are built.
    }
  std::vector<CardsNote> notes;
  const auto refused = buildMissing(assetsDir, scene, wanted, notes);
  for (const std::string& name : wanted)
    if (!refused.contains(name)) ready.push_back(name);
  if (notes.empty()) return ready;
  BuiltCards& built = builtCards();
  const std::lock_guard lock(built.mutex);
  auto& untold = built.untold[{assetsDir, scene}];
  untold.insert(untold.end(), notes.begin(), notes.end());
  return ready;
}

void TellNotes(Host& host, const std::vector<CardsNote>& notes) {
  for (const CardsNote& note : notes) note.error ? host.log().error(note.text) : host.log().info(note.text);
}

SceneCards PrepareSceneCards(Host& host, const std::vector<SceneCard>& targets) {
  std::vector<CardsNote> notes;
  SceneCards cards = BuildSceneCards(GatherSceneCards(host, targets), notes);
  TellNotes(host, notes);
  return cards;
}

}  // namespace fc::host
