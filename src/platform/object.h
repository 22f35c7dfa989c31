#pragma once
// Scene objects as the system sees them: a GameObject is a generation handle of one object
// (identity, hierarchy, transform, components). Destroys are deferred to the frame's destruction
// pass, or run after a delay (cancellable).
//
// Every call here is made on the main thread. A handle never dangles: once its object is
// destroyed it tests false and every accessor acts on nothing (reads give defaults).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace fc {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;

class Component;

class GameObject {
 public:
  GameObject() = default;
  GameObject(std::uint32_t index, std::uint32_t generation) : index_(index), generation_(generation) {}

  [[nodiscard]] bool alive() const noexcept;  // set and not destroyed
  explicit operator bool() const noexcept { return alive(); }
  bool operator==(const GameObject&) const = default;
  std::uint32_t index() const noexcept { return index_; }
  std::uint32_t generation() const noexcept { return generation_; }

  const std::string& name() const;  // "" when absent
  void setName(std::string name) const;
  const std::string& tag() const;
  void setTag(std::string tag) const;

  bool activeSelf() const;            // the object's own flag
  bool activeInHierarchy() const;     // own flag and every ancestor's
  void setActive(bool active) const;  // shown objects get enabled/disabled moments

  GameObject parent() const;
  void setParent(GameObject parent, bool keepWorldPose = true) const;  // absent parent: scene root
  std::vector<GameObject> children() const;                            // in order
  std::size_t childCount() const;
  GameObject child(std::size_t index) const;  // absent when out of range

  Vec3 localPosition() const;
  void setLocalPosition(Vec3 position) const;
  Quat localRotation() const;
  void setLocalRotation(Quat rotation) const;
  Vec3 localEulerAngles() const;  // degrees; about z, then x, then y
  void setLocalEulerAngles(Vec3 degrees) const;
  Vec3 localScale() const;
  void setLocalScale(Vec3 scale) const;
  Vec3 position() const;  // world
  void setPosition(Vec3 position) const;
  Quat rotation() const;  // world
  void setRotation(Quat rotation) const;
  Vec3 lossyScale() const;                           // world scale, ignoring shear
  Vec3 forward() const;                              // world +z of the object
  void rotateLocal(Vec3 axis, float degrees) const;  // about the object's own local axis
  void lookAt(Vec3 worldTarget) const;               // forward toward target, world up kept
  Vec3 transformPoint(Vec3 local) const;             // local point to world

  void surviveSceneLoads() const;  // kept when scenes are replaced

  std::vector<Component*> components() const;
  template <class T>
  T* getComponent() const;  // first component of type T
  template <class T>
  T* addComponent() const;  // creation moment runs at once

 private:
  Component* attach(std::unique_ptr<Component> component, const std::type_info& type) const;
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;
};

GameObject CreateObject(std::string name);     // empty object in the active scene
GameObject FindObject(std::string_view name);  // first active object of that name
void Destroy(GameObject object);               // in the frame's next destruction pass

// A destroy scheduled after a delay; the earliest due schedule on an object wins.
class ScheduledDestroy {
 public:
  ScheduledDestroy() = default;
  explicit ScheduledDestroy(std::uint64_t id) : id_(id) {}
  void cancel() const;
  void moveTo(double secondsFromNow) const;
  bool pending() const;

 private:
  std::uint64_t id_ = 0;
};
ScheduledDestroy DestroyAfter(GameObject object, double seconds);

}  // namespace fc
