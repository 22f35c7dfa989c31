// Camera sources read from real files made by ffmpeg and the PNG writer: each picture at its
// own time, in order, from MP4, WebM and AVI files, folders and still images; mirrored and
// scaled pictures; clear errors for sources that cannot be opened; the end of a source.
#include "host/media/camera_source.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include <opencv2/imgproc.hpp>

#include "support/media_files.h"
#include "support/test_host.h"

namespace fc {
namespace {

using host::CameraError;
using host::CameraOptions;
using host::CameraPacing;
using host::CameraSource;
using testing::GreyOf;
using namespace std::chrono_literals;

// An upper bound, generous for slow machines: a wait that ends sooner costs nothing.
constexpr auto kWait = 10s;

// As the headless runner has it: once the source knows the picture at `seconds`.
std::shared_ptr<const host::CameraFrame> PictureAt(host::CameraSource& source, double seconds) {
  // Files are asked about by their own time, not the wall clock, so the wait must come first: it
  // lets the source learn which picture belongs to this moment.
  source.waitToKnow(seconds, kWait);
  return source.pictureAt(seconds);
}

// Inverts GreyOf, taking its steps as even: the distance from GreyOf(0), divided by one step, is
// the picture's number. Rounding absorbs what the codec changes, as long as the mean stays within
// half a step; 2.9 steps still reads as picture 3.
int GreyNumber(const host::CameraFrame& picture) {
  const double grey = testing::MeanChannel(picture.image, 1);
  return static_cast<int>(std::lround((grey - GreyOf(0)) / (GreyOf(1) - GreyOf(0))));
}

struct Container {
  const char* file;
  const char* codec;
  // GoogleTest finds this by argument lookup and prints the file name for a failing parameter
  // instead of its raw bytes.
  friend void PrintTo(const Container& c, std::ostream* out) { *out << c.file; }
};

class CameraVideoTest : public ::testing::TestWithParam<Container> {};

TEST_P(CameraVideoTest, EachPictureShowsFromItsTimeUntilTheNextAndTheLastStaysAfterTheEnd) {
  testing::TempDir dir;
  const auto video = dir / GetParam().file;
  constexpr int kCount = 8, kFps = 10;
  testing::MakeGreyVideo(video, kCount, kFps, GetParam().codec);
  CameraSource source(video.string(), {});
  EXPECT_EQ(source.kind(), host::SourceKind::VideoFile);
  for (int k = 0; k < kCount; ++k) {
    // Samples the start, middle and very end of each picture's span: for picture 3 at ten a second
    // these are 0.3, 0.35 and 0.399 s, all before picture 4 is due at 0.4 s.
    for (double within : {0.0, 0.5, 0.99}) {
      auto picture = PictureAt(source, (k + within) / kFps);
      ASSERT_NE(picture, nullptr);
      EXPECT_EQ(picture->index, static_cast<std::uint64_t>(k)) << "at " << (k + within) / kFps << " s";
      EXPECT_EQ(GreyNumber(*picture), k);
      EXPECT_NEAR(picture->seconds, static_cast<double>(k) / kFps, 1e-3);
    }
    // The last round is left out because its picture may already bring the end note, and taking it
    // here would leave none for the check after the loop.
    if (k + 1 < kCount) {
      EXPECT_FALSE(source.takeEndNote()) << "before its last picture";
    }
  }
  auto end = source.takeEndNote();
  ASSERT_TRUE(end) << "once the last picture is out";
  EXPECT_EQ(end->why, "the video ended");
  EXPECT_FALSE(end->failed);
  // Far past the end the index is still 7, the last of eight pictures.
  auto last = PictureAt(source, 100);
  EXPECT_EQ(last->index, kCount - 1u);
  EXPECT_FALSE(source.takeEndNote()) << "told once";
  // Compares pointers: the very same frame is handed out again, not an equal copy.
  EXPECT_EQ(PictureAt(source, 200), last);
}

INSTANTIATE_TEST_SUITE_P(Containers, CameraVideoTest,
                         ::testing::Values(Container{"h264.mp4", "-c:v libx264 -pix_fmt yuv420p -crf 12"},
                                           Container{"vp8.webm", "-c:v libvpx -b:v 2M -qmin 1 -qmax 10"},
                                           Container{"mjpeg.avi", "-c:v mjpeg -q:v 2"}),
                         [](const auto& info) {
                           // Test names may not hold a dot, so "h264.mp4" becomes "h264".
                           return std::string(info.param.file).substr(0, std::string(info.param.file).find('.'));
                         });

TEST(CameraSource, AFasterRunSeesEachPictureOfASlowerVideoForSeveralFrames) {
  testing::TempDir dir;
  testing::MakeGreyVideo(dir / "v.mp4", 6, 30, "-c:v libx264 -pix_fmt yuv420p -crf 12");
  CameraSource source((dir / "v.mp4").string(), {});
  std::vector<int> shown;
  // Twelve frames at 60 a second over pictures at 30 a second: frame 5 falls at 0.083 s, between
  // picture 2 (0.067 s) and picture 3 (0.1 s). Even frames land right on a picture's time, so
  // rounding there must not show the one before.
  for (int frame = 0; frame < 12; ++frame) shown.push_back(GreyNumber(*PictureAt(source, frame / 60.0)));
  EXPECT_EQ(shown, (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5}));
}

TEST(CameraSource, AFolderGivesItsImagesInNameOrderThirtyASecondAndSkipsOtherFiles) {
  testing::TempDir dir;
  // Written out of order, so that only sorting by name, not the order of creation, gives 0, 1, 2.
  for (int k : {2, 0, 1}) {
    const auto grey = static_cast<std::uint8_t>(GreyOf(k));
    testing::WritePng(dir / ("shot-" + std::to_string(k) + ".png"), testing::SolidPicture(8, 6, grey, grey, grey));
  }
  testing::WriteFile(dir / "notes.txt", "not a picture");
  CameraSource source(dir.path().string(), {});
  EXPECT_EQ(source.kind(), host::SourceKind::ImageFolder);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(GreyNumber(*PictureAt(source, k / 30.0)), k);
  // Asking well past the last image also brings the source to its end, which the note below needs.
  EXPECT_EQ(PictureAt(source, 10)->index, 2u);
  auto end = source.takeEndNote();
  ASSERT_TRUE(end);
  EXPECT_EQ(end->why, "the folder's last image was shown");
  EXPECT_FALSE(end->failed);
}

TEST(CameraSource, AnImageThatDoesNotDecodeMidFolderEndsTheSourceNamingItAndKeepsTheLastPicture) {
  testing::TempDir dir;
  for (int k : {0, 1})
    testing::WritePng(dir / ("a" + std::to_string(k) + ".png"), testing::SolidPicture(8, 6, 90, 90, 90));
  testing::WritePng(dir / "a2.png", testing::SolidPicture(8, 6, 1, 2, 3));
  // Forty bytes hold the signature and the whole IHDR chunk (8 + 25 bytes), so the file still
  // passes for a PNG and fails only when its pixels are decoded.
  std::filesystem::resize_file(dir / "a2.png", 40);  // its signature stays, its pixels go
  CameraSource source(dir.path().string(), {});
  // At thirty a second the damaged image would be due at 0.067 s; asking for 1 s goes past it, and
  // the whole image before it, index 1, is what stays.
  EXPECT_EQ(PictureAt(source, 1)->index, 1u);
  auto end = source.takeEndNote();
  ASSERT_TRUE(end);
  EXPECT_TRUE(end->failed);
  EXPECT_NE(end->why.find("a2.png"), std::string::npos) << end->why;
}

TEST(CameraSource, AStillImageIsThePictureForeverWithNoEndToTell) {
  testing::TempDir dir;
  testing::WritePng(dir / "card.png", testing::SolidPicture(8, 6, 200, 100, 50));
  CameraSource source((dir / "card.png").string(), {});
  EXPECT_EQ(source.kind(), host::SourceKind::StillImage);
  auto picture = PictureAt(source, 0);
  // Pointer equality again: a later time gives the same frame.
  EXPECT_EQ(PictureAt(source, 1000), picture);
  EXPECT_EQ(picture->image, testing::SolidPicture(8, 6, 200, 100, 50));
  EXPECT_FALSE(source.takeEndNote());
}

TEST(CameraSource, MirroringFlipsLeftAndRightAndLargePicturesAreScaledDownKeepingTheirShape) {
  testing::TempDir dir;
  host::RgbImage halves = testing::SolidPicture(400, 100, 0, 0, 255);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) halves.at(x, y)[0] = 255, halves.at(x, y)[2] = 0;  // left red, right blue
  testing::WritePng(dir / "halves.png", halves);
  CameraOptions options;
  options.mirror = true;
  // The longer side goes from 400 to 100, a factor of four, so the height goes from 100 to 25.
  options.largestSide = 100;
  CameraSource source((dir / "halves.png").string(), options);
  // The shared pointer returned here dies with the statement, so the reference relies on the
  // source still holding its still picture.
  const host::RgbImage& image = PictureAt(source, 0)->image;
  ASSERT_EQ(image.width, 100);
  ASSERT_EQ(image.height, 25);
  // Columns 5 and 94 lie far from the seam at 50, where scaling may blend the two colours. Channel
  // 0 is red and channel 2 blue.
  EXPECT_EQ(image.at(5, 10)[2], 255) << "the left is blue";
  EXPECT_EQ(image.at(94, 10)[0], 255) << "the right is red";
  // The grey picture the recogniser reads is scaled with the shown one but left as the camera
  // took it: a printed card in front of a lens is never mirrored.
  EXPECT_TRUE(PictureAt(source, 0)->mirrored);
  const host::GreyImage& grey = PictureAt(source, 0)->grey;
  ASSERT_EQ(grey.width, 100);
  ASSERT_EQ(grey.height, 25);
  EXPECT_EQ(grey.at(5, 10), host::Luma(255, 0, 0));
  EXPECT_EQ(grey.at(94, 10), host::Luma(0, 0, 255));
}

// Pictures a front end hands in are made grey by the host's own Luma; pictures from files by
// OpenCV. The recogniser must see the same bytes from either.
TEST(CameraSource, TheHostsGreyIsOpenCvsGreyForEveryPixel) {
  // Red and green together run through all 65,536 pairs, with a blue mixed from both, so rounding
  // is tried over the whole range.
  cv::Mat rgb(256, 256 * 3, CV_8UC3);
  for (int y = 0; y < rgb.rows; ++y)
    for (int x = 0; x < rgb.cols; ++x)
      rgb.at<cv::Vec3b>(y, x) = {std::uint8_t(x % 256), std::uint8_t(y), std::uint8_t((x * 7 + y * 13) % 256)};
  cv::Mat grey;
  cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
  // Counted rather than asserted pixel by pixel, so a mismatch gives one number instead of up to
  // 196,608 failures.
  int differing = 0;
  for (int y = 0; y < rgb.rows; ++y)
    for (int x = 0; x < rgb.cols; ++x) {
      const cv::Vec3b p = rgb.at<cv::Vec3b>(y, x);
      differing += host::Luma(p[0], p[1], p[2]) != grey.at<std::uint8_t>(y, x);
    }
  EXPECT_EQ(differing, 0);
}

TEST(CameraSource, LivePacingGivesTheNewestPictureAndNeverOneBeforeItsTime) {
  testing::TempDir dir;
  // Two pictures at one a second: the second is due one second in.
  testing::MakeGreyVideo(dir / "slow.mp4", 2, 1, "-c:v libx264 -pix_fmt yuv420p -crf 12");
  CameraOptions options;
  options.pacing = CameraPacing::Live;
  CameraSource source((dir / "slow.mp4").string(), options);
  // Read straight after construction, so the first picture must be there by the time the
  // constructor returns.
  EXPECT_EQ(source.newest()->index, 0u) << "the second picture is due a second later";
  // The deadline turns a source that never moves on into a failed check below instead of a test
  // that hangs.
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (source.newest()->index == 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
  EXPECT_EQ(GreyNumber(*source.newest()), 1);
}

TEST(CameraSource, ASourceThatCannotBeOpenedIsOneErrorNamingItAndWhatWasTried) {
  testing::TempDir dir;
  testing::WriteFile(dir / "notes.txt", "no pictures here");
  // Named like a video but holding only the letter x, so the name alone must not be enough to open
  // it.
  testing::WriteFile(dir / "broken.mp4", std::string(4096, 'x'));
  // Empty of images, not of files: it holds a readme.
  std::filesystem::create_directories(dir / "empty");
  testing::WriteFile(dir / "empty/readme.md", "nothing");
  const struct {
    std::filesystem::path source;
    std::vector<std::string> mentions;
  } cases[] = {
      {dir / "missing.mp4", {"no camera source at", "/dev/video0"}},
      {dir / "notes.txt", {"as an image", "as a video file"}},
      {dir / "broken.mp4", {"as an image", "as a video file"}},
      {dir / "empty", {"holds no image"}},
  };
  for (const auto& c : cases) {
    // Only CameraError is caught; another exception type escapes and fails the test.
    try {
      CameraSource source(c.source.string(), {});
      ADD_FAILURE() << c.source << " opened";
    } catch (const CameraError& e) {
      const std::string text = e.what();
      EXPECT_NE(text.find(c.source.string()), std::string::npos) << text;
      for (const auto& m : c.mentions) EXPECT_NE(text.find(m), std::string::npos) << text;
    }
  }
}

}  // namespace
}  // namespace fc
