// The tap-drag that MoveMent, PengZhuang and RoateAndScale share: the tapped object follows the
// finger at the depth it had when the drag began, keeping the grab offset, once per physics step.
#include <gtest/gtest.h>

#include "host/input/input_state.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "support/expect_near.h"
#include "support/test_host.h"
#include "touch/move_ment.h"
#include "touch/peng_zhuang.h"
#include "touch/roate_and_scale.h"

namespace fc {
namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-3f) { testing::ExpectNear(a, b, eps); }

// RoateAndScale drags only while a second finger is down; it stays still, far from the prop.
template <class T>
constexpr bool kNeedsSecondFinger = std::is_same_v<T, RoateAndScale>;

template <class T>
class DragTest : public ::testing::Test {
 protected:
  void start(int fps = 60) {
    t.config().fps = fps;
    t.host();
    GameObject cam = CreateObject("camera");
    cam.setTag(Camera::kMainTag);
    cam.setPosition({3, 4, -10});  // tilted, so the depth is not the world z
    cam.lookAt({0, 0, 0});
    camera = cam.addComponent<Camera>();
    prop = CreateObject("prop");
    prop.addComponent<BoxCollider>()->setSize({2, 2, 2});
    prop.addComponent<T>();
    t.step();
    start_ = camera->worldToScreen(prop.position());
    grab = Vec2(camera->worldToScreen({0.9f, 0.9f, -1}));  // near a corner of the front face
    RaycastHit hit;
    ASSERT_TRUE(Raycast(camera->screenPointToRay(grab), hit));
    ASSERT_EQ(hit.object, prop);
  }
  void touch(TouchPhase phase, Vec2 at) {
    t.host().service<host::InputState>().touch(0, phase, at);
    if (kNeedsSecondFinger<T> && phase == TouchPhase::Began) t.host().service<host::InputState>().touch(1, TouchPhase::Began, {60, 60});
    t.step();
  }
  float depth() { return camera->worldToScreen(prop.position()).z; }
  std::size_t drags() { return prop.getComponent<T>()->runningTasks(); }

  testing::TestHost t;
  Camera* camera = nullptr;
  GameObject prop;
  Vec3 start_;
  Vec2 grab;
};

using DragComponents = ::testing::Types<MoveMent, PengZhuang, RoateAndScale>;
TYPED_TEST_SUITE(DragTest, DragComponents);

TYPED_TEST(DragTest, FollowsTheFingerKeepingTheGrabOffset) {
  this->start();
  this->touch(TouchPhase::Began, this->grab);
  for (int i = 1; i <= 5; ++i) this->touch(TouchPhase::Moved, this->grab + Vec2(20.0f * i, 0));
  this->t.step(2);
  // Moved by the finger's 100 pixels from where it stood, not centred on the finger.
  ExpectNear(this->camera->worldToScreen(this->prop.position()), this->start_ + Vec3(100, 0, 0), 1e-2f);
  EXPECT_EQ(this->drags(), 1u);
}

TYPED_TEST(DragTest, TheDistanceFromTheCameraStaysWhateverTheFingerDoes) {
  this->start();
  const float before = this->depth();
  this->touch(TouchPhase::Began, this->grab);
  const Vec2 path[] = {{900, 1700}, {-300, 40}, {1080, 0}, {20, 2500}, {540, 960}};
  float farthestZ = 0;
  for (Vec2 at : path) {
    this->touch(TouchPhase::Moved, at);
    this->t.step();
    EXPECT_NEAR(this->depth(), before, 1e-3f);
    farthestZ = std::max(farthestZ, std::abs(this->prop.position().z));
  }
  EXPECT_GT(farthestZ, 1);  // it slid in the tilted plane, not in one of constant world z
}

TYPED_TEST(DragTest, ATapAndAnImmediateReleaseLeaveItWhereItWas) {
  this->start();
  this->touch(TouchPhase::Began, this->grab);
  this->touch(TouchPhase::Ended, this->grab + Vec2(60, 0));  // lifted while sliding away
  this->t.step(3);
  ExpectNear(this->prop.position(), {0, 0, 0});
  EXPECT_EQ(this->drags(), 0u);
  this->t.host().template service<host::InputState>().pointerMove(this->grab + Vec2(200, 0));
  this->t.step(3);
  ExpectNear(this->prop.position(), {0, 0, 0});
}

TYPED_TEST(DragTest, MovesOncePerPhysicsStepNotOncePerFrame) {
  this->start(100);  // physics steps every second frame
  this->touch(TouchPhase::Began, this->grab);
  float fingerAtLastStep = 0;
  for (int i = 1; i <= 8; ++i) {
    const std::uint64_t steps = this->t.host().physicsSteps();
    this->touch(TouchPhase::Moved, this->grab + Vec2(10.0f * i, 0));
    if (this->t.host().physicsSteps() != steps) fingerAtLastStep = 10.0f * i;
    SCOPED_TRACE(i);
    EXPECT_NEAR(this->camera->worldToScreen(this->prop.position()).x, this->start_.x + fingerAtLastStep, 1e-2f);
  }
  EXPECT_EQ(fingerAtLastStep, 80);
}

TYPED_TEST(DragTest, DestroyingTheObjectEndsItsDrag) {
  this->start();
  this->touch(TouchPhase::Began, this->grab);
  this->touch(TouchPhase::Moved, this->grab + Vec2(30, 0));
  Destroy(this->prop);
  this->t.step();
  GameObject newcomer = CreateObject("newcomer");  // may take the destroyed object's slot
  for (int i = 1; i <= 4; ++i) this->touch(TouchPhase::Moved, this->grab + Vec2(30.0f + 40 * i, 0));
  EXPECT_FALSE(this->prop.alive());
  ExpectNear(newcomer.position(), {0, 0, 0});
  ExpectNear(this->camera->gameObject().position(), {3, 4, -10});
  for (const auto& line : this->t.log()) EXPECT_FALSE(line.error) << line.text;
}

TYPED_TEST(DragTest, WithoutAMainCameraTheDragEndsWithAnErrorLine) {
  this->start();
  this->touch(TouchPhase::Began, this->grab);
  this->touch(TouchPhase::Moved, this->grab + Vec2(30, 0));
  const Vec3 at = this->prop.position();
  this->camera->gameObject().setActive(false);
  this->touch(TouchPhase::Moved, this->grab + Vec2(90, 0));
  this->t.step(2);
  ExpectNear(this->prop.position(), at);
  EXPECT_EQ(this->drags(), 0u);
  EXPECT_TRUE(this->t.logged("no main camera to drag prop with"));
}

}  // namespace
}  // namespace fc
