#pragma once
// The cards of a scene as the recogniser needs them: the live card targets (one per image name),
// their features (from the scene's card database where fresh, else built from the images, and
// kept for the rest of the process), and the scene's found/lost settings. Preparing them reads
// and works on every card image (about half a second for the demo's ten), so it is split: what
// the world and the scenes say is gathered on the main thread (SceneCardsRequest), the features
// are built on any thread (BuildSceneCards) and what that found is told in the log afterwards.
#include <filesystem>
#include <string>
#include <vector>

#include "host/recognition/recogniser.h"
#include "platform/object.h"

namespace fc::host {

struct CardFeatures;  // card_features.h

class Host;
class World;

struct SceneCard {
  std::string imageName, objectName;
  double width = 1;          // scene units
  double printedWidth = 60;  // millimetres
  GameObject object;
  // Further card targets of the same image: each follows the one printed card too.
  struct Sharer {
    std::string objectName;
    double width = 1;
    GameObject object;
  };
  std::vector<Sharer> sharers;
};

struct SceneCards {
  std::vector<SceneCard> targets;      // the cards that can be recognised, in the recogniser's order
  std::vector<CardFeatures> features;  // one per target
  RecogniserSettings settings;

  // Made where the features are known (scene_cards.cpp), so holders need not know them.
  SceneCards();
  ~SceneCards();
  SceneCards(SceneCards&&) noexcept;
  SceneCards& operator=(SceneCards&&) noexcept;
};

// The live card targets with an image name, one per image: a second target of the same image is
// one of the first's sharers.
std::vector<SceneCard> LiveCardTargets(World& world);

// What building a scene's cards needs, gathered on the main thread.
struct SceneCardsRequest {
  std::filesystem::path assetsDir;
  std::string scene;
  std::vector<SceneCard> targets;
  RecogniserSettings settings;  // the live scene's CardTracking
};
SceneCardsRequest GatherSceneCards(Host& host, std::vector<SceneCard> targets);

// A line for the host's log, told on the main thread once the cards are built.
struct CardsNote {
  bool error = false;
  std::string text;
};

// Features of the request's targets from the scene's folder, on any thread (features already
// built in this process are shared under a lock); a card whose image is refused is left out with
// one error note naming it and why.
SceneCards BuildSceneCards(const SceneCardsRequest& request, std::vector<CardsNote>& notes);

// Builds the features of the named cards of a scene that this process has not built yet, so
// BuildSceneCards finds them ready: for a scene still loading. Any thread; what it finds is told
// when the scene's cards are built. Returns the names of the cards ready.
std::vector<std::string> BuildCardsAhead(const std::filesystem::path& assetsDir, const std::string& scene,
                     const std::vector<std::string>& imageNames);

// All of it at once on the main thread, the notes told in the host's log.
SceneCards PrepareSceneCards(Host& host, const std::vector<SceneCard>& targets);
void TellNotes(Host& host, const std::vector<CardsNote>& notes);

}  // namespace fc::host
