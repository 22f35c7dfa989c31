// The gesture demo: its script, run on its scene, turns, scales and drags what the scene shows.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics.h"
#include "support/demo_script.h"

namespace fc {
namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps = 2e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(GesturesDemo, TheScriptTurnsScalesAndDragsTheModelAndDragsTheProp) {
  testing::DemoScript demo("Gestures");
  demo.run("gestures.script");

  GameObject model = demo.t.object("Model"), prop = demo.t.object("Prop");
  const float unitsPerPixel = 10 * std::tan(glm::radians(30.0f)) / 960;
  ExpectNear(model.localEulerAngles(), {0, 0, 20 + 2 * 100.0f / 6});  // two turns, then two during the prop's drag
  ExpectNear(model.localScale(), {1.4f, 1.4f, 1.4f});
  ExpectNear(model.position(), {0, 1.5f + 100 * unitsPerPixel, 0});
  ExpectNear(prop.position(), {200 * unitsPerPixel, -2.5f, 0});
  EXPECT_EQ(demo.printedDumps().size(), 2u);  // the script's two bare dumps
}

}  // namespace
}  // namespace fc
