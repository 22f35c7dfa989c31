#pragma once
// The host's physics service: the live cameras and colliders, the main-camera look-up, ray
// casts and the tap notification (see physics_world.cpp). Reached as
// Host::current().service<PhysicsWorld>(); cameras and colliders join it at creation.
#include <vector>

#include "platform/physics.h"

namespace fc::host {

class Host;

class PhysicsWorld {
 public:
  explicit PhysicsWorld(Host& host);       // hangs the tap notification into the taps slot
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void add(Camera& camera);
  void remove(Camera& camera);
  void add(Collider& collider);
  void remove(Collider& collider);

  Camera* mainCamera() const;
  bool raycast(const Ray& ray, RaycastHit& hit) const;
  // What a press of the primary pointer at `screen` taps: the first hit of the main camera's ray.
  bool tapTarget(Vec2 screen, RaycastHit& hit) const;

 private:
  void deliverTap();

  std::vector<Camera*> cameras_;           // in creation order
  std::vector<Collider*> colliders_;       // in creation order
};

}  // namespace fc::host
