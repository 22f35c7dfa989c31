// Euler angles, local and world poses under parents.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine.h"
#include "support/expect_near.h"
#include "support/test_host.h"

namespace fc {
namespace {

using testing::ExpectNear;

class TransformTest : public ::testing::Test {
 protected:
  TransformTest() { t.host(); }
  testing::TestHost t;
};

TEST_F(TransformTest, EulerAnglesApplyAboutZThenXThenY) {
  GameObject o = CreateObject("o");
  o.setLocalEulerAngles(Vec3(81.014f, -20.487f, 1));
  Quat expected = glm::angleAxis(glm::radians(-20.487f), Vec3(0, 1, 0)) *
                  glm::angleAxis(glm::radians(81.014f), Vec3(1, 0, 0)) *
                  glm::angleAxis(glm::radians(1.0f), Vec3(0, 0, 1));
  EXPECT_NEAR(std::abs(glm::dot(o.localRotation(), expected)), 1.0f, 1e-6f);
  ExpectNear(o.localEulerAngles(), Vec3(81.014f, -20.487f, 1), 1e-3f);
  // z then x then y: the local z axis (forward) ends up tilted by x and turned by y.
  ExpectNear(o.forward(), glm::normalize(expected * Vec3(0, 0, 1)));
  ExpectNear(o.forward(),
             Vec3(std::sin(glm::radians(-20.487f)) * std::cos(glm::radians(81.014f)), -std::sin(glm::radians(81.014f)),
                  std::cos(glm::radians(-20.487f)) * std::cos(glm::radians(81.014f))));
}

TEST_F(TransformTest, TurningAboutTheLocalZAxisMultipliesOnTheRight) {
  GameObject o = CreateObject("o");
  o.setLocalEulerAngles(Vec3(90, 0, 0));
  Quat before = o.localRotation();
  o.rotateLocal(Vec3(0, 0, 1), 30);
  EXPECT_NEAR(std::abs(glm::dot(o.localRotation(), before * glm::angleAxis(glm::radians(30.0f), Vec3(0, 0, 1)))), 1.0f,
              1e-6f);
  ExpectNear(o.forward(), before * Vec3(0, 0, 1));  // turning about its own forward keeps it
}

TEST_F(TransformTest, PosesUnderAScaledRotatedParent) {
  GameObject parent = CreateObject("p");
  parent.setLocalPosition(Vec3(1, 2, 3));
  parent.setLocalEulerAngles(Vec3(0, 90, 0));
  parent.setLocalScale(Vec3(2, 2, 2));
  GameObject child = CreateObject("c");
  child.setParent(parent, false);
  child.setLocalPosition(Vec3(1, 0, 0));
  ExpectNear(child.position(), Vec3(1, 2, 1));  // +x turned 90 about y is -z, doubled
  ExpectNear(child.lossyScale(), Vec3(2, 2, 2));

  GameObject other = CreateObject("o");
  other.setPosition(Vec3(5, 5, 5));
  other.setLocalEulerAngles(Vec3(0, 45, 0));
  other.setParent(parent);  // keeps its world pose
  ExpectNear(other.position(), Vec3(5, 5, 5));
  EXPECT_NEAR(other.localEulerAngles().y, -45, 1e-3);
  ExpectNear(other.lossyScale(), Vec3(1, 1, 1));
  other.setParent(GameObject{});
  ExpectNear(other.position(), Vec3(5, 5, 5));
}

TEST_F(TransformTest, HandlesOfDestroyedObjectsReadAsAbsent) {
  GameObject o = CreateObject("gone");
  Destroy(o);
  t.step();
  EXPECT_FALSE(o);
  EXPECT_EQ(o.name(), "");
  GameObject reuse = CreateObject("new");  // may take the same slot, never the same handle
  EXPECT_FALSE(o.alive());
  EXPECT_TRUE(reuse.alive());
  o.setLocalPosition(Vec3(1, 1, 1));  // acts on nothing
  EXPECT_EQ(reuse.localPosition(), Vec3(0));
}

}  // namespace
}  // namespace fc
