// The photo button on a small scene: a red prop before the camera, a photo button with an icon
// and a label, a panel of controls, an inactive control, a control the photo keeps, and a
// preview that shows the picture. Photos land in the simulated phone's gallery folder.
#include "screens/take_photo.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "audio/music_manger.h"
#include "host/draw/drawing.h"
#include "host/draw/png.h"
#include "host/phone/android_services.h"
#include "host/phone/device.h"
#include "host/session/dump.h"
#include "platform/ui.h"
#include "support/audio_assets.h"
#include "support/test_host.h"

namespace fc {
namespace {

using host::Rgb;
using host::RgbImage;
// The positions the tests read assume this frame size: (kW / 2, kH / 2) is (60, 100), the middle
// of the prop.
constexpr int kW = 120, kH = 200;
// Pixels are compared for exact equality, so these values repeat the scene's colours, and the
// scene has its prop unlit and its controls square-cornered to keep shading and rounding out of
// the pixels read.
constexpr Rgb kBack{40, 40, 40}, kProp{200, 30, 30}, kButton{0, 0, 255}, kIcon{0, 255, 0}, kKept{255, 255, 0};
const std::string kGallery = "/storage/emulated/0/DCIM/ARphoto";

// The TakePhoto entry lists PhotoButton, Panel and Sleeping in btn, but neither Kept nor Preview.
// Off begins disabled on a shown object, while Asleep and Sleeping begin disabled on inactive
// ones, so the three tell apart which controls get switched on again. Preview draws the same
// material that TakePhoto writes its picture to, which is how the photo reaches the screen.
// Control rectangles count from the bottom left corner.
const char* kScene = R"({"objects": [
  {"name": "Eye", "tag": "MainCamera", "position": [0, 0, -10],
   "components": [{"type": "Camera"}, {"type": "CameraBackground", "colour": [40, 40, 40]}]},
  {"name": "Prop", "scale": [3, 3, 3], "components": [{"type": "Shape", "shape": "box", "colour": [200, 30, 30], "lit": false}]},
  {"name": "Canvas", "children": [
    {"name": "PhotoButton", "components": [
      {"type": "ImageControl", "rect": [0, 0, 40, 40], "colour": [0, 0, 255], "cornerRadius": 0},
      {"type": "Button", "rect": [0, 0, 40, 40], "onClick": [{"object": "Photo", "component": "TakePhoto", "operation": "OnClick"}]}],
     "children": [
      {"name": "Icon", "components": [{"type": "ImageControl", "rect": [10, 10, 20, 20], "colour": [0, 255, 0], "cornerRadius": 0}]},
      {"name": "Label", "components": [{"type": "TextLabel", "text": "Photo"}]}]},
    {"name": "Panel", "children": [
      {"name": "Off", "components": [{"type": "ImageControl", "rect": [80, 0, 40, 40], "colour": [0, 0, 255], "enabled": false, "cornerRadius": 0}]},
      {"name": "Asleep", "active": false, "components": [{"type": "ImageControl", "enabled": false}]}]},
    {"name": "Sleeping", "active": false, "components": [{"type": "ImageControl", "enabled": false}]},
    {"name": "Kept", "components": [{"type": "ImageControl", "rect": [0, 160, 40, 40], "colour": [255, 255, 0], "cornerRadius": 0}]},
    {"name": "Preview", "active": false, "components": [
      {"type": "ImageControl", "rect": [80, 160, 40, 40], "material": "materials/photo"}]}]},
  {"name": "Photo", "components": [{"type": "TakePhoto", "btn": ["Canvas/PhotoButton", "Canvas/Panel", "Canvas/Sleeping"],
    "photo": "Canvas/Preview", "image": "materials/photo", "clip": "test/tone2"}]}]})";

// Image rows run from the top down while the scene's rectangles run from the bottom up, so the row
// is flipped: in a picture 200 high, y 5 from the bottom is row 194.
Rgb PixelAt(const RgbImage& image, int x, int yFromBottom) {
  const std::uint8_t* p = image.at(x, image.height - 1 - yFromBottom);
  return {p[0], p[1], p[2]};
}

// Copies the texture's pixels without flipping or converting them, so a preview can be compared
// directly with a decoded file and read through PixelAt.
RgbImage PictureOf(const Texture2D& texture) {
  RgbImage image(texture.width(), texture.height());
  image.pixels = texture.pixels();
  return image;
}

// A phone on the scene above, 120 x 200 pixels, whose clock starts at `clock`.
class Phone {
 public:
  // The default clock, 5 March at 09:07:03, is what makes the first photo image5973.png in the
  // tests below. A second Phone given the same device folder finds the files the first one left
  // there.
  explicit Phone(LocalDateTime clock = {2026, 3, 5, 9, 7, 3}, const std::filesystem::path& device = {},
                 RuntimePlatform platform = RuntimePlatform::Android)
      : t(options(clock, device, platform)) {
    // The scene names a clip and a material by path, so both are put in place before it is loaded.
    testing::AddTestClips(t);
    t.writeResource("materials/photo.material", "{}");
    t.writeScene("Photo", kScene);
    t.loadScene("Photo");
  }
  // The taps are queued and then run by the single step below, so click(2) presses the button
  // twice within one frame, whereas two calls of click() press it in two successive frames. The
  // queued action captures this, which is still alive because the step happens before returning.
  void click(int taps = 1) {
    t.host().queueAction([this, taps] {
      for (int i = 0; i < taps; ++i) t.object("Canvas/PhotoButton").getComponent<Button>()->Click();
    });
    t.step();
  }
  ImageControl* control(const std::string& path) { return t.object(path).getComponent<ImageControl>(); }
  std::shared_ptr<const Texture2D> preview() { return LoadMaterial("materials/photo")->mainTexture(); }
  host::AndroidServices& android() { return t.host().service<host::AndroidServices>(); }
  // Uses EXPECT because ASSERT can only be used in functions returning void; a failed read is
  // reported with its path.
  RgbImage savedPhoto(const std::string& devicePath) {
    Bytes bytes;
    EXPECT_TRUE(ReadFile(devicePath, bytes)) << devicePath;
    return host::decodePng(bytes);
  }
  // Drawing has to be asked for before the step that is to draw. The result is a reference to the
  // drawn frame, not a copy, so the tests read it before stepping again.
  const RgbImage& drawNextFrame() {
    t.host().wantDrawing();
    t.step();
    return *t.host().service<host::Drawing>().frameDrawnNow();
  }

  testing::TestHost t;

 private:
  // Static because it supplies the argument that constructs t, before any member of the phone
  // exists.
  static testing::TestHostOptions options(LocalDateTime clock, const std::filesystem::path& device,
                                          RuntimePlatform platform) {
    testing::TestHostOptions o;
    o.config.screenWidth = kW;
    o.config.screenHeight = kH;
    o.config.clockStart = clock;
    o.config.deviceDir = device;
    o.config.platform = platform;
    return o;
  }
};

// Inheriting from Phone gives each test its own freshly loaded Android phone with the default
// clock, and lets test bodies call click() and reach t directly.
class TakePhotoTest : public ::testing::Test, protected Phone {};

TEST_F(TakePhotoTest, ThePhotoHoldsThePropWithoutTheButtonImagesWhichTheNextFrameShowsAgain) {
  EXPECT_FALSE(DirectoryExists(kGallery));
  click();
  const std::string path = kGallery + "/image5973.png";
  EXPECT_EQ(TakePhoto::Path_save, path);
  EXPECT_EQ(t.object("Photo").getComponent<TakePhoto>()->destination, path);
  const RgbImage photo = savedPhoto(path);
  // The size is asserted first because the pixel positions below mean nothing in a picture of
  // another size.
  ASSERT_EQ(photo.width, kW);
  ASSERT_EQ(photo.height, kH);
  EXPECT_EQ(PixelAt(photo, kW / 2, kH / 2), kProp);
  EXPECT_EQ(PixelAt(photo, 5, 5), kBack);    // the button's image left out
  EXPECT_EQ(PixelAt(photo, 20, 20), kBack);  // and its icon's
  EXPECT_EQ(PixelAt(photo, 5, 165), kKept);  // a control not listed stays
  EXPECT_TRUE(t.logged(path));

  // The preview shows exactly the saved pixels.
  EXPECT_TRUE(t.object("Canvas/Preview").activeSelf());
  // Stops here when there is no texture, since the lines below dereference it.
  ASSERT_TRUE(preview());
  EXPECT_EQ(PictureOf(*preview()), photo);
  EXPECT_EQ(preview()->appliedPixels(), preview()->pixels());
  EXPECT_TRUE(preview()->compressed());

  const RgbImage& next = drawNextFrame();
  EXPECT_EQ(PixelAt(next, 5, 5), kButton);
  EXPECT_EQ(PixelAt(next, 20, 20), kIcon);
  EXPECT_EQ(PixelAt(next, 82, 2), kButton);  // switched off before the photo, on after it
  // The preview shows the photo shrunk into its rectangle: the prop, and no button at its corner.
  EXPECT_EQ(PixelAt(next, 100, 180), kProp);
  // This point lies 1 pixel in and 1 up in a 40 x 40 preview of a 120 x 200 photo, so it stands
  // for about (3, 5) in the photo, which is inside the button's rectangle. Background there shows
  // that the preview, too, was taken without the button.
  EXPECT_EQ(PixelAt(next, 81, 161), kBack);
}

// The switching back does not restore earlier states: Off was disabled before the click and ends
// up enabled. Label has no image control, so its text is only checked to be unchanged.
TEST_F(TakePhotoTest, OnlyImageControlsOfShownObjectsAreSwitchedAndAllOfThemComeBackOn) {
  click();
  EXPECT_TRUE(control("Canvas/PhotoButton")->enabled());
  EXPECT_TRUE(control("Canvas/PhotoButton/Icon")->enabled());
  EXPECT_TRUE(control("Canvas/Panel/Off")->enabled());
  EXPECT_FALSE(control("Canvas/Panel/Asleep")->enabled());  // inactive below a listed object
  EXPECT_FALSE(control("Canvas/Sleeping")->enabled());      // a listed object that is inactive
  EXPECT_EQ(t.object("Canvas/PhotoButton/Label").getComponent<TextLabel>()->text(), "Photo");
}

TEST_F(TakePhotoTest, TheShutterCutsOffWhatTheMainPlayerWasSaying) {
  MusicManger::Play(LoadClip("test/speech"), false);
  t.step(30);
  click();
  ASSERT_TRUE(MusicManger::player);
  EXPECT_EQ(MusicManger::player->clip(), LoadClip("test/tone2"));
  EXPECT_TRUE(MusicManger::player->isPlaying());
  // A position near zero shows the shutter clip was started by this click and did not take over
  // the position the speech had reached in 30 frames.
  EXPECT_LT(MusicManger::player->time(), 0.02);
}

TEST_F(TakePhotoTest, TheGalleryIsAnnouncedToTheMediaScannerAndShownInTheDump) {
  click();
  ASSERT_EQ(android().scans().size(), 1u);
  const host::MediaScanRequest& scan = android().scans()[0];
  EXPECT_EQ(scan.paths, std::vector<std::string>{TakePhoto::Path_save});
  EXPECT_FALSE(scan.mimeTypesGiven);
  EXPECT_FALSE(scan.callbackGiven);
  // The request is made in the very frame of the click, not in a later one.
  EXPECT_EQ(scan.frame, t.host().frame());
  EXPECT_EQ(android().heldObjects(), 0);
  EXPECT_TRUE(t.logged("media scan: " + TakePhoto::Path_save));
  auto dump = nlohmann::json::parse(host::DumpScenes(t.host(), false));
  EXPECT_EQ(dump["mediaScans"][0]["paths"][0], TakePhoto::Path_save);
}

// The clock moves on by only a few frames here, so all four photos want image5973.png. The first
// gets it and the others count up from 2. The prop is shrunk between the first two so that their
// pixels can prove the older file was left alone.
TEST_F(TakePhotoTest, APhotoNeverReplacesAnEarlierOneTakenInTheSameSecond) {
  click();
  t.object("Prop").setLocalScale({1, 1, 1});
  click();
  click(2);  // two taps in one frame
  // The plain name comes last because '-' sorts before '.'.
  EXPECT_EQ(ListDirectory(kGallery),
            (std::vector<std::string>{"image5973-2.png", "image5973-3.png", "image5973-4.png", "image5973.png"}));
  EXPECT_EQ(TakePhoto::Path_save, kGallery + "/image5973-4.png");
  // The point (80, 100) is 20 pixels right of the middle: the prop at scale 3 covers it, at scale
  // 1 it does not.
  EXPECT_EQ(PixelAt(savedPhoto(kGallery + "/image5973.png"), kW / 2 + 20, kH / 2), kProp);  // the large prop
  EXPECT_EQ(PixelAt(savedPhoto(kGallery + "/image5973-2.png"), kW / 2 + 20, kH / 2), kBack);
  // One scan for each photo: one, one, and two from the double tap.
  EXPECT_EQ(android().scans().size(), 4u);
}

TEST_F(TakePhotoTest, AFailedGalleryWriteKeepsThePreviewAndScansNothing) {
  struct Case {
    const char* what;
    std::string faultUnder;
    bool folderFirst;
  };
  // The order matters, as both cases share one phone: the first needs the gallery folder to be
  // absent, and the second creates it so that only writing the file is left to fail.
  const Case cases[] = {{"the folder cannot be made", "/storage/emulated/0/DCIM", false},
                        {"the file cannot be written", kGallery, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.folderFirst) {
      ASSERT_TRUE(CreateDirectory(kGallery));
    }
    // Set after the folder is made, so that the fault strikes the photo's own writes and not the
    // preparation.
    t.host().service<host::Device>().failWritesUnder(c.faultUnder);
    // Remembered so that the error line left by the previous case cannot satisfy the checks for
    // this one.
    const std::size_t lines = t.log().size();
    click();
    t.host().service<host::Device>().clearFaults();
    EXPECT_TRUE(t.object("Canvas/Preview").activeSelf());
    EXPECT_TRUE(preview());
    EXPECT_TRUE(android().scans().empty());
    EXPECT_FALSE(FileExists(kGallery + "/image5973.png"));
    EXPECT_TRUE(TakePhoto::Path_save.empty() || FileExists(TakePhoto::Path_save))
        << "names no photo: " << TakePhoto::Path_save;
    ASSERT_GT(t.log().size(), lines);
    EXPECT_TRUE(t.log().back().error);
    EXPECT_NE(t.log().back().text.find(std::string(host::Device::kFaultReason)), std::string::npos)
        << t.log().back().text;
  }
}

TEST_F(TakePhotoTest, AFailingMediaScannerIsLoggedAndTheFileStays) {
  android().failCalls("java.lang.SecurityException: no media access");
  click();
  EXPECT_TRUE(FileExists(kGallery + "/image5973.png"));
  EXPECT_TRUE(t.logged("media scan: java.lang.SecurityException: no media access"));
  EXPECT_TRUE(t.log().back().error);
  EXPECT_EQ(android().heldObjects(), 0) << "released also when the call fails";
}

// Builds its own Phone because the fixture is always an Android one.
TEST(TakePhotoDesktop, PlaysTheShutterAndShowsThePreviewButWritesNothing) {
  Phone phone({2026, 3, 5, 9, 7, 3}, {}, RuntimePlatform::Desktop);
  phone.click();
  EXPECT_TRUE(MusicManger::player && MusicManger::player->isPlaying());
  EXPECT_TRUE(phone.t.object("Canvas/Preview").activeSelf());
  ASSERT_TRUE(phone.preview());
  EXPECT_EQ(PixelAt(PictureOf(*phone.preview()), kW / 2, kH / 2), kProp);
  EXPECT_FALSE(DirectoryExists(kGallery));
  EXPECT_TRUE(TakePhoto::Path_save.empty());
  EXPECT_TRUE(phone.android().scans().empty());
}

TEST(TakePhotoName, DayHourMinuteSecondWithoutLeadingZeros) {
  struct Case {
    LocalDateTime at;
    const char* name;
  };
  // The numbers are joined without padding or separators, and year and month play no part: day 5,
  // 9:07:03 gives 5973. Different times can therefore share a name, as 1, 12, 3, 4 and 11, 2, 3, 4
  // both give 11234. A zero still writes its digit, so midnight on the 1st is 1000.
  for (const Case& c :
       {Case{{2026, 3, 5, 9, 7, 3}, "image5973.png"}, Case{{2026, 1, 1, 12, 3, 4}, "image11234.png"},
        Case{{2026, 1, 11, 2, 3, 4}, "image11234.png"}, Case{{2026, 12, 31, 23, 59, 59}, "image31235959.png"},
        Case{{2026, 2, 1, 0, 0, 0}, "image1000.png"}})
    EXPECT_EQ(TakePhoto::PhotoName(c.at), c.name);
}

// The 1st at 12:03:04 and the 11th at 02:03:04 both want image11234.png: the later photo, in a
// later run on the same phone, gets the counter.
TEST(TakePhotoAcrossDays, ARepeatedNameGetsTheNextFreeCounter) {
  // Declared outside the loop so that the folder outlives both phones and the second finds the
  // first one's photo.
  testing::TempDir device;
  std::vector<std::string> saved;
  for (LocalDateTime at : {LocalDateTime{2026, 1, 1, 12, 3, 4}, LocalDateTime{2026, 1, 11, 2, 3, 4}}) {
    // Destroyed at the end of each pass, so the second phone is a new run that can learn of the
    // taken name only from the files on the device.
    Phone phone(at, device.path());
    phone.click();
    saved.push_back(TakePhoto::Path_save);
  }
  EXPECT_EQ(saved, (std::vector<std::string>{kGallery + "/image11234.png", kGallery + "/image11234-2.png"}));
  // Looks past the simulated phone at the real disk: device paths land under the given folder with
  // the same layout.
  EXPECT_TRUE(std::filesystem::is_regular_file(device.path() / "storage/emulated/0/DCIM/ARphoto/image11234.png"));
  EXPECT_TRUE(std::filesystem::is_regular_file(device.path() / "storage/emulated/0/DCIM/ARphoto/image11234-2.png"));
}

}  // namespace
}  // namespace fc
