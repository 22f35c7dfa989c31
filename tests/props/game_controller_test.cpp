// Tap-to-walk: the holder turns level towards the tapped point and walks there at 2 units a
// second, the shown animal's animator told "Move" 2 and 0; NextAni steps through 14 animals.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "host/input/input_state.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "props/game_controller.h"
#include "support/expect_near.h"
#include "support/test_host.h"

namespace fc {
namespace {

struct Holder {
  int animals = 14;
  int withoutAnimator = -1;  // the index of a child with no animator
  Vec3 position{0, 0, 0};
};

// A camera 10 units up and back looking down at the origin, endless ground at y = 0, a box
// standing on it, the holder "Animals" and a button bound to its NextAni.
std::string sceneText(const Holder& h) {
  std::string children;
  for (int i = 0; i < h.animals; ++i) {
    const std::string animator = i == h.withoutAnimator ? "" : R"({"type":"StateAnimator","parameters":["Move"]})";
    children += std::string(i ? "," : "") + R"({"name":"animal)" + std::to_string(i + 1) + R"(","active":)" +
                (i == 0 ? "true" : "false") + R"(,"components":[)" + animator + "]}";
  }
  const Vec3 p = h.position;
  return R"({"objects":[
    {"name":"Main Camera","tag":"MainCamera","position":[0,10,-10],"rotation":[45,0,0],"components":[{"type":"Camera"}]},
    {"name":"Ground","components":[{"type":"PlaneCollider"}]},
    {"name":"Crate","position":[-4,1,4],"scale":[2,2,2],"components":[{"type":"BoxCollider"}]},
    {"name":"Animals","position":[)" +
         std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) +
         R"(],"components":[{"type":"GameController"}],"children":[)" + children + R"(]},
    {"name":"Canvas","children":[{"name":"Next","components":[{"type":"Button","rect":[440,100,200,100],
      "onClick":[{"object":"Animals","component":"GameController","operation":"NextAni"}]}]}]}]})";
}

class GameControllerTest : public ::testing::Test {
 protected:
  void start(Holder h = {}, int fps = 60) {
    t.config().fps = fps;
    t.writeScene("Animals", sceneText(h));
    t.loadScene("Animals");
    holder = t.object("Animals");
    t.step();
  }
  Vec2 screenOf(Vec3 world) { return Vec2(MainCamera()->worldToScreen(world)); }
  void touch(TouchPhase phase, Vec3 world) {
    t.host().service<host::InputState>().touch(0, phase, screenOf(world));
    t.step();
  }
  void tap(Vec3 world) {
    touch(TouchPhase::Began, world);
    touch(TouchPhase::Ended, world);
  }
  int move(int animal = 0) { return holder.child(animal).getComponent<StateAnimator>()->integer("Move"); }
  std::vector<int> shown() {
    std::vector<int> out;
    for (std::size_t i = 0; i < holder.childCount(); ++i)
      if (holder.child(i).activeSelf()) out.push_back(static_cast<int>(i));
    return out;
  }
  void next() { holder.getComponent<GameController>()->NextAni(); }
  double number() {
    struct Reader : StateWriter {
      double number = 0;
      void write(std::string_view key, double value) override {
        if (key == "Number") number = value;
      }
      void write(std::string_view, bool) override {}
      void write(std::string_view, std::string_view) override {}
      void write(std::string_view, Vec3) override {}
      using StateWriter::write;
    } reader;
    holder.getComponent<GameController>()->DumpState(reader);
    return reader.number;
  }
  std::size_t errors() {
    std::size_t n = 0;
    for (const auto& line : t.log()) n += line.error;
    return n;
  }

  testing::TestHost t;
  GameObject holder;
};

TEST_F(GameControllerTest, ATapFiveUnitsAwayTurnsAndWalksThereAtTwoUnitsASecond) {
  start();
  ASSERT_NEAR(screenOf({0, 0, 0}).x, 540, 1);
  RaycastHit hit;  // the point the tap's ray finds, within float noise of (5, 0, 0)
  ASSERT_TRUE(Raycast(MainCamera()->screenPointToRay(screenOf({5, 0, 0})), hit));
  const Vec3 target = hit.point;
  touch(TouchPhase::Began, target);
  testing::ExpectNear(holder.forward(), {1, 0, 0});
  EXPECT_EQ(move(), 2);
  touch(TouchPhase::Ended, target);
  int walking = 2;  // frames that moved it: the tap's two so far
  std::set<int> movesWhileWalking{move()};
  for (Vec3 before = holder.position(); walking < 200; ++walking) {
    t.step();
    if (holder.position() == before) break;
    EXPECT_NEAR(glm::distance(holder.position(), before), 2.0 / 60, 1e-4);
    before = holder.position();
    movesWhileWalking.insert(move());
  }
  // It stops in the first frame that finds it less than 0.1 short: after about 2.45 seconds.
  EXPECT_NEAR(walking / 60.0, 2.46, 0.02);
  EXPECT_EQ(movesWhileWalking, std::set<int>{2});
  EXPECT_EQ(move(), 0);
  EXPECT_LT(glm::distance(holder.position(), target), 0.1f);
  EXPECT_GT(glm::distance(holder.position(), target), 0.05f);
  const Vec3 stopped = holder.position();
  t.step(60);
  EXPECT_EQ(holder.position(), stopped);
}

TEST_F(GameControllerTest, PointsAboveOrBelowAreWalkedToAtTheHoldersOwnHeight) {
  struct Case {
    const char* what;
    Vec3 holderAt;
    Vec3 tapped;
  };
  const Case cases[] = {
      {"the top of a crate", {0, 0, 0}, {-4, 2, 4}},
      {"ground below a raised holder", {0, 1.5f, 0}, {3, 0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start({14, -1, c.holderAt});
    tap(c.tapped);
    for (int frame = 0; frame < 300; ++frame) {
      ASSERT_NEAR(holder.position().y, c.holderAt.y, 1e-5);
      ASSERT_NEAR(holder.forward().y, 0, 1e-5);
      t.step();
    }
    EXPECT_LT(glm::distance(holder.position(), Vec3(c.tapped.x, c.holderAt.y, c.tapped.z)), 0.1f);
    EXPECT_EQ(move(), 0);
  }
}

TEST_F(GameControllerTest, AHeldFingerSteersAndAFingerOnTheStandingPointLeavesItStanding) {
  start({14, -1, {2, 0, 3}});
  touch(TouchPhase::Began, {2, 0, 3});
  for (int frame = 0; frame < 30; ++frame) {
    touch(TouchPhase::Stationary, {2, 0, 3});
    EXPECT_EQ(move(), 0);
  }
  testing::ExpectNear(holder.position(), {2, 0, 3});

  // The finger slides along a line; each frame re-aims the walk at the point under it.
  for (int frame = 0; frame < 40; ++frame) {
    const Vec3 finger{-3 + 0.15f * frame, 0, 5};
    touch(TouchPhase::Moved, finger);
    const Vec3 towards = finger - holder.position();
    testing::ExpectNear(holder.forward(), glm::normalize(Vec3(towards.x, 0, towards.z)), 1e-3f);
    EXPECT_EQ(move(), 2);
  }
  touch(TouchPhase::Ended, {3, 0, 5});
}

TEST_F(GameControllerTest, AFrameStepOfPointTwoUnitsOrMoreCanPassTheTargetAndWalkOn) {
  start({}, 5);  // 0.2 s frames: 0.4 units a step, which never lands within 0.1 of a point 5 away
  tap({5, 0, 0});
  t.step(40);
  EXPECT_GT(holder.position().x, 15);
  EXPECT_NEAR(holder.position().z, 0, 1e-4);
  EXPECT_EQ(move(), 2);
}

TEST_F(GameControllerTest, NextAniCyclesOneToFourteenShowingExactlyOneAnimal) {
  start();
  next();
  EXPECT_EQ(number(), 2);
  EXPECT_EQ(shown(), std::vector<int>{1});
  tap({1, 0, 1});  // the animator of the animal shown is the one told
  EXPECT_EQ(move(1), 2);
  EXPECT_EQ(move(0), 0);
  for (int i = 0; i < 12; ++i) next();
  EXPECT_EQ(number(), 14);
  EXPECT_EQ(shown(), std::vector<int>{13});
  next();
  EXPECT_EQ(number(), 1);
  EXPECT_EQ(shown(), std::vector<int>{0});
  tap({-1, 0, 1});
  EXPECT_EQ(move(0), 2);
  EXPECT_EQ(errors(), 0u);
}

TEST_F(GameControllerTest, AMissingAnimalShowsNoneAndAMissingAnimatorLeavesTheWalkGoing) {
  start({3});
  next();
  next();
  EXPECT_EQ(shown(), std::vector<int>{2});
  next();
  EXPECT_TRUE(shown().empty());
  EXPECT_TRUE(t.logged("GameController on Animals: no animal number 4, only 3 children"));
  EXPECT_EQ(errors(), 1u);
  tap({3, 0, 0});
  t.step(10);
  EXPECT_GT(holder.position().x, 0.3f);
  EXPECT_EQ(errors(), 1u);

  start({14, 1});
  next();
  EXPECT_EQ(shown(), std::vector<int>{1});
  const std::size_t before = errors();
  tap({3, 0, 0});
  t.step(10);
  EXPECT_GT(holder.position().x, 0.3f);
  EXPECT_EQ(errors(), before);
}

TEST_F(GameControllerTest, APressOnTheNextButtonSwitchesTheAnimalAndAlsoSendsTheHolderWalking) {
  start();
  const Vec2 press{540, 150};
  RaycastHit ground;
  ASSERT_TRUE(Raycast(MainCamera()->screenPointToRay(press), ground));
  ASSERT_EQ(ground.object, t.object("Ground"));
  t.host().service<host::InputState>().pointerDown(press);  // a mouse: no touch at all
  t.step();
  EXPECT_EQ(shown(), std::vector<int>{1});
  EXPECT_EQ(move(1), 2);  // the button came first in the frame, so the new animal walks
  t.host().service<host::InputState>().pointerUp();
  t.step(300);
  EXPECT_LT(glm::distance(holder.position(), Vec3(ground.point.x, 0, ground.point.z)), 0.1f);
  EXPECT_EQ(move(1), 0);
}

}  // namespace
}  // namespace fc
