#pragma once
// The host the fuzz targets run each input in: a temporary assets folder holding the given
// scenes, a device folder beside it, and a fresh host over them on the virtual clock for every
// input, gone before the input ends. So an input leaves the heap as it found it, and the
// fuzzer's leak check reports only what an input really leaked.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "host/loop/host.h"
#include "host/scenes/scenes.h"
#include "system/components.h"

namespace fc::fuzz {

// Stops the run with a message: the fuzzer keeps the input that got here.
[[noreturn]] inline void Fail(const std::string& why) {
  std::fprintf(stderr, "fuzz: %s\n", why.c_str());
  std::abort();
}

class FuzzHost {
 public:
  // `scenes`: scene name to its JSON text; the first is loaded into each fresh host.
  FuzzHost(const std::string& target, std::map<std::string, std::string> scenes)
      : root_(std::filesystem::temp_directory_path() / (target + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "assets/scenes");
    for (const auto& [name, json] : scenes) std::ofstream(root_ / ("assets/scenes/" + name + ".json")) << json;
    first_ = scenes.empty() ? "" : scenes.begin()->first;
  }
  ~FuzzHost() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  FuzzHost(const FuzzHost&) = delete;
  FuzzHost& operator=(const FuzzHost&) = delete;

  // Runs `input` on a fresh host showing the first scene, over an empty device folder.
  template <class Input>
  void run(Input&& input) {
    std::filesystem::remove_all(root_ / "device");
    host::HostConfig config;
    config.assetsDir = root_ / "assets";
    config.deviceDir = root_ / "device";
    config.logToStderr = false;
    config.waitLimitSeconds = 1;  // an input that stalls background work costs a second, not ten
    RegisterSystemComponents();
    host::Host host(config);
    if (!first_.empty()) host.scenes().loadNow(first_);
    input(host);
  }

 private:
  std::filesystem::path root_;
  std::string first_;
};

}  // namespace fc::fuzz
