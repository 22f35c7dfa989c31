// The photo demo: its script, run on its scene, leaves a photo in the phone's gallery that shows
// the apple on its card and none of the on-screen controls, which the frame after it shows again.
#include <gtest/gtest.h>

#include "audio/music_manger.h"
#include "host/draw/png.h"
#include "platform/files.h"
#include "platform/physics.h"
#include "screens/take_photo.h"
#include "support/demo_script.h"

namespace fc {
namespace {

using host::RgbImage;

bool Is(const RgbImage& image, int x, int yFromBottom, int r, int g, int b) {
  const std::uint8_t* p = image.at(x, image.height - 1 - yFromBottom);
  return p[0] == r && p[1] == g && p[2] == b;
}

// Pixels of the toolbar's own colour in its rectangle, the top 160 rows.
int ToolbarPixels(const RgbImage& image) {
  int count = 0;
  for (int y = 1760; y < 1920; ++y)
    for (int x = 0; x < 1080; ++x) count += Is(image, x, y, 30, 42, 58) ? 1 : 0;
  return count;
}

TEST(PhotoDemo, TheGalleryPhotoShowsTheAppleAndNoControls) {
  testing::DemoScript demo("Photo");
  demo.run("photo.script");

  const std::string path = "/storage/emulated/0/DCIM/ARphoto/image1900.png";
  EXPECT_EQ(TakePhoto::Path_save, path);
  Bytes bytes;
  ASSERT_TRUE(ReadFile(path, bytes));
  const RgbImage photo = host::decodePng(bytes), before = host::readPngFile(demo.frames / "photo-before.png"),
                 after = host::readPngFile(demo.frames / "photo-after.png");
  ASSERT_EQ(photo.width, 1080);
  ASSERT_EQ(photo.height, 1920);

  const Vec3 apple = MainCamera()->worldToScreen({0, 0.3f, 2});
  const std::uint8_t* red = photo.at(int(apple.x), 1919 - int(apple.y));
  EXPECT_GT(red[0], 120);
  EXPECT_LT(red[1], 60);
  EXPECT_EQ(ToolbarPixels(photo), 0);
  EXPECT_GT(ToolbarPixels(before), 100000);
  EXPECT_GT(ToolbarPixels(after), 100000);
  // The photo button's icon (its rim in the icon's blue) is in the frames, not in the photo.
  EXPECT_TRUE(Is(before, 450, 180, 0x3a, 0x5f, 0x8a));
  EXPECT_TRUE(Is(after, 450, 180, 0x3a, 0x5f, 0x8a));
  EXPECT_FALSE(Is(photo, 450, 180, 0x3a, 0x5f, 0x8a));
  EXPECT_NE(demo.printed().find(path), std::string::npos) << "the dump lists the media scan";
}

}  // namespace
}  // namespace fc
