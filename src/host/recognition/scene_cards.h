#pragma once
// The cards of a scene as the recogniser needs them: the live card targets (one per image name),
// their features (from the scene's card database where fresh, else built from the images, and
// kept for the rest of the process), and the scene's found/lost settings.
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

// Features of `targets` from the active scene's folder; a card whose image is refused is left
// out with one error line in the host's log naming it and why.
SceneCards PrepareSceneCards(Host& host, const std::vector<SceneCard>& targets);

}  // namespace fc::host
