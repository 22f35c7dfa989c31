// The component base's host side (see component_state.h): its bookkeeping made and ended with
// the component, and the base moments that mark a moment as unwanted.
#include <new>

#include "host/loop/host.h"
#include "host/world/component_state.h"
#include "host/world/world.h"

namespace fc {

using host::ComponentAccess;
using host::ComponentState;

Component::Component() { new (ComponentAccess::storage(*this)) ComponentState(); }
Component::~Component() { ComponentAccess::state(*this).~ComponentState(); }

const std::string& Component::typeName() const noexcept { return ComponentAccess::state(*this).typeName; }

namespace {
// The host's walk reads nothing back after a moment: the base marks its lists for a rebuild.
void unwanted(bool& wants) {
  wants = false;
  if (host::Host::exists()) host::Host::current().world().listsChanged();
}
}  // namespace

void Component::OnFrame() { unwanted(ComponentAccess::wantsFrame(*this)); }
void Component::OnAfterPhysics() { unwanted(ComponentAccess::wantsPhysics(*this)); }

}  // namespace fc
