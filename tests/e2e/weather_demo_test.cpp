// The weather, snap-back and panel demo, run by the built command on the bundled assets as a
// person would: its buttons worked by the script's click lines, checked in its dumps and log.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/scenes/scene_file.h"
#include "support/dump_json.h"
#include "support/flashcards_command.h"
#include "support/test_host.h"

namespace fc {
namespace {

using nlohmann::json;

// The tests read a null result as "no such object", so dereference it only where the object is
// known to be in the dump.
const json* Find(const json& dump, const std::string& path) { return testing::FindInDump(dump, path); }

// Reads the object's own "active" flag. A path that is not in the dump counts as not shown, so
// expecting false also passes for an object that is gone.
bool Shown(const json& dump, const std::string& path) {
  const json* o = Find(dump, path);
  return o && (*o)["active"].get<bool>();
}

class WeatherDemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const testing::CommandOutcome o = testing::RunFlashcards(
        dir, "run '" FLASHCARDS_ASSETS_DIR "/weather.script' --scene Weather --log log.txt --dump final.json");
    // A fatal failure here keeps the test body from running on dumps that were never made.
    ASSERT_EQ(o.code, 0) << o.err;
    std::istringstream lines(o.out);
    // The command prints each dump as one line of JSON, so every line is parsed as a document of
    // its own.
    for (std::string line; std::getline(lines, line);) dumps.push_back(json::parse(line));
    // The tests index dumps[0] and dumps[1] without a check, so the count has to be settled first.
    ASSERT_EQ(dumps.size(), 2u);
    final = json::parse(host::ReadTextFile(dir / "final.json"));
  }

  testing::TempDir dir;
  std::vector<json> dumps;  // after the card was lost, after the drag
  json final;
};

TEST_F(WeatherDemoTest, TheButtonsPlaceWeatherSnapThePropBackAndSwitchThePanels) {
  const std::string log = host::ReadTextFile(dir / "log.txt");
  // One search string holds all three entries, so they must stand next to each other in this
  // order.
  EXPECT_NE(
      log.find(
          "1\tinfo\tscreenHeight = 1920\n1\tinfo\tcameraWidth = 5.625\n1\tinfo\tnew orthographicSize = 5.688889\n"),
      std::string::npos)
      << log;
  // The tabs on both sides match the level column alone; a message that merely contains the word
  // passes.
  EXPECT_EQ(log.find("\terror\t"), std::string::npos) << log;

  // Rain replaced snow; the card, seen and lost, left the stand-by picture shown.
  EXPECT_TRUE(Find(dumps[0], "Sky/yu"));
  EXPECT_FALSE(Find(dumps[0], "Sky/xue"));
  EXPECT_TRUE(Shown(dumps[0], "Canvas/StandBy"));
  EXPECT_GT((*Find(dumps[1], "Stage/Balloon"))["localPosition"][0].get<double>(), 1.0) << "dragged to the right";
  EXPECT_FALSE(Shown(dumps[1], "Canvas/StandBy")) << "the card is tracked again";

  const json& balloon = *Find(final, "Stage/Balloon");
  // These comparisons are exact: the balloon must be put back on its values, not just near them.
  EXPECT_EQ(balloon["localPosition"], json::parse("[0.0, 0.012, 0.0]"));
  EXPECT_EQ(balloon["localRotation"], json::parse("[0.0, 0.0, 0.0]"));
  EXPECT_EQ(balloon["localScale"], json::parse("[1.0, 1.0, 1.0]"));

  // Each flag is checked apart from its parent's: Page1 is expected on although Canvas/Help, which
  // holds it, is off.
  const std::pair<const char*, bool> panels[] = {
      {"Canvas/Help", false},       {"Canvas/Help/Page0", false}, {"Canvas/Help/Page1", true},
      {"Canvas/Help/Page2", false}, {"Canvas/VR/VRGame", false},  {"Canvas/VR/VrPlan", false},
      {"Canvas/VR/VrPlane", false}, {"Canvas/VR/ARPlane", true},  {"Canvas/Picture", false}};
  for (const auto& [path, shown] : panels) EXPECT_EQ(Shown(final, path), shown) << path;

  EXPECT_FALSE(Find(final, "Sky/yu"));
  EXPECT_FALSE(Find(final, "qing")) << "not at the scene's top, where its template would leave it";
  const json* sun = Find(final, "Sky/qing");
  ASSERT_TRUE(sun) << "no card is tracked in this scene: the sun stands in the sky above the tips";
  // The position is local, so zeros mean that it sits exactly on its parent, Sky.
  EXPECT_EQ((*sun)["localPosition"], json::parse("[0.0, 0.0, 0.0]"));
  EXPECT_EQ((*Find(final, "MusicPlayer"))["components"][0]["state"]["clip"], "qing01");
}

}  // namespace
}  // namespace fc
