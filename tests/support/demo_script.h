#pragma once
// One of the bundled demo scripts (or a script given as text) run on its scene in a fresh host over a copy of the bundled
// assets, as the demo runs it: what it prints (its bare dumps) kept, its frame lines written to a
// temporary folder, and, when asked, the demo's language packs installed in the device first.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/session/script.h"
#include "support/test_host.h"

namespace fc::testing {

class DemoScript {
 public:
  enum Packs { NoPacks, WithPacks };
  explicit DemoScript(const std::string& scene, Packs packs = NoPacks) : t({FLASHCARDS_ASSETS_DIR, {}}) {
    if (packs == WithPacks) {
      const std::filesystem::path language = t.deviceDir() / ("data/data/" + t.config().appId + "/files/Language");
      std::filesystem::create_directories(language);
      std::filesystem::copy(t.assets() / "packs", language, std::filesystem::copy_options::recursive);
    }
    t.loadScene(scene);
  }

  // Runs the script to its end: every line of it works and the log holds no error.
  void run(const std::string& script) {
    SCOPED_TRACE(script);
    runCommands(host::LoadScript(t.assets() / script));
  }
  // The same for a script given as text.
  void runText(const std::string& text) { runCommands(host::ParseScript(text, "test script")); }

  // The script's bare dumps, in order.
  std::vector<nlohmann::json> printedDumps() const {
    std::vector<nlohmann::json> dumps;
    std::istringstream lines(printed_.str());
    for (std::string line; std::getline(lines, line);) dumps.push_back(nlohmann::json::parse(line));
    return dumps;
  }
  std::string printed() const { return printed_.str(); }

  TestHost t;
  TempDir frames;  // where the script's frame lines write

 private:
  void runCommands(const host::Script& script) {
    host::ScriptRun run(t.host(), {frames.path(), &printed_});
    host::RunScript(run, script);
    EXPECT_EQ(run.failures(), 0);
    for (const auto& line : t.log()) EXPECT_FALSE(line.error) << line.text;
  }

  std::ostringstream printed_;
};

}  // namespace fc::testing
