// Card images turned into features, the database file that keeps them, and calibration files.
#include "host/recognition/card_database.h"

#include <gtest/gtest.h>

#include <fstream>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "host/camera/camera_intrinsics.h"
#include "host/recognition/demo_cards.h"
#include "support/test_host.h"

namespace fc::host {
namespace {

using testing::TempDir;

// Feeds pictures, database files and calibration texts, good and damaged, to the recognition code
// and checks what it keeps and what it says. Refusals arrive in three ways: as a text on the
// prepared card, as a note line when a database or an entry is passed over, and as an exception,
// whose message errorOf returns, or an empty string if nothing was thrown. The picture and
// database tests each work in a temporary assets folder with one scene, "S". In the database tests
// the order of steps matters, since each call to prepared sees the files that earlier steps left
// there.
std::string errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// OpenCV does not create folders when it writes, so the parents are made first. A failed ASSERT
// here leaves only this helper; the calling test goes on, marked as failed.
void writePicture(const std::filesystem::path& file, const cv::Mat& picture) {
  std::filesystem::create_directories(file.parent_path());
  ASSERT_TRUE(cv::imwrite(file.string(), picture));
}

TEST(CardImages, UnusableImagesAreRefusedNamingTheCardAndWhatIsWrong) {
  TempDir assets;
  cv::Mat gradient(300, 200, CV_8U);
  // Each row gets a single grey, from 0 at the top to 299 * 255 / 300 = 254 at the bottom, so the
  // picture has shading but no corners.
  for (int y = 0; y < gradient.rows; ++y) gradient.row(y).setTo(y * 255 / gradient.rows);
  cv::Mat checker(300, 200, CV_8U);
  // Squares of 20 pixels have plenty of corners, but they all look alike; the card must be refused
  // like the plain one.
  for (int y = 0; y < checker.rows; ++y)
    for (int x = 0; x < checker.cols; ++x) checker.at<uchar>(y, x) = ((x / 20 + y / 20) % 2) ? 230 : 20;
  writePicture(CardImagePath(assets.path(), "S", "plain"), gradient);
  writePicture(CardImagePath(assets.path(), "S", "checks"), checker);
  testing::WriteFile(CardImagePath(assets.path(), "S", "text"), "this is not a picture");
  // The length is given because the bytes contain zeros, at which a plain C string would end. The
  // 16 bytes are the 8 of the PNG signature, a 4 byte length and the letters IHDR, so the file
  // stops just before the width and height.
  testing::WriteFile(CardImagePath(assets.path(), "S", "cut"), std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  const struct {
    const char* name;
    const char* says;
  } cases[] = {
      {"missing", "no such file"},
      {"text", "not a picture"},
      {"cut", "its header is cut short"},
      {"plain", "too plain to recognise"},
      {"checks", "too plain to recognise"},
  };
  // The names go in the order of the cases with "good" last, so result i can be checked against
  // case i and the last result is the usable card.
  std::vector<std::string> names;
  for (const auto& c : cases) names.push_back(c.name);
  names.push_back("good");
  writePicture(CardImagePath(assets.path(), "S", "good"),
               cv::imread(CardImagePath(FLASHCARDS_ASSETS_DIR, "Cards", "cat").string()));
  // Every card is tried: a refused one leaves the others' features whole.
  const auto prepared = PrepareCards(assets.path(), "S", names, [](const std::string&) {});
  ASSERT_EQ(prepared.size(), names.size());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string& error = prepared[i].refused;
    EXPECT_FALSE(prepared[i].features.has_value()) << cases[i].name;
    EXPECT_NE(error.find(std::string("card image ") + cases[i].name), std::string::npos) << error;
    EXPECT_NE(error.find(cases[i].says), std::string::npos) << error;
  }
  ASSERT_TRUE(prepared.back().features.has_value()) << prepared.back().refused;
  EXPECT_GT(prepared.back().features->descriptors.rows, kFewestCardFeatures);
}

// Prepares one card and returns its features. If the card is refused, the test is marked as failed
// and gets empty features.
CardFeatures prepared(const std::filesystem::path& assets, const std::string& name,
                      const std::function<void(const std::string&)>& note) {
  auto cards = PrepareCards(assets, "S", {name}, note);
  EXPECT_EQ(cards.size(), 1u);
  EXPECT_TRUE(cards[0].features.has_value()) << cards[0].refused;
  return cards[0].features.value_or(CardFeatures{});
}

TEST(CardDatabase, AFreshEntryIsUsedAndAStaleOrThinOneIsBuiltAgainWithOneLine) {
  TempDir assets;
  const cv::Mat cat = cv::imread(CardImagePath(FLASHCARDS_ASSETS_DIR, "Cards", "cat").string());
  const cv::Mat dog = cv::imread(CardImagePath(FLASHCARDS_ASSETS_DIR, "Cards", "dog").string());
  writePicture(CardImagePath(assets.path(), "S", "cat"), cat);
  std::vector<std::string> notes;
  auto note = [&](const std::string& line) { notes.push_back(line); };
  // There is no database file yet, so these features come from the image itself and serve as the
  // reference for the later steps.
  const CardFeatures built = prepared(assets.path(), "cat", note);
  EXPECT_TRUE(notes.empty()) << "no database, nothing to say";
  testing::WriteFile(CardDatabasePath(assets.path(), "S"), WriteCardDatabase({built}));
  // Now the entry written above matches the image, so it is used without a note and must equal
  // what was built.
  const CardFeatures stored = prepared(assets.path(), "cat", note);
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(stored.points, built.points);
  // The Hamming norm counts differing bits, so 0 means identical descriptors; the L1 norm below
  // does the same for the likeness by adding up differences.
  EXPECT_EQ(cv::norm(stored.descriptors, built.descriptors, cv::NORM_HAMMING), 0);
  EXPECT_EQ(stored.anchors, built.anchors);
  EXPECT_EQ(cv::norm(stored.likeness, built.likeness, cv::NORM_L1), 0);
  // Neither holds the image: it is read again, while unchanged, when the card is in view.
  EXPECT_TRUE(built.grey.empty() && stored.grey.empty());
  CardFeatures again = stored;
  ASSERT_TRUE(ReadImageAgain(again));
  EXPECT_EQ(again.grey.size(), cat.size());
  // An entry of the right image but with one feature (damaged, or written by hand) is not trusted.
  CardFeatures thin = built;
  // Points and descriptors are cut together, because row i of the descriptors belongs to point i.
  // The image is unchanged, so the number of features is the only thing wrong with the entry.
  thin.points.resize(1);
  thin.descriptors = built.descriptors.rowRange(0, 1).clone();
  testing::WriteFile(CardDatabasePath(assets.path(), "S"), WriteCardDatabase({thin}));
  // As many rows as in the first build show that the card was built again from its image, not
  // taken from the thin entry.
  EXPECT_EQ(prepared(assets.path(), "cat", note).descriptors.rows, built.descriptors.rows);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("card cat: its entry in the card database has 1 features, fewer than the 150"),
            std::string::npos)
      << notes[0];
  // Emptied so that the count of one below covers only the note about the changed image.
  notes.clear();
  writePicture(CardImagePath(assets.path(), "S", "cat"), dog);
  // The picture read earlier is dropped, so the call below has to go to the file, which now holds
  // the dog.
  again.grey.release();
  EXPECT_FALSE(ReadImageAgain(again)) << "another image is not the card's";
  prepared(assets.path(), "cat", note);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("its image changed"), std::string::npos) << notes[0];
}

TEST(CardDatabase, AFileTooLargeForAThousandCardsIsRefusedUnread) {
  TempDir assets;
  writePicture(CardImagePath(assets.path(), "S", "cat"),
               cv::imread(CardImagePath(FLASHCARDS_ASSETS_DIR, "Cards", "cat").string()));
  const auto file = CardDatabasePath(assets.path(), "S");
  std::filesystem::create_directories(file.parent_path());
  { std::ofstream(file) << "FCCARDS1"; }
  // The block above closes the stream first, so the eight bytes are written before the file grows.
  // At 300 MiB it is over the limit of 256 MiB.
  std::filesystem::resize_file(file, 300ull << 20);  // sparse: no disk is spent
  std::vector<std::string> notes;
  // Refusing the database must not cost the card: it still gets its features from the image.
  EXPECT_GT(prepared(assets.path(), "cat", [&](const std::string& line) { notes.push_back(line); }).descriptors.rows,
            kFewestCardFeatures);
  ASSERT_FALSE(notes.empty());
  EXPECT_NE(notes[0].find("more than the 256 MiB that 1000 cards take; the cards are built from their images"),
            std::string::npos)
      << notes[0];
}

TEST(CardDatabase, DamagedFilesAreRefusedWithWhatIsWrong) {
  // A valid file with one card; the damaged copies below are made from it, so each fails for its
  // own reason.
  const std::string good = WriteCardDatabase({testing::DemoCardFeatures()[0]});
  std::string hugeCount = good;
  // The card count follows the 8 byte header with its lowest byte first, so two bytes of 0xff turn
  // 1 into 65535.
  hugeCount[8] = '\xff';
  hugeCount[9] = '\xff';
  std::string tooMany = good;
  // The sum is 33, the place of the first card's feature count; its first x comes right after it,
  // at 37. Both sums must follow any change to the file's layout.
  const std::size_t featureCount = 8 + 4 + 2 + 3 + 8 + 4 + 4;
  const std::uint32_t many = 70000;
  tooMany.replace(featureCount, 4, reinterpret_cast<const char*>(&many), 4);
  std::string outside = good;
  const std::size_t firstX = 8 + 4 + 2 + 3 + 8 + 4 + 4 + 4;
  const float far = 1e6f;
  outside.replace(firstX, 4, reinterpret_cast<const char*>(&far), 4);
  // Cutting 5 bytes off the end hits the likeness because it is stored last, and 30 bytes end
  // before the feature count at 33.
  const struct {
    std::string bytes;
    const char* says;
  } cases[] = {
      {"", "cut short"},
      {"FCCARDS1" + good.substr(8), "wrong header"},
      {good.substr(0, good.size() - 5), "cut short in the likeness reference"},
      {good.substr(0, 30), "cut short"},
      {good + "x", "bytes after"},
      {hugeCount, "65535 cards, more than 1000 cards (the most a scene may have)"},
      {outside, "outside its image"},
      {tooMany, "70000 features, more than the 20000 a card may have"},
  };
  for (const auto& c : cases) {
    // The bytes are passed in directly; "S.cards" only names the file in the message.
    const std::string error = errorOf([&] { ReadCardDatabase(c.bytes, "S.cards"); });
    EXPECT_NE(error.find("S.cards: not a card database"), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(CameraCalibration, FilesAreCheckedAndScaledToThePictureSize) {
  const auto k = ParseCalibration(R"({"width": 1280, "height": 720, "fx": 900, "fy": 910, "cx": 640, "cy": 360,
                                      "distortion": [0.1, -0.2]})",
                                  "cam.json");
  // Halving the picture halves the focal lengths and the centre: 900 to 450, 910 to 455, 640 to
  // 320. The distortion stays as it is, because it does not depend on the picture's size.
  const auto half = k.scaledTo(640, 360);
  EXPECT_DOUBLE_EQ(half.fx, 450);
  EXPECT_DOUBLE_EQ(half.fy, 455);
  EXPECT_DOUBLE_EQ(half.cx, 320);
  EXPECT_DOUBLE_EQ(half.distortion[1], -0.2);
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {"{", "not valid JSON"},
      {"[1]", "expected an object"},
      {R"({"width": 640})", "no \"height\""},
      {R"({"width": 640.5, "height": 480, "fx": 1, "fy": 1, "cx": 1, "cy": 1})", "whole number"},
      {R"({"width": 640, "height": 480, "fx": -1, "fy": 1, "cx": 1, "cy": 1})", "must be positive"},
      {R"({"width": 640, "height": 480, "fx": 1, "fy": 1, "cx": 700, "cy": 1})", "inside the picture"},
      {R"({"width": 640, "height": 480, "fx": 1, "fy": 1, "cx": 1, "cy": 1, "distortion": [1,2,3,4,5,6]})",
       "at most 5"},
  };
  for (const auto& c : cases) {
    const std::string error = errorOf([&] { ParseCalibration(c.text, "cam.json"); });
    EXPECT_NE(error.find("cam.json: "), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << ": " << error;
  }
}

TEST(CameraCalibration, TheFieldOfViewGivesTheFocalLengthOfThePictureAsDrawn) {
  // A 640x480 picture filling a portrait 1080x1920 screen shows all its rows: 480 rows span 60 degrees.
  const auto k = IntrinsicsFromFieldOfView(60, 640, 480, 1080, 1920);
  // Half the rows over the tangent of half the angle: 240 / tan(30 degrees), about 415.7 pixels.
  EXPECT_NEAR(k.fy, 240 / std::tan(CV_PI / 6), 1e-9);
  // On a landscape 1920x1080 screen the picture is cut top and bottom: 360 of its rows show.
  EXPECT_NEAR(IntrinsicsFromFieldOfView(60, 640, 480, 1920, 1080).fy, 180 / std::tan(CV_PI / 6), 1e-9);
}

}  // namespace
}  // namespace fc::host
