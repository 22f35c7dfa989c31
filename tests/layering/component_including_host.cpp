// A component that reaches into the host: it must not compile under the component rules. The
// platform header before it resolves, so the failure is the host header's alone.
#include "host/world/world.h"
#include "platform/engine.h"

namespace fc {

class ReachesIntoTheHost : public Component {
  void OnFrame() override { (void)sizeof(host::World); }
};

}  // namespace fc
