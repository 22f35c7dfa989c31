#pragma once
// Cameras, colliders and ray casts as the system sees them.
//
//   Camera      perspective or orthographic view along its object's +z, up its +y
//   MainCamera  the first shown camera whose object is tagged "MainCamera", looked up each call
//   Collider    box, sphere and plane volumes that follow their object's world pose and scale
//   Raycast     the nearest collider a ray enters, with no distance limit
//   MovingBody  marks the objects that move (dragged props): their colliders raise trigger contacts
//
// Screen positions are pixels with the origin at the bottom left (the host's screen size);
// a screen z is the distance in front of the camera along its forward axis, in world units.
// A press of the primary pointer casts the main camera's ray through the pointer and calls
// OnTapped() on every component of the object whose collider it hits first.
// At each physics step, when a collider of a moving body begins to overlap a trigger collider
// (or a trigger collider of a moving body begins to overlap any collider), each trigger's object
// hears OnTriggerContact(other) on all its components: once, and again only after the two have
// parted. Colliders outside every moving body are static and raise nothing among themselves;
// colliders of hidden objects take no part (hiding one parts it from what it touched).
// Every call here is made on the main thread.
#include <cmath>
#include <optional>
#include <string>

#include "platform/engine.h"

namespace fc {

struct Ray {
  Vec3 origin{0, 0, 0};
  Vec3 direction{0, 0, 1};  // unit length
  Vec3 at(float distance) const { return origin + direction * distance; }
};

class Collider;

struct RaycastHit {
  Vec3 point{0, 0, 0};
  float distance = 0;  // from the ray's origin, world units
  Collider* collider = nullptr;
  GameObject object;  // the collider's object
};

// Its position and rotation place the view; its scale does not change what it sees.
class Camera : public Component {
 public:
  static constexpr const char* kMainTag = "MainCamera";

  float fieldOfView() const { return fieldOfView_; }  // vertical, degrees
  float nearClip() const { return near_; }
  float farClip() const { return far_; }
  bool orthographic() const { return orthographic_; }
  float orthographicSize() const { return orthographicSize_; }  // half the visible height
  // Out-of-range values are refused with an error line; the setting stays as it was.
  void setFieldOfView(float degrees);                 // 0 < degrees < 180
  void setClipPlanes(float nearClip, float farClip);  // 0 < near < far
  void setOrthographic(bool orthographic) { orthographic_ = orthographic; }
  void setOrthographicSize(float size);  // > 0

  // x, y in pixels and z the distance in front of the camera. A point on the camera's own
  // plane (z = 0) of a perspective camera maps to the screen's centre; one behind it mirrors.
  Vec3 worldToScreen(Vec3 world) const;
  Vec3 screenToWorld(Vec3 screen) const;    // the inverse, at depth screen.z
  Ray screenPointToRay(Vec2 screen) const;  // from the near plane, into the view
  float aspect() const;                     // screen width over height

  void OnCreate() override;
  ~Camera() override;
  void Describe(Schema& schema) override;
  void DumpState(StateWriter& out) const override;

 private:
  static constexpr float kDefaultFieldOfView = 60, kDefaultNear = 0.3f, kDefaultFar = 1000,
                         kDefaultOrthographicSize = 5;
  float fieldOfView_ = kDefaultFieldOfView;
  float near_ = kDefaultNear;
  float far_ = kDefaultFar;
  bool orthographic_ = false;
  float orthographicSize_ = kDefaultOrthographicSize;
};

Camera* MainCamera();  // null when no shown camera carries the tag

// A volume in its object's local space, offset by `center`. A trigger flag marks volumes that
// report contacts instead of blocking; ray casts and taps reach triggers too.
class Collider : public Component {
 public:
  Vec3 center() const { return center_; }
  void setCenter(Vec3 center) { center_ = center; }
  bool trigger() const { return trigger_; }
  void setTrigger(bool trigger) { trigger_ = trigger; }

  // The distance along `ray` at which it enters this volume; none when it misses, and none
  // when the ray starts inside (a volume around the eye does not hide what lies beyond).
  virtual std::optional<float> intersect(const Ray& ray) const = 0;
  Vec3 worldCenter() const;

  void OnCreate() override;
  ~Collider() override;
  void Describe(Schema& schema) override;
  void DumpState(StateWriter& out) const override;

 private:
  Vec3 center_{0, 0, 0};
  bool trigger_ = false;
};

class BoxCollider : public Collider {
 public:
  Vec3 size() const { return size_; }
  void setSize(Vec3 size) { size_ = glm::abs(size); }
  std::optional<float> intersect(const Ray& ray) const override;
  void OnCreate() override;
  void Describe(Schema& schema) override;
  void DumpState(StateWriter& out) const override;

 private:
  Vec3 size_{1, 1, 1};
};

// Stays a sphere under any scale: the radius grows with the largest axis of the world scale.
class SphereCollider : public Collider {
 public:
  float radius() const { return radius_; }
  void setRadius(float radius) { radius_ = std::abs(radius); }
  float worldRadius() const;
  std::optional<float> intersect(const Ray& ray) const override;
  void OnCreate() override;
  void Describe(Schema& schema) override;
  void DumpState(StateWriter& out) const override;

 private:
  float radius_ = 0.5f;
};

// The local x-z plane through the centre, hit from either side. Its size is the extent along
// local x and z; 0 on an axis leaves it unbounded along that axis (the default: infinite).
class PlaneCollider : public Collider {
 public:
  Vec2 size() const { return size_; }
  void setSize(Vec2 size) { size_ = glm::abs(size); }
  std::optional<float> intersect(const Ray& ray) const override;
  void OnCreate() override;
  void Describe(Schema& schema) override;
  void DumpState(StateWriter& out) const override;

 private:
  Vec2 size_{0, 0};
};

// The colliders on its object and on the objects under it (down to another MovingBody) belong to
// one body, which moves as its objects are moved; they raise no contacts among themselves.
class MovingBody : public Component {};

// The nearest hit among the colliders of shown objects; on equal distances the collider made
// first wins. False when the ray hits nothing.
bool Raycast(const Ray& ray, RaycastHit& hit);

// Scene files write vectors as lists of numbers: [x, y] and [x, y, z].
template <>
struct SceneCodec<Vec2> {
  static bool decode(const SceneValue& v, const SceneContext&, Vec2& out, std::string& e);
};
template <>
struct SceneCodec<Vec3> {
  static bool decode(const SceneValue& v, const SceneContext&, Vec3& out, std::string& e);
};

}  // namespace fc
