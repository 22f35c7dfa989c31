#pragma once
// Lists of the world's components by kind (every Button, every Shape, every image control or
// text label), kept in attach order as components are attached, so a service reads the few
// components it serves instead of testing every component each frame or event. A kind is a set
// of types; its list is made the first time it is asked for, from the components then alive.
#include <cstddef>
#include <vector>

#include "platform/engine.h"

namespace fc::host {

class ComponentKinds {
 public:
  using Test = bool (*)(const Component&);
  template <class... Ts>
  static bool isOneOf(const Component& c) {
    return ((dynamic_cast<const Ts*>(&c) != nullptr) || ...);
  }

  // Indexes into `components` (the world's, in attach order; null entries are destroyed ones).
  const std::vector<std::size_t>& members(Test test, const std::vector<Component*>& components);
  void attached(const Component& c, std::size_t index);
  // The world dropped its null entries: `moved[i]` is entry i's new index, or kGone.
  void compacted(const std::vector<std::size_t>& moved);
  static constexpr std::size_t kGone = static_cast<std::size_t>(-1);

 private:
  struct Kind {
    Test test;
    std::vector<std::size_t> at;
  };
  std::vector<Kind> kinds_;
};

}  // namespace fc::host
