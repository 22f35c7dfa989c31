#pragma once
// The tap-drag routine that the turn-and-scale and the drag components share: the tapped
// object follows the primary pointer in the plane at the distance in front of the main camera
// that it had when the drag began, keeping the offset between the grab point and itself.
#include <cstddef>

#include "platform/engine.h"

namespace fc {

// A dragged component's drag state, which the routine reads and writes.
struct DragState {
  Vec3 targetScreenSpace{0, 0, 0};  // the object in screen space when the drag began
  Vec3 targetWorldSpace{0, 0, 0};   // the last world position the drag gave it
  Vec3 mouseScreenSpace{0, 0, 0};   // the pointer at the drag's depth
  Vec3 offset{0, 0, 0};             // object minus the pointer's world point, from the start

  // The dump's view: how many drags run on `owner` and the grab offset.
  void dump(StateWriter& out, const Component& owner) const;
};

// Moves `dragged`. Ends at once when fewer than `touchesNeeded` touches are on the screen.
// Otherwise the first move happens before this returns to the tap, then one after each physics
// step, until a step finds the pointer released; the release test comes before each move.
// Without a main camera the drag ends with an error line. `state` must outlive the task (the
// component that owns both keeps it).
Task TapDrag(GameObject dragged, DragState& state, std::size_t touchesNeeded);

// A component whose object follows the finger from each tap on its collider until the primary
// pointer is released.
class TapDragged : public Component {
 public:
  void OnTapped() override { StartTask(TapDrag(gameObject(), drag_, 0)); }
  void DumpState(StateWriter& out) const override { drag_.dump(out, *this); }

 private:
  DragState drag_;
};

}  // namespace fc
