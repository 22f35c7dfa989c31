// The phone around the app (platform/android.h) on the simulated phone.
// Stands in for the running platform, the system browser and the app's exit: the platform comes
// from the host's settings; the browser only records and logs the address, it opens nothing; a
// quit ends the run after the current frame. Depends on the running Host.
#include "platform/android.h"

#include <string>

#include "host/loop/host.h"
#include "host/loop/log.h"

namespace fc {

RuntimePlatform CurrentPlatform() { return host::Host::current().config().platform; }

void OpenUrl(std::string_view url) {
  auto& host = host::Host::current();
  host.log().info("open url: " + std::string(url));
  host.recordOpenedUrl(std::string(url));
}

void QuitApp() { host::Host::current().requestQuit(); }

}  // namespace fc
