#pragma once
// A host over a fresh temporary assets folder and device folder, for tests that build tiny
// scenes in code (or write small scene and template files) and advance frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "host/loop/host.h"
#include "host/loop/log.h"
#include "host/loop/pacer.h"
#include "host/scenes/scenes.h"
#include "host/world/world.h"
#include "system/components.h"

namespace fc::testing {

class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    // Two random numbers in the name keep tests running in parallel out of each other's folders.
    path_ = std::filesystem::temp_directory_path() / ("flashcards-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload reports failure without throwing; an exception leaving a destructor
    // would end the whole test program.
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& rel) const { return path_ / rel; }

 private:
  std::filesystem::path path_;
};

inline void WriteFile(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  // The stream is a temporary, so the file is flushed and closed when this statement ends, ready
  // to be read.
  std::ofstream(file, std::ios::binary) << text;
}

struct TestHostOptions {
  std::string assetsFrom;  // copy this assets folder first (e.g. the demo's)
  host::HostConfig config;
};

class TestHost {
 public:
  explicit TestHost(TestHostOptions options = {}) {
    if (!options.assetsFrom.empty())
      std::filesystem::copy(options.assetsFrom, assets_.path(), std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(assets_ / "scenes");
    std::filesystem::create_directories(assets_ / "resources");
    options.config.assetsDir = assets_.path();
    // A device folder named by the caller is kept, whereas assetsDir is replaced whatever the
    // caller set.
    if (options.config.deviceDir.empty()) options.config.deviceDir = device_.path();
    options.config.logToStderr = false;
    config_ = options.config;
  }
  // The host is made on first use, so tests can write assets before it copies the shipped ones.
  host::Host& host() {
    if (!host_) {
      RegisterSystemComponents();
      host_ = std::make_unique<host::Host>(config_);
    }
    return *host_;
  }
  host::HostConfig& config() { return config_; }
  const std::filesystem::path& assets() const { return assets_.path(); }
  const std::filesystem::path& deviceDir() const { return device_.path(); }

  void writeScene(const std::string& name, const std::string& json) {
    WriteFile(assets_ / ("scenes/" + name + ".json"), json);
  }
  void writeResource(const std::string& path, const std::string& text) {
    WriteFile(assets_ / ("resources/" + path), text);
  }
  void loadScene(const std::string& name) { host().scenes().loadNow(name); }
  // Steps as the front ends do: each frame after the wait for the work due at its start, or, in
  // real time, when its time comes on the wall clock.
  void step(std::uint64_t frames = 1) {
    host::FramePacer& pacer = config_.realtime ? static_cast<host::FramePacer&>(wallClock_) : dueWork_;
    for (std::uint64_t i = 0; i < frames; ++i) pacer.step(host());
  }
  GameObject object(const std::string& path) { return host::FindByPath(host().world().allRoots(), path); }
  const std::deque<host::LogLine>& log() { return host().log().lines(); }
  bool logged(const std::string& text) { return host().log().contains(text); }
  std::vector<std::string> logTexts() {
    std::vector<std::string> out;
    for (const auto& l : log()) out.push_back(l.text);
    return out;
  }

 private:
  TempDir assets_;
  TempDir device_;
  host::HostConfig config_;
  std::unique_ptr<host::Host> host_;
  host::DueWorkPacer dueWork_;
  host::WallClockPacer wallClock_;
};

}  // namespace fc::testing
