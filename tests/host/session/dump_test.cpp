// The scene dump: the tree of every loaded scene with poses, flags and component state.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "host/session/dump.h"
#include "support/test_host.h"

namespace fc {
namespace {

using nlohmann::json;

TEST(SceneDump, ListsEachSceneAsATreeWithPosesAndComponentState) {
  testing::TestHost t;
  t.writeScene("Menu", R"({"objects":[
    {"name":"Root","tag":"Player","position":[1,2,3],"rotation":[0,90,0],"scale":[2,2,2],
     "children":[{"name":"Label","active":false,"position":[0.1,0,1],
                  "components":[{"type":"TextLabel","text":"Hi"},{"type":"ImageControl","enabled":false}]}]},
    {"name":"Second"}]})");
  t.loadScene("Menu");
  // Marking Second to survive takes it out of Menu: the dump lists it under a scene of its own,
  // survivors, and Menu is left with Root alone.
  t.object("Second").surviveSceneLoads();
  // Three steps of 1/60 s make the time of 0.05 expected below.
  t.step(3);
  json dump = json::parse(host::DumpScenes(t.host(), false));
  EXPECT_EQ(dump["frame"], 3);
  EXPECT_EQ(dump["time"], 0.05);
  ASSERT_EQ(dump["scenes"].size(), 2u);
  const json& menu = dump["scenes"][0];
  EXPECT_EQ(menu["name"], "Menu");
  EXPECT_EQ(menu["active"], true);
  ASSERT_EQ(menu["objects"].size(), 1u);
  const json& root = menu["objects"][0];
  EXPECT_EQ(root["tag"], "Player");
  EXPECT_EQ(root["localRotation"], json::array({0, 90, 0}));
  EXPECT_EQ(root["worldPosition"], json::array({1, 2, 3}));
  const json& label = root["children"][0];
  EXPECT_EQ(label["name"], "Label");
  EXPECT_EQ(label["active"], false);
  EXPECT_EQ(label["tag"], "Untagged");
  // Local values stay as the scene file gives them. The world position checked below scales first,
  // (0.2, 0, 2), then turns 90 degrees about y, (2, 0, -0.2), then adds the parent's (1, 2, 3).
  EXPECT_EQ(label["localPosition"], json::array({0.1, 0, 1}));
  EXPECT_EQ(label["localScale"], json::array({1, 1, 1}));
  // Under a parent turned 90 degrees about y and scaled 2: local (0.1, 0, 1) lands at (3, 2, 2.8).
  EXPECT_EQ(label["worldPosition"], json::array({3, 2, 2.8}));
  // TextLabel is enabled and its state does not say so; ImageControl is disabled and its state
  // does.
  EXPECT_EQ(label["components"], json::parse(R"([{"type":"TextLabel","state":{"text":"Hi"}},
                                                 {"type":"ImageControl","state":{"enabled":false}}])"));
  EXPECT_EQ(dump["scenes"][1]["name"], "survivors");
  EXPECT_EQ(dump["scenes"][1]["objects"][0]["name"], "Second");
}

TEST(SceneDump, RoundedNumbersReadTheSameAndKeysKeepTheirOrder) {
  testing::TestHost t;
  t.writeScene("S", R"({"objects":[{"name":"a","position":[0.1,-0.00001,1e-5],"rotation":[0,0,-30]}]})");
  t.loadScene("S");
  std::string text = host::DumpScenes(t.host(), false);
  EXPECT_NE(
      text.find(
          R"({"name":"a","tag":"Untagged","active":true,"localPosition":[0.1,0.0,0.0],"localRotation":[0.0,0.0,-30.0],)"),
      std::string::npos)
      << text;
}

}  // namespace
}  // namespace fc
