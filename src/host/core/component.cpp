// The component base's host side (see component_state.h): its bookkeeping made and ended with
// the component, and the base moments that mark a moment as unwanted.
#include <new>

#include "host/core/component_state.h"

namespace fc {

using host::ComponentAccess;
using host::ComponentState;

Component::Component() { new (ComponentAccess::storage(*this)) ComponentState(); }
Component::~Component() { ComponentAccess::state(*this).~ComponentState(); }

const std::string& Component::typeName() const noexcept { return ComponentAccess::state(*this).typeName; }

void Component::OnFrame() { ComponentAccess::wantsFrame(*this) = false; }
void Component::OnAfterPhysics() { ComponentAccess::wantsPhysics(*this) = false; }

}  // namespace fc
