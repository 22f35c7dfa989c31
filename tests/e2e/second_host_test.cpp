// A second host in one process starts as a fresh process would: the demo's scripts, each run twice
// in one process, leave the same dump and log both times, though they change the system's
// process-wide state (the chosen language, the card record, the players, the weather prop and
// the last photo).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/session/dump.h"
#include "support/demo_script.h"

namespace fc {
namespace {

struct Traces {
  std::string dumpAtStart;  // the scene as loaded, before its first frame
  std::string dumpAtEnd;
  std::vector<std::string> log;
};

// One run of a demo script on its scene in a fresh host, with the demo's packs in the device.
Traces RunDemoScript(const std::string& scene, const std::string& script) {
  testing::DemoScript demo(scene, testing::DemoScript::WithPacks);
  const std::string atStart = host::DumpScenes(demo.t.host(), true);
  demo.run(script);
  return {atStart, host::DumpScenes(demo.t.host(), true), demo.t.logTexts()};
}

TEST(SecondHost, EachDemoScriptLeavesTheSameDumpAndLogWhenRunAgainInOneProcess) {
  const std::pair<const char*, const char*> runs[] = {
      {"Cards", "cards.script"}, {"Weather", "weather.script"}, {"Photo", "photo.script"}};
  for (const auto& [scene, script] : runs) {
    SCOPED_TRACE(script);
    const Traces first = RunDemoScript(scene, script);
    const Traces second = RunDemoScript(scene, script);
    EXPECT_EQ(first.dumpAtStart, second.dumpAtStart);
    EXPECT_EQ(first.log, second.log);
    EXPECT_EQ(first.dumpAtEnd, second.dumpAtEnd);
  }
}

}  // namespace
}  // namespace fc
