// One-finger turning, two-finger pinching within the scale band, and the two-finger tap that
// drags the model while the pinch scales it.
#include <gtest/gtest.h>

#include <initializer_list>

#include "host/input/input_state.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "support/expect_near.h"
#include "support/test_host.h"
#include "touch/roate_and_scale.h"

namespace fc {
namespace {

using testing::ExpectNear;

// One finger's report for a frame. The id must stay the same from landing to lifting, because a
// finger is followed by it; the position is in screen pixels.
struct Finger {
  int id;
  TouchPhase phase;
  Vec2 at;
};

// A host with one model carrying the component, past its first frame.
class Stage {
 public:
  // The frame rate goes into the config before the first host() call. The closing step takes the
  // component through its first frame, so a test's first touches meet it already started.
  explicit Stage(int fps = 60) {
    t.config().fps = fps;
    t.host();
    model = CreateObject("model");
    model.addComponent<RoateAndScale>();
    t.step();
  }
  // One frame in which the listed fingers report; the others stay where they were.
  void frame(std::initializer_list<Finger> fingers) {
    // All reports go in before the single step, so fingers listed together land, move or lift in
    // the same frame.
    for (const Finger& f : fingers) t.host().service<host::InputState>().touch(f.id, f.phase, f.at);
    t.step();
  }
  // Two fingers land `spread` pixels apart on a line.
  void land(float spread) { frame({{0, TouchPhase::Began, {100, 500}}, {1, TouchPhase::Began, {100 + spread, 500}}}); }
  // Finger 0 stays at x = 100, so the spread is exactly the distance between the two fingers.
  void spreadTo(float spread) { frame({{1, TouchPhase::Moved, {100 + spread, 500}}}); }

  // Declared before the model so that it is destroyed after it: members go in reverse order.
  testing::TestHost t;
  GameObject model;
};

class GestureTest : public ::testing::Test, public Stage {};

// The expected angle is 10 degrees × pixels sideways × frame time: 30 px gives 30 × 10 / 60 = 5 at
// 60 fps and 10 at 30 fps. Vertical movement adds nothing.
TEST(GestureTable, OneFingerMovingSidewaysTurnsAboutTheLocalZAxis) {
  struct Case {
    const char* what;
    int fps;
    TouchPhase phase;
    Vec2 to;
    float degrees;
  };
  const Case cases[] = {
      {"30 px right at 1/60 s", 60, TouchPhase::Moved, {530, 500}, 5},
      {"30 px right at 1/30 s", 30, TouchPhase::Moved, {530, 500}, 10},
      {"30 px left and up", 60, TouchPhase::Moved, {470, 540}, -5},
      {"only up", 60, TouchPhase::Moved, {500, 580}, 0},
      {"held still", 60, TouchPhase::Stationary, {500, 500}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stage s(c.fps);
    // The tilt about X and Y separates the model's own Z axis from the world's, so a turn about
    // the wrong one would fail.
    s.model.setLocalEulerAngles({30, 40, 0});
    const Quat before = s.model.localRotation();
    s.frame({{0, TouchPhase::Began, {500, 500}}});
    // A quaternion and its negative are the same rotation, so the absolute dot product is 1
    // exactly when the rotations match. Landing alone must not turn the model.
    EXPECT_NEAR(std::abs(glm::dot(s.model.localRotation(), before)), 1, 1e-6f);
    s.frame({{0, c.phase, c.to}});
    // Multiplying on the right turns about the local axis; on the left it would turn about the
    // parent's Z.
    Quat expected = before * glm::angleAxis(glm::radians(c.degrees), Vec3(0, 0, 1));
    EXPECT_NEAR(std::abs(glm::dot(s.model.localRotation(), expected)), 1, 1e-6f);
  }
}

// The step is the change in spread divided by 200, so 300 to 340 adds 0.2 to each axis. The step
// counts only if every axis ends strictly between 0.5 and 6. The edge cases use quarters, which
// floats hold exactly: 5.75 + 50 / 200 is exactly 6, with no rounding to blur the test.
TEST(GestureTable, PinchAddsTheSameStepToEveryAxisOnlyInsideTheBand) {
  struct Case {
    const char* what;
    Vec3 scale;
    float from, to;
    Vec3 expected;
  };
  const Case cases[] = {
      {"spread 300 to 340", {1, 1, 1}, 300, 340, {1.2f, 1.2f, 1.2f}},
      {"spread 340 to 300", {1, 1, 1}, 340, 300, {0.8f, 0.8f, 0.8f}},
      {"additive on an uneven scale", {2, 0.6f, 5.5f}, 300, 340, {2.2f, 0.8f, 5.7f}},
      {"5.9 + 0.2 leaves the band", {5.9f, 5.9f, 5.9f}, 300, 340, {5.9f, 5.9f, 5.9f}},
      {"exactly 6 is outside", {5.75f, 5.75f, 5.75f}, 300, 350, {5.75f, 5.75f, 5.75f}},
      {"exactly 0.5 is outside", {0.75f, 0.75f, 0.75f}, 350, 300, {0.75f, 0.75f, 0.75f}},
      {"one axis leaving drops the whole step", {0.6f, 2, 2}, 340, 300, {0.6f, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stage s;
    s.model.setLocalScale(c.scale);
    s.land(c.from);
    ExpectNear(s.model.localScale(), c.scale);  // not in the frame the second finger lands
    s.spreadTo(c.to);
    ExpectNear(s.model.localScale(), c.expected);
  }
}

TEST_F(GestureTest, ADroppedStepIsNotMadeUpLater) {
  model.setLocalScale({5.9f, 5.9f, 5.9f});
  land(300);
  spreadTo(340);  // dropped, but the stored pair moves on to 340
  // From 340 the step is -20 / 200, giving 5.8. Measured from 300 it would be +0.1, reach the
  // upper limit and leave 5.9.
  spreadTo(320);
  ExpectNear(model.localScale(), {5.8f, 5.8f, 5.8f});
}

TEST_F(GestureTest, TheLandingOfTheSecondFingerRestartsThePinch) {
  land(300);
  spreadTo(340);
  ExpectNear(model.localScale(), {1.2f, 1.2f, 1.2f});
  frame({{1, TouchPhase::Ended, {440, 500}}});
  frame({});
  // A step from 340 would add 360 / 200 = 1.8 and give 3, which is inside the band, so the band
  // could not hide it.
  frame({{1, TouchPhase::Began, {800, 500}}});  // 700 apart: no step from the old 340
  ExpectNear(model.localScale(), {1.2f, 1.2f, 1.2f});
  frame({{1, TouchPhase::Moved, {840, 500}}});
  ExpectNear(model.localScale(), {1.4f, 1.4f, 1.4f});
}

// Finger 2 is third in the touch list, so its moves count neither alone nor alongside finger 1's
// 40 px.
TEST_F(GestureTest, AThirdFingerIsIgnored) {
  frame({{0, TouchPhase::Began, {100, 500}}, {1, TouchPhase::Began, {400, 500}}, {2, TouchPhase::Began, {600, 900}}});
  frame({{2, TouchPhase::Moved, {1000, 100}}});
  ExpectNear(model.localScale(), {1, 1, 1});
  frame({{1, TouchPhase::Moved, {440, 500}}, {2, TouchPhase::Moved, {50, 1800}}});
  ExpectNear(model.localScale(), {1.2f, 1.2f, 1.2f});
}

TEST_F(GestureTest, TouchesArePairedByIndexNotByFinger) {
  // Starting at 2 leaves room for the step of -1 below; from 1 it would reach 0 and be dropped.
  model.setLocalScale({2, 2, 2});
  frame({{0, TouchPhase::Began, {100, 500}}, {1, TouchPhase::Began, {400, 500}}, {2, TouchPhase::Began, {200, 500}}});
  // The lifted finger is still listed as touch 1 in the frame it ends, so the pair is still 300
  // apart.
  frame({{1, TouchPhase::Ended, {400, 500}}});
  ExpectNear(model.localScale(), {2, 2, 2});
  frame({});  // finger 2 is now touch 1, without landing: 100 apart against the stored 300
  ExpectNear(model.localScale(), {1, 1, 1});
}

TEST_F(GestureTest, NoTouchesOrOneStillFingerChangeNothing) {
  model.setLocalEulerAngles({10, 20, 30});
  const Quat rotation = model.localRotation();
  t.step(3);
  frame({{0, TouchPhase::Began, {300, 300}}});
  frame({});
  EXPECT_NEAR(std::abs(glm::dot(model.localRotation(), rotation)), 1, 1e-6f);
  ExpectNear(model.localScale(), {1, 1, 1});
}

// Adds what a drag needs: a camera with the main tag and a collider on the model for the tap's ray
// to hit.
class TwoFingerTapTest : public GestureTest {
 protected:
  TwoFingerTapTest() {
    GameObject cam = CreateObject("camera");
    cam.setTag(Camera::kMainTag);
    cam.setPosition({2, 3, -10});
    cam.lookAt({0, 0, 0});
    camera = cam.addComponent<Camera>();
    model.addComponent<BoxCollider>()->setSize({2, 2, 2});
    // This point is on the box's near face but off its centre, so a drag that snapped the centre
    // to the finger would show.
    grab = Vec2(camera->worldToScreen({0.8f, -0.7f, -1}));
    RaycastHit hit;
    EXPECT_TRUE(Raycast(camera->screenPointToRay(grab), hit) && hit.object == model);  // the tap lands on it
    start_ = camera->worldToScreen(model.position());
  }
  Camera* camera = nullptr;
  Vec2 grab;
  // The model's screen position before any drag, with its depth in z.
  Vec3 start_;
};

TEST_F(TwoFingerTapTest, ATapWithOneFingerStartsNoDrag) {
  frame({{0, TouchPhase::Began, grab}});
  EXPECT_EQ(model.getComponent<RoateAndScale>()->runningTasks(), 0u);
  for (int i = 1; i <= 5; ++i) frame({{0, TouchPhase::Moved, grab + Vec2(0, 20.0f * i)}});  // vertical: no turn either
  ExpectNear(model.position(), {0, 0, 0});
}

TEST_F(TwoFingerTapTest, ATapWithTwoFingersDragsWhileThePinchScales) {
  frame({{0, TouchPhase::Began, grab}, {1, TouchPhase::Began, grab + Vec2(300, 0)}});
  EXPECT_EQ(model.getComponent<RoateAndScale>()->runningTasks(), 1u);
  // The gap grows 4 px a frame, from 300 to 340, so the scale gains 0.02 each time and 0.2 in all.
  for (int i = 1; i <= 10; ++i)
    frame({{0, TouchPhase::Moved, grab + Vec2(10.0f * i, 0)}, {1, TouchPhase::Moved, grab + Vec2(300 + 14.0f * i, 0)}});
  t.step(2);
  ExpectNear(model.localScale(), {1.2f, 1.2f, 1.2f});
  // The model moves by finger 0's 100 px and keeps its offset from the grab point.
  ExpectNear(camera->worldToScreen(model.position()), start_ + Vec3(100, 0, 0), 1e-2f);  // the depth stays too
  // Lifting finger 0 ends the drag task although finger 1 is still down.
  frame({{0, TouchPhase::Ended, grab + Vec2(100, 0)}});
  t.step(2);
  EXPECT_EQ(model.getComponent<RoateAndScale>()->runningTasks(), 0u);
}

}  // namespace
}  // namespace fc
