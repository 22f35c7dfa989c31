// Labels and controls as the frame shows them: text blended in its colour and alpha over what is
// beneath, a label without a rectangle left out, a control drawn darker while its button is held.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/draw/drawing.h"
#include "host/input/input_state.h"
#include "host/loop/log.h"
#include "platform/ui.h"
#include "support/test_host.h"

namespace fc {
namespace {

constexpr int kW = 400, kH = 300;
constexpr host::Rgb kGreen{30, 200, 60};

// Takes y as scene rectangles do, from the bottom, and turns it into an image row: y 0 on a 300
// high frame is row 299.
host::Rgb PixelAt(const host::RgbImage& frame, int x, int yFromBottom) {
  const std::uint8_t* p = frame.at(x, frame.height - 1 - yFromBottom);
  return {p[0], p[1], p[2]};
}

class LabelsTest : public ::testing::Test {
 protected:
  LabelsTest() {
    t.config().screenWidth = kW;
    t.config().screenHeight = kH;
  }
  // The argument is pasted in as raw JSON, so it may hold several components separated by commas,
  // all on the Label object. The green panel fills the whole screen, so a pixel that is not kGreen
  // was changed by something; the panel's button covers just the left half, x 0 to 199.
  void scene(const std::string& label) {
    t.writeScene("S", R"({"objects": [{"name": "Canvas", "children": [
      {"name": "Panel", "components": [{"type": "ImageControl", "rect": [0, 0, 400, 300], "colour": [30, 200, 60], "cornerRadius": 0},
                                       {"type": "Button", "rect": [0, 0, 200, 300]}]},
      {"name": "Label", "components": [)" +
                          label + "]}]}]}");
    t.loadScene("S");
  }
  // Drawing has to be asked for before the step, since the result is dereferenced without a check.
  // Callers that compare two frames should keep copies, not this reference.
  const host::RgbImage& frame() {
    t.host().wantDrawing();
    t.step();
    return *t.host().service<host::Drawing>().frameDrawnNow();
  }
  testing::TestHost t;
};

TEST_F(LabelsTest, TextIsBlendedInItsColourAndAlphaOverWhatIsBeneath) {
  scene(
      R"({"type": "TextLabel", "text": "l", "rect": [100, 50, 200, 200], "fontSize": 200, "colour": [220, 20, 40], "alpha": 0.5})");
  const host::RgbImage& drawn = frame();
  // Where the glyph covers a pixel fully, half the label's colour over the green.
  const host::Rgb full{(30 * 127 + 220 * 128 + 127) / 255, (200 * 127 + 20 * 128 + 127) / 255,
                       (60 * 127 + 40 * 128 + 127) / 255};
  int fullPixels = 0, touched = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const host::Rgb p = PixelAt(drawn, x, y);
      if (p == kGreen) continue;
      ++touched;
      fullPixels += p == full;
      // Partly covered edge pixels lie between the two colours, so red stays within 30 to 125.
      EXPECT_GE(p.r, kGreen.r);
      EXPECT_LE(p.r, full.r);
      // The rectangle starts at 100, 50 and is 200 each way, so ink must stay below x 300 and y
      // 250.
      EXPECT_TRUE(x >= 100 && x < 300 && y >= 50 && y < 250) << x << "," << y;
    }
  EXPECT_GT(fullPixels, 1000);  // the stem of an "l" 200 pixels high
  EXPECT_GT(touched, fullPixels) << "anti-aliased edges";
}

TEST_F(LabelsTest, ALabelWithoutARectangleOrTextOrAlphaDrawsNothing) {
  for (const char* label : {R"({"type": "TextLabel", "text": "Hello", "fontSize": 80})",
                            R"({"type": "TextLabel", "text": "", "rect": [0, 0, 400, 300]})",
                            R"({"type": "TextLabel", "text": "Hello", "rect": [0, 0, 400, 300], "alpha": 0})"}) {
    scene(label);
    const host::RgbImage& drawn = frame();
    // Every seventh pixel each way is sampled, and the assertion ends the test at the first wrong
    // one instead of reporting thousands.
    for (int y = 0; y < kH; y += 7)
      for (int x = 0; x < kW; x += 7) ASSERT_EQ(PixelAt(drawn, x, y), kGreen) << label;
  }
}

TEST_F(LabelsTest, ACaptionIsOffWhileTheImageControlOnItsObjectIsOffAndButtonsSetItsText) {
  // The control has the panel's own green, so it adds nothing to the count below and what is
  // counted is the ink of the letters.
  scene(R"({"type": "ImageControl", "rect": [0, 0, 400, 300], "colour": [30, 200, 60], "cornerRadius": 0},
           {"type": "TextLabel", "text": "Hi", "rect": [0, 0, 400, 300], "fontSize": 200},
           {"type": "Button", "rect": [200, 0, 200, 300], "onClick": [{"object": "Canvas/Label", "component": "TextLabel", "operation": "SetText", "argument": "Bye"}]})");
  auto inked = [this] {
    const host::RgbImage& drawn = frame();
    int count = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) count += PixelAt(drawn, x, y) != kGreen;
    return count;
  };
  const int hi = inked();
  EXPECT_GT(hi, 2000);
  t.object("Canvas/Label").getComponent<ImageControl>()->setEnabled(false);
  EXPECT_EQ(inked(), 0) << "the caption went with its control; the panel beneath stays";
  t.object("Canvas/Label").getComponent<ImageControl>()->setEnabled(true);
  // Click is called directly, without a pointer, and runs the onClick entry that sets the text to
  // "Bye".
  t.object("Canvas/Label").getComponent<Button>()->Click();
  EXPECT_EQ(t.object("Canvas/Label").getComponent<TextLabel>()->text(), "Bye");
  EXPECT_GT(inked(), hi) << "three letters, not two";
}

TEST_F(LabelsTest, AControlIsDarkerWhileItsButtonIsHeldUnderThePointer) {
  scene(R"({"type": "TextLabel", "text": ""})");
  // Three quarters of the green in whole numbers: 30 becomes 22, 200 becomes 150 and 60 becomes
  // 45.
  const host::Rgb darker{30 * 3 / 4, 200 * 3 / 4, 60 * 3 / 4};
  t.host().service<host::InputState>().pointerDown(Vec2(300, 100));  // beside the button's rectangle
  EXPECT_EQ(PixelAt(frame(), 50, 50), kGreen);
  // The pointer is still down from the press outside, and moving it onto the button is enough to
  // darken the control. The pixel looked at is away from the pointer, as the whole control
  // changes.
  t.host().service<host::InputState>().pointerMove(Vec2(100, 100));
  EXPECT_EQ(PixelAt(frame(), 50, 50), darker);
  t.host().service<host::InputState>().pointerUp();
  EXPECT_EQ(PixelAt(frame(), 50, 50), kGreen);
}

TEST_F(LabelsTest, AFontFileOfTheAssetsDrawsItsOwnLettersAndABadOneIsNamedOnce) {
  std::filesystem::create_directories(t.assets() / "resources/fonts");
  // Needs this font installed on the machine: copy_file throws when the source is missing, and the
  // test fails.
  std::filesystem::copy_file("/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf",
                             t.assets() / "resources/fonts/serif.ttf");
  t.writeResource("fonts/broken.ttf", "not a font");
  // Returns the image by value, because auto drops the reference, so plain and serif stay separate
  // pictures when later frames are drawn.
  auto drawn = [this](const std::string& font) {
    scene(R"({"type": "TextLabel", "text": "Ag", "rect": [0, 0, 400, 300], "fontSize": 150)" + font + "}");
    return frame();
  };
  const host::RgbImage plain = drawn(""), serif = drawn(R"(, "font": "fonts/serif")");
  EXPECT_NE(serif, plain);
  // Checked before the broken font is used, so that an error from the good font cannot be mistaken
  // for the expected one.
  for (const host::LogLine& line : t.host().log().lines()) EXPECT_FALSE(line.error) << line.text;
  // Loads the scene twice with the bad font; the count below must still be one, so the failure is
  // not reported again after a reload.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(drawn(R"(, "font": "fonts/broken")"), plain) << "the default font draws instead";
  int named = 0;
  // rfind from position 0 tests for a prefix, which leaves the reason after the colon free to
  // differ.
  for (const host::LogLine& line : t.host().log().lines())
    named += line.error && line.text.rfind("cannot load the font fonts/broken: ", 0) == 0;
  EXPECT_EQ(named, 1);
}

TEST_F(LabelsTest, SceneFilesRefuseUnknownAlignmentsAndOverflows) {
  // Each label has a single bad value, so none can be refused on account of another.
  for (const char* label :
       {R"({"type": "TextLabel", "align": "middle"})", R"({"type": "TextLabel", "verticalAlign": "centre"})",
        R"({"type": "TextLabel", "overflow": "scroll"})", R"({"type": "TextLabel", "fontSize": "big"})"}) {
    t.writeScene("Bad", std::string(R"({"objects": [{"name": "L", "components": [)") + label + "]}]}");
    EXPECT_THROW(t.loadScene("Bad"), std::exception) << label;
  }
}

}  // namespace
}  // namespace fc

namespace fc {
namespace {

// A label's rectangle far off any screen once overflowed the drawing's whole-pixel sums: scene
// loads refuse such rectangles, as other scene numbers out of range, and one at the edge of the
// range draws nothing and no harm.
TEST_F(LabelsTest, RectanglesBeyondAMillionPixelsAreRefusedAtLoadAndOnesWithinDrawSafely) {
  // 3e9 is more than a 32-bit int holds, 1e300 far more, and 1000001 is just one past the limit.
  // Position and size are both tried.
  for (const char* rect : {"[0, 3e9, 100, 50]", "[0, 0, 100, 3e9]", "[-3e9, 0, 100, 50]", "[0, 0, 1e300, 50]",
                           "[0, 0, 100, 1000001]"}) {
    SCOPED_TRACE(rect);
    // A try block instead of EXPECT_THROW, because the message has to name the accepted range too.
    try {
      scene(std::string(R"({"type": "TextLabel", "text": "far", "rect": )") + rect + "}");
      ADD_FAILURE() << "loaded";
    } catch (const host::SceneFileError& e) {
      EXPECT_NE(std::string(e.what()).find("expected [x, y, width, height] from -1000000 to 1000000"),
                std::string::npos)
          << e.what();
    }
  }
  // All four numbers sit exactly on the limit and must load. The label spans x -1000000 to 0 and y
  // 1000000 to 2000000, so it ends at the screen's left edge and lies far above its top.
  scene(R"({"type": "TextLabel", "text": "far", "rect": [-1000000, 1000000, 1000000, 1000000], "fontSize": 20})");
  const host::RgbImage& drawn = frame();
  EXPECT_EQ(PixelAt(drawn, 10, 10), kGreen);
}

}  // namespace
}  // namespace fc
