#pragma once
// The host's physics service: the live cameras and colliders, the main-camera look-up, ray
// casts, the tap notification and the trigger contacts (see physics_world.cpp and
// contacts.cpp). Reached as
// Host::current().service<PhysicsWorld>(); cameras and colliders join it at creation.
#include <vector>

#include "platform/physics.h"

namespace fc::host {

class Host;

class PhysicsWorld {
 public:
  // Hangs the tap notification into the taps slot and the trigger contacts into the physics slot.
  explicit PhysicsWorld(Host& host);
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void add(Camera& camera);
  void remove(Camera& camera);
  void add(Collider& collider);
  void remove(Collider& collider);  // its contacts end with it

  Camera* mainCamera() const;
  bool raycast(const Ray& ray, RaycastHit& hit) const;
  // What a press of the primary pointer at `screen` taps: the first hit of the main camera's ray.
  bool tapTarget(Vec2 screen, RaycastHit& hit) const;

 private:
  void deliverTap();
  void stepContacts();  // one physics step's trigger contacts

  struct Contact {    // an overlap that involves a trigger and a moving body
    Collider* first;  // made before `second`
    Collider* second;
    bool operator==(const Contact&) const = default;
  };

  std::vector<Camera*> cameras_;      // in creation order
  std::vector<Collider*> colliders_;  // in creation order
  std::vector<Contact> touching_;     // as of the last physics step
};

}  // namespace fc::host
