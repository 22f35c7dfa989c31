// Card targets: the base name, the three kinds of target, the found handler's steps in order,
// the current-card record across cards, the scene card's prop, and scenes that break the rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cards/card_scene.h"
#include "cards/image_target_controller.h"

namespace fc {
namespace {

// Logs, when its template instance is made, whether the effects and main players exist yet.
class OrderProbe : public Component {
 public:
  // Runs while the template instance is being made, so its line records how far the found handler
  // has got. "mm" is the carrier of the effects player and "MusicPlayer" that of the main one.
  void OnCreate() override {
    LogInfo("made " + gameObject().name() + ": effects " + (FindObject("mm") ? "yes" : "no") + ", main " +
            (FindObject("MusicPlayer") ? "yes" : "no"));
  }
};

// Six characters come off first, then one trailing 2: cat2abcdef becomes cat2 and then cat, while
// a2bcdefgh becomes a2b and keeps its 2, which is not last. Seven characters can leave an empty
// base, as 2abcdef does; six or fewer leave no value at all. Counted in bytes, the six characters
// of 猫卡卡卡卡卡 would be 18 and would wrongly leave a base.
TEST(BaseName, DropsTheLastSixCharactersAndAPrecedingTwo) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"cat2abcdef", "cat"},
      {"catabcdef", "cat"},
      {"cat1abcdef", "cat1"},
      {"2abcdef", ""},
      {"xabcdef", "x"},
      {"a2bcdefgh", "a2b"},
      {"abcdef", std::nullopt},
      {"", std::nullopt},
      // Characters are code points: each of these Chinese characters is three bytes.
      {"小猫2abcdef", "小猫"},
      {"小猫abcdef", "小猫"},
      {"猫abcdef", "猫"},
      {"2卡卡卡卡卡卡", ""},
      {"猫卡卡卡卡卡", std::nullopt},
  };
  for (const auto& [name, base] : cases) EXPECT_EQ(ImageTargetController::BaseName(name), base) << name;
}

class TargetTest : public testing::CardScene {
 protected:
  // Leaves the scene unloaded, so that a test can change templates or resources before it loads
  // one. OrderProbe is registered here, ahead of the templates that name it.
  TargetTest() {
    RegisterComponent<OrderProbe>("OrderProbe");
    t.host();  // a new host starts with the language of a fresh process: Chinese
    // Set after the host exists, since a new host puts the language back. With English the spoken
    // names come from english/ in the resource store.
    load::LanguageSel = load::Direction::English;
  }
  std::vector<std::string> childNames(const std::string& path) {
    std::vector<std::string> names;
    for (GameObject c : t.object(path).children()) names.push_back(c.name());
    return names;
  }
  ImageTargetController* sceneCard() { return t.object("changjingka").getComponent<ImageTargetController>(); }
};

// Without its last six characters cat123456 is cat, which picks the model, the effect yinxiao/cat
// and the name english/cat; the prop comes from imageName instead. Losing the card empties sbName2
// but leaves the tag.
TEST_F(TargetTest, AGeneralCardPlacesItsContentPlaysItsEffectAndSpeaksItsName) {
  start();
  found("cat123456");
  t.step();
  EXPECT_EQ(Move::sbName2, "cat123456");
  EXPECT_EQ(Move::sbTag, "dongwu");
  EXPECT_EQ(Move::sbName, "cat");
  EXPECT_EQ(childNames("GongJu"), std::vector<std::string>{"catImage"});
  EXPECT_EQ(childNames("Lost"), std::vector<std::string>{"cat"});
  ASSERT_TRUE(MusicManger::player1);
  EXPECT_EQ(MusicManger::player1->clip()->name(), "yinxiao/cat");
  EXPECT_TRUE(MusicManger::player1->isPlaying());
  EXPECT_EQ(mainPlayer(), "english/cat playing");
  lost("cat123456");
  t.step();
  EXPECT_EQ(Move::sbName2, "");
  EXPECT_EQ(Move::sbTag, "dongwu");
  EXPECT_TRUE(t.object("Lost").activeSelf());
  EXPECT_EQ(errors(), 0u);
}

// tianqi and wuqiAnimal have a spawner set, so a missing one is not what keeps them quiet. tianqi
// has just six characters and would log an error if it were handled as a general card; the empty
// log rules that out.
TEST_F(TargetTest, TheSceneCardAndTheTargetsLeftAloneTouchNothingOfTheCardEvent) {
  start();
  for (const char* name : {"changjingka", "tianqi", "wuqiAnimal"}) {
    found(name);
    t.step();
    lost(name);
    t.step();
  }
  EXPECT_EQ(Move::sbName2, "");
  EXPECT_FALSE(Move::sbTag);
  EXPECT_FALSE(Move::sbName);
  EXPECT_TRUE(childNames("GongJu").empty());
  EXPECT_TRUE(childNames("Lost").empty());
  EXPECT_FALSE(t.object("Lost").activeSelf()) << "no lost handler showed the lost-card holder";
  EXPECT_FALSE(FindObject("mm")) << "no effect";
  EXPECT_FALSE(FindObject("MusicPlayer")) << "no pronunciation";
  EXPECT_TRUE(t.log().empty());
}

TEST_F(TargetTest, FoundPlacesTheContentThenStartsTheEffectThenSpeaksBeforeItReturns) {
  writeTemplate("daoju/catImage", R"(,{"type":"OrderProbe"})");
  writeTemplate("cat", R"(,{"type":"OrderProbe"})");
  start();
  // Handlers run in the order they were attached: this one sees the state OnCardFound left.
  CardTarget* cat = t.object("cat123456").getComponent<CardTarget>();
  cat->onFound([] { LogInfo("returned: main " + mainPlayer()); });
  found("cat123456");
  t.step();
  // The 1.5 is the length of english/cat, logged as the main player takes the clip, so the name is
  // spoken after both objects are made and before the handler returns. Starting the effect writes
  // no line; its place is read from the order of the roots below.
  const std::vector<std::string> expected{"made catImage: effects no, main no", "made cat: effects no, main no", "1.5",
                                          "returned: main english/cat playing"};
  EXPECT_EQ(t.logTexts(), expected) << "the main player logs the length of a new clip";
  std::vector<std::string> roots;
  for (GameObject root : t.host().world().allRoots()) roots.push_back(root.name());
  auto at = [&](const char* name) { return std::find(roots.begin(), roots.end(), name) - roots.begin(); };
  EXPECT_LT(at("mm"), at("MusicPlayer")) << "the effects player's carrier was made first";
}

// Losing the cat empties the name even though the dog, found later, is still tracked. With the
// name empty, the scene card has no card to put a prop on.
TEST_F(TargetTest, AFoundThenBFoundThenALostEmptiesTheNameButKeepsBsTag) {
  start();
  found("cat123456");
  found("dog2target");
  lost("cat123456");
  t.step();
  EXPECT_EQ(Move::sbName2, "");
  EXPECT_EQ(Move::sbTag, "shuiguo");
  EXPECT_EQ(Move::sbName, "dog") << "the base name of the card found last";
  EXPECT_TRUE(t.object("dog2target").getComponent<CardTarget>()->isTracked());
  found("changjingka");
  t.step();
  EXPECT_FALSE(sceneCard()->prefabInstance);
  EXPECT_TRUE(childNames("dog2target").empty()) << "nothing is placed although B is tracked";
}

TEST_F(TargetTest, TheSceneCardPutsTheTrackedCardsTagPropOnItAtItsOriginUntilTheSceneCardIsLost) {
  start();
  found("cat123456");
  found("changjingka");
  t.step();
  GameObject prop = sceneCard()->prefabInstance;
  ASSERT_TRUE(prop);
  EXPECT_EQ(prop.name(), "dongwu");
  EXPECT_EQ(prop.parent(), t.object("cat123456"));
  EXPECT_EQ(prop.localPosition(), Vec3(0, 0, 0));
  EXPECT_EQ(prop.localScale(), Vec3(1, 1, 1));
  EXPECT_NEAR(glm::length(prop.localEulerAngles()), 0, 1e-4) << "the template's own rotation is undone";
  lost("changjingka");
  t.step();
  // The reference reads as false once its object is destroyed, while the card that the prop hung
  // on stays.
  EXPECT_FALSE(prop);
  EXPECT_TRUE(t.object("cat123456").activeSelf());
}

TEST_F(TargetTest, ASceneCardPropStaysUnderAGeneralCardLostFirstUntilTheSceneCardIsLost) {
  start();
  found("cat123456");
  found("changjingka");
  t.step();
  GameObject prop = sceneCard()->prefabInstance;
  lost("cat123456");
  t.step();
  EXPECT_TRUE(prop);
  EXPECT_EQ(prop.parent(), t.object("cat123456"));
  EXPECT_FALSE(prop.activeInHierarchy()) << "hidden with the card";
  // The prop is inactive by now, and losing the scene card must still destroy it.
  lost("changjingka");
  t.step();
  EXPECT_FALSE(prop);
}

TEST_F(TargetTest, ASceneCardFoundWithNoTrackedGeneralCardPlacesNothingAndItsLostDestroysNothing) {
  start();
  found("cat123456");
  found("changjingka");
  t.step();
  lost("changjingka");
  lost("cat123456");
  t.step();
  // The round above leaves the tag dongwu behind, with the name empty and the prop destroyed.
  // Counting from here shows that the stale tag makes no new object and that the second loss
  // removes nothing.
  const std::size_t objects = t.host().world().objectCount();
  found("changjingka");
  t.step();
  EXPECT_EQ(t.host().world().objectCount(), objects);
  lost("changjingka");
  t.step();
  EXPECT_EQ(t.host().world().objectCount(), objects);
  EXPECT_EQ(errors(), 0u);
}

TEST_F(TargetTest, AScenePropWithoutItsCardShownIsMadeAtTheRootWithOneErrorLine) {
  start();
  found("cat123456");
  t.step();
  t.object("cat123456").setActive(false);  // hidden by something other than the tracker
  // The record still names cat123456, but the lookup by name wants an active object, so the prop
  // is made without a parent.
  found("changjingka");
  t.step();
  EXPECT_EQ(t.logTexts().back(), "no active object named cat123456");
  GameObject prop = sceneCard()->prefabInstance;
  ASSERT_TRUE(prop);
  EXPECT_FALSE(prop.parent());
  EXPECT_EQ(errors(), 1u);
}

TEST_F(TargetTest, AMissingTagPropIsOneErrorLineAndPlacesNothing) {
  // Only the tag's prop is removed. The cat's own prop, daoju/catImage, is still there, so the
  // single error comes from the scene card.
  std::filesystem::remove(t.assets() / "resources/daoju/dongwu.json");
  start();
  found("cat123456");
  found("changjingka");
  t.step();
  EXPECT_FALSE(sceneCard()->prefabInstance);
  EXPECT_EQ(errors(), 1u);
  EXPECT_TRUE(t.logged("no template at daoju/dongwu"));
}

TEST_F(TargetTest, ABrokenGeneralCardSkipsOnlyWhatLacksItsInput) {
  t.writeScene("Broken", R"({"objects":[
    {"name":"Spawner"},
    {"name":"short","components":[{"type":"ImageTargetController","gameControl":"Spawner"}]},
    {"name":"cat123456","tag":"dongwu","components":[{"type":"ImageTargetController","imageName":"catImage"}]},
    {"name":"dog123456","components":[{"type":"ImageTargetController","gameControl":"Spawner"}]}]})");
  std::filesystem::remove(t.assets() / "resources/yinxiao/dog.wav");
  t.loadScene("Broken");
  found("short");
  t.step();
  EXPECT_EQ(t.logTexts(), std::vector<std::string>{"short: a card's object name needs at least 7 characters"});
  // The name is recorded before its length is checked, and a short name ends the handler there:
  // Spawner has no GameControl, yet no line says so.
  EXPECT_EQ(Move::sbName2, "short");
  EXPECT_FALSE(Move::sbName);

  found("cat123456");  // no spawner: the effect and the name still come
  t.step();
  EXPECT_TRUE(t.logged("cat123456: gameControl is not set"));
  EXPECT_EQ(MusicManger::player1->clip()->name(), "yinxiao/cat");
  EXPECT_EQ(mainPlayer(), "english/cat playing");

  found("dog123456");  // a spawner object without GameControl, and no effect clip
  t.step();
  EXPECT_TRUE(t.logged("dog123456: gameControl Spawner has no GameControl"));
  EXPECT_TRUE(t.logged("no sound clip at yinxiao/dog"));
  EXPECT_EQ(mainPlayer(), "english/dog playing");
  lost("dog123456");
  t.step();
  // short gives 1 line, cat123456 gives 1, and dog123456 gives 2 when found and 1 more when lost,
  // which makes 5.
  EXPECT_EQ(errors(), 5u) << "one line for each missing input, and the lost handler's spawner";
}

}  // namespace
}  // namespace fc
