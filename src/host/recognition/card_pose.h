#pragma once
// A card's pose as the recogniser gives it (the camera's frame: x right, y down, z forward, the
// card's model x along its image rows, y down them, z into the card) turned into the engine's
// terms: a card target's local frame lies in its x-z plane with the image's top towards +z and
// +y out of the printed face, and the engine's camera looks along +z with +y up.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "host/recognition/recogniser.h"

namespace fc::host {

struct EnginePose {
  glm::vec3 position;
  glm::quat rotation;
};

// What the recogniser found in a camera's own picture, as seen in that picture flipped left to
// right (`width` pixels wide), as a front camera shows it: the card stands at the mirrored place,
// its printed face still facing the camera, so its corners keep their order round the card.
CardPose MirroredPose(const CardPose& pose);
void MirrorToShown(PictureReport& report, int width);

// The card target's pose in the world, seen by a camera at `cameraPosition`/`cameraRotation`.
EnginePose CardPoseInWorld(const CardPose& pose, glm::vec3 cameraPosition, glm::quat cameraRotation);

}  // namespace fc::host
