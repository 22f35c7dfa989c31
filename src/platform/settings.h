#pragma once
// Settings of the build that the system reads while it runs.
#include <cstdint>
#include <string>

namespace fc {

// The base address of the static file server that holds the language packs, ending with "/";
// "" when none is set (or the one set is unusable, which the host reports at start).
std::string PackServerAddress();

// What unpacking one language pack may cost: all its files together, and each file against its
// packed size (files of at most kRatioFreeBytes are not held to the ratio: tiny files pack away
// to nearly nothing and cost nothing). The defaults fit packs of tens of megabytes many times.
struct PackLimits {
  static constexpr std::uint64_t kRatioFreeBytes = std::uint64_t{1} << 20;
  std::uint64_t maxUnpackedBytes = std::uint64_t{512} << 20;
  double maxExpansionRatio = 200;
};
PackLimits PackInstallLimits();

}  // namespace fc
