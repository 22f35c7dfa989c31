// The camera source and the session video through the built command: a video file made by
// ffmpeg as the camera behind the demo's photo scene, its pictures at the frames their times
// give, its end told once; the session's MP4 probed by ffprobe; a still image, mirrored, in the
// saved photo under the scene's content; clear errors before the first frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "support/flashcards_command.h"
#include "support/media_files.h"
#include "support/test_host.h"

namespace fc {
namespace {

namespace fs = std::filesystem;
using testing::Quoted;
using Outcome = testing::CommandOutcome;
using testing::RunFlashcards;

// The picture number a frame's background shows, below the toolbar at the left.
int PictureIn(const host::RgbImage& frame) {
  // Undoes the even grey steps that number the pictures: the distance from picture 0's grey,
  // divided by one step. Rounding absorbs the small shifts of video compression, so a grey 0.3 of
  // a step above picture 2's still gives 2.
  const double grey = frame.at(20, 400)[1];
  return static_cast<int>(std::lround((grey - testing::GreyOf(0)) / (testing::GreyOf(1) - testing::GreyOf(0))));
}

// Quoted for the shell, as it is pasted into command lines.
std::string Assets() { return Quoted(FLASHCARDS_ASSETS_DIR); }

// One run of the photo scene at 60 frames a second with a 30-a-second video of 8 pictures as its
// camera, longer than the video, written as a video itself.
class CameraVideoRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testing::TempDir;
    testing::MakeGreyVideo(*dir_ / "camera.mp4", 8, 30, "-c:v libx264 -pix_fmt yuv420p -crf 12", 320, 240);
    testing::WriteFile(*dir_ / "session.txt",
                       "frame f1.png\nwait 1\nframe f3.png\nwait 9\nframe f13.png\nwait 30\nframe f44.png\nwait 16\n");
    outcome_ = new Outcome(RunFlashcards(
        *dir_, "run session.txt --assets " + Assets() +
                   " --scene Photo --camera camera.mp4 --video-out session.mp4 --log log.txt --dump dump.json"));
  }
  static void TearDownTestSuite() {
    delete outcome_;
    delete dir_;
  }
  static testing::TempDir* dir_;
  static Outcome* outcome_;
};
testing::TempDir* CameraVideoRun::dir_ = nullptr;
Outcome* CameraVideoRun::outcome_ = nullptr;

TEST_F(CameraVideoRun, EachVideoPictureShowsForTwoFramesFromItsOwnTimeAndTheLastStays) {
  ASSERT_EQ(outcome_->code, 0) << outcome_->err;
  // Two frames per picture make frame n show picture (n - 1) / 2, rounded down: frame 13 gives 6.
  // Frame 44 would give 21, which is past the end, so the last picture, 7, stays.
  const struct {
    const char* frame;
    int picture;
  } cases[] = {{"f1.png", 0}, {"f3.png", 1}, {"f13.png", 6}, {"f44.png", 7}};
  for (const auto& c : cases) EXPECT_EQ(PictureIn(host::readPngFile(*dir_ / c.frame)), c.picture) << c.frame;
}

TEST_F(CameraVideoRun, TheEndOfTheVideoIsOneLineInTheLog) {
  ASSERT_EQ(outcome_->code, 0) << outcome_->err;
  const std::string log = host::ReadTextFile(*dir_ / "log.txt");
  const std::string line =
      "camera: the video file camera.mp4 ended after 8 pictures (the video ended); its last picture stays";
  const auto at = log.find(line);
  ASSERT_NE(at, std::string::npos) << log;
  // Searching on from just after the first match finds a repeated message.
  EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "once";
  // The start of the message's own log line. The text up to its first tab is the frame number.
  const std::size_t start = at == 0 ? 0 : log.rfind('\n', at) + 1;
  // Picture 7 is due at frame 2 * 7 + 1 = 15.
  EXPECT_EQ(log.substr(start, log.find('\t', start) - start), "15") << "in the frame that first shows the last picture";
}

TEST_F(CameraVideoRun, TheSessionVideoHoldsEveryFrameAtTheRunsRateAndItsSound) {
  ASSERT_EQ(outcome_->code, 0) << outcome_->err;
  const auto probe = testing::Probe(*dir_ / "session.mp4");
  ASSERT_FALSE(probe.is_null());
  const auto* video = testing::StreamOf(probe, "video");
  const auto* audio = testing::StreamOf(probe, "audio");
  ASSERT_TRUE(video && audio) << probe.dump();
  // The script's length: 4 saved frames and waits of 1, 9, 30 and 16.
  constexpr int kFrames = 60;
  EXPECT_EQ((*video)["codec_name"], "h264");
  EXPECT_EQ((*audio)["codec_name"], "aac");
  EXPECT_EQ((*video)["nb_read_frames"], std::to_string(kFrames));
  EXPECT_NEAR(testing::Seconds((*video)["duration"]), kFrames / 60.0, 1e-3);
  // Looser than for the pictures, because AAC stores sound in blocks of samples, so its length
  // need not fall exactly on the last frame.
  EXPECT_NEAR(testing::Seconds((*audio)["duration"]), kFrames / 60.0, 0.03);
  EXPECT_EQ((*video)["width"], 540);
  EXPECT_EQ((*video)["height"], 960);
  EXPECT_NE(outcome_->err.find("video: session.mp4, 60 frames at 60 a second, 540x960, H.264 and AAC"),
            std::string::npos)
      << outcome_->err;
  // The recording builds the video from these side files, named after it, and must remove them
  // when it succeeds.
  for (const char* left : {"session.mp4.pictures.mp4", "session.mp4.sound.wav", "session.mp4.ffmpeg.txt"})
    EXPECT_FALSE(fs::exists(*dir_ / left)) << left;
}

TEST(CameraPhoto, ThePhotoHoldsTheMirroredCameraPictureWithTheSceneOverIt) {
  testing::TempDir dir;
  host::RgbImage halves = testing::SolidPicture(640, 480, 0, 0, 255);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 320; ++x) halves.at(x, y)[0] = 255, halves.at(x, y)[2] = 0;  // left red, right blue
  testing::WritePng(dir / "halves.png", halves);
  const Outcome o = RunFlashcards(dir, "run " + Quoted(fs::path(FLASHCARDS_ASSETS_DIR) / "photo.script") + " --assets " +
                                        Assets() + " --scene Photo --camera halves.png --mirror --device device");
  ASSERT_EQ(o.code, 0) << o.err;
  const host::RgbImage photo = host::readPngFile(dir / "device/storage/emulated/0/DCIM/ARphoto/image1900.png");
  EXPECT_EQ(photo.at(20, 400)[2], 255) << "mirrored: blue at the left";
  EXPECT_EQ(photo.at(1060, 400)[0], 255) << "red at the right";
  const std::uint8_t* middle = photo.at(540, 1000);
  EXPECT_FALSE(middle[0] == 255 && middle[2] == 0) << "the card scene covers the picture in the middle";
}

// A script's camera lines: the first starts the camera in a run without one, a later one switches
// the source from the next frame on, and one that cannot be opened is a failed line that leaves
// the camera as it was. A relative source is in the assets folder.
TEST(CameraLine, SwitchesTheSourceFromTheNextFrameAndASourceThatCannotBeOpenedIsAFailedLine) {
  testing::TempDir dir;
  testing::WritePng(dir / "red.png", testing::SolidPicture(64, 48, 255, 0, 0));
  testing::WritePng(dir / "blue.png", testing::SolidPicture(64, 48, 0, 0, 255));
  testing::WriteFile(dir / "session.txt", "frame f1.png\ncamera " + (dir / "red.png").string() +
                                              "\nframe f2.png\ncamera no-such.mp4\nframe f3.png\ncamera " +
                                              (dir / "blue.png").string() + "\nframe f4.png\n");
  const Outcome o = RunFlashcards(dir, "run session.txt --assets " + Assets() + " --scene Photo --log log.txt");
  EXPECT_EQ(o.code, 1) << "one line failed";
  const std::string log = host::ReadTextFile(dir / "log.txt");
  const std::string missing = (fs::path(FLASHCARDS_ASSETS_DIR) / "no-such.mp4").string();
  EXPECT_NE(log.find("2\terror\tsession.txt:4: camera: no camera source at " + missing), std::string::npos) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  const struct {
    const char* frame;
    std::array<int, 3> colour;
  } frames[] = {{"f1.png", {-1, -1, -1}}, {"f2.png", {255, 0, 0}}, {"f3.png", {255, 0, 0}}, {"f4.png", {0, 0, 255}}};
  for (const auto& f : frames) {
    const host::RgbImage image = host::readPngFile(dir / f.frame);
    const std::uint8_t* p = image.at(20, 400);
    if (f.colour[0] < 0)
      EXPECT_FALSE((p[0] == 255 && p[2] == 0) || (p[0] == 0 && p[2] == 255)) << f.frame << ": the scene's own picture";
    else
      EXPECT_TRUE(p[0] == f.colour[0] && p[1] == f.colour[1] && p[2] == f.colour[2]) << f.frame;
  }
  testing::WriteFile(dir / "bare.txt", "wait 1\ncamera\n");
  const Outcome bare = RunFlashcards(dir, "run bare.txt --assets " + Assets() + " --scene Photo");
  EXPECT_EQ(bare.code, 1);
  EXPECT_NE(bare.err.find("bare.txt:2: camera: expected camera SOURCE"), std::string::npos) << bare.err;
}

// A still picture is a camera that shows the same thing in every frame: a card in it is found
// after the pictures that takes, and lost once the camera shows a picture without it.
TEST(CameraLine, ACardInAStillPictureIsFoundAndLostWhenThePictureChanges) {
  testing::TempDir dir;
  ASSERT_NO_FATAL_FAILURE(testing::WriteCatCardPictures(dir.path()));
  testing::WriteFile(dir / "session.txt", "wait 2\ncamera " + (dir / "held.png").string() + "\nwait 10\ncamera " +
                                              (dir / "empty.png").string() + "\nwait 10\n");
  const Outcome o = RunFlashcards(dir, "run session.txt --assets " + Assets() + " --scene Cards --log log.txt");
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_TRUE(testing::FoundThenLost(host::ReadTextFile(dir / "log.txt"), "catTarget"));
}

TEST(MediaErrors, ACameraOrVideoThatCannotBeHadIsOneErrorBeforeTheFirstFrame) {
  testing::TempDir dir;
  const struct {
    std::string args, env, says;
  } cases[] = {
      {"--camera nowhere.mp4", "", "flashcards: no camera source at nowhere.mp4 (expected a camera device"},
      {"--video-out missing/s.mp4", "", "flashcards: cannot write the video missing/s.mp4: no such file or directory"},
      {"--video-out s.mp4", "PATH=/nonexistent", "flashcards: a video needs the ffmpeg program"},
  };
  for (const auto& c : cases) {
    fs::remove(dir / "log.txt");
    const Outcome o = RunFlashcards(dir, "run --assets " + Assets() + " --scene Photo --log log.txt " + c.args, c.env);
    EXPECT_EQ(o.code, 1) << c.args;
    EXPECT_EQ(o.err.rfind(c.says, 0), 0u) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_TRUE(!fs::exists(dir / "log.txt") || host::ReadTextFile(dir / "log.txt").empty()) << "no frame ran: " << c.args;
  }
}

TEST(MediaErrors, AnFfmpegThatStopsIsOneLoggedErrorAndAFailedRunNamingWhatItSaid) {
  testing::TempDir dir;
  testing::WriteFile(dir / "bin/ffmpeg", "#!/bin/sh\necho \"Unknown encoder 'libx264'\" >&2\nexit 1\n");
  fs::permissions(dir / "bin/ffmpeg", fs::perms::owner_all);
  testing::WriteFile(dir / "session.txt", "wait 5\n");
  const Outcome o =
      RunFlashcards(dir, "run session.txt --assets " + Assets() + " --scene Photo --log log.txt --video-out s.mp4",
                 "PATH=" + (dir / "bin").string() + ":/usr/bin:/bin");
  EXPECT_EQ(o.code, 1);
  const std::string said =
      "the video s.mp4 could not be made: ffmpeg failed while encoding frame 1: Unknown encoder 'libx264'";
  EXPECT_NE(o.err.find("flashcards: " + said), std::string::npos) << o.err;
  const std::string log = host::ReadTextFile(dir / "log.txt");
  EXPECT_NE(log.find("1\terror\t" + said + "; no more frames are recorded"), std::string::npos) << log;
  for (const char* left : {"s.mp4", "s.mp4.pictures.mp4", "s.mp4.sound.wav", "s.mp4.ffmpeg.txt"})
    EXPECT_FALSE(fs::exists(dir / left)) << left;
}

TEST(MediaErrors, TheDemoWithoutFfmpegSaysItLeavesNoVideoAndRunsTheTour) {
  testing::TempDir dir;
  const Outcome o = RunFlashcards(dir, "demo --out out", "PATH=/nonexistent");
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_NE(host::ReadTextFile(dir / "out.txt").find("no tour.mp4: the video needs the ffmpeg program"),
            std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "out/session.wav"));
  EXPECT_FALSE(fs::exists(dir / "out/tour.mp4"));
  EXPECT_NE(host::ReadTextFile(dir / "out/log.txt").find("camera: found catTarget in picture"), std::string::npos)
      << "the camera video is decoded by the libraries, not the program";
}

}  // namespace
}  // namespace fc
