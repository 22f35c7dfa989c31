// The files a run writes, through the built command: a refused --video-out leaves an earlier
// run's sound and log as they were (every output is checked before any is opened), and when the
// files may grow no more (a real limit on file size, as a full disk would) a frame and a dump
// are refused with the system's reason, leaving the earlier files whole and no temporary file.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/archives.h"
#include "support/flashcards_command.h"
#include "support/test_host.h"

namespace fc {
namespace {

namespace fs = std::filesystem;
using testing::Quoted;

using Outcome = testing::CommandOutcome;

// The shell's setting that bounds the files a run may write to `blocks` of 512 bytes, with
// SIGXFSZ ignored, so a write past it fails as on a full disk.
std::string FileSizeLimit(int blocks) { return "trap '' XFSZ; ulimit -f " + std::to_string(blocks) + ";"; }

std::string Assets() { return Quoted(FLASHCARDS_ASSETS_DIR); }

TEST(Outputs, ARefusedVideoLeavesTheEarlierSoundAndLogAsTheyWere) {
  testing::TempDir dir;
  const struct {
    std::string video, env, says;
  } cases[] = {
      {"missing/s.mp4", "", "flashcards: cannot write the video missing/s.mp4: no such file or directory"},
      {"s.mp4", "PATH=/nonexistent", "flashcards: a video needs the ffmpeg program"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.video);
    testing::WriteFile(dir / "session.wav", "the earlier run's sound");
    testing::WriteFile(dir / "log.txt", "the earlier run's log");
    const Outcome o = testing::RunFlashcards(
        dir, "run --assets " + Assets() + " --scene Photo --audio-out session.wav --log log.txt --video-out " + c.video,
        c.env);
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.err.rfind(c.says, 0), 0u) << o.err;
    EXPECT_EQ(host::ReadTextFile(dir / "session.wav"), "the earlier run's sound");
    EXPECT_EQ(host::ReadTextFile(dir / "log.txt"), "the earlier run's log");
  }
}

TEST(Outputs, FilesThatCannotGrowAreRefusedWithTheReasonAndLeaveTheEarlierOnesWhole) {
  testing::TempDir dir;
  // Assets of its own with nothing to ship, so the limit holds for the run's outputs alone.
  std::string objects = R"({"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]})";
  for (int i = 0; i < 12; ++i) objects += R"(, {"name": "Box )" + std::to_string(i) + R"(", "position": [0, 0, 5]})";
  testing::WriteFile(dir / "assets/scenes/S.json", R"({"objects": [)" + objects + "]}");
  testing::WriteFile(dir / "s.txt", "wait 2\nframe f.png\ndump d.json\n");
  testing::WriteFile(dir / "f.png", "the earlier frame");
  testing::WriteFile(dir / "d.json", "the earlier dump");
  // 512 bytes: a frame (some 10 KB) and the dump (some 5 KB) cannot be written whole.
  const Outcome o = testing::RunFlashcards(dir, "run s.txt --assets assets --scene S", FileSizeLimit(1));
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(o.err.find("s.txt:2: frame: cannot write the frame ./f.png: file too large"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("s.txt:3: cannot write the dump ./d.json: file too large"), std::string::npos) << o.err;
  EXPECT_EQ(host::ReadTextFile(dir / "f.png"), "the earlier frame");
  EXPECT_EQ(host::ReadTextFile(dir / "d.json"), "the earlier dump");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"assets", "d.json", "err.txt", "f.png", "out.txt", "s.txt"}))
      << "no temporary file is left";
}

}  // namespace
}  // namespace fc
