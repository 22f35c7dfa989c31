// Weather props: one at a time across every WeatherControl, placed at the origin of the card
// found last with the weather's sound on the main player; when no card is tracked, placed at the
// scene's stage for weather, or left at the template's own pose without one.
#include <gtest/gtest.h>

#include <filesystem>

#include "audio/music_manger.h"
#include "cards/move.h"
#include "props/weather_control.h"
#include "support/audio_assets.h"
#include "support/expect_near.h"
#include "support/test_host.h"

namespace fc {
namespace {

using testing::ExpectNear;

// Calls CreatWeather on small scenes and checks where the prop stands, which clip the main player
// holds and what was logged. The fixture writes the templates and clips, loads the Cards scene and
// keeps its two components. Most tests first set the card state with found or lost, since that
// decides the prop's parent, and step a frame before checking that an earlier prop is gone. The
// current prop, the card record and the player are statics, so both components share them and they
// outlive a scene change.
class WeatherControlTest : public ::testing::Test {
 protected:
  WeatherControlTest() {
    const std::filesystem::path& audio = testing::kAudioData;
    std::filesystem::create_directories(t.assets() / "resources");
    // One weather name leads to two assets: "xue" takes its template from daoju/xue and its clip
    // from xue01. "feng" gets a clip but no template, for the test of that case.
    std::filesystem::copy_file(audio / "tone_2s.wav", t.assets() / "resources/xue01.wav");
    std::filesystem::copy_file(audio / "tone_3s.wav", t.assets() / "resources/yu01.wav");
    std::filesystem::copy_file(audio / "tone_2s.wav", t.assets() / "resources/feng01.wav");
    std::filesystem::copy_file(audio / "speech.wav", t.assets() / "resources/name.wav");
    // Posed away from the origin, so a prop left at its template's pose is told apart.
    t.writeResource("daoju/xue.json", R"({"name":"xue","position":[5,6,7],"rotation":[10,20,30],"scale":[3,3,3]})");
    t.writeResource("daoju/yu.json", R"({"name":"yu","position":[-4,1,2],"rotation":[0,90,0],"scale":[0.5,0.5,0.5]})");
    t.writeResource("daoju/qing.json", R"({"name":"qing"})");  // a weather without a sound
    // Both cards have a position and a turn of their own, so a prop that kept its world pose under
    // one would fail the local pose checks.
    t.writeScene("Cards", R"({"objects":[
      {"name":"Weather","components":[{"type":"WeatherControl"}]},
      {"name":"MoreWeather","components":[{"type":"WeatherControl"}]},
      {"name":"cat-target","position":[1,2,3],"rotation":[0,45,0],"scale":[2,2,2]},
      {"name":"dog-target","position":[-3,0,8],"rotation":[0,0,30]}]})");
    t.writeScene("Other", R"({"objects":[{"name":"Weather","components":[{"type":"WeatherControl"}]}]})");
    t.writeScene("Sky", R"({"objects":[
      {"name":"Weather","components":[{"type":"WeatherControl","stage":"Sky"}]},
      {"name":"Sky","position":[0,1,0],"scale":[4,4,4]},
      {"name":"cat-target","position":[1,2,3]}]})");
    t.loadScene("Cards");
    weather = t.object("Weather").getComponent<WeatherControl>();
    moreWeather = t.object("MoreWeather").getComponent<WeatherControl>();
  }

  // What the general card's handlers do to the record, and the tracker to the card target.
  void found(const char* card) {
    t.object(card).setActive(true);
    // The record holds the name of the target object itself, which is how the prop's expected
    // parent can be looked up by the same string.
    Move::sbName2 = card;
  }
  void lost(const char* card) {
    Move::sbName2.clear();
    t.object(card).setActive(false);
  }
  void expectAtOriginOf(GameObject prop, const char* card) {
    SCOPED_TRACE(std::string("at the origin of ") + card);
    // A failed ASSERT_TRUE returns from this helper only; the calling test carries on after it.
    ASSERT_TRUE(prop);
    EXPECT_EQ(prop.parent(), t.object(card));
    ExpectNear(prop.localPosition(), {0, 0, 0});
    ExpectNear(prop.localEulerAngles(), {0, 0, 0});
    // Unit local scale replaces the template's own, so the prop takes its size from the card: 2
    // under cat-target, whether the template says 3 or 0.5.
    ExpectNear(prop.localScale(), {1, 1, 1});
    ExpectNear(prop.position(), t.object(card).position());
  }
  std::string mainClip() {
    // A missing player or clip reads as an empty name, so a comparison fails with a message
    // instead of following a null pointer.
    return MusicManger::player && MusicManger::player->clip() ? MusicManger::player->clip()->name() : "";
  }

  testing::TestHost t;
  // Both pointers belong to the Cards scene. A test that loads another scene must fetch that
  // scene's component instead of using these.
  WeatherControl* weather = nullptr;
  WeatherControl* moreWeather = nullptr;
};

TEST_F(WeatherControlTest, ASecondWeatherCallReplacesTheFirstPropWhicheverComponentPlacedIt) {
  found("cat-target");
  weather->CreatWeather("xue");
  // Copied because the next call puts the new prop in the static, and the old one must still be
  // checked.
  GameObject first = WeatherControl::prefabInstance;
  expectAtOriginOf(first, "cat-target");
  moreWeather->CreatWeather("yu");
  // The old prop is only required to be gone after a step, which leaves room for a removal that
  // takes effect at the end of the frame.
  t.step();
  EXPECT_FALSE(first);
  EXPECT_FALSE(FindObject("xue"));
  expectAtOriginOf(WeatherControl::prefabInstance, "cat-target");
  EXPECT_EQ(WeatherControl::prefabInstance, FindObject("yu"));
  EXPECT_EQ(mainClip(), "yu01");
  EXPECT_TRUE(MusicManger::player->isPlaying());
  EXPECT_FALSE(MusicManger::player->loop());
}

TEST_F(WeatherControlTest, ALostCardKeepsItsPropUntilTheNextWeatherGoesOnTheNewCard) {
  found("cat-target");
  weather->CreatWeather("xue");
  GameObject first = WeatherControl::prefabInstance;
  lost("cat-target");
  t.step();
  ASSERT_TRUE(first);
  EXPECT_EQ(first.parent(), t.object("cat-target"));
  EXPECT_FALSE(first.activeInHierarchy()) << "hidden with its card";

  found("dog-target");
  // The old prop is hidden under an inactive card at this point, and must be removed all the same.
  weather->CreatWeather("yu");
  t.step();
  EXPECT_FALSE(first);
  expectAtOriginOf(WeatherControl::prefabInstance, "dog-target");
}

TEST_F(WeatherControlTest, WithNoCardTrackedTheSoundPlaysAndThePropStandsAtItsTemplatesPose) {
  // Finding and then losing a card leaves the record empty, whatever it held before the test.
  found("cat-target");
  lost("cat-target");
  weather->CreatWeather("xue");
  t.step();
  GameObject prop = WeatherControl::prefabInstance;
  ASSERT_TRUE(prop);
  EXPECT_FALSE(prop.parent());
  EXPECT_TRUE(prop.activeInHierarchy());
  ExpectNear(prop.localPosition(), {5, 6, 7});
  ExpectNear(prop.localEulerAngles(), {10, 20, 30});
  ExpectNear(prop.localScale(), {3, 3, 3});
  EXPECT_EQ(mainClip(), "xue01");
  EXPECT_TRUE(MusicManger::player->isPlaying());
  EXPECT_FALSE(t.logged("WeatherControl: no template at daoju/xue"));
}

TEST_F(WeatherControlTest, WithNoCardTrackedAStagedSceneShowsThePropAtItsStageAndATrackedCardStillWins) {
  t.loadScene("Sky");
  WeatherControl* staged = t.object("Weather").getComponent<WeatherControl>();
  staged->CreatWeather("xue");
  expectAtOriginOf(WeatherControl::prefabInstance, "Sky");
  // The stage's 4 times the local 1. Had the template's scale of 3 been kept, this would be 12.
  ExpectNear(WeatherControl::prefabInstance.lossyScale(), {4, 4, 4});
  EXPECT_EQ(mainClip(), "xue01");

  found("cat-target");
  staged->CreatWeather("yu");
  t.step();
  EXPECT_EQ(t.object("Sky").childCount(), 0u) << "the snow is gone from the stage";
  expectAtOriginOf(WeatherControl::prefabInstance, "cat-target");
}

TEST_F(WeatherControlTest, AWeatherSoundCutsASpokenNameOff) {
  found("cat-target");
  MusicManger::Play(LoadClip("name"), false);
  t.step(30);
  weather->CreatWeather("yu");
  EXPECT_EQ(mainClip(), "yu01");
  EXPECT_TRUE(MusicManger::player->isPlaying());
  // Checked before any step: the new clip starts from its beginning and does not inherit the
  // position the name had reached.
  EXPECT_NEAR(MusicManger::player->time(), 0.0, 1e-9);
  t.step(120);  // past the end of the name: the weather sound goes on alone
  EXPECT_EQ(mainClip(), "yu01");
  EXPECT_TRUE(MusicManger::player->isPlaying());
}

TEST_F(WeatherControlTest, WithoutATemplateTheOldPropIsGoneAndOnlyTheSoundStarts) {
  found("cat-target");
  weather->CreatWeather("xue");
  GameObject first = WeatherControl::prefabInstance;
  // The template is missing, yet the call still has to clear the old prop and start the sound;
  // neither may depend on the template being found.
  weather->CreatWeather("feng");
  t.step();
  EXPECT_FALSE(first);
  EXPECT_FALSE(WeatherControl::prefabInstance);
  EXPECT_EQ(t.object("cat-target").childCount(), 0u);
  EXPECT_EQ(mainClip(), "feng01");
  EXPECT_TRUE(MusicManger::player->isPlaying());
  EXPECT_TRUE(t.logged("WeatherControl: no template at daoju/feng"));
}

TEST_F(WeatherControlTest, WithoutASoundThePropIsStillPlacedAndThePlayingSoundGoesOn) {
  found("cat-target");
  weather->CreatWeather("xue");
  t.step(10);
  // The reverse case: the prop is swapped, while the player keeps both its clip and its playing
  // state, so xue01 is heard with the new prop.
  weather->CreatWeather("qing");
  t.step();
  EXPECT_TRUE(t.logged("WeatherControl: no sound clip at qing01"));
  expectAtOriginOf(WeatherControl::prefabInstance, "cat-target");
  EXPECT_EQ(WeatherControl::prefabInstance, FindObject("qing"));
  EXPECT_EQ(mainClip(), "xue01");
  EXPECT_TRUE(MusicManger::player->isPlaying());
}

TEST_F(WeatherControlTest, APropThatWentWithItsSceneCountsAsNoneInTheNextScene) {
  found("cat-target");
  weather->CreatWeather("xue");
  t.loadScene("Other");
  // The static outlives the scene but its object does not, so the handle must test false here and
  // the next call must cope with it.
  EXPECT_FALSE(WeatherControl::prefabInstance);
  t.object("Weather").getComponent<WeatherControl>()->CreatWeather("yu");
  t.step();
  ASSERT_TRUE(WeatherControl::prefabInstance);
  EXPECT_EQ(ActiveSceneName(), "Other");
  EXPECT_TRUE(FindObject("Weather")) << "the new scene's objects are untouched";
}

TEST_F(WeatherControlTest, ChangjingGuiWeiResetsTheLocalPoseOnly) {
  GameObject prop = t.object("dog-target");
  // The dog card stands in for a prop because it has a pose of its own, which gives the reset
  // something to clear while the parent must stay.
  prop.setParent(t.object("cat-target"), true);
  weather->ChangjingGuiWei(prop);
  EXPECT_EQ(prop.parent(), t.object("cat-target"));
  ExpectNear(prop.localPosition(), {0, 0, 0});
  ExpectNear(prop.localEulerAngles(), {0, 0, 0});
  ExpectNear(prop.localScale(), {1, 1, 1});
}

}  // namespace
}  // namespace fc
