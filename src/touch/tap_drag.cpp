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

void DragState::dump(StateWriter& out, const Component& owner) const {
  out.write("drags", static_cast<double>(owner.runningTasks()));
  out.write("grabOffset", offset);
}

Task TapDrag(GameObject dragged, DragState& s, std::size_t touchesNeeded) {
  if (TouchCount() < touchesNeeded) co_return;
  Camera* camera = cameraFor(dragged);
  if (!camera) co_return;
  s.targetScreenSpace = camera->worldToScreen(dragged.position());
  s.mouseScreenSpace = Vec3(PointerPosition(), s.targetScreenSpace.z);
  s.offset = dragged.position() - camera->screenToWorld(s.mouseScreenSpace);
  while (PointerHeld()) {
    camera = cameraFor(dragged);
    if (!camera) co_return;
    s.mouseScreenSpace = Vec3(PointerPosition(), s.targetScreenSpace.z);
    s.targetWorldSpace = camera->screenToWorld(s.mouseScreenSpace) + s.offset;
    dragged.setPosition(s.targetWorldSpace);
    co_await NextPhysicsStep{};
  }
}

}  // namespace fc
