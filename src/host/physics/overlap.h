#pragma once
// Collider volumes in world space and the test of whether two of them overlap, for the trigger
// contacts of the physics service (overlap.cpp).
#include <array>
#include <optional>

#include <glm/glm.hpp>

#include "platform/physics.h"

namespace fc::host {

// A ball, or a block: the parallelepiped spanned by three half-edge vectors about a centre,
// which may run on without end along some of them (the unbounded sides of a plane).
struct Volume {
  enum class Kind { Ball, Block };
  Kind kind = Kind::Ball;
  glm::dvec3 centre{0, 0, 0};
  double radius = 0;                 // ball
  std::array<glm::dvec3, 3> half{};  // block; a unit direction where unbounded
  std::array<bool, 3> unbounded{false, false, false};
};

// The collider's volume as its object's world transform places it; none when the object is
// scaled to nothing or the shape is flat on more than one axis. Planes (and boxes flat on one
// axis) get a thin skin so that they have a volume to overlap.
std::optional<Volume> WorldVolume(const Collider& collider);

// Closed volumes: touching counts as overlapping.
bool Overlap(const Volume& a, const Volume& b);

}  // namespace fc::host
