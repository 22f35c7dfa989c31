// A prop on a card stands up in the world and faces the camera, whichever way the card under it
// is held: flat on a table, held up to the camera, tipped or turned in its own plane.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/test_host.h"

namespace fc {
namespace {

// Each case loads a fresh scene, turns the card, notes where the model is and steps once, so
// whatever the component changes shows up between those two moments. Place, upright axis and
// heading are then checked one by one. The second test steps the component in a scene without a
// camera and compares the rotation before and after.
TEST(StandUpright, APropStandsUpAndFacesTheCameraOnACardHeldAnyWay) {
  struct Case {
    const char* card;
    Vec3 angles;   // the card's rotation
    double heading;
  };
  const Case cases[] = {{"flat on the table", {0, 0, 0}, 0},
                        {"held up to the camera", {-80, 10, -15}, 0},
                        {"tipped and turned in its plane", {-40, 60, 35}, 0},
                        {"held up, shown three-quarter", {-80, 10, -15}, 35}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.card);
    testing::TestHost t;
    t.writeScene("Cards", R"({"objects":[
      {"name":"Main Camera","tag":"MainCamera","position":[0,2,-1],"rotation":[33.69,0,0],"components":[{"type":"Camera"}]},
      {"name":"card","position":[0.5,0,2],"children":[
        {"name":"prop","rotation":[-90,0,0],"children":[
          {"name":"model","position":[0.1,0.3,0],"components":[{"type":"StandUpright","heading":)" +
                                std::to_string(c.heading) + R"(}]}]}]}]})");
    t.loadScene("Cards");
    t.object("card").setLocalEulerAngles(c.angles);
    // Read after the card is turned, because the model sits off the prop's origin and moves with
    // the card, and before the step under test.
    const Vec3 place = t.object("card/prop/model").position();
    t.step();
    const GameObject model = t.object("card/prop/model");
    EXPECT_NEAR(glm::distance(model.position(), place), 0, 1e-5f) << "it keeps its place on the card";
    EXPECT_NEAR(glm::distance(model.rotation() * Vec3{0, 1, 0}, Vec3{0, 1, 0}), 0, 1e-5f) << "upright";
    const Vec3 toCamera = t.object("Main Camera").position() - model.position();
    // Headings run from +z towards +x. On the flat card the model is at (0.6, 0, 1.7), so toCamera
    // is (-0.6, 2, -2.7) and the angle about -167.5 degrees.
    const float wanted = std::atan2(toCamera.x, toCamera.z) + glm::radians(float(c.heading));
    const Vec3 front = model.forward();
    EXPECT_NEAR(front.y, 0, 1e-5f);
    // The remainder folds whole turns away, so headings of 179.9 and -179.9 degrees count as 0.2
    // apart, not 359.8.
    EXPECT_NEAR(std::remainder(std::atan2(front.x, front.z) - wanted, 2 * glm::pi<float>()), 0, 1e-4f);
    EXPECT_TRUE(t.log().empty());
  }
}

TEST(StandUpright, WithNoCameraTheRotationStaysAsTheSceneGaveIt) {
  testing::TestHost t;
  t.writeScene("Cards", R"({"objects":[
    {"name":"model","rotation":[-30,20,10],"components":[{"type":"StandUpright"}]}]})");
  t.loadScene("Cards");
  const Quat before = t.object("model").rotation();
  t.step(2);
  EXPECT_NEAR(glm::angle(glm::inverse(before) * t.object("model").rotation()), 0, 1e-5f);
}

}  // namespace
}  // namespace fc
