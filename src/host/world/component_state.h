#pragma once
// The host's bookkeeping of each component, kept in the component's opaque state bytes, and the
// host's access to it.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine.h"

namespace fc::host {

struct ComponentState {
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::string typeName;
  std::vector<Task> tasks;
  // Cleared by the base moments, so the host drops types that do not override them from its lists.
  bool wantsFrame = true;
  bool wantsPhysics = true;
  bool destroyed = false;
  // Side by side, so the frame loop asks both at once: moments go to shown components past their first frame.
  struct MomentFlags {
    bool firstFrameDone = false;
    bool shown = false;  // its object is active in the hierarchy
  } moments;
  std::size_t index = kNone;     // place in the host's component list
  std::size_t taskSlot = kNone;  // the scheduler's rank of this owner
};

// The host's access to a component's private bookkeeping.
struct ComponentAccess {
  static_assert(sizeof(ComponentState) <= Component::kHostStateBytes, "Component::kHostStateBytes is too small");
  static_assert(alignof(ComponentState) <= alignof(std::max_align_t));

  static ComponentState& state(Component& c) { return *std::launder(reinterpret_cast<ComponentState*>(c.hostState_)); }
  static const ComponentState& state(const Component& c) {
    return *std::launder(reinterpret_cast<const ComponentState*>(c.hostState_));
  }
  static void* storage(Component& c) { return c.hostState_; }
  static void bind(Component& c, GameObject object, std::string typeName) {
    c.object_ = object;
    state(c).typeName = std::move(typeName);
  }
  static std::vector<Task>& tasks(Component& c) { return state(c).tasks; }
  static bool& wantsFrame(Component& c) { return state(c).wantsFrame; }
  static bool& wantsPhysics(Component& c) { return state(c).wantsPhysics; }
  static bool& firstFrameDone(Component& c) { return state(c).moments.firstFrameDone; }
  static bool& destroyed(Component& c) { return state(c).destroyed; }
  static std::size_t& index(Component& c) { return state(c).index; }
  static bool& shown(Component& c) { return state(c).moments.shown; }
  static bool takesMoments(const Component& c) {
    using Flags = ComponentState::MomentFlags;
    static_assert(sizeof(Flags) == sizeof(std::uint16_t));
    return std::bit_cast<std::uint16_t>(state(c).moments) == std::bit_cast<std::uint16_t>(Flags{true, true});
  }
  static std::size_t& taskSlot(Component& c) { return state(c).taskSlot; }
};

}  // namespace fc::host
