// The animal demo: its script, run on its scene, walks the cat to a tapped point, switches to the
// dog, feeds it the apple by a drag, and looks a card up in the shipped catalogue; food dragged
// onto an animal is eaten when it touches the animal, not before.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/demo_script.h"
#include "support/dump_json.h"

namespace fc {
namespace {

using nlohmann::json;

const json* Find(const json& dump, const std::string& path) { return testing::FindInDump(dump, path); }

const json& State(const json& dump, const std::string& path, const std::string& type) {
  static const json none;
  const json* o = Find(dump, path);
  if (!o) return none;
  for (const json& c : (*o)["components"])
    if (c["type"] == type) return c["state"];
  return none;
}

float Distance(const json& position, float x, float z) {
  return std::hypot(position[0].get<float>() - x, position[2].get<float>() - z);
}

TEST(AnimalsDemo, TheScriptWalksSwitchesFeedsAndLooksUpTheCatalogue) {
  testing::DemoScript demo("Animals");
  demo.run("animals.script");
  const std::vector<json> dumps = demo.printedDumps();
  ASSERT_EQ(dumps.size(), 5u);

  // Walking to (2, 0, 3), then standing there.
  EXPECT_EQ(State(dumps[0], "Animals/cat", "StateAnimator")["Move"], 2);
  EXPECT_EQ(State(dumps[0], "Animals/cat", "ClipPlayer")["playing"], "teyou");
  EXPECT_EQ(State(dumps[1], "Animals/cat", "StateAnimator")["Move"], 0);
  EXPECT_EQ(State(dumps[1], "Animals/cat", "ClipPlayer")["playing"], "idle");
  EXPECT_LT(Distance((*Find(dumps[1], "Animals"))["worldPosition"], 2, 3), 0.12f);
  EXPECT_EQ((*Find(dumps[1], "Animals"))["worldPosition"][1], 0);

  // The dog shown instead, fed: the apple is gone and the dog answers.
  EXPECT_FALSE((*Find(dumps[2], "Animals/cat"))["active"].get<bool>());
  EXPECT_TRUE((*Find(dumps[2], "Animals/dog"))["active"].get<bool>());
  EXPECT_EQ(Find(dumps[2], "Food/apple"), nullptr);
  EXPECT_NE(Find(dumps[2], "Food/banana"), nullptr);
  EXPECT_EQ(State(dumps[2], "Animals/dog", "AniControl")["AniName"], "apple");
  EXPECT_EQ(State(dumps[2], "Animals/dog", "ClipPlayer")["playing"], "daoju");
  EXPECT_EQ(State(dumps[2], "Animals/dog", "ClipPlayer")["queued"], "idle");
  EXPECT_EQ(State(dumps[3], "Animals/dog", "ClipPlayer")["playing"], "idle");
  EXPECT_TRUE(demo.t.logged("apple"));

  EXPECT_EQ(State(dumps[3], "Catalogue", "load")["languageKinds"], "Riyu");
  EXPECT_EQ(State(dumps[4], "Catalogue", "load")["languageKinds"], "Chinese");
  EXPECT_TRUE(demo.t.logged("启动识别对象 2222323343"));
}

// The banana is drawn a little to the left, away from the cat standing in the middle, then
// swept right onto it faster than the cat could walk to it: it follows the finger at its distance
// from the camera (80 pixels there are 0.216 units) and is eaten as it reaches the cat.
TEST(AnimalsDemo, FoodSweptOntoTheAnimalFollowsTheFingerAndIsEaten) {
  testing::DemoScript demo("Animals");
  std::string script = "wait 1\ntouch 0 begin 95 752\nwait 1\ndump\n";
  int x = 95;
  for (int step : {-40, -40, 0, 150, 150, 150, 150, 150}) {
    x += step;
    script += step == 0 ? "dump\n" : "touch 0 move " + std::to_string(x) + " 752\nwait 1\n";
  }
  demo.runText(script + "dump\ntouch 0 end " + std::to_string(x) + " 752\nwait 1\n");
  const std::vector<json> dumps = demo.printedDumps();
  ASSERT_EQ(dumps.size(), 3u);

  const json* grabbed = Find(dumps[0], "Food/banana");
  const json* midway = Find(dumps[1], "Food/banana");
  ASSERT_NE(grabbed, nullptr);
  ASSERT_NE(midway, nullptr);
  const json &start = (*grabbed)["worldPosition"], &then = (*midway)["worldPosition"];
  EXPECT_LT(Distance(start, -1.2f, -0.25f), 0.01f) << "grabbing does not move it";
  EXPECT_NEAR(then[0].get<float>() - start[0].get<float>(), -0.216f, 0.01f);
  EXPECT_NEAR(then[1].get<float>(), start[1].get<float>(), 0.01f);

  EXPECT_EQ(Find(dumps[2], "Food/banana"), nullptr) << "eaten";
  EXPECT_LT(Distance((*Find(dumps[2], "Animals"))["worldPosition"], 0, 0), 0.3f) << "the cat hardly moved";
  EXPECT_EQ(State(dumps[2], "Animals/cat", "AniControl")["AniName"], "banana");
  EXPECT_EQ(State(dumps[2], "Animals/cat", "ClipPlayer")["playing"], "daoju");
  EXPECT_NE(Find(dumps[2], "Food/apple"), nullptr);
  EXPECT_NE(Find(dumps[2], "Food/carrot"), nullptr);
}

// With a mouse only the press aims the walk: the cat walks to where the banana was while the
// banana is lifted a unit, to just above the cat's ears, where it stays uneaten; brought back
// down onto the cat's back, it is eaten. (A trigger far larger than the animal ate it in the air.)
TEST(AnimalsDemo, FoodIsEatenOnlyWhenItTouchesTheAnimal) {
  testing::DemoScript demo("Animals");
  demo.runText(
      "wait 1\npress 95 752\nwait 1\n"
      "drag 95 875\nwait 1\ndrag 95 1000\nwait 1\ndrag 95 1122\nwait 1\nwait 1s\ndump\n"
      "drag 95 1000\nwait 1\ndrag 95 875\nwait 1\ndrag 95 752\nwait 1\ndump\nrelease\nwait 1\n");
  const std::vector<json> dumps = demo.printedDumps();
  ASSERT_EQ(dumps.size(), 2u);

  const json* lifted = Find(dumps[0], "Food/banana");
  ASSERT_NE(lifted, nullptr) << "not eaten above the cat";
  EXPECT_NEAR((*lifted)["worldPosition"][1].get<float>(), 1.13f, 0.02f);
  EXPECT_EQ(State(dumps[0], "Animals/cat", "StateAnimator")["Move"], 0) << "the cat has arrived and stands";
  EXPECT_LT(Distance((*Find(dumps[0], "Animals"))["worldPosition"], -1.07f, -0.37f), 0.1f);
  EXPECT_FALSE(State(dumps[0], "Animals/cat", "AniControl").contains("AniName")) << "nothing has touched it";

  EXPECT_EQ(Find(dumps[1], "Food/banana"), nullptr);
  EXPECT_EQ(State(dumps[1], "Animals/cat", "AniControl")["AniName"], "banana");
  EXPECT_EQ(State(dumps[1], "Animals/cat", "ClipPlayer")["playing"], "daoju");
}

}  // namespace
}  // namespace fc
