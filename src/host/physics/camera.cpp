// The camera component: stands in for the engine's camera's screen and world conversions.
// Perspective cameras see a frustum of the vertical field of view; orthographic ones a box of
// twice the orthographic size in height. Both look along their object's +z with its +y up
// (left-handed, like the transforms), over the host's whole screen.
// Limits: nothing is drawn through it; the clip planes bound nothing but the ray's start.
// Depends on: the host's screen size, the object's world pose, the physics service.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "host/loop/host.h"
#include "host/loop/log.h"
#include "host/physics/physics_world.h"
#include "platform/physics.h"

namespace fc {
namespace {

Vec2 screenSize() {
  const auto& config = host::Host::current().config();
  return {static_cast<float>(std::max(1, config.screenWidth)), static_cast<float>(std::max(1, config.screenHeight))};
}

void refuse(const Camera& camera, const std::string& what) {
  host::Host::current().log().error("camera " + camera.gameObject().name() + ": " + what);
}

}  // namespace

void Camera::setFieldOfView(float degrees) {
  if (degrees > 0 && degrees < 180)
    fieldOfView_ = degrees;
  else
    refuse(*this, "the field of view must lie between 0 and 180 degrees, not " + FormatNumber(degrees));
}

void Camera::setClipPlanes(float nearClip, float farClip) {
  if (nearClip > 0 && farClip > nearClip) {
    near_ = nearClip;
    far_ = farClip;
  } else {
    refuse(*this, "the clip planes need 0 < near < far, not near " + FormatNumber(nearClip) + " and far " +
                      FormatNumber(farClip));
  }
}

void Camera::setOrthographicSize(float size) {
  if (size > 0)
    orthographicSize_ = size;
  else
    refuse(*this, "the orthographic size must be above 0, not " + FormatNumber(size));
}

float Camera::aspect() const {
  Vec2 size = screenSize();
  return size.x / size.y;
}

namespace {

// Half the visible width and height at a depth in front of the camera.
Vec2 HalfExtents(const Camera& camera, float depth) {
  float halfHeight =
      camera.orthographic() ? camera.orthographicSize() : depth * std::tan(glm::radians(camera.fieldOfView()) / 2);
  return {halfHeight * camera.aspect(), halfHeight};
}

}  // namespace

Vec3 Camera::worldToScreen(Vec3 world) const {
  GameObject object = gameObject();
  Vec3 local = glm::inverse(object.rotation()) * (world - object.position());
  Vec2 half = HalfExtents(*this, local.z);
  Vec2 size = screenSize();
  auto pixels = [](float along, float halfExtent, float length) {
    return halfExtent != 0 ? (along / halfExtent + 1) * length / 2 : length / 2;
  };
  return {pixels(local.x, half.x, size.x), pixels(local.y, half.y, size.y), local.z};
}

Vec3 Camera::screenToWorld(Vec3 screen) const {
  GameObject object = gameObject();
  Vec2 half = HalfExtents(*this, screen.z);
  Vec2 size = screenSize();
  Vec3 local((screen.x / size.x * 2 - 1) * half.x, (screen.y / size.y * 2 - 1) * half.y, screen.z);
  return object.position() + object.rotation() * local;
}

Ray Camera::screenPointToRay(Vec2 screen) const {
  Vec3 start = screenToWorld(Vec3(screen, near_));
  if (orthographic_) return {start, gameObject().forward()};
  return {start, glm::normalize(start - gameObject().position())};
}

void Camera::OnCreate() {
  // Scene values pass through the setters' checks; a refused one leaves the default.
  setFieldOfView(std::exchange(fieldOfView_, kDefaultFieldOfView));
  float nearClip = std::exchange(near_, kDefaultNear), farClip = std::exchange(far_, kDefaultFar);
  setClipPlanes(nearClip, farClip);
  setOrthographicSize(std::exchange(orthographicSize_, kDefaultOrthographicSize));
  host::Host::current().service<host::PhysicsWorld>().add(*this);
}

Camera::~Camera() {
  if (!host::Host::exists()) return;  // removing one never added is a no-op
  if (auto* physics = host::Host::current().findService<host::PhysicsWorld>()) physics->remove(*this);
}

void Camera::Describe(Schema& schema) {
  schema.field("fieldOfView", fieldOfView_);
  schema.field("near", near_);
  schema.field("far", far_);
  schema.field("orthographic", orthographic_);
  schema.field("orthographicSize", orthographicSize_);
}

void Camera::DumpState(StateWriter& out) const {
  out.write("orthographic", orthographic_);
  if (orthographic_)
    out.write("orthographicSize", static_cast<double>(orthographicSize_));
  else
    out.write("fieldOfView", static_cast<double>(fieldOfView_));
  out.write("near", static_cast<double>(near_));
  out.write("far", static_cast<double>(far_));
  out.write("main", MainCamera() == this);
}

}  // namespace fc
