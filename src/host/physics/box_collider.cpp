// The box collider: stands in for the engine's box volume, an axis-aligned box of `size` about
// the centre in its object's local space, so it turns and stretches with the object.
// Limits: tested with the slab method; a ray grazing an edge counts as a hit.
// Depends on: the collider base (collider.cpp).
#include <algorithm>
#include <cmath>
#include <limits>

#include "host/physics/collider_space.h"
#include "platform/physics.h"

namespace fc {

std::optional<float> BoxCollider::intersect(const Ray& ray) const {
  Vec3 origin, direction;
  if (!host::RayInObjectSpace(*this, ray, origin, direction)) return std::nullopt;
  Vec3 low = center() - size_ / 2.0f, high = center() + size_ / 2.0f;
  float enter = -std::numeric_limits<float>::infinity(), leave = std::numeric_limits<float>::infinity();
  for (int axis = 0; axis < 3; ++axis) {
    if (direction[axis] == 0) {
      if (origin[axis] < low[axis] || origin[axis] > high[axis]) return std::nullopt;
      continue;
    }
    float a = (low[axis] - origin[axis]) / direction[axis], b = (high[axis] - origin[axis]) / direction[axis];
    enter = std::max(enter, std::min(a, b));
    leave = std::min(leave, std::max(a, b));
  }
  if (enter > leave || enter < 0) return std::nullopt;
  return enter;
}

void BoxCollider::OnCreate() {
  for (int axis = 0; axis < 3; ++axis) host::CheckNotNegative(*this, size_[axis], "size");
  Collider::OnCreate();
}

void BoxCollider::Describe(Schema& schema) {
  Collider::Describe(schema);
  schema.field("size", size_);
}

void BoxCollider::DumpState(StateWriter& out) const {
  Collider::DumpState(out);
  out.write("size", size_);
}

}  // namespace fc
