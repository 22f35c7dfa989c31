// State animators' parameters and clip players: clips declared in scene files, play, cross-fade,
// queued cross-fade and stop by name, with clip times moved on by the virtual clock.
#include <gtest/gtest.h>

#include <cmath>

#include "host/session/dump.h"
#include "platform/animation.h"
#include "support/test_host.h"

namespace fc {
namespace {

class AnimationTest : public ::testing::Test {
 protected:
  // A 60 fps host with one object "model" carrying the components given as JSON.
  void build(const std::string& components) {
    t.writeScene("Model", R"({"objects":[{"name":"model","components":[)" + components + "]}]}");
    t.loadScene("Model");
    model = t.object("model");
  }
  ClipPlayer& clips() { return *model.getComponent<ClipPlayer>(); }
  void seconds(double s) { t.step(static_cast<std::uint64_t>(std::lround(s * 60))); }

  testing::TestHost t;
  GameObject model;
};

constexpr const char* kClips =
    R"({"type":"ClipPlayer","clips":["teyou:1.5","daoju:1","idle:2:loop","wave:0.5:layer1"]})";

TEST_F(AnimationTest, AnimatorParametersStartAtZeroAndOnlyListedOnesCanBeSet) {
  build(R"({"type":"StateAnimator","parameters":["Move","Mood"]})");
  auto* animator = model.getComponent<StateAnimator>();
  EXPECT_EQ(animator->integer("Move"), 0);
  animator->setInteger("Move", 2);
  animator->setInteger("move", 5);  // names are case-sensitive
  EXPECT_EQ(animator->integer("Move"), 2);
  EXPECT_FALSE(animator->hasParameter("move"));
  EXPECT_EQ(animator->integer("move"), 0);
  EXPECT_TRUE(t.logged("StateAnimator on model: no parameter \"move\""));
  const std::string dump = host::DumpScenes(t.host(), false);
  EXPECT_NE(dump.find(R"("state":{"Move":2.0,"Mood":0.0})"), std::string::npos) << dump;
}

TEST_F(AnimationTest, SceneFilesDeclareClipsWithLengthsLayersAndLooping) {
  build(R"({"type":"ClipPlayer","clips":["teyou:1.5","idle:2:loop","wave:0.25:layer1","spin:0:layer2:loop"]})");
  const std::vector<Clip> expected{
      {"teyou", 1.5f, 0, false}, {"idle", 2, 0, true}, {"wave", 0.25f, 1, false}, {"spin", 0, 2, true}};
  EXPECT_EQ(clips().clips(), expected);

  const char* refused[] = {
      R"("clips":["idle"])",         R"("clips":["idle:"])",          R"("clips":[":1"])",
      R"("clips":["idle:-1"])",      R"("clips":["idle:1s"])",        R"("clips":["idle:1:bounce"])",
      R"("clips":["idle:1:layer"])", R"("clips":["idle:1:layer-1"])", R"("clips":["idle:1","idle:2"])",
      R"("clips":"idle:1")"};
  for (const char* fields : refused) {
    SCOPED_TRACE(fields);
    t.writeScene("Bad",
                 std::string(R"({"objects":[{"name":"m","components":[{"type":"ClipPlayer",)") + fields + "}]}]}");
    EXPECT_THROW(t.loadScene("Bad"), host::SceneFileError);
  }
  t.writeScene("Twice",
               R"({"objects":[{"name":"m","components":[{"type":"StateAnimator","parameters":["Move","Move"]}]}]})");
  EXPECT_THROW(t.loadScene("Twice"), host::SceneFileError);
}

TEST_F(AnimationTest, ClipTimesFollowTheVirtualClockAndClipsEndAfterTheirLength) {
  build(kClips);
  ASSERT_TRUE(clips().play("daoju"));
  ASSERT_TRUE(clips().play("wave"));
  EXPECT_FLOAT_EQ(clips().time("daoju"), 0);
  t.step();  // started between frames: the frame moves it on by one frame time
  EXPECT_NEAR(clips().time("daoju"), 1.0 / 60, 1e-6);
  seconds(0.5);  // wave (0.5 s) ended within that, daoju runs on
  EXPECT_FALSE(clips().isPlaying("wave"));
  EXPECT_NEAR(clips().time("daoju"), 31.0 / 60, 1e-5);
  t.step(28);
  EXPECT_TRUE(clips().isPlaying("daoju"));  // 59 frames: just short of 1 s
  t.step();
  EXPECT_FALSE(clips().isPlaying("daoju"));
  EXPECT_FLOAT_EQ(clips().time("daoju"), 0);

  clips().play("idle");
  seconds(4.5);  // a looping clip wraps
  EXPECT_TRUE(clips().isPlaying("idle"));
  EXPECT_NEAR(clips().time("idle"), 0.5, 1e-4);
}

TEST_F(AnimationTest, PlayStartsAClipAfreshAndStopsOnlyTheOthersOfItsLayer) {
  build(kClips);
  clips().play("teyou");
  clips().play("wave");
  seconds(0.25);
  clips().play("daoju");
  EXPECT_EQ(clips().playing(), (std::vector<std::string>{"daoju", "wave"}));
  EXPECT_FLOAT_EQ(clips().weight("daoju"), 1);
  seconds(0.25);
  clips().play("daoju");  // already playing: back to its start
  EXPECT_FLOAT_EQ(clips().time("daoju"), 0);

  EXPECT_FALSE(clips().play("jump"));
  EXPECT_FALSE(clips().crossFade("jump", 0.3f));
  EXPECT_FALSE(clips().queueCrossFade("jump", 0.3f));
  EXPECT_TRUE(t.logged("ClipPlayer on model: no clip \"jump\""));
  EXPECT_EQ(clips().playing(), (std::vector<std::string>{"daoju"}));
  EXPECT_EQ(clips().queued(), 0u);
}

TEST_F(AnimationTest, CrossFadeBlendsTheLayerOverTheGivenTime) {
  build(kClips);
  clips().play("idle");
  seconds(0.25);
  clips().play("wave");
  clips().crossFade("teyou", 0.3f);
  seconds(0.15);
  EXPECT_NEAR(clips().weight("teyou"), 0.5, 1e-4);
  EXPECT_NEAR(clips().weight("idle"), 0.5, 1e-4);
  EXPECT_NEAR(clips().time("idle"), 0.4, 1e-4);  // the fading clip runs on meanwhile
  seconds(0.15);
  EXPECT_EQ(clips().playing(), (std::vector<std::string>{"teyou", "wave"}));  // other layers untouched
  EXPECT_FLOAT_EQ(clips().weight("teyou"), 1);

  // A clip that plays already fades from where it is, without starting over; no time: at once.
  clips().crossFade("idle", 0.3f);
  seconds(0.1);
  clips().crossFade("teyou", 0.3f);
  EXPECT_NEAR(clips().time("teyou"), 0.4, 1e-4);
  clips().crossFade("daoju", 0);
  EXPECT_EQ(clips().playing(), (std::vector<std::string>{"daoju", "wave"}));
}

TEST_F(AnimationTest, AQueuedCrossFadeWaitsUntilNoOtherClipPlays) {
  build(kClips);
  clips().crossFade("teyou", 0.3f);
  clips().play("wave");  // another layer counts too
  clips().queueCrossFade("idle", 0.3f);
  clips().queueCrossFade("daoju", 0);
  EXPECT_EQ(clips().queued(), 2u);
  seconds(0.5);  // wave has ended, teyou not
  EXPECT_FALSE(clips().isPlaying("idle"));
  seconds(1.0);  // teyou ends in the step that makes 1.5 s: idle starts in it, from its start
  EXPECT_TRUE(clips().isPlaying("idle"));
  EXPECT_FALSE(clips().isPlaying("teyou"));
  EXPECT_FLOAT_EQ(clips().time("idle"), 0);
  EXPECT_FLOAT_EQ(clips().weight("idle"), 0);
  seconds(0.15);
  EXPECT_NEAR(clips().weight("idle"), 0.5, 1e-4);
  seconds(10);  // idle loops, so daoju waits behind it until something stops it
  EXPECT_EQ(clips().playing(), (std::vector<std::string>{"idle"}));
  EXPECT_EQ(clips().queued(), 1u);

  clips().stopAll();
  EXPECT_TRUE(clips().playing().empty());
  EXPECT_EQ(clips().queued(), 0u);
  clips().queueCrossFade("daoju", 0);  // nothing plays: starts at once
  EXPECT_TRUE(clips().isPlaying("daoju"));
  EXPECT_FLOAT_EQ(clips().weight("daoju"), 1);
}

TEST_F(AnimationTest, HiddenPlayersStopAndTheDumpShowsWhatPlaysAndWaits) {
  build(kClips);
  clips().play("teyou");
  clips().queueCrossFade("idle", 0.3f);
  t.step();
  const std::string dump = host::DumpScenes(t.host(), false);
  EXPECT_NE(dump.find(R"({"playing":"teyou","queued":"idle"})"), std::string::npos) << dump;

  model.setActive(false);
  EXPECT_TRUE(clips().playing().empty());
  EXPECT_EQ(clips().queued(), 0u);
  clips().play("daoju");  // a hidden player keeps still
  seconds(0.5);
  EXPECT_FLOAT_EQ(clips().time("daoju"), 0);
  model.setActive(true);
  t.step();
  EXPECT_NEAR(clips().time("daoju"), 1.0 / 60, 1e-6);
}

}  // namespace
}  // namespace fc
