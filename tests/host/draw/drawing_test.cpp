// The drawn frame: shapes where the main camera's conversion puts them, behind one another by
// depth; hidden objects and switched-off image controls left out; backgrounds, images and
// materials; frames drawn only when something asks; reading the frame into a texture.
#include "host/draw/drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "host/draw/png.h"
#include "host/loop/log.h"
#include "platform/graphics.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "support/test_host.h"

namespace fc {
namespace {

using host::RgbImage;
constexpr int kW = 200, kH = 300;
// These repeat the colours written as text in the scenes: kBack is the background in scene(), the
// others the [r, g, b] lists of shapes and controls. Change both together.
constexpr host::Rgb kBack{10, 20, 30}, kRed{220, 30, 30}, kGreen{30, 200, 60}, kBlue{20, 40, 230};

// Screen positions count from the bottom and the image's rows from the top, so y 0 reads row
// height - 1.
host::Rgb PixelAt(const RgbImage& frame, int x, int yFromBottom) {
  const std::uint8_t* p = frame.at(x, frame.height - 1 - yFromBottom);
  return {p[0], p[1], p[2]};
}

// The arguments are pasted into the JSON as they are, so colour, position and scale must be valid
// JSON lists. The shape is unlit, which lets a test compare a pixel with the exact colour.
std::string Solid(const char* name, const char* shape, const char* colour, const char* position, bool active = true,
                  const char* scale = "[1, 1, 1]") {
  return std::string(R"({"name": ")") + name + R"(", "active": )" + (active ? "true" : "false") + R"(, "position": )" +
         position + R"(, "scale": )" + scale + R"(, "components": [{"type": "Shape", "shape": ")" + shape +
         R"(", "colour": )" + colour + R"(, "lit": false}]})";
}

class DrawingTest : public ::testing::Test {
 protected:
  DrawingTest() {
    // Set in the constructor, before a test first reaches for the host, so that the host starts
    // with this screen.
    t.config().screenWidth = kW;
    t.config().screenHeight = kH;
  }
  // A scene of a main camera at (0, 0, -10) looking along +z over a plain background.
  void scene(const std::string& objects, const std::string& camera = R"({"type": "Camera", "fieldOfView": 60})") {
    // The camera argument replaces only the Camera component; the tag and the plain background
    // stay, so kBack is what shows wherever nothing is drawn.
    t.writeScene("S", R"({"objects": [{"name": "Eye", "tag": "MainCamera", "position": [0, 0, -10], "components": [)" +
                          camera + R"(, {"type": "CameraBackground", "colour": [10, 20, 30]}]})" +
                          (objects.empty() ? "" : ", " + objects) + "]}");
    t.loadScene("S");
  }
  // Asks for a drawing, runs one frame and returns that frame's picture. The request must come
  // before the step, as a frame nobody asks for is not drawn. Callers finish with one picture
  // before they ask for the next.
  const RgbImage& drawnFrame() {
    t.host().wantDrawing();
    t.step();
    const RgbImage* frame = t.host().service<host::Drawing>().frameDrawnNow();
    EXPECT_NE(frame, nullptr);
    // A function returning a value cannot use ASSERT, so on failure it goes on with an empty
    // image, static so that the reference stays valid.
    static const RgbImage none;
    return frame ? *frame : none;
  }
  // Uses the game's own conversion, so the tests check that the drawing agrees with the camera
  // instead of repeating its arithmetic.
  Vec3 onScreen(Vec3 world) { return MainCamera()->worldToScreen(world); }

  testing::TestHost t;
};

TEST_F(DrawingTest, ABoxLandsWhereTheCameraPutsItsCornersThroughEitherProjection) {
  for (bool orthographic : {false, true}) {
    SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
    scene(Solid("Box", "box", "[220, 30, 30]", "[1.5, -2, 0]", true, "[2, 1, 1]"),
          std::string(R"({"type": "Camera", "fieldOfView": 60, "orthographic": )") + (orthographic ? "true" : "false") +
              R"(, "orthographicSize": 6})");
    const RgbImage& frame = drawnFrame();
    // The face toward the camera spans x 0.5..2.5 and y -2.5..-1.5 at z -0.5.
    const Vec3 low = onScreen({0.5f, -2.5f, -0.5f}), high = onScreen({2.5f, -1.5f, -0.5f});
    // The probes below lie two pixels inside the corners, which needs a face clearly wider than
    // that.
    ASSERT_GT(high.x - low.x, 10);
    const Vec3 centre = onScreen({1.5f, -2, -0.5f});
    EXPECT_EQ(PixelAt(frame, int(centre.x), int(centre.y)), kRed);
    for (Vec2 inside : {Vec2(low.x + 2, low.y + 2), Vec2(high.x - 2, high.y - 2)})
      EXPECT_EQ(PixelAt(frame, int(inside.x), int(inside.y)), kRed) << inside.x << "," << inside.y;
    // Only the left and lower sides are probed. In perspective the camera looks down on the box,
    // whose top side shows above the front face's upper edge, so a point just over it could be red
    // as well.
    for (Vec2 outside : {Vec2(low.x - 3, centre.y), Vec2(centre.x, low.y - 3)})
      EXPECT_EQ(PixelAt(frame, int(outside.x), int(outside.y)), kBack) << outside.x << "," << outside.y;
  }
}

TEST_F(DrawingTest, NearerShapesHideFartherOnesWhateverTheirOrder) {
  // The nearer shape comes first in the scene, so painting in scene order would put the quad over
  // the sphere.
  scene(Solid("Near", "sphere", "[30, 200, 60]", "[0, 0, -2]") + ", " +
        Solid("Far", "quad", "[20, 40, 230]", "[0, 0, 3]", true, "[8, 8, 1]"));
  const RgbImage& frame = drawnFrame();
  const Vec3 centre = onScreen({0, 0, 0});
  EXPECT_EQ(PixelAt(frame, int(centre.x), int(centre.y)), kGreen);
  EXPECT_EQ(PixelAt(frame, int(centre.x) + 40, int(centre.y)), kBlue);  // beyond the sphere, the quad
}

TEST_F(DrawingTest, HiddenObjectsAndSwitchedOffControlsAreLeftOut) {
  // Three ways of being hidden: the object's own flag, an inactive parent above an active child,
  // and a control that is disabled while its object stays active.
  scene(Solid("Own", "box", "[220, 30, 30]", "[-2, 0, 0]", false) +
        R"(, {"name": "Parent", "active": false, "children": [)" + Solid("Child", "box", "[220, 30, 30]", "[2, 0, 0]") +
        R"(]}, {"name": "Canvas", "children": [
          {"name": "On", "components": [{"type": "ImageControl", "rect": [0, 0, 40, 30], "colour": [30, 200, 60]}]},
          {"name": "Off", "components": [{"type": "ImageControl", "rect": [60, 0, 40, 30], "colour": [30, 200, 60], "enabled": false}]},
          {"name": "Asleep", "active": false, "components": [{"type": "ImageControl", "rect": [120, 0, 40, 30], "colour": [30, 200, 60]}]}]})");
  const RgbImage& frame = drawnFrame();
  // The centres of the front faces, where both boxes would show if they were drawn.
  for (Vec3 world : {Vec3(-2, 0, -0.5f), Vec3(2, 0, -0.5f)}) {
    const Vec3 at = onScreen(world);
    EXPECT_EQ(PixelAt(frame, int(at.x), int(at.y)), kBack);
  }
  EXPECT_EQ(PixelAt(frame, 0, 15), kGreen);
  EXPECT_EQ(PixelAt(frame, 20, 29), kGreen);
  // A rect 40 wide from x 0 covers columns 0 to 39, and one 30 high covers rows 0 to 29.
  EXPECT_EQ(PixelAt(frame, 39, 15), kGreen);
  EXPECT_EQ(PixelAt(frame, 0, 0), kBack);    // a rounded corner
  EXPECT_EQ(PixelAt(frame, 40, 15), kBack);  // right edge not included
  // Inside the disabled control, whose columns are 60 to 99; the next probe is inside the inactive
  // one, columns 120 to 159.
  EXPECT_EQ(PixelAt(frame, 80, 10), kBack);
  EXPECT_EQ(PixelAt(frame, 140, 10), kBack);

  // Switched on in the running scene, without loading it again, so the next drawing has to look at
  // the present state.
  t.object("Canvas/Off").getComponent<ImageControl>()->setEnabled(true);
  t.object("Parent").setActive(true);
  const RgbImage& again = drawnFrame();
  EXPECT_EQ(PixelAt(again, 80, 10), kGreen);
  const Vec3 child = onScreen({2, 0, -0.5f});
  EXPECT_EQ(PixelAt(again, int(child.x), int(child.y)), kRed);
}

TEST_F(DrawingTest, ImagesComeFromTheResourceStoreAndTheLastControlLiesOnTop) {
  RgbImage picture(2, 1);
  picture.pixels = {220, 30, 30, 20, 40, 230};  // red left, blue right
  const auto png = host::encodePng(picture);
  // Scenes name an image by its path below resources without the extension, here ui/pair.
  testing::WriteFile(t.assets() / "resources/ui/pair.png", std::string(png.begin(), png.end()));
  scene(R"({"name": "Canvas", "children": [
          {"name": "Under", "components": [{"type": "ImageControl", "rect": [0, 100, 100, 50], "colour": [30, 200, 60]}]},
          {"name": "Pair", "components": [{"type": "ImageControl", "rect": [50, 100, 100, 50], "image": "ui/pair"}]},
          {"name": "Lost", "components": [{"type": "ImageControl", "rect": [0, 200, 10, 10], "image": "ui/none", "colour": [20, 40, 230]}]}]})");
  const RgbImage& frame = drawnFrame();
  EXPECT_EQ(PixelAt(frame, 10, 120), kGreen);
  // Column 60 lies in both controls (0 to 99 and 50 to 149), so red here shows that the later
  // sibling covers the earlier. It is also in the left half of the stretched picture, and column
  // 140 in the right half.
  EXPECT_EQ(PixelAt(frame, 60, 120), kRed);
  EXPECT_EQ(PixelAt(frame, 140, 120), kBlue);
  EXPECT_EQ(PixelAt(frame, 5, 205), kBlue);  // a missing image: its colour, and one error line
  // Draws the missing image a second time: an error told once a drawing would be counted twice.
  drawnFrame();
  int errors = 0;
  for (const auto& line : t.log()) errors += line.error ? 1 : 0;
  EXPECT_EQ(errors, 1);
  EXPECT_TRUE(t.logged("cannot draw the image ui/none: no such image"));
}

TEST_F(DrawingTest, TheBackgroundImageFillsTheScreen) {
  // 4 x 6 has the shape of the 200 x 300 screen, so the picture fills it without cropping or
  // distortion.
  RgbImage picture(4, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 4; ++x)
      picture.at(x, y)[0] = static_cast<std::uint8_t>(y < 3 ? 200 : 100);  // upper half brighter
  const auto png = host::encodePng(picture);
  testing::WriteFile(t.assets() / "resources/cam/room.png", std::string(png.begin(), png.end()));
  // Written out here because scene() has a plain background. This object has no Camera component,
  // so the background must be drawn without one, and its colour would show if the image were not
  // found.
  t.writeScene(
      "S",
      R"({"objects": [{"name": "Eye", "components": [{"type": "CameraBackground", "image": "cam/room", "colour": [1, 2, 3]}]}]})");
  t.loadScene("S");
  const RgbImage& frame = drawnFrame();
  // The first probe is the top left corner and the second the bottom right, so a picture drawn
  // upside down would fail both.
  EXPECT_EQ(PixelAt(frame, 0, kH - 1), (host::Rgb{200, 0, 0}));
  EXPECT_EQ(PixelAt(frame, kW - 1, 0), (host::Rgb{100, 0, 0}));
}

TEST_F(DrawingTest, AFrameIsDrawnOnlyWhenATaskWaitsForItsEndOrAnOutputAsks) {
  scene("");
  auto& drawing = t.host().service<host::Drawing>();
  // Nothing waits or asks in these frames, so they run without being drawn.
  t.step(3);
  EXPECT_EQ(drawing.framesDrawn(), 0u);
  EXPECT_EQ(drawing.frameDrawnNow(), nullptr);

  struct Waiter : Component {
    int resumed = 0;
    Task run() {
      co_await EndOfFrame{};
      ++resumed;
    }
  };
  auto* waiter = t.object("Eye").addComponent<Waiter>();
  // Queued so that the wait begins as part of the coming step and not between frames; that same
  // frame must then be drawn before the task resumes at its end.
  t.host().queueAction([waiter] { waiter->StartTask(waiter->run()); });
  t.step();
  EXPECT_EQ(waiter->resumed, 1);
  EXPECT_EQ(drawing.framesDrawn(), 1u);
  EXPECT_NE(drawing.frameDrawnNow(), nullptr);
  // The task has finished, so nobody asks any more: the count stays at one and the earlier picture
  // is no longer offered.
  t.step();
  EXPECT_EQ(drawing.frameDrawnNow(), nullptr);  // the last frame's drawing is not this frame's
  EXPECT_EQ(drawing.framesDrawn(), 1u);
}

TEST_F(DrawingTest, ReadPixelsCopiesFromTheBottomLeftOfTheDrawnFrame) {
  scene(R"({"name": "Mark", "components": [{"type": "ImageControl", "rect": [0, 0, 2, 1], "colour": [220, 30, 30]}]})");
  // Smaller than the screen and not square, so that swapped sides or a wrong row length would put
  // pixels in the wrong place.
  Texture2D texture(4, 3);
  EXPECT_FALSE(texture.ReadPixels({0, 0, 4, 3}, 0, 0)) << "no frame drawn in this frame";
  // Called for its effect: ReadPixels needs a frame drawn in the current step.
  drawnFrame();
  // The screen's bottom-left 3 x 2 pixels go to the texture's top-right corner.
  ASSERT_TRUE(texture.ReadPixels({0, 0, 3, 2}, 1, 1));
  // Texture rows are stored top first, three bytes a pixel, while ReadPixels counts its target
  // from the bottom. Target (1, 1) in a texture 3 high is therefore row 3 - 1 - 1 = 1, at byte (1
  // * 4 + 1) * 3 = 15.
  auto at = [&texture](int x, int yFromTop) {
    const std::uint8_t* p = texture.pixels().data() + (yFromTop * 4 + x) * 3;
    return host::Rgb{p[0], p[1], p[2]};
  };
  EXPECT_EQ(at(1, 1), kRed);  // screen (0, 0) at texture (1, 1) from the bottom: row 1 from the top
  EXPECT_EQ(at(2, 1), kRed);
  // The mark is two pixels wide, so the third copied pixel is already background.
  EXPECT_EQ(at(3, 1), kBack);
  EXPECT_EQ(at(1, 0), kBack);                 // screen row 1
  EXPECT_EQ(at(0, 1), (host::Rgb{0, 0, 0}));  // untouched
  EXPECT_TRUE(texture.appliedPixels().empty()) << "shown only once applied";

  struct Case {
    Rect source;
    int x, y;
  };
  // In turn: a source 5 wide for a texture of 4, one that ends at 198 + 3 = 201 on a screen of
  // 200, a target reaching 3 + 2 = 5, a source off the pixel grid, and a negative target. None is
  // cut to fit; each is refused with a reason.
  for (const Case& c : {Case{{0, 0, 5, 1}, 0, 0}, Case{{kW - 2.0f, 0, 3, 1}, 0, 0}, Case{{0, 0, 2, 2}, 3, 0},
                        Case{{0.5f, 0, 1, 1}, 0, 0}, Case{{0, 0, 1, 1}, -1, 0}}) {
    CaptureResult result = texture.ReadPixels(c.source, c.x, c.y);
    EXPECT_FALSE(result);
    EXPECT_FALSE(result.error.empty());
  }
}

TEST_F(DrawingTest, AControlShowsItsMaterialsTextureAsLastApplied) {
  // An empty object is a valid material without a texture; the broken one holds a number where an
  // image path belongs.
  t.writeResource("materials/screen.material", "{}");
  t.writeResource("materials/broken.material", R"({"mainTexture": 3})");
  scene(
      R"({"name": "Preview", "components": [{"type": "ImageControl", "rect": [0, 0, 100, 100], "colour": [30, 200, 60], "material": "materials/screen"}]})");
  auto material = LoadMaterial("materials/screen");
  ASSERT_TRUE(material);
  // The loader hands out the very material the control holds, which is why setting a texture on it
  // below changes what the control shows.
  EXPECT_EQ(material, t.object("Preview").getComponent<ImageControl>()->material());
  EXPECT_EQ(PixelAt(drawnFrame(), 50, 50), kGreen);  // no texture yet: the colour

  // A texture built from pixels counts as applied and shows at once, unlike one filled by
  // ReadPixels.
  auto texture = std::make_shared<Texture2D>(1, 1, std::vector<std::uint8_t>{20, 40, 230});
  material->setMainTexture(texture);
  EXPECT_EQ(PixelAt(drawnFrame(), 50, 50), kBlue);
  // Reads outside the control's 100 x 100 square, so it picks up the background. It has to follow
  // directly on a drawn frame, and the drawing after it still shows the old blue until Apply.
  ASSERT_TRUE(texture->ReadPixels({150, 150, 1, 1}, 0, 0));  // the background, not yet applied
  EXPECT_EQ(PixelAt(drawnFrame(), 50, 50), kBlue);
  texture->Apply();
  EXPECT_EQ(PixelAt(drawnFrame(), 50, 50), kBack);
  material->setMainTexture(std::make_shared<Texture2D>(2, 2));
  EXPECT_EQ(PixelAt(drawnFrame(), 50, 50), (host::Rgb{0, 0, 0})) << "a texture never applied is black";

  EXPECT_EQ(LoadMaterial("materials/none"), nullptr);
  EXPECT_EQ(LoadMaterial("materials/broken"), nullptr);
  EXPECT_TRUE(t.logged("the material materials/broken cannot be read: expected only a \"mainTexture\" image path"));
}

TEST_F(DrawingTest, SceneFilesRefuseBadShapesColoursAndMaterials) {
  t.host();
  // Each entry has a single fault: an unknown shape, a channel over 255, a colour of two numbers,
  // a fraction, and a material that does not exist.
  const char* bad[] = {
      R"({"type": "Shape", "shape": "cone"})",
      R"({"type": "Shape", "colour": [256, 0, 0]})",
      R"({"type": "Shape", "colour": [1, 2]})",
      R"({"type": "ImageControl", "colour": [1.5, 2, 3]})",
      R"({"type": "ImageControl", "material": "materials/missing"})",
  };
  for (const char* component : bad) {
    SCOPED_TRACE(component);
    t.writeScene("Bad", std::string(R"({"objects": [{"name": "X", "components": [)") + component + "]}]}");
    // Any exception passes, so an entry must be sound apart from its one fault, or the test would
    // succeed for the wrong reason.
    EXPECT_THROW(t.loadScene("Bad"), std::exception);
  }
}

}  // namespace
}  // namespace fc
