// The animal demo: its script, run on its scene, walks the cat to a tapped point, switches to the
// dog, feeds it the apple by a drag, and looks a card up in the shipped catalogue.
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

}  // namespace
}  // namespace fc
