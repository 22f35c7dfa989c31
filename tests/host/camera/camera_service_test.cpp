// The host's camera service fed as a front end feeds it: pictures handed in (a canvas's RGBA
// rows) are checked, shown from the next frame on with their grey made once, shown mirrored when
// the camera is (the grey stays as the camera took it), numbered on across feeds, and their end told once; without camera backends a named
// source is refused with a clear error.
#include "host/camera/camera_service.h"

#include <gtest/gtest.h>

#include "support/test_host.h"

namespace fc::host {
namespace {

// Rows come out top first with no padding, four bytes a pixel. Columns below width / 2 take left
// and the rest right, so 8 pixels split into columns 0 to 3 and 4 to 7, and an odd width gives
// right the extra column.
std::vector<std::uint8_t> rgba(int width, int height, std::array<std::uint8_t, 4> left,
                               std::array<std::uint8_t, 4> right) {
  std::vector<std::uint8_t> out;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const auto& p = x < width / 2 ? left : right;
      out.insert(out.end(), p.begin(), p.end());
    }
  return out;
}

TEST(HandedPictures, APictureOfTheWrongShapeIsRefusedSayingWhyAndChangesNothing) {
  // Where the sides are positive, all but the last case carry the byte count their shape asks for
  // (8 * 8 * 2 = 128, 3 * 8 * 4 = 96), so only the channels or the side can be the reason for
  // refusal. The last is one byte short of 8 * 8 * 4 = 256.
  const struct {
    int width, height, channels;
    std::size_t bytes;
    const char* says;
  } cases[] = {
      {8, 8, 2, 128, "3 (RGB) or 4 (RGBA) bytes a pixel"},
      {3, 8, 4, 96, "a picture of 3x8 pixels (camera pictures are 4 to 1920 pixels on a side)"},
      {1921, 4, 3, 1921 * 4 * 3, "a picture of 1921x4 pixels (camera pictures are 4 to 1920"},
      {-4, 4, 3, 0, "a picture of -4x4 pixels"},
      {8, 8, 4, 255, "a picture of 8x8 pixels needs 256 bytes, not 255"},
  };
  HandedPictures feed("the page's camera", false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const std::vector<std::uint8_t> bytes(c.bytes, 7);
    std::string why;
    EXPECT_FALSE(feed.handIn(c.width, c.height, c.channels, bytes, why));
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
  }
  // One feed takes all the cases, so a picture kept from any of them would show here.
  EXPECT_EQ(feed.newest(), nullptr);
}

TEST(CameraService, HandedInPicturesShowFromTheNextFrameMirroredWithTheirGreyAndNumberedOnAcrossFeeds) {
  testing::TestHost app;
  auto& camera = app.host().service<CameraService>();
  camera.configure({true, std::nullopt});
  auto first = camera.openHanded("the page's camera");
  std::string why;
  // The two alphas differ from every colour byte, so an alpha that slipped into the shown
  // three-byte pixels would be noticed.
  const auto redThenBlue = rgba(8, 4, {255, 0, 0, 10}, {0, 0, 255, 200});
  ASSERT_TRUE(first->handIn(8, 4, 4, redThenBlue, why)) << why;
  EXPECT_EQ(camera.current(), nullptr) << "shown only from the next frame";
  app.step();
  const auto shown = camera.current();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->image.width, 8);
  // Mirrored, column 0 shows the handed picture's column 7, which is blue.
  EXPECT_EQ(std::vector<std::uint8_t>(shown->image.at(0, 0), shown->image.at(0, 0) + 3),
            (std::vector<std::uint8_t>{0, 0, 255}))
      << "mirrored: the blue right half is on the left, and the alpha is left out";
  EXPECT_TRUE(shown->mirrored);
  EXPECT_EQ(shown->grey.at(0, 0), Luma(255, 0, 0)) << "the grey the recogniser reads is not mirrored";
  EXPECT_EQ(shown->grey.at(7, 3), Luma(0, 0, 255));
  EXPECT_EQ(camera.picture().index, 0u);
  // This one is RGB: both layouts go through the same feed, and the second picture takes index 1.
  ASSERT_TRUE(first->handIn(8, 4, 3, std::vector<std::uint8_t>(8 * 4 * 3, 90), why)) << why;
  app.step();
  EXPECT_EQ(camera.picture().index, 1u);
  // A new feed's first picture is a new one to what looks at the pictures.
  auto second = camera.openHanded("the other camera");
  // 4x4 is the smallest picture accepted. Its width, unlike the first feed's 8, tells below which
  // feed is being shown.
  ASSERT_TRUE(second->handIn(4, 4, 3, std::vector<std::uint8_t>(4 * 4 * 3, 30), why)) << why;
  app.step();
  EXPECT_EQ(camera.picture().index, 2u);
  EXPECT_EQ(camera.current()->image.width, 4);
}

TEST(CameraService, AStoppedFeedIsToldOnceAndItsLastPictureStays) {
  testing::TestHost app;
  auto& camera = app.host().service<CameraService>();
  auto feed = camera.openHanded("the page's camera");
  std::string why;
  ASSERT_TRUE(feed->handIn(4, 4, 3, std::vector<std::uint8_t>(48, 60), why)) << why;
  // The picture has to be taken up by a frame before the stop, as the closing message counts it.
  app.step();
  feed->stop("the page was hidden");
  // The second reason must neither replace the first in the message nor add a line.
  feed->stop("stopped again");
  // Several frames run so that an end told once a frame would be counted more than once below.
  app.step(3);
  EXPECT_TRUE(camera.ended());
  EXPECT_TRUE(camera.picture().ended);
  ASSERT_NE(camera.current(), nullptr);
  const auto texts = app.logTexts();
  EXPECT_EQ(
      std::count_if(texts.begin(), texts.end(), [](const std::string& t) { return t.starts_with("camera: the"); }), 1);
  EXPECT_TRUE(
      app.logged("camera: the front end's camera the page's camera ended after 1 pictures (the page was "
                 "hidden); its last picture stays"));
  EXPECT_FALSE(feed->handIn(4, 4, 3, std::vector<std::uint8_t>(48, 60), why));
  EXPECT_EQ(why, "the camera the page's camera has stopped");
}

TEST(CameraService, WithoutCameraBackendsANamedSourceIsRefusedAndTheCameraStays) {
  testing::TestHost app;
  auto& camera = app.host().service<CameraService>();
  // The handed feed is opened first, to show that the failed open leaves it in place and still
  // taking pictures.
  auto feed = camera.openHanded("the page's camera");
  // Caught by hand so that the message can be compared too; without the explicit failure, an open
  // that succeeded would pass unnoticed.
  try {
    camera.open("/dev/video0");
    ADD_FAILURE() << "opened";
  } catch (const CameraError& e) {
    EXPECT_STREQ(e.what(), "cannot open the camera source /dev/video0: this program reads no camera sources");
  }
  std::string why;
  ASSERT_TRUE(feed->handIn(4, 4, 3, std::vector<std::uint8_t>(48, 60), why)) << why;
  app.step();
  EXPECT_NE(camera.current(), nullptr);
}

}  // namespace
}  // namespace fc::host
