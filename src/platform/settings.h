#pragma once
// Settings of the build that the system reads while it runs.
#include <string>

namespace fc {

// The base address of the static file server that holds the language packs, ending with "/";
// "" when none is set (or the one set is unusable, which the host reports at start).
std::string PackServerAddress();

}  // namespace fc
