// The shared tap-drag routine (see tap_drag.h).
#include "touch/tap_drag.h"

#include "platform/input.h"
#include "platform/physics.h"

namespace fc {
namespace {

// Looked up again at every resumption, so a change of main camera mid-drag is followed at once.
Camera* cameraFor(GameObject dragged) {
  Camera* camera = MainCamera();
  if (!camera) LogError("no main camera to drag " + dragged.name() + " with");
  return camera;
}

}  // namespace

Task TapDrag(TapDragFields f, std::size_t touchesNeeded) {
  if (TouchCount() < touchesNeeded) co_return;
  Camera* camera = cameraFor(f.trans);
  if (!camera) co_return;
  f.targetScreenSpace = camera->worldToScreen(f.trans.position());
  f.mouseScreenSpace = Vec3(PointerPosition(), f.targetScreenSpace.z);
  f.offset = f.trans.position() - camera->screenToWorld(f.mouseScreenSpace);
  while (PointerHeld()) {
    camera = cameraFor(f.trans);
    if (!camera) co_return;
    f.mouseScreenSpace = Vec3(PointerPosition(), f.targetScreenSpace.z);
    f.targetWorldSpace = camera->screenToWorld(f.mouseScreenSpace) + f.offset;
    f.trans.setPosition(f.targetWorldSpace);
    co_await NextPhysicsStep{};
  }
}

}  // namespace fc
