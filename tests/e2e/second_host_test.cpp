// A second host in one process starts as a fresh process would: the demo's scripts, each run twice
// in one process, leave the same dump and log both times, though they change the system's
// process-wide state (the chosen language, the card record, the players, the weather prop and
// the last photo).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/session/dump.h"
#include "host/session/script.h"
#include "support/test_host.h"

namespace fc {
namespace {

struct Outcome {
  std::string dumpAtStart;  // the scene as loaded, before its first frame
  std::string dumpAtEnd;
  std::vector<std::string> log;
};

// One run of a demo script on its scene in a fresh host, with the demo's packs in the device.
Outcome RunDemoScript(const std::string& scene, const std::string& script) {
  testing::TestHost t({FLASHCARDS_ASSETS_DIR, {}});
  const std::filesystem::path language = t.deviceDir() / ("data/data/" + t.config().appId + "/files/Language");
  std::filesystem::create_directories(language);
  std::filesystem::copy(t.assets() / "packs", language, std::filesystem::copy_options::recursive);
  t.loadScene(scene);
  const std::string atStart = host::DumpScenes(t.host(), true);
  testing::TempDir frames;  // where the scripts' frame lines write
  host::ScriptRun run(t.host(), {frames.path()});
  host::RunScript(run, host::LoadScript(t.assets() / script));
  EXPECT_EQ(run.failures(), 0) << script;
  return {atStart, host::DumpScenes(t.host(), true), t.logTexts()};
}

TEST(SecondHost, EachDemoScriptLeavesTheSameDumpAndLogWhenRunAgainInOneProcess) {
  const std::pair<const char*, const char*> runs[] = {
      {"Cards", "cards.script"}, {"Weather", "weather.script"}, {"Photo", "photo.script"}};
  for (const auto& [scene, script] : runs) {
    SCOPED_TRACE(script);
    const Outcome first = RunDemoScript(scene, script);
    const Outcome second = RunDemoScript(scene, script);
    EXPECT_EQ(first.dumpAtStart, second.dumpAtStart);
    EXPECT_EQ(first.log, second.log);
    EXPECT_EQ(first.dumpAtEnd, second.dumpAtEnd);
  }
}

}  // namespace
}  // namespace fc
