// The sphere collider: stands in for the engine's sphere volume, a ball about the centre whose
// radius follows the largest axis of its object's world scale, so it stays round.
// Limits: a sheared or unevenly scaled object gets the ball that covers its largest axis.
// Depends on: the collider base (collider.cpp).
#include <algorithm>
#include <cmath>

#include "host/physics/collider_space.h"
#include "platform/physics.h"

namespace fc {

float SphereCollider::worldRadius() const {
  Vec3 scale = glm::abs(gameObject().lossyScale());
  return radius_ * std::max({scale.x, scale.y, scale.z});
}

std::optional<float> SphereCollider::intersect(const Ray& ray) const {
  float r = worldRadius();
  if (r <= 0) return std::nullopt;
  Vec3 fromCentre = ray.origin - worldCenter();
  float b = glm::dot(fromCentre, ray.direction);
  float c = glm::dot(fromCentre, fromCentre) - r * r;
  float discriminant = b * b - c;
  if (discriminant < 0) return std::nullopt;
  float distance = -b - std::sqrt(discriminant);
  if (distance < 0) return std::nullopt;  // behind the origin, or the ray starts inside
  return distance;
}

void SphereCollider::OnCreate() {
  host::CheckNotNegative(*this, radius_, "radius");
  Collider::OnCreate();
}

void SphereCollider::Describe(Schema& schema) {
  Collider::Describe(schema);
  schema.field("radius", radius_);
}

void SphereCollider::DumpState(StateWriter& out) const {
  Collider::DumpState(out);
  out.write("radius", static_cast<double>(radius_));
  out.write("worldRadius", static_cast<double>(worldRadius()));
}

}  // namespace fc
