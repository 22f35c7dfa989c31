// The gesture demo: its script, run on its scene, turns, scales and drags what the scene shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "host/session/script.h"
#include "platform/physics.h"
#include "support/test_host.h"

namespace fc {
namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps = 2e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(GesturesDemo, TheScriptTurnsScalesAndDragsTheModelAndDragsTheProp) {
  testing::TestHost t({FLASHCARDS_ASSETS_DIR, {}});
  t.loadScene("Gestures");
  std::ostringstream dumps;
  host::ScriptRun run(t.host(), {t.deviceDir(), &dumps});
  host::RunScript(run, host::LoadScript(t.assets() / "gestures.script"));
  EXPECT_EQ(run.failures(), 0);
  for (const auto& line : t.log()) EXPECT_FALSE(line.error) << line.text;

  GameObject model = t.object("Model"), prop = t.object("Prop");
  const float unitsPerPixel = 10 * std::tan(glm::radians(30.0f)) / 960;
  ExpectNear(model.localEulerAngles(), {0, 0, 20 + 2 * 100.0f / 6});  // two turns, then two during the prop's drag
  ExpectNear(model.localScale(), {1.4f, 1.4f, 1.4f});
  ExpectNear(model.position(), {0, 1.5f + 100 * unitsPerPixel, 0});
  ExpectNear(prop.position(), {200 * unitsPerPixel, -2.5f, 0});
  const std::string printed = dumps.str();
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 2);  // the script's two bare dumps
}

}  // namespace
}  // namespace fc
