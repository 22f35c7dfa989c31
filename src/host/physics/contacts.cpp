// Trigger contacts: stands in for the physics engine's trigger events. At each physics step the
// shown colliders are paired; a pair counts when one of them is a trigger and they do not belong
// to the same body (colliders outside every moving body all count as one static body), and its
// contact begins at the first step at which their volumes overlap. Each trigger of a begun pair
// then tells its object's components, with the other collider.
// Limits: every pair is tested at every step (no broad phase); a volume that passes right
// through another between two steps never meets it; bodies move only as their objects are moved.
// Depends on: the world (shown state, hierarchy, components), the overlap tests.
#include <algorithm>

#include "host/physics/overlap.h"
#include "host/physics/physics_world.h"

namespace fc::host {
namespace {

// The nearest object at or above `object` that carries a MovingBody; absent for static colliders.
GameObject bodyOf(GameObject object) {
  for (; object; object = object.parent())
    if (object.getComponent<MovingBody>()) return object;
  return {};
}

// A handler may hide either object; the components after it then hear nothing.
void tell(Collider& trigger, Collider& other) {
  if (!trigger.trigger()) return;
  const GameObject object = trigger.gameObject();
  for (Component* component : object.components()) {
    if (!object.activeInHierarchy() || !other.gameObject().activeInHierarchy()) return;
    component->OnTriggerContact(other);
  }
}

}  // namespace

void PhysicsWorld::stepContacts() {
  struct Piece {
    Collider* collider;
    GameObject body;
    Volume volume;
  };
  std::vector<Piece> pieces;
  for (Collider* collider : colliders_) {
    if (!collider->gameObject().activeInHierarchy()) continue;
    if (std::optional<Volume> volume = WorldVolume(*collider))
      pieces.push_back({collider, bodyOf(collider->gameObject()), *volume});
  }
  std::vector<Contact> now, begun;
  for (std::size_t i = 0; i < pieces.size(); ++i)
    for (std::size_t j = i + 1; j < pieces.size(); ++j) {
      const Piece &a = pieces[i], &b = pieces[j];
      if ((!a.collider->trigger() && !b.collider->trigger()) || a.body == b.body) continue;
      if (!Overlap(a.volume, b.volume)) continue;
      const Contact contact{a.collider, b.collider};
      now.push_back(contact);
      if (std::find(touching_.begin(), touching_.end(), contact) == touching_.end()) begun.push_back(contact);
    }
  touching_ = std::move(now);
  // Told only once the step's pairs are known: handlers may add colliders or hide objects.
  for (const Contact& contact : begun) {
    tell(*contact.first, *contact.second);
    tell(*contact.second, *contact.first);
  }
}

}  // namespace fc::host
