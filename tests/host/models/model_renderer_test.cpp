// The model component: drawn through the main camera beside the shapes, posed by the clip the
// animator's "Move" picks or by the clip player's clips, faded between them; bad models and
// missing clip names are logged once and never stop a frame.
#include "platform/model.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <glm/gtc/matrix_transform.hpp>

#include "host/draw/drawing.h"
#include "host/models/model_painter.h"
#include "platform/animation.h"
#include "support/test_host.h"

namespace fc {
namespace {

// Runs the cat model in a small host and checks which clip shows, what reaches the frame and what
// is logged. The fixture tests build a scene with scene(), then step the host and read showing(),
// or take a picture through frame(), which steps as well. Changes to the animator or the player
// are checked only after a further step. Pictures are judged by counting the pixels that differ
// from the background colour 10, 20, 30, or by comparing whole frames. One test leaves the host
// out and drives the painter directly.
constexpr int kW = 180, kH = 320;

class ModelRendererTest : public ::testing::Test {
 protected:
  // The screen size and the model file are in place before a test loads its scene.
  ModelRendererTest() {
    t.config().screenWidth = kW;
    t.config().screenHeight = kH;
    std::filesystem::create_directories(t.assets() / "resources/models");
    std::filesystem::copy_file(std::filesystem::path(FLASHCARDS_ASSETS_DIR) / "resources/models/cat.glb",
                               t.assets() / "resources/models/cat.glb");
  }
  // The text is spliced in after the camera object and its comma, so it must be a complete JSON
  // object with no comma at its end.
  void scene(const std::string& animal) {
    t.writeScene("S", R"({"objects": [{"name": "Eye", "tag": "MainCamera", "position": [0, 0.5, -2.5],
      "components": [{"type": "Camera", "fieldOfView": 40}, {"type": "CameraBackground", "colour": [10, 20, 30]}]},
      )" + animal + "]}");
    t.loadScene("S");
  }
  // The drawing is asked for before the step that makes it, so each call also moves the run on by
  // one step. Tests that compare pictures copy the result into a value before they step again.
  const host::RgbImage& frame() {
    t.host().wantDrawing();
    t.step();
    return *t.host().service<host::Drawing>().frameDrawnNow();
  }
  ModelRenderer& model() { return *t.object("cat/model").getComponent<ModelRenderer>(); }
  testing::TestHost t;
};

// Move is an index into moveClips: 0 gives "stand", 2 gives "walk", and 1 is left empty. The
// animator and the player sit on the parent, while the model is on its child.
const char* kAnimal = R"({"name": "cat", "rotation": [0, 180, 0], "components": [
    {"type": "StateAnimator", "parameters": ["Move"]}, {"type": "ClipPlayer", "clips": ["teyou:1.2", "idle:2:loop"]}],
  "children": [{"name": "model", "components": [{"type": "Model", "model": "models/cat", "moveClips": ["stand", "", "walk"]}]}]})";

// Pixels are three bytes each, so the index moves by three and each comparison adds 0 or 1.
std::size_t PixelsUnlike(const host::RgbImage& frame, host::Rgb back) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < frame.pixels.size(); i += 3)
    count += host::Rgb{frame.pixels[i], frame.pixels[i + 1], frame.pixels[i + 2]} != back;
  return count;
}

TEST_F(ModelRendererTest, TheCatIsDrawn) {
  scene(kAnimal);
  // A twentieth of the frame: 180 * 320 / 20 = 2880 pixels.
  EXPECT_GT(PixelsUnlike(frame(), {10, 20, 30}), std::size_t(kW * kH / 20));
}

// Rows are shared out among threads; the bytes never depend on how many.
TEST(ModelPainter, OneThreadAndThreeDrawTheSameBytes) {
  const host::Model cat =
      host::readModelFile(std::filesystem::path(FLASHCARDS_ASSETS_DIR) / "resources/models/cat.glb");
  host::Pose pose = host::restPose(cat);
  const host::ClipMoment walk{cat.clip("walk"), 0.3, 1.0f};
  host::applyClips(pose, std::span(&walk, 1));
  // The 0.75 aspect matches the raster of 300 by 400 below.
  const glm::mat4 camera = glm::perspectiveLH_NO(glm::radians(40.0f), 0.75f, 0.1f, 50.0f) *
                           glm::lookAtLH(glm::vec3(0.8f, 0.9f, -1.6f), glm::vec3(0, 0.4f, 0), glm::vec3(0, 1, 0));
  std::vector<host::RgbImage> frames;
  host::RowWorkers workers(3);
  for (int threads : {1, 3}) {
    host::Raster raster(300, 400, workers);
    raster.setThreads(threads);
    raster.clear(host::Rgb{10, 20, 30});
    host::ModelPainter painter;
    painter.draw(raster, cat, pose, glm::mat4(1.0f), camera);
    frames.push_back(raster.image());
  }
  // Two empty pictures would also be equal, so the cat must first be seen to cover enough pixels.
  EXPECT_GT(PixelsUnlike(frames[0], {10, 20, 30}), 10000u);
  EXPECT_TRUE(frames[0] == frames[1]);
}

TEST_F(ModelRendererTest, MovePicksWalkAndStandAndOtherwiseThePlayerShows) {
  scene(kAnimal);
  t.step();
  auto* animator = t.object("cat").getComponent<StateAnimator>();
  auto* player = t.object("cat").getComponent<ClipPlayer>();
  EXPECT_EQ(model().showing(), "stand");  // nothing plays: Move 0's clip
  player->play("idle");
  t.step();
  EXPECT_EQ(model().showing(), "player");
  animator->setInteger("Move", 2);
  t.step();
  EXPECT_EQ(model().showing(), "walk");  // walking outranks the player's idle
  // The player's idle loops, so it is still playing here and shows in place of "stand".
  animator->setInteger("Move", 0);
  t.step();
  EXPECT_EQ(model().showing(), "player");
}

TEST_F(ModelRendererTest, AClipChangeFadesFromTheLastPose) {
  scene(kAnimal);
  t.step(3);
  const host::RgbImage standing = frame();
  t.object("cat").getComponent<StateAnimator>()->setInteger("Move", 2);
  t.step();
  // frame() takes a step of its own, so this picture is from the second step after the change.
  const host::RgbImage fading = frame();
  t.step(30);
  const host::RgbImage walking = frame();
  EXPECT_NE(standing, fading);
  EXPECT_NE(fading, walking);
}

TEST_F(ModelRendererTest, AMissingClipIsLoggedOnceAndShowsTheModelAtRest) {
  scene(
      R"({"name": "cat", "children": [{"name": "model", "components": [{"type": "Model", "model": "models/cat", "clip": "prance"}]}]})");
  EXPECT_GT(PixelsUnlike(frame(), {10, 20, 30}), 0u);
  // A second frame gives the message a chance to be logged again; the count below must stay at
  // one.
  frame();
  int lines = 0;
  for (const std::string& line : t.logTexts()) lines += line.find("has no clip \"prance\"") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

TEST_F(ModelRendererTest, AnUnreadableModelIsLoggedOnceWithItsFileAndNothingIsDrawn) {
  t.writeResource("models/broken.glb", "glTF but not really");
  scene(
      R"({"name": "cat", "children": [{"name": "model", "components": [{"type": "Model", "model": "models/broken"}]}]})");
  // Not one pixel may differ, yet the background itself must still be drawn.
  EXPECT_EQ(PixelsUnlike(frame(), {10, 20, 30}), 0u);
  frame();
  int lines = 0;
  // Both pieces must stand in the same line, so the message names the model as the scene wrote it
  // and also the file with the reason.
  for (const std::string& line : t.logTexts())
    lines += line.find("cannot load the model models/broken (") != std::string::npos &&
             line.find("broken.glb): not a binary glTF file") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace fc
