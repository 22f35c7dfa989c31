#pragma once
// A card target that a scene lists in a component's field (the components that follow, name or
// wait for cards): the object's CardTarget, or null with one error line naming the component and
// the object, so a list with a stray entry is diagnosed from the log.
#include <string>

#include "platform/engine.h"
#include "platform/tracking.h"

namespace fc {

inline CardTarget* ListedTarget(const Component& owner, GameObject object) {
  auto* target = object.getComponent<CardTarget>();
  if (!target)
    LogError(owner.typeName() + " on " + owner.gameObject().name() + ": " + (object ? object.name() : "a target") +
             " has no card target");
  return target;
}

}  // namespace fc
