#include "props/stand_upright.h"

#include <cmath>

#include "platform/physics.h"

namespace fc {

void StandUpright::OnFrame() {
  const Camera* camera = MainCamera();
  if (!camera) return;
  const GameObject self = gameObject();
  const Vec3 toCamera = camera->gameObject().position() - self.position();
  // Straight above or below, the camera gives no way to face: the last rotation stays.
  if (std::hypot(toCamera.x, toCamera.z) < 1e-6f) return;
  const float facing = std::atan2(toCamera.x, toCamera.z) + glm::radians(static_cast<float>(heading));
  self.setRotation(glm::angleAxis(facing, Vec3{0, 1, 0}));
}

void StandUpright::Describe(Schema& s) { s.field("heading", heading); }

}  // namespace fc
