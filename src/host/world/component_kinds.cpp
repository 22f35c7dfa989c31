// Lists of components by kind (see component_kinds.h).
#include "host/world/component_kinds.h"

#include <algorithm>

namespace fc::host {

// A later call with a new test can grow kinds_ and move its lists, so don't hold the returned
// reference across one.
const std::vector<std::size_t>& ComponentKinds::members(Test test, const std::vector<Component*>& components) {
  for (const Kind& kind : kinds_)
    if (kind.test == test) return kind.at;
  Kind& kind = kinds_.emplace_back(Kind{test, {}});
  for (std::size_t i = 0; i < components.size(); ++i)
    if (components[i] && test(*components[i])) kind.at.push_back(i);
  return kind.at;
}

void ComponentKinds::attached(const Component& c, std::size_t index) {
  for (Kind& kind : kinds_)
    if (kind.test(c)) kind.at.push_back(index);
}

void ComponentKinds::compacted(const std::vector<std::size_t>& moved) {
  for (Kind& kind : kinds_) {
    // Gone entries leave first, or the next loop would store kGone as an index. With moved {0,
    // kGone, 1}, the list {0, 1, 2} becomes {0, 1}.
    std::erase_if(kind.at, [&](std::size_t i) { return moved[i] == kGone; });
    for (std::size_t& i : kind.at) i = moved[i];
  }
}

}  // namespace fc::host
