// `flashcards cards art`: the printed cards drawn from the models. The committed card images are
// what the command draws from the committed models, byte for byte; each card's word reads back;
// each card is recognised as itself and never as another (the two dog cards included); a model
// is fitted into its box; bad lists are refused with one line naming the file and the fault.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "host/draw/png.h"
#include "host/scenes/scene_file.h"
#include "support/flashcards_command.h"
#include "support/ocr.h"

namespace fc {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kAssets = FLASHCARDS_ASSETS_DIR;

json sceneList() { return json::parse(host::ReadTextFile(kAssets / "scenes/Cards/art.json")); }

void writeList(const fs::path& file, const json& list) { std::ofstream(file) << list.dump(); }

cv::Mat readPicture(const fs::path& file) { return cv::imread(file.string(), cv::IMREAD_COLOR); }

class CardArtTest : public ::testing::Test {
 protected:
  // The scene's cards, drawn once for the suite into its own folder.
  static void SetUpTestSuite() {
    drawn_ = new testing::TempDir;
    const auto outcome = testing::RunFlashcards(*drawn_, "cards art --out .");
    ASSERT_EQ(outcome.code, 0) << outcome.err;
  }
  static void TearDownTestSuite() { delete drawn_; }
  static testing::TempDir* drawn_;
  testing::TempDir dir;
};
testing::TempDir* CardArtTest::drawn_ = nullptr;

TEST_F(CardArtTest, TheCommittedCardImagesAreWhatTheModelsDraw) {
  std::string words;
  std::vector<cv::Mat> bands;
  const json list = sceneList();
  for (const json& card : list["cards"]) {
    const std::string image = card["image"];
    SCOPED_TRACE(image);
    const fs::path drawn = drawn_->path() / (image + ".png"), committed = kAssets / "scenes/Cards" / (image + ".png");
    EXPECT_EQ(host::ReadTextFile(drawn), host::ReadTextFile(committed))
        << "the card images are out of date: run `flashcards cards art` (and scripts/make_demo_camera.sh)";
    const cv::Mat picture = readPicture(drawn);
    ASSERT_EQ(picture.size(), cv::Size(400, 600));
    bands.push_back(picture(cv::Rect(40, 490, 320, 86)).clone());
    words += (words.empty() ? "" : " ") + card["word"].get<std::string>();
  }
  // Every word reads back from its band, the bands stacked into one page.
  cv::Mat stacked;
  cv::vconcat(bands, stacked);
  host::RgbImage page(stacked.cols, stacked.rows);
  cv::Mat rgb(stacked.rows, stacked.cols, CV_8UC3, page.pixels.data());
  cv::cvtColor(stacked, rgb, cv::COLOR_BGR2RGB);
  EXPECT_EQ(testing::Ocr(page, dir), words);
}

TEST_F(CardArtTest, EachCardIsRecognisedAsItselfAndNeverAsAnother) {
  // Each card held up for three pictures, one after the other, on a plain wall.
  const json cards = sceneList()["cards"];
  fs::create_directories(dir / "pictures");
  std::vector<std::string> shown;
  for (const json& card : cards) {
    const cv::Mat art = readPicture(kAssets / "scenes/Cards" / (card["image"].get<std::string>() + ".png"));
    cv::Mat picture(480, 640, CV_8UC3, cv::Scalar(128, 144, 160)), held;
    cv::resize(art, held, {200, 300}, 0, 0, cv::INTER_AREA);
    held.copyTo(picture(cv::Rect(220, 90, 200, 300)));
    for (int i = 0; i < 3; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "%03zu.png", shown.size());
      ASSERT_TRUE(cv::imwrite((dir / "pictures" / name).string(), picture));
      shown.push_back(card["image"]);
    }
  }
  const auto outcome = testing::RunFlashcards(dir, "track pictures");
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  std::istringstream lines(host::ReadTextFile(dir / "out.txt"));
  std::vector<std::string> found;
  std::size_t picture = 0;
  for (std::string line; std::getline(lines, line); ++picture) {
    ASSERT_LT(picture, shown.size());
    const json report = json::parse(line);
    for (const json& name : report["found"]) found.push_back(name);
    for (const json& card : report["cards"])
      if (card["seen"]) {
        EXPECT_EQ(card["card"], shown[picture]) << "picture " << picture;
      }
  }
  EXPECT_EQ(picture, shown.size());
  std::vector<std::string> each;
  for (const json& card : cards) each.push_back(card["image"]);
  EXPECT_EQ(found, each);
}

TEST_F(CardArtTest, AModelIsFittedIntoItsBox) {
  json list = json::parse(R"({"cards": [
    {"image": "a", "word": "apple", "seed": 5, "hue": 10, "models": [{"model": "models/apple", "box": [0, 0, 0.5, 0.5]}]},
    {"image": "b", "word": "apple", "seed": 5, "hue": 10, "models": [{"model": "models/apple", "box": [0.5, 0.5, 0.5, 0.5]}]}]})");
  writeList(dir / "list.json", list);
  const auto outcome = testing::RunFlashcards(dir, "cards art --list list.json");
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  cv::Mat differs;
  cv::absdiff(readPicture(dir / "a.png"), readPicture(dir / "b.png"), differs);
  cv::cvtColor(differs, differs, cv::COLOR_BGR2GRAY);
  differs = differs > 0;
  // The picture above the word band: 14 pixels in from the edges, 372 x 448. The apple's rim and
  // outline reach 8 pixels past its box, and one more as the card is smoothed.
  const cv::Rect first(14 - 9, 14 - 9, 186 + 18, 224 + 18), second(200 - 9, 238 - 9, 186 + 18, 224 + 18);
  cv::Mat outside = differs.clone();
  outside(first).setTo(0);
  outside(second).setTo(0);
  EXPECT_EQ(cv::countNonZero(outside), 0) << "the card changed outside the two boxes";
  for (const cv::Rect& box : {first, second}) {
    const cv::Rect reach = cv::boundingRect(differs(box));
    SCOPED_TRACE(box);
    EXPECT_GT(cv::countNonZero(differs(box)), box.area() / 4);
    // Fitted keeping its shape: it spans its box one way, from edge to edge.
    EXPECT_TRUE(reach.width >= box.width - 4 || reach.height >= box.height - 4) << reach;
  }
}

// A positive pitch tips the model's top towards the viewer: the plate seen from above shows its
// white, lit top with the pear on it; tipped the other way, its grey underside hides the pear.
TEST_F(CardArtTest, PitchShowsTheModelFromAbove) {
  json list = json::parse(R"({"cards": [
    {"image": "above", "word": "plate", "seed": 5, "hue": 10, "models": [{"model": "models/plate", "pitch": 50}]},
    {"image": "below", "word": "plate", "seed": 5, "hue": 10, "models": [{"model": "models/plate", "pitch": -50}]}]})");
  writeList(dir / "list.json", list);
  const auto outcome = testing::RunFlashcards(dir, "cards art --list list.json");
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  // The middle of the default box, where the plate's face is seen either way.
  const cv::Rect middle(150, 250, 100, 60);
  cv::Mat above, below;
  cv::cvtColor(readPicture(dir / "above.png")(middle), above, cv::COLOR_BGR2GRAY);
  cv::cvtColor(readPicture(dir / "below.png")(middle), below, cv::COLOR_BGR2GRAY);
  EXPECT_GT(cv::mean(above)[0], cv::mean(below)[0] + 40);
  EXPECT_GT(cv::countNonZero(above > 215), middle.area() / 3) << "the plate's lit white top";
}

TEST_F(CardArtTest, ABadListIsRefusedWithOneLineNamingTheFileAndTheFault) {
  const std::string good = R"({"image": "a", "word": "a", "models": [{"model": "models/apple"}]})";
  const struct {
    std::string list, fault;
  } cases[] = {
      {"not json", "list.json: not a JSON object"},
      {R"({"cards": []})", "\"cards\" must list 1 to 1000 cards"},
      {R"({"cards": [{"image": "a", "models": [{"model": "models/apple"}]}]})", "card 1: \"word\" is missing or not a text"},
      {R"({"cards": [{"image": "../a", "word": "a", "models": [{"model": "models/apple"}]}]})", "must be a plain file name"},
      {R"({"cards": [{"image": "a", "word": "a", "models": []}]})", "\"models\" must list 1 to 8 models"},
      {R"({"cards": [{"image": "a", "word": "a", "models": [{"model": "models/apple", "box": [0.6, 0, 0.5, 1]}]}]})",
       "card 1: model 1: \"box\" must lie within the picture"},
      {R"({"cards": [{"image": "a", "word": "a", "models": [{"model": "models/apple", "pitch": 120}]}]})",
       "\"pitch\" must lie from -89 to 89"},
      {"{\"cards\": [" + good + ", " + good + "]}", "the card image a is listed twice"},
      {R"({"cards": [{"image": "a", "word": "a", "models": [{"model": "models/unicorn"}]}]})",
       "cannot read the model models/unicorn ("},
      {R"({"cards": [{"image": "a", "word": "a", "models": [{"model": "models/cat", "clip": "fly"}]}]})",
       "the model models/cat has no clip \"fly\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    std::ofstream(dir / "list.json") << c.list;
    const auto outcome = testing::RunFlashcards(dir, "cards art --list list.json");
    EXPECT_EQ(outcome.code, 1);
    EXPECT_NE(outcome.err.find(c.fault), std::string::npos) << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    EXPECT_FALSE(fs::exists(dir / "a.png"));
  }
}

TEST_F(CardArtTest, ASceneCardWithoutArtIsNamed) {
  fs::copy(kAssets, dir / "assets", fs::copy_options::recursive);
  json list = sceneList();
  list["cards"].erase(list["cards"].begin() + 2);
  writeList(dir / "assets/scenes/Cards/art.json", list);
  const auto outcome = testing::RunFlashcards(dir, "cards art --assets assets");
  EXPECT_EQ(outcome.code, 1);
  EXPECT_NE(outcome.err.find("the card image dog2 of Cards has no art in"), std::string::npos) << outcome.err;
}

}  // namespace
}  // namespace fc
