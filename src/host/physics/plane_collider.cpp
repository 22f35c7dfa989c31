// The plane collider: stands in for the engine's flat ground volume, the local x-z plane
// through the centre, bounded to `size` along local x and z or unbounded where a size is 0.
// Limits: no thickness; a ray running along the plane misses it.
// Depends on: the collider base (collider.cpp).
#include <cmath>

#include "host/physics/collider_space.h"
#include "platform/physics.h"

namespace fc {

std::optional<float> PlaneCollider::intersect(const Ray& ray) const {
  Vec3 origin, direction;
  if (!host::RayInObjectSpace(*this, ray, origin, direction) || std::abs(direction.y) < 1e-9f) return std::nullopt;
  float distance = (center().y - origin.y) / direction.y;
  if (distance < 0) return std::nullopt;
  Vec3 point = origin + direction * distance;
  if (size_.x > 0 && std::abs(point.x - center().x) > size_.x / 2) return std::nullopt;
  if (size_.y > 0 && std::abs(point.z - center().z) > size_.y / 2) return std::nullopt;
  return distance;
}

void PlaneCollider::OnCreate() {
  host::CheckNotNegative(*this, size_.x, "size");
  host::CheckNotNegative(*this, size_.y, "size");
  Collider::OnCreate();
}

void PlaneCollider::Describe(Schema& schema) {
  Collider::Describe(schema);
  schema.field("size", size_);
}

void PlaneCollider::DumpState(StateWriter& out) const {
  Collider::DumpState(out);
  out.write("sizeX", static_cast<double>(size_.x));
  out.write("sizeZ", static_cast<double>(size_.y));
}

}  // namespace fc
