// The content spawner: what AddObject leaves under the two holders and with which poses and
// components, and how LostObject and the found and lost notifications show the lost-card holder.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cards/card_scene.h"
#include "cards/game_control.h"
#include "support/expect_near.h"
#include "touch/move_ment.h"
#include "touch/roate_and_scale.h"

namespace fc {
namespace {

// Rotations are compared as rotations: (-90, 0, 0) may read back as (-90, 180, 180).
void ExpectPose(GameObject object, Vec3 position, Vec3 euler) {
  // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
  ASSERT_TRUE(object);
  GameObject reference = CreateObject("reference");
  reference.setLocalEulerAngles(euler);
  // The quaternions q and -q stand for the same rotation, so the sign of the dot product is
  // dropped. The tolerance of 1e-6 lets the two rotations differ by about 0.16 degrees.
  EXPECT_NEAR(std::abs(glm::dot(object.localRotation(), reference.localRotation())), 1, 1e-6) << object.name();
  Destroy(reference);
  testing::ExpectNear(object.localPosition(), position, 1e-5f);
  testing::ExpectNear(object.localScale(), {1, 1, 1}, 1e-5f);
}

class GameControlTest : public testing::CardScene {
 protected:
  GameControlTest() {
    // The spawner is looked up in the scene, so the scene has to be loaded first. The raw pointer
    // is good only while that scene stays loaded.
    start();
    spawner = t.object("Spawner").getComponent<GameControl>();
  }
  // Runs AddObject as a queued action inside a step, not directly from the test. The names are
  // captured by value, so the action has its own copies.
  void add(const std::string& name, const std::string& name1) {
    t.host().queueAction([=, this] { spawner->AddObject(name, name1); });
    t.step();
  }
  GameObject holder(const char* name) { return t.object(name); }

  GameControl* spawner = nullptr;
};

// The first name picks the prop template under daoju/ and the second the model template at the
// resource root. The templates carry a rotation of (10, 20, 30), so the poses expected here are
// not the templates' own.
TEST_F(GameControlTest, TwoCardsInARowLeaveTheSecondPropAndModelWithTheirPosesAndComponents) {
  add("catImage", "cat");
  add("dogImage", "dog");
  ASSERT_EQ(holder("GongJu").childCount(), 1u);
  ASSERT_EQ(holder("Lost").childCount(), 1u);
  GameObject prop = holder("GongJu").child(0), model = holder("Lost").child(0);
  EXPECT_EQ(prop.name(), "dogImage");
  EXPECT_EQ(model.name(), "dog");
  ExpectPose(prop, {0, 0, 0}, {-90, 0, 0});
  ExpectPose(model, {0.119f, -0.23f, 1.6f}, {81.014f, -20.487f, 1});
  EXPECT_TRUE(prop.getComponent<MoveMent>());
  EXPECT_FALSE(prop.getComponent<RoateAndScale>());
  EXPECT_TRUE(model.getComponent<RoateAndScale>());
  EXPECT_FALSE(model.getComponent<MoveMent>());
  EXPECT_FALSE(holder("Lost").activeSelf());
}

TEST_F(GameControlTest, AMissingPropTemplateEmptiesTheProHolderAndStillFillsLost) {
  add("catImage", "cat");
  add("noSuchImage", "dog");
  EXPECT_EQ(holder("GongJu").childCount(), 0u);
  ASSERT_EQ(holder("Lost").childCount(), 1u);
  EXPECT_EQ(holder("Lost").child(0).name(), "dog");
  EXPECT_FALSE(holder("Lost").activeSelf());
  EXPECT_TRUE(t.log().empty()) << "a card without a prop is not reported";
}

TEST_F(GameControlTest, AMissingModelTemplateKeepsTheOldModelHidesLostAndNamesThePath) {
  add("catImage", "cat");
  // Queued without a step of its own, so it shares one with the AddObject below. Lost must end up
  // hidden even though the new model cannot be made.
  t.host().queueAction([this] { spawner->LostObject(); });
  add("dogImage", "noSuchModel");
  EXPECT_EQ(holder("GongJu").child(0).name(), "dogImage");
  ASSERT_EQ(holder("Lost").childCount(), 1u);
  EXPECT_EQ(holder("Lost").child(0).name(), "cat");
  EXPECT_FALSE(holder("Lost").activeSelf());
  EXPECT_EQ(t.logTexts(), std::vector<std::string>{"no lost-card template at noSuchModel"});
}

TEST_F(GameControlTest, EveryAddObjectResetsLostsOwnPose) {
  holder("Lost").setLocalPosition({1, 2, 3});
  holder("Lost").setLocalScale({2, 2, 2});
  holder("Lost").setLocalEulerAngles({10, 20, 30});
  add("catImage", "cat");
  ExpectPose(holder("Lost"), {0, 0, 0}, {0, 0, 0});
  // Moved again so that the second call has something to undo; a reset done on the first call
  // alone would fail here.
  holder("Lost").setLocalPosition({-4, 0, 0});
  add("catImage", "cat");
  ExpectPose(holder("Lost"), {0, 0, 0}, {0, 0, 0});
}

TEST_F(GameControlTest, TheModelsPoseDependsOnLostNotOnWhereTheSpawnerStands) {
  GameObject rig = CreateObject("rig");
  rig.setPosition({-3, 1, 0});
  rig.setLocalEulerAngles({0, 45, 0});
  holder("Lost").setParent(rig);
  add("catImage", "cat");
  GameObject model = holder("rig/Lost").child(0);
  ExpectPose(model, {0.119f, -0.23f, 1.6f}, {81.014f, -20.487f, 1});
  // AddObject has reset Lost's own pose, so Lost's frame coincides with the rig's, and the rig can
  // turn the model's local position into a world one.
  EXPECT_NEAR(glm::distance(model.position(), rig.transformPoint({0.119f, -0.23f, 1.6f})), 0, 1e-5);
}

TEST_F(GameControlTest, FoundLostLostLeavesLostShownAndFoundLostFoundHidesItWithTheNewModel) {
  found("cat123456");
  found("dog2target");
  // The lost card is the cat while the dog was found last: Lost is shown all the same, and it
  // holds the dog's model.
  lost("cat123456");
  t.step();
  EXPECT_TRUE(holder("Lost").activeSelf());
  lost("dog2target");
  t.step();
  EXPECT_TRUE(holder("Lost").activeSelf());
  ASSERT_EQ(holder("Lost").childCount(), 1u);
  EXPECT_EQ(holder("Lost").child(0).name(), "dog");
  EXPECT_EQ(holder("GongJu").child(0).name(), "dogImage") << "a lost card keeps its prop";

  found("cat123456");
  t.step();
  EXPECT_FALSE(holder("Lost").activeSelf());
  ASSERT_EQ(holder("Lost").childCount(), 1u);
  EXPECT_EQ(holder("Lost").child(0).name(), "cat");
}

TEST_F(GameControlTest, LostObjectBeforeAnyAddObjectShowsWhatTheSceneHasInLost) {
  GameObject own = CreateObject("sceneModel");
  // Lost is inactive in the scene, so this object stays hidden until LostObject shows its holder.
  own.setParent(holder("Lost"));
  t.host().queueAction([this] { spawner->LostObject(); });
  t.step();
  EXPECT_TRUE(holder("Lost").activeSelf());
  EXPECT_EQ(holder("Lost").child(0), own);
  EXPECT_TRUE(own.activeInHierarchy());
}

}  // namespace
}  // namespace fc
