// Camera pictures the recogniser cannot use, through the built command: stills and a video with a
// side of a pixel or two (made by ImageMagick and ffmpeg) and a PNG header claiming 100,000 x
// 100,000 pixels (written by Python) are refused with one clear line, by `run` and `play` from
// --camera and by a script's camera line, which leaves the camera as it was and the rest of the
// script carried out.
#include <gtest/gtest.h>

#include "support/flashcards_command.h"
#include "support/media_files.h"
#include "support/test_host.h"

namespace fc {
namespace {

using testing::Quoted;
using Outcome = testing::CommandOutcome;

// SDL's dummy drivers let the command run with no display or sound device, so `play` works on a
// headless machine too.
Outcome RunCommand(const testing::TempDir& dir, const std::string& args) {
  return testing::RunFlashcards(dir, args, "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy");
}

std::string Assets() { return Quoted(FLASHCARDS_ASSETS_DIR); }

class CameraLimits : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Both tests share this one folder, so the pictures are made once for the suite. It is held by
    // pointer so that TearDownTestSuite can delete it when the last test is done.
    dir_ = new testing::TempDir;
    testing::WriteClaimingPng(*dir_ / "claims.png", 100000, 100000);
    // A command that does nothing but succeed, so each step below can be appended with " && " in
    // front. The first step that fails stops the ones after it.
    std::string make = "true";
    for (const char* size : {"1x1", "1x64", "64x1", "3x1", "2x1"})
      make += std::string(" && convert -size ") + size + " xc:gray still-" + size + ".png";
    // The test source is generated at 2x2 and the scale filter brings it down to the single pixel
    // wanted.
    make += " && ffmpeg -loglevel error -y -f lavfi -i color=gray:s=2x2:d=0.2 -vf scale=1:1 -c:v ffv1 video-1x1.mkv";
    testing::RunTool(dir_->path(), make, *dir_ / "unused");
  }
  static void TearDownTestSuite() { delete dir_; }
  static testing::TempDir* dir_;
};
testing::TempDir* CameraLimits::dir_ = nullptr;

TEST_F(CameraLimits, ASourceTooSmallOrClaimingTooMuchIsOneLineBeforeTheFirstFrame) {
  // 1x64 and 64x1 each have one side that is long enough, so a check of only the width or only the
  // height would let one of them through. `says` is the text that must directly follow the
  // source's name in the message.
  const struct {
    const char* command;
    const char* source;
    const char* says;
  } cases[] = {
      {"run", "still-1x1.png", "is a PNG of 1x1 pixels, below 4 on a side"},
      {"run", "still-1x64.png", "is a PNG of 1x64 pixels, below 4 on a side"},
      {"run", "still-64x1.png", "is a PNG of 64x1 pixels, below 4 on a side"},
      {"run", "still-3x1.png", "is a PNG of 3x1 pixels, below 4 on a side"},
      {"run", "still-2x1.png", "is a PNG of 2x1 pixels, below 4 on a side"},
      {"run", "video-1x1.mkv", "is a video of 1x1 pixels (camera pictures are 4 to 8192 pixels on a side)"},
      {"run", "claims.png", "is a PNG of 100000x100000 pixels, above 8192 on a side"},
      {"play", "still-1x1.png", "is a PNG of 1x1 pixels, below 4 on a side"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.source);
    const Outcome o =
        RunCommand(*dir_, std::string(c.command) + " --assets " + Assets() + " --scene Cards --camera " + c.source);
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.err.find(std::string("flashcards: the camera source ") + c.source + " " + c.says), std::string::npos)
        << o.err;
  }
}

TEST_F(CameraLimits, ACameraLineThatCannotBeUsedIsAnErrorLineAndTheRestOfTheScriptRuns) {
  std::string script = "wait 1\n";
  for (const char* source : {"still-1x1.png", "video-1x1.mkv", "claims.png"})
    script += std::string("camera ") + (*dir_ / source).string() + "\nwait 1\n";
  testing::WriteFile(*dir_ / "session.txt", script + "dump end.json\n");
  // The folder outlives a single test, so an earlier dump is removed first: the file found at the
  // end can then only come from this run.
  std::filesystem::remove(*dir_ / "end.json");
  const Outcome o = RunCommand(*dir_, "run session.txt --assets " + Assets() + " --scene Cards --log log.txt");
  EXPECT_EQ(o.code, 1) << "three lines failed: " << o.err;
  const std::string log = host::ReadTextFile(*dir_ / "log.txt");
  // Each number is the camera's line in the script. The path is expected in full because the
  // script gave it that way.
  for (const auto& [line, says] : {std::pair{2, "still-1x1.png is a PNG of 1x1 pixels"},
                                   std::pair{4, "video-1x1.mkv is a video of 1x1 pixels"},
                                   std::pair{6, "claims.png is a PNG of 100000x100000 pixels, above 8192 on a side"}})
    EXPECT_NE(log.find("error\tsession.txt:" + std::to_string(line) + ": camera: the camera source " +
                       (*dir_).path().string() + "/" + says),
              std::string::npos)
        << log;
  EXPECT_TRUE(std::filesystem::exists(*dir_ / "end.json")) << "the script's last line ran";
  EXPECT_EQ(log.find("camera: recognising"), std::string::npos) << "no camera was ever opened: " << log;
}

}  // namespace
}  // namespace fc
