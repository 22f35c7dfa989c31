// Drawn frames written for people to look at: the script's `frame` lines, every frame of a run,
// and `flashcards run --frames-out` choosing between them.
#include "host/draw/frame_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "host/draw/png.h"
#include "host/loop/log.h"
#include "support/flashcards_command.h"
#include "support/test_host.h"

namespace fc {
namespace {

namespace fs = std::filesystem;
using host::RgbImage;

// A 40 x 30 screen: a grey background with a red square at the bottom left.
const char* kScene =
    R"({"objects": [{"name": "Back", "components": [{"type": "CameraBackground", "colour": [90, 90, 90]}]},
  {"name": "Mark", "components": [{"type": "ImageControl", "rect": [0, 0, 10, 10], "colour": [200, 0, 0], "cornerRadius": 0}]}]})";

// Builds by hand the picture kScene should give on a 40 x 30 screen, so that written files can be
// compared with it pixel for pixel.
RgbImage Expected() {
  RgbImage frame(40, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      // Scene rectangles count y from the bottom while image rows count from the top, so a mark 10
      // high on a 30 high screen fills rows 20 to 29.
      const bool mark = x < 10 && y >= 20;
      std::uint8_t* p = frame.at(x, y);
      p[0] = mark ? 200 : 90, p[1] = mark ? 0 : 90, p[2] = mark ? 0 : 90;
    }
  return frame;
}

class FrameOutputTest : public ::testing::Test {
 protected:
  FrameOutputTest() {
    t.config().screenWidth = 40;
    t.config().screenHeight = 30;
    t.writeScene("S", kScene);
    t.loadScene("S");
  }
  // The name "s" is what failure messages carry, as in "s:1:". A second call replaces run_, so a
  // reference from an earlier call must not be used after it.
  host::ScriptRun& runScript(const std::string& text) {
    run_ = std::make_unique<host::ScriptRun>(t.host(), host::ScriptRun::Options{out.path(), &dumps_});
    host::RunScript(*run_, host::ParseScript(text, "s"));
    return *run_;
  }

  testing::TestHost t;
  testing::TempDir out;
  std::ostringstream dumps_;
  // Declared last so that it is destroyed first, while the host and the stream it was given still
  // exist.
  std::unique_ptr<host::ScriptRun> run_;
};

TEST_F(FrameOutputTest, FrameLinesWriteTheNextFrameToTheirFileOrUnderItsNumber) {
  t.host().service<host::FrameOutput>().setFolder(out / "frames");
  // Writing a frame does not create a missing folder, so this one has to exist before the script
  // runs.
  fs::create_directories(out / "frames");
  host::ScriptRun& run = runScript("wait 2\nframe shot.png\nframe\nframe " + (out / "abs.png").string() + "\n");
  EXPECT_EQ(run.failures(), 0);
  // "wait 2" takes frames 1 and 2, then each frame line takes one more: shot.png is frame 3, the
  // unnamed one frame 4 and abs.png frame 5.
  EXPECT_EQ(t.host().frame(), 5u);
  EXPECT_EQ(host::readPngFile(out / "shot.png"), Expected());
  EXPECT_EQ(host::readPngFile(out / "frames/frame-00004.png"), Expected());
  EXPECT_TRUE(fs::exists(out / "abs.png"));
  // Frames given a file name must not also appear here under their number.
  EXPECT_EQ(std::distance(fs::directory_iterator(out / "frames"), fs::directory_iterator()), 1);
}

TEST_F(FrameOutputTest, AFrameThatCannotBeWrittenFailsItsLine) {
  host::ScriptRun& run = runScript("frame missing/shot.png\nwait 1\n");
  EXPECT_EQ(run.failures(), 1);
  EXPECT_TRUE(t.logged("s:1: frame: cannot write the frame " + (out / "missing/shot.png").string() +
                       ": no such file or directory"));
  // The failed line still uses up its frame and the script goes on to "wait 1", which makes two.
  EXPECT_EQ(t.host().frame(), 2u);
}

TEST_F(FrameOutputTest, EveryFrameIsDrawnAndWrittenUntilAWriteFails) {
  auto& frames = t.host().service<host::FrameOutput>();
  frames.setFolder(out.path());
  frames.writeEveryFrame();
  t.step(3);
  for (const char* name : {"frame-00001.png", "frame-00002.png", "frame-00003.png"})
    EXPECT_EQ(host::readPngFile(out / name), Expected()) << name;

  frames.setFolder(out / "gone");
  // Frame 4 fails and switches the writing off, so the message names frame 4 although two frames
  // were stepped.
  t.step(2);
  EXPECT_FALSE(frames.writingEveryFrame());
  EXPECT_TRUE(
      t.logged("cannot write the frame " + (out / "gone/frame-00004.png").string() +
               ": no such file or directory; no more frames are written"));
}

TEST(FramesOut, TheCommandWritesEveryFrameOrOnlyThoseTheScriptAsksFor) {
  testing::TempDir dir;
  testing::WriteFile(dir / "assets/settings.json", R"({"firstScene": "S"})");
  testing::WriteFile(dir / "assets/scenes/S.json", kScene);
  auto framesIn = [&dir](const std::string& script) {
    testing::WriteFile(dir / "session.txt", script);
    // Clears the names left by the previous call. The command has to create the folder again, or
    // the directory_iterator below throws.
    fs::remove_all(dir / "frames");
    const testing::CommandOutcome o =
        testing::RunFlashcards(dir, "run session.txt --assets assets --screen 40x30 --frames-out frames");
    EXPECT_EQ(o.code, 0) << script << o.err;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir / "frames")) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  EXPECT_EQ(framesIn("wait 3\n"), (std::vector<std::string>{"frame-00001.png", "frame-00002.png", "frame-00003.png"}));
  // Six frames run, but a single frame line replaces the writing of every frame: the one after
  // "wait 3" is the fourth.
  EXPECT_EQ(framesIn("wait 3\nframe\nwait 2\n"), std::vector<std::string>{"frame-00004.png"});
  EXPECT_EQ(host::readPngFile(dir / "frames/frame-00004.png"), Expected());
}

}  // namespace
}  // namespace fc
