// The live window on a virtual X display (Xvfb, 800 x 600): resized from outside as a window
// manager would (xdotool), and switched to full screen and back with F11 under a window manager
// (evilwm), it keeps the phone's
// aspect between black bars and shows the frame drawn at its new size, as a screenshot of it
// (ImageMagick's import) shows.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include <unistd.h>

#include "host/desktop/window.h"
#include "host/draw/frame_output.h"
#include "host/draw/png.h"
#include "host/draw/raster.h"
#include "host/input/input_state.h"
#include "support/test_host.h"
#include "support/xvfb.h"

namespace fc {
namespace {

namespace fs = std::filesystem;

// The phone's screen, 30 x 40, in four flat quadrants, none of them black.
constexpr int kW = 30, kH = 40;
constexpr host::Rgb kQuadrants[2][2] = {{{200, 40, 40}, {40, 200, 40}}, {{40, 40, 200}, {220, 220, 60}}};

struct Box {
  int x, y, width, height;  // where the screen shows in the window, from its top left
};

class WindowOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(x_.display().empty()) << "Xvfb did not start";
    setenv("DISPLAY", x_.display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    host::RgbImage picture(kW, kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const host::Rgb c = kQuadrants[y >= kH / 2][x >= kW / 2];
        std::uint8_t* p = picture.at(x, y);
        p[0] = c.r, p[1] = c.g, p[2] = c.b;
      }
    const auto png = host::encodePng(picture);
    t_.writeResource("quadrants.png", std::string(png.begin(), png.end()));
    t_.writeScene("S", R"({"objects": [{"name": "Back", "components": [
      {"type": "CameraBackground", "image": "quadrants"}]}]})");
    t_.config().screenWidth = kW, t_.config().screenHeight = kH;
    t_.loadScene("S");
  }
  void open() {
    window_ = std::make_shared<host::LiveWindow>(t_.host(), host::WindowOptions{300, 400, false});
    t_.host().service<host::InputState>().addSource(window_);
    t_.host().service<host::FrameOutput>().addSink(window_);
    t_.step();
  }

  // Frames until SDL reports the window at `size` (the X server answers in its own time), then one
  // more, drawn at that size.
  std::pair<int, int> stepUntil(std::pair<int, int> size) {
    for (int i = 0; i < 300 && window_->size() != size; ++i) {
      t_.step();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    t_.step();
    return window_->size();
  }
  // Runs `command` with $id the window's X id, found by this process's id. (Not by its title: SDL
  // gives the title a type by the locale, and in a UTF-8 one xdotool's search by name misses it.)
  int onX(const std::string& command) {
    return std::system(("export DISPLAY=" + x_.display() + " && id=$(xdotool search --pid " +
                        std::to_string(getpid()) + ") && " +
                        "[ -n \"$id\" ] && " + command)
                           .c_str());
  }
  // The window as the X server shows it.
  host::RgbImage screenshot() {
    const fs::path file = t_.deviceDir() / "window.png";
    EXPECT_EQ(onX("timeout 20 import -window \"$id\" -depth 8 -type TrueColor PNG24:'" + file.string() + "'"), 0);
    return host::readPngFile(file);
  }

  testing::Xvfb x_;
  testing::TestHost t_;
  std::shared_ptr<host::LiveWindow> window_;
};

// Bars black; inside the box, every pixel whose centre falls more than a screen pixel from the
// quadrants' borders in its quadrant's colour (the blends of scaling lie nearer).
void ExpectLetterboxed(const host::RgbImage& shot, const Box& box) {
  int compared = 0;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      const std::uint8_t* seen = shot.at(x, y);
      const bool inBox = x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
      if (!inBox) {
        ASSERT_EQ(seen[0] + seen[1] + seen[2], 0) << "the bar at " << x << "," << y;
        continue;
      }
      const double sx = (x - box.x + 0.5) * kW / box.width, sy = (y - box.y + 0.5) * kH / box.height;
      if (std::abs(sx - kW / 2) < 1 || std::abs(sy - kH / 2) < 1) continue;
      const host::Rgb want = kQuadrants[sy >= kH / 2][sx >= kW / 2];
      ASSERT_EQ((host::Rgb{seen[0], seen[1], seen[2]}), want) << x << "," << y;
      ++compared;
    }
  EXPECT_GT(compared, box.width * box.height / 2) << "most of the box compared";
}

TEST_F(WindowOnX, AResizedWindowShowsTheFrameAtItsNewSizeBetweenBars) {
  struct Case {
    int width, height;
    Box box;
  };
  const Case cases[] = {
      {300, 400, {0, 0, 300, 400}},    // the phone's shape, ten window pixels a screen pixel
      {500, 400, {100, 0, 300, 400}},  // wider: bars left and right
      {240, 420, {0, 50, 240, 320}},   // taller: bars above and below
      {100, 150, {0, 8, 100, 133}},    // smaller than the screen's scale of ten, by a third
      {15, 20, {0, 0, 15, 20}},        // half the screen: each pixel the mean of four
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    ASSERT_EQ(onX("xdotool windowsize \"$id\" " + std::to_string(c.width) + " " + std::to_string(c.height)), 0);
    ASSERT_EQ(stepUntil({c.width, c.height}), std::pair(c.width, c.height));
    const host::RgbImage shot = screenshot();
    ASSERT_EQ(std::pair(shot.width, shot.height), std::pair(c.width, c.height));
    ExpectLetterboxed(shot, c.box);
  }
}

TEST_F(WindowOnX, F11MakesTheWindowFullScreenAndF11AgainGivesItsSizeBack) {
  auto pressF11 = [this] {
    for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
      SDL_Event e{};
      e.type = type;
      e.key.keysym.sym = SDLK_F11;
      SDL_PushEvent(&e);
    }
  };
  ASSERT_TRUE(x_.startWindowManager()) << "without one, nothing makes an X window full screen";
  open();
  pressF11();
  ASSERT_EQ(stepUntil({800, 600}), std::pair(800, 600)) << "the display's size";
  const host::RgbImage full = screenshot();
  ASSERT_EQ(std::pair(full.width, full.height), std::pair(800, 600));
  ExpectLetterboxed(full, {175, 0, 450, 600});
  pressF11();
  ASSERT_EQ(stepUntil({300, 400}), std::pair(300, 400)) << "the size before";
  const host::RgbImage back = screenshot();
  ASSERT_EQ(std::pair(back.width, back.height), std::pair(300, 400));
  ExpectLetterboxed(back, {0, 0, 300, 400});
}

}  // namespace
}  // namespace fc
