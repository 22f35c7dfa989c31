// The registered resets of the system's process-wide state (platform/static_state.h), run by
// every new host before anything else.
#include <algorithm>
#include <vector>

#include "host/loop/host.h"
#include "platform/static_state.h"

namespace fc {
namespace {
std::vector<StaticReset>& resets() {
  static std::vector<StaticReset> registered;
  return registered;
}
}  // namespace

void RegisterStaticReset(StaticReset reset) {
  auto& all = resets();
  if (reset && std::find(all.begin(), all.end(), reset) == all.end()) all.push_back(reset);
}

namespace host {
void ResetStaticState() {
  for (StaticReset reset : resets()) reset();
}
}  // namespace host

}  // namespace fc
