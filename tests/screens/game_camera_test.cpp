// The camera fit: on a screen narrower than 6.4 world units the orthographic size grows so that
// they fit; wider screens, and one showing exactly 6.4, keep their size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics.h"
#include "screens/game_camera.h"
#include "support/test_host.h"

namespace fc {
namespace {

// Loads small JSON scenes into a test host, steps frames and checks what GameCamera logs and what
// it does to the Camera beside it. Each Fit row holds a screen, a starting orthographic size, the
// log expected and the size expected afterwards, and the suite at the end feeds the rows to the
// one parameterised test. A separate test covers objects without an orthographic camera. The log
// is compared as a whole list, so an extra, missing or repeated line fails the test.
struct Fit {
  int width, height;
  float size;
  std::vector<std::string> lines;
  float fitted;
};

// "1080x1920_size_5", "960x1920_size_6_4": test names allow only letters, digits and '_'.
std::string FitName(const ::testing::TestParamInfo<Fit>& info) {
  // Names must also be unique within the suite, so a new row has to differ from the others in
  // screen or size.
  std::string size = FormatNumber(info.param.size);
  for (char& c : size)
    if (c == '.') c = '_';
  return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "_size_" + size;
}

class GameCameraTest : public ::testing::TestWithParam<Fit> {};

TEST_P(GameCameraTest, LogsTheScreenAndTheWidthAndWidensOnlyNarrowScreens) {
  const Fit& fit = GetParam();
  testing::TestHostOptions options;
  options.config.screenWidth = fit.width;
  options.config.screenHeight = fit.height;
  testing::TestHost t(options);
  // std::to_string writes 6.4f as 6.400000, which reads back as the same float; the exact
  // comparison below needs that.
  t.writeScene("Ui", R"({"objects":[{"name":"UiCamera","components":[
    {"type":"Camera","orthographic":true,"orthographicSize":)" +
                         std::to_string(fit.size) + R"(},{"type":"GameCamera"}]}]})");
  t.loadScene("Ui");
  Camera* camera = t.object("UiCamera").getComponent<Camera>();
  EXPECT_EQ(camera->orthographicSize(), fit.size) << "nothing happens before the first frame";
  // Three frames with each line expected once: the fit must not be repeated on later frames.
  t.step(3);
  EXPECT_EQ(t.logTexts(), fit.lines);
  EXPECT_EQ(FormatNumber(camera->orthographicSize()), FormatNumber(fit.fitted));
}

// The width shown is 2 * size * width / height: 10 * 1080 / 1920 = 5.625 is under 6.4, so the size
// becomes 6.4 * 1920 / 1080 / 2 = 5.688889. The other rows give 7.5, exactly 6.4 and 17.77778 and
// keep their size.
INSTANTIATE_TEST_SUITE_P(Screens, GameCameraTest,
                         ::testing::Values(Fit{1080,
                                               1920,
                                               5,
                                               {"screenHeight = 1920", "cameraWidth = 5.625",
                                                "new orthographicSize = 5.688889"},
                                               5.688889f},
                                           Fit{1536, 2048, 5, {"screenHeight = 2048", "cameraWidth = 7.5"}, 5},
                                           Fit{960, 1920, 6.4f, {"screenHeight = 1920", "cameraWidth = 6.4"}, 6.4f},
                                           Fit{1920, 1080, 5, {"screenHeight = 1080", "cameraWidth = 17.77778"}, 5}),
                         FitName);

TEST(GameCamera, WithoutAnOrthographicCameraItOnlyLogsTheScreenAndWhatIsMissing) {
  testing::TestHost t;
  t.writeScene("Ui", R"({"objects":[{"name":"Perspective","components":[{"type":"Camera"},{"type":"GameCamera"}]},
                                    {"name":"Bare","components":[{"type":"GameCamera"}]}]})");
  t.loadScene("Ui");
  t.step();
  EXPECT_EQ(t.logTexts(), (std::vector<std::string>{
                              "screenHeight = 1920", "GameCamera on Perspective: no orthographic camera on this object",
                              "screenHeight = 1920", "GameCamera on Bare: no orthographic camera on this object"}));
  // The scene gives this camera no size, so 5 is the value it starts with.
  EXPECT_EQ(t.object("Perspective").getComponent<Camera>()->orthographicSize(), 5);
}

}  // namespace
}  // namespace fc
