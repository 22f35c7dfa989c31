// What every collider shape shares: the centre offset, the trigger flag, membership of the
// physics service and the move of a ray into the object's local space, where each shape tests
// itself; also how scene files write the shapes' vectors.
// Limits: a shape sees its object's full local-to-world transform, so a box under a sheared
// parent stays exact, but an object scaled to nothing on an axis is never hit.
// Depends on: the world's transforms, the physics service, the log.
#include <charconv>
#include <cmath>

#include "host/loop/host.h"
#include "host/loop/log.h"
#include "host/physics/collider_space.h"
#include "host/physics/physics_world.h"
#include "host/world/world.h"
#include "platform/physics.h"

namespace fc {
namespace {

bool numbers(const SceneValue& v, std::size_t count, float* out) {
  const auto* items = std::get_if<std::vector<std::string>>(&v);
  if (!items || items->size() != count) return false;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& text = (*items)[i];
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out[i]);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(out[i])) return false;
  }
  return true;
}

}  // namespace

bool SceneCodec<Vec2>::decode(const SceneValue& v, const SceneContext&, Vec2& out, std::string& e) {
  float n[2];
  if (!numbers(v, 2, n)) {
    e = "expected [x, y]";
    return false;
  }
  out = {n[0], n[1]};
  return true;
}

bool SceneCodec<Vec3>::decode(const SceneValue& v, const SceneContext&, Vec3& out, std::string& e) {
  float n[3];
  if (!numbers(v, 3, n)) {
    e = "expected [x, y, z]";
    return false;
  }
  out = {n[0], n[1], n[2]};
  return true;
}

Vec3 Collider::worldCenter() const { return gameObject().transformPoint(center_); }

}  // namespace fc

namespace fc::host {

bool RayInObjectSpace(const Collider& collider, const Ray& ray, Vec3& origin, Vec3& direction) {
  glm::mat4 toWorld = Host::current().world().localToWorld(collider.gameObject());
  if (std::abs(glm::determinant(toWorld)) < 1e-12f) return false;
  glm::mat4 toObject = glm::inverse(toWorld);
  origin = Vec3(toObject * glm::vec4(ray.origin, 1));
  direction = Vec3(toObject * glm::vec4(ray.direction, 0));
  return true;
}

void CheckNotNegative(const Component& owner, float& value, const char* what) {
  if (value >= 0) return;
  Host::current().log().error(owner.typeName() + " on " + owner.gameObject().name() + ": the " + what +
                              " must not be negative, not " + FormatNumber(value));
  value = -value;
}

}  // namespace fc::host

namespace fc {

void Collider::OnCreate() { host::Host::current().service<host::PhysicsWorld>().add(*this); }

Collider::~Collider() {
  if (!host::Host::exists()) return;  // removing one never added is a no-op
  if (auto* physics = host::Host::current().findService<host::PhysicsWorld>()) physics->remove(*this);
}

void Collider::Describe(Schema& schema) {
  schema.field("center", center_);
  schema.field("trigger", trigger_);
}

void Collider::DumpState(StateWriter& out) const {
  out.write("center", center_);
  out.write("worldCenter", worldCenter());
  out.write("trigger", trigger_);
}

}  // namespace fc
