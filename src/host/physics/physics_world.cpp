// The physics service: stands in for the engine's physics scene and its pointer picking. It
// keeps the live cameras and colliders, answers the main-camera look-up and ray casts, and at
// the taps slot of a frame in which the primary pointer was pressed tells the components of
// the object under the pointer. Trigger contacts: contacts.cpp.
// Limits: ray casts test every collider in turn (no spatial index); no gravity or collision
// response, so the physics steps move nothing by themselves.
// Depends on: the world (shown state, components), the input state (pointer), the host's slots.
#include "host/physics/physics_world.h"

#include <algorithm>

#include "host/loop/host.h"
#include "platform/input.h"

namespace fc {

// The platform's main-camera look-up and ray casts, answered by the physics service.
Camera* MainCamera() { return host::Host::current().service<host::PhysicsWorld>().mainCamera(); }

bool Raycast(const Ray& ray, RaycastHit& hit) {
  return host::Host::current().service<host::PhysicsWorld>().raycast(ray, hit);
}

}  // namespace fc

namespace fc::host {

PhysicsWorld::PhysicsWorld(Host& host) {
  host.addHook(Host::Slot::Taps, *this, [this] { deliverTap(); });
  host.addHook(Host::Slot::Physics, *this, [this] { stepContacts(); });
}

void PhysicsWorld::add(Camera& camera) {
  if (std::find(cameras_.begin(), cameras_.end(), &camera) == cameras_.end()) cameras_.push_back(&camera);
}
void PhysicsWorld::remove(Camera& camera) { std::erase(cameras_, &camera); }

void PhysicsWorld::add(Collider& collider) {
  if (std::find(colliders_.begin(), colliders_.end(), &collider) == colliders_.end()) colliders_.push_back(&collider);
}
void PhysicsWorld::remove(Collider& collider) {
  std::erase(colliders_, &collider);
  std::erase_if(touching_, [&](const Contact& c) { return c.first == &collider || c.second == &collider; });
}

Camera* PhysicsWorld::mainCamera() const {
  for (Camera* camera : cameras_) {
    GameObject object = camera->gameObject();
    if (object.activeInHierarchy() && object.tag() == Camera::kMainTag) return camera;
  }
  return nullptr;
}

bool PhysicsWorld::raycast(const Ray& ray, RaycastHit& hit) const {
  Collider* nearest = nullptr;
  float best = 0;
  for (Collider* collider : colliders_) {
    if (!collider->gameObject().activeInHierarchy()) continue;
    std::optional<float> distance = collider->intersect(ray);
    if (!distance || (nearest && *distance >= best)) continue;
    nearest = collider;
    best = *distance;
  }
  if (!nearest) return false;
  hit = {ray.at(best), best, nearest, nearest->gameObject()};
  return true;
}

bool PhysicsWorld::tapTarget(Vec2 screen, RaycastHit& hit) const {
  Camera* camera = mainCamera();
  return camera && raycast(camera->screenPointToRay(screen), hit);
}

void PhysicsWorld::deliverTap() {
  RaycastHit hit;
  if (!PointerPressed() || !tapTarget(PointerPosition(), hit)) return;
  // A component may hide or destroy the object; the ones after it then hear nothing.
  for (Component* component : hit.object.components()) {
    if (!hit.object.activeInHierarchy()) break;
    component->OnTapped();
  }
}

}  // namespace fc::host
