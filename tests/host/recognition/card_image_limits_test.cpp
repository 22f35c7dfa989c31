// Card images that claim more pixels than a card may have are refused by their header, before
// they are decoded, naming the card, the file, its format and its size; the card recognised in
// the camera picture stays out, and a picture OpenCV cannot work on is one error line, not a
// crash.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/recognition/card_database.h"
#include "host/recognition/card_features.h"
#include "host/recognition/card_recognition.h"
#include "support/media_files.h"
#include "support/test_host.h"

namespace fc::host {
namespace {

TEST(CardImageLimits, ACardImageClaimingMorePixelsThanACardMayHaveIsRefusedByItsHeader) {
  testing::TempDir dir;
  ASSERT_NO_FATAL_FAILURE(testing::WriteClaimingPng(dir / "claims.png", 30000, 30000));
  std::uint64_t hash = 0;
  try {
    ReadCardImage("cat", dir / "claims.png", hash);
    ADD_FAILURE() << "read";
  } catch (const CardImageError& e) {
    EXPECT_EQ(std::string(e.what()), "card image cat (" + (dir / "claims.png").string() +
                                         "): a PNG of 30000x30000 pixels, above 4096 on a side");
  }
}

constexpr const char* kScene = R"({"name": "Table", "objects": [
  {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera", "fieldOfView": 60}]},
  {"name": "catTarget", "components": [{"type": "CardTarget", "imageName": "cat", "width": 0.6}]}
]})";

TEST(CardImageLimits, APictureTheRecogniserCannotWorkOnIsOneErrorLineAndTheRunGoesOn) {
  testing::TestHost app;
  const auto card = CardImagePath(app.assets(), "Table", "cat");
  std::filesystem::create_directories(card.parent_path());
  std::filesystem::copy(CardImagePath(FLASHCARDS_ASSETS_DIR, "Cards", "cat"), card);
  app.writeScene("Table", kScene);
  app.loadScene("Table");
  const RgbImage tiny = testing::SolidPicture(1, 1, 90, 90, 90);
  FeedPicture picture{0, std::make_shared<CameraFrame>(CameraFrame{0, 0, tiny, GreyOf(tiny)}), false};
  CardRecognition::Attach(app.host(), {[&] { return picture; }, std::nullopt});
  for (int frame = 0; frame < 3; ++frame) app.step();
  const auto texts = app.logTexts();
  const auto told = std::count_if(texts.begin(), texts.end(), [](const std::string& text) {
    return text.starts_with("camera: picture 0 could not be looked at for cards: ");
  });
  EXPECT_EQ(told, 1) << ::testing::PrintToString(texts);
}

}  // namespace
}  // namespace fc::host
