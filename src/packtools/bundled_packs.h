#pragma once
// The language packs bundled with an assets folder, served in the same process: every language
// folder under the assets' packs/ is built into a pack, and the packs are served on a free port
// of 127.0.0.1. `run` and `play` point the app at it when no real pack server is named, and the
// demo uses it for its tour, so picking a language works on a fresh machine with no setup.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "packtools/pack_server.h"

namespace fc::host {

class BundledPacks {
 public:
  // Packs each folder of `sources` into `outDir` (a fresh temporary folder, removed again at the
  // end, when none is given) and starts serving them. Throws std::runtime_error when a pack
  // cannot be built or the server cannot listen.
  explicit BundledPacks(const std::filesystem::path& sources, std::filesystem::path outDir = {});
  ~BundledPacks();  // stops serving; removes a temporary folder
  BundledPacks(const BundledPacks&) = delete;
  BundledPacks& operator=(const BundledPacks&) = delete;

  std::string baseAddress() const { return server_->baseAddress(); }
  const std::vector<std::string>& keys() const { return keys_; }  // in name order
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  bool temporary_ = false;
  std::vector<std::string> keys_;
  std::unique_ptr<PackServer> server_;
};

// Whether `sources` holds any language folder to bundle.
bool HasBundledPacks(const std::filesystem::path& sources);

}  // namespace fc::host
