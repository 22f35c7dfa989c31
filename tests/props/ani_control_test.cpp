// An animal's reactions: "teyou" then "idle" each time it is shown; whatever is dragged into its
// trigger volume disappears in that frame, its name logged, answered with "daoju" then "idle".
#include <gtest/gtest.h>

#include <string>

#include "host/input/input_state.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "props/ani_control.h"
#include "support/test_host.h"

namespace fc {
namespace {

// The camera 10 units in front of the animal (a ball of radius 1 under "Holder") and of a
// draggable crate 3 units to its right.
std::string sceneText(const std::string& aniField) {
  return R"({"objects":[
    {"name":"Main Camera","tag":"MainCamera","position":[0,0,-10],"components":[{"type":"Camera"}]},
    {"name":"Holder","children":[{"name":"animal","components":[
      {"type":"SphereCollider","radius":1,"trigger":true},
      {"type":"ClipPlayer","clips":["teyou:1","daoju:0.5","idle:2:loop"]},
      {"type":"AniControl")" +
         aniField + R"(}]}]},
    {"name":"crate","position":[3,0,0],"components":[
      {"type":"BoxCollider"},{"type":"PengZhuang"},{"type":"MovingBody"}]}]})";
}

class AniControlTest : public ::testing::Test {
 protected:
  void start(const std::string& aniField = R"(,"Ani":"Holder/animal")") {
    t.writeScene("Animal", sceneText(aniField));
    t.loadScene("Animal");
    animal = t.object("Holder/animal");
    crate = t.object("crate");
  }
  ClipPlayer& clips() { return *animal.getComponent<ClipPlayer>(); }
  AniControl& control() { return *animal.getComponent<AniControl>(); }
  Vec2 screenOf(Vec3 world) { return Vec2(MainCamera()->worldToScreen(world)); }
  // Drags the crate left by its centre, a frame at a time, until it is gone or has passed the
  // animal; the frame in which it went, 0 if it never did.
  std::uint64_t dragCrateIn() {
    t.host().service<host::InputState>().touch(0, TouchPhase::Began, screenOf(crate.position()));
    t.step();
    std::uint64_t gone = 0;
    for (float x = 2.8f; x > -3 && !gone; x -= 0.2f) {
      t.host().service<host::InputState>().touch(0, TouchPhase::Moved, screenOf({x, 0, 0}));
      t.step();
      if (!crate) gone = t.host().frame();
    }
    t.host().service<host::InputState>().touch(0, TouchPhase::Ended, screenOf({0, 0, 0}));
    t.step();
    return gone;
  }
  const host::LogLine* logLine(const std::string& text) {
    for (const auto& line : t.log())
      if (line.text == text) return &line;
    return nullptr;
  }

  testing::TestHost t;
  GameObject animal, crate;
};

TEST_F(AniControlTest, EachShowingCrossFadesToTeyouThenQueuesIdle) {
  start();
  EXPECT_EQ(clips().playing(), std::vector<std::string>{"teyou"});
  EXPECT_EQ(clips().weight("teyou"), 0);  // fading in over 0.3 s
  EXPECT_EQ(clips().queued(), 1u);
  t.step(18);
  EXPECT_FLOAT_EQ(clips().weight("teyou"), 1);
  t.step(42);  // teyou's second is over: idle, queued, fades in from its start
  EXPECT_EQ(clips().playing(), std::vector<std::string>{"idle"});
  EXPECT_EQ(clips().queued(), 0u);

  t.object("Holder").setActive(false);
  t.step();
  t.object("Holder").setActive(true);
  EXPECT_EQ(clips().playing(), std::vector<std::string>{"teyou"});
  EXPECT_EQ(clips().queued(), 1u);
  t.step(60);
  EXPECT_EQ(clips().playing(), std::vector<std::string>{"idle"});
}

TEST_F(AniControlTest, ADraggedCrateDisappearsInTheFrameItEntersAndTheAnimalAnswers) {
  start();
  t.step(10);  // teyou playing, idle waiting
  const std::uint64_t frame = dragCrateIn();
  ASSERT_NE(frame, 0u);
  EXPECT_EQ(control().AniName, "crate");
  const host::LogLine* named = logLine("crate");  // in the frame whose end found the crate gone
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->frame, frame);
  EXPECT_FALSE(named->error);
  // Everything stopped first, so the enabling's queued idle went too: one idle waits.
  EXPECT_EQ(clips().playing(), std::vector<std::string>{"daoju"});
  EXPECT_EQ(clips().queued(), 1u);
  t.step(29);  // the drag's end took one of daoju's 30 frames
  EXPECT_EQ(clips().playing(), std::vector<std::string>{"idle"});
}

TEST_F(AniControlTest, WithoutAPlayerTheAnimalStillEatsAndNamesWhatEntered) {
  start("");
  EXPECT_TRUE(t.logged("AniControl on animal: Ani names no clip player"));
  EXPECT_NE(dragCrateIn(), 0u);
  EXPECT_TRUE(t.logged("crate"));
  EXPECT_EQ(control().AniName, "crate");
}

}  // namespace
}  // namespace fc
