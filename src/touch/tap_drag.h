#pragma once
// The tap-drag routine that the turn-and-scale and the drag components share: the tapped
// object follows the primary pointer in the plane at the distance in front of the main camera
// that it had when the drag began, keeping the offset between the grab point and itself.
#include <cstddef>

#include "platform/engine.h"

namespace fc {

// The component's own drag fields, which the routine reads and writes.
struct TapDragFields {
  Vec3& targetScreenSpace;                 // the object in screen space when the drag began
  Vec3& targetWorldSpace;                  // the last world position the drag gave it
  GameObject& trans;                       // the object moved
  Vec3& mouseScreenSpace;                  // the pointer at the drag's depth
  Vec3& offset;                            // object minus the pointer's world point, from the start
};

// Ends at once when fewer than `touchesNeeded` touches are on the screen. Otherwise the first
// move happens before this returns to the tap, then one after each physics step, until a step
// finds the pointer released; the release test comes before each move. Without a main camera
// the drag ends with an error line.
Task TapDrag(TapDragFields fields, std::size_t touchesNeeded);

}  // namespace fc
