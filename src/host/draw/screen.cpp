// The screen's size: stands in for the phone's display metrics.
// Limits: one size for the whole run, as the host was configured (no rotation).
// Depends on: the host's configuration.
#include "platform/screen.h"
#include "host/loop/host.h"

namespace fc {

int ScreenWidth() { return host::Host::current().config().screenWidth; }
int ScreenHeight() { return host::Host::current().config().screenHeight; }

}  // namespace fc
