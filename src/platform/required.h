#pragma once
// The one convention for a scene reference that a step needs: when it is not set, the step is
// skipped and one error line names the component, its object and the reference, so a broken scene
// can be diagnosed from the log instead of silently doing nothing.
#include <string>
#include <string_view>

#include "platform/engine.h"

namespace fc {

// "<Type> on <object>: <what> is not set"
inline void LogUnset(const Component& owner, std::string_view what) {
  LogError(owner.typeName() + " on " + owner.gameObject().name() + ": " + std::string(what) + " is not set");
}

// True when `ref` is set; otherwise logs the line above and returns false.
template <class Reference>
bool Required(const Component& owner, const Reference& ref, std::string_view what) {
  if (ref) return true;
  LogUnset(owner, what);
  return false;
}

}  // namespace fc
