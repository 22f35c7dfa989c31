// The photo demo: its script, run on its scene, leaves a photo in the phone's gallery that shows
// the apple on its card and none of the on-screen controls, which the frame after it shows again;
// and in both scenes with a photo button, a second photo holds no picture of the first.
#include <gtest/gtest.h>

#include <algorithm>

#include "audio/music_manger.h"
#include "host/draw/png.h"
#include "platform/files.h"
#include "platform/physics.h"
#include "screens/take_photo.h"
#include "platform/ui.h"
#include "support/demo_script.h"
#include "support/test_host.h"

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

// The preview of the first photo stays on screen; the second photo shows the scene behind it.
TEST(PhotoDemo, ASecondPhotoShowsTheSceneWhereThePreviewOfTheFirstStands) {
  struct Case {
    const char* scene;
    const char* button;
  };
  for (const Case& c : {Case{"Cards", "Canvas/Controls/PhotoButton"}, Case{"Photo", "Canvas/PhotoButton"}}) {
    SCOPED_TRACE(c.scene);
    testing::TestHost t{{FLASHCARDS_ASSETS_DIR, {}}};
    t.loadScene(c.scene);
    t.step(10);
    auto photo = [&] {
      t.object(c.button).getComponent<Button>()->Click();
      t.step(3);
      Bytes bytes;
      EXPECT_TRUE(ReadFile(TakePhoto::Path_save, bytes)) << TakePhoto::Path_save;
      return host::decodePng(bytes);
    };
    const RgbImage first = photo(), second = photo();
    ASSERT_TRUE(t.object("Canvas/Preview").activeSelf()) << "the first photo's preview is on screen";
    const Rect r = t.object("Canvas/Preview").getComponent<ImageControl>()->rect();
    int differing = 0;
    for (int y = int(r.y); y < int(r.y + r.height); ++y)
      for (int x = int(r.x); x < int(r.x + r.width); ++x)
        differing += std::equal(first.at(x, 1919 - y), first.at(x, 1919 - y) + 3, second.at(x, 1919 - y)) ? 0 : 1;
    EXPECT_EQ(differing, 0) << "the preview's pixels differ from the scene behind it";
  }
}

}  // namespace
}  // namespace fc
