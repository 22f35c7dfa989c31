// The card commands of the built flashcards command on generated camera clips: `track` finds,
// follows and loses the printed cards as the clips' ground truth says, and refuses bad input
// with one clear line; `cards build` and `cards sheet` make the database and the printable pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "host/scenes/scene_file.h"
#include "support/archives.h"
#include "support/flashcards_command.h"
#include "support/media_files.h"
#include "support/test_host.h"

namespace fc {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using Outcome = testing::CommandOutcome;

// Reads text holding one JSON value per line, as `track` prints and the truth files hold, so that
// index i is picture i. A newline at the end adds no entry and empty text gives an empty vector,
// but a blank or broken line makes json::parse throw, which fails the test.
std::vector<json> lines(const std::string& text) {
  std::vector<json> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
  return out;
}

// The generated clips are shared by the whole suite, while `dir` is new for each test. Tests
// therefore write, copy and break files under `dir` and only read the clips.
class TrackCliTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    clips_ = new testing::TempDir;
    // The quotes keep paths with spaces whole in the shell. Only stdout is dropped, so what the
    // generator says on stderr still shows when it fails. A test that needs another clip must add
    // its name after --only.
    const std::string command = "'" FLASHCARDS_EVAL_CLIPS "' '" FLASHCARDS_ASSETS_DIR "/scenes/Cards' " +
                                testing::Quoted(clips_->path()) +
                                " --scale 0.25 --only two-cards enter-and-leave >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  static void TearDownTestSuite() { delete clips_; }
  static fs::path clip(const std::string& name) { return clips_->path() / name; }

  // Runs the command with `dir` as its place of work, so tests write a file as dir / "x" and name
  // it plain x in the arguments.
  Outcome run(const std::string& args) { return testing::RunFlashcards(dir, args); }
  // Checks every picture of a track run against the clip's ground truth.
  void expectTruth(const std::vector<json>& tracked, const std::string& name) {
    // The truth has one line per picture, so equal sizes let one index i serve both lists below.
    const auto truth = lines(host::ReadTextFile(clip(name + ".truth.jsonl")));
    ASSERT_EQ(tracked.size(), truth.size());
    // Index of the first picture that shows each card whole. It is set once and not cleared when
    // the card leaves.
    std::map<std::string, int> wholeSince;
    std::vector<double> errors;
    for (std::size_t i = 0; i < truth.size(); ++i) {
      SCOPED_TRACE(name + " picture " + std::to_string(i));
      // Truth cards of this picture by name, so the tracker may report them in a different order.
      std::map<std::string, json> real;
      for (const json& card : truth[i]["cards"]) real[card["card"]] = card;
      for (const json& card : tracked[i]["cards"]) {
        if (!real.contains(card["card"])) {  // still counted as found a few pictures after it left
          EXPECT_FALSE(card["seen"]) << "saw " << card["card"] << ", not in the picture";
          continue;
        }
        // A card that is reported but not seen in this picture adds no corner errors; it still
        // counts as reported further down.
        if (!card["seen"]) continue;
        // Corner k is compared with corner k, so the order of the corners counts too: a card found
        // in the right place but turned by a quarter would give large errors.
        for (int k = 0; k < 4; ++k)
          errors.push_back(
              std::hypot(card["corners"][k][0].get<double>() - real[card["card"]]["corners"][k][0].get<double>(),
                         card["corners"][k][1].get<double>() - real[card["card"]]["corners"][k][1].get<double>()));
      }
      for (auto& [card, t] : real) {
        if (t["whole"] && !wholeSince.contains(card)) wholeSince[card] = static_cast<int>(i);
        // Being listed is enough here, whether or not the card is seen in this very picture.
        const bool reported = std::any_of(tracked[i]["cards"].begin(), tracked[i]["cards"].end(),
                                          [&](const json& c) { return c["card"] == card; });
        // The first two whole pictures are a grace period: a card first whole in picture 4 may be
        // missing from 4 and 5 but must be reported in 6, the third.
        if (t["whole"] && static_cast<int>(i) >= wholeSince[card] + 2) {
          EXPECT_TRUE(reported) << card << " not found within 3 pictures";
        }
      }
    }
    // Without this a run that saw no card would have no errors to take a median of, and the lines
    // below would read past the end.
    ASSERT_FALSE(errors.empty());
    // Sorts only as far as needed to put the middle value in its place: of 8 errors, index 4, the
    // fifth smallest. The median lets a few badly placed corners pass but not a general offset.
    std::nth_element(errors.begin(), errors.begin() + errors.size() / 2, errors.end());
    EXPECT_LT(errors[errors.size() / 2], 1.5) << "median corner error";
  }
  testing::TempDir dir;
  static testing::TempDir* clips_;
};

// A static member needs this one definition outside the class; SetUpTestSuite fills it before the
// first test runs.
testing::TempDir* TrackCliTest::clips_ = nullptr;

TEST_F(TrackCliTest, CardsInAVideoAreFoundFollowedAndLostAsTheClipShows) {
  Outcome two = run("track " + testing::Quoted(clip("two-cards.avi")));
  ASSERT_EQ(two.code, 0) << two.err;
  expectTruth(lines(two.out), "two-cards");
  Outcome passing = run("track " + testing::Quoted(clip("enter-and-leave.avi")));
  ASSERT_EQ(passing.code, 0) << passing.err;
  const auto tracked = lines(passing.out);
  expectTruth(tracked, "enter-and-leave");
  // The card leaves the picture near its end and is lost within lostAfter (4) + 1 pictures.
  const auto truth = lines(host::ReadTextFile(clip("enter-and-leave.truth.jsonl")));
  // -1 means it has not happened yet, which the assertions after the loop rely on.
  int leftAt = -1, lostAt = -1;
  for (std::size_t i = 0; i < truth.size(); ++i) {
    const auto& cards = truth[i]["cards"];
    // The first picture in which the truth has no card, or has its first corner beyond x = 640.
    // Pictures 0 to 5 are skipped, as an empty one at the start would otherwise count as the card
    // having left.
    if (leftAt < 0 && i > 5 && (cards.empty() || cards[0]["corners"][0][0].get<double>() > 640))
      leftAt = static_cast<int>(i);
    // Overwritten on each loss, so the last one in the clip is kept.
    if (!tracked[i]["lost"].empty()) lostAt = static_cast<int>(i);
  }
  ASSERT_GE(leftAt, 0);
  ASSERT_GE(lostAt, 0);
  // If the card left in picture 40, its loss may be reported in picture 45 at the latest.
  EXPECT_LE(lostAt - leftAt, 5);
}

// `track` reads sources as `run --camera` does: the same reader, limits and words.
TEST_F(TrackCliTest, BadSourcesAndCalibrationsAreOneClearError) {
  testing::WriteFile(dir / "notes.avi", "these are not pictures");
  // Only the width is above the limit of 8192, which shows that one side is enough to be refused.
  testing::WritePng(dir / "wide.png", testing::SolidPicture(9000, 300, 90, 90, 90));
  // Valid JSON with a string where a number belongs, so the error must name the field rather than
  // the syntax.
  testing::WriteFile(dir / "calibration.json", R"({"width": 640, "height": 480, "fx": "wide"})");
  const std::string video = host::ReadTextFile(clip("two-cards.avi"));
  // The first third of the bytes keeps the start of the file, so the video opens and then ends too
  // early, unlike notes.avi, which does not open at all.
  testing::WriteFile(dir / "cut.avi", video.substr(0, video.size() / 3));
  // `says` is a part of the expected message, so the command may write more before and after it.
  const struct {
    std::string args;
    int code;
    const char* says;
  } cases[] = {
      {"track missing.avi", 1, "flashcards: no camera source at missing.avi (expected a camera device"},
      {"track notes.avi", 1, "flashcards: cannot open the camera source notes.avi: tried it as an image"},
      {"track cut.avi", 1, "camera source cut.avi: the video broke off after"},
      {"track wide.png", 1, "flashcards: the camera source wide.png is a PNG of 9000x300 pixels, above 8192 on a side"},
      {"run --assets '" FLASHCARDS_ASSETS_DIR "' --scene Cards --camera wide.png", 1,
       "flashcards: the camera source wide.png is a PNG of 9000x300 pixels, above 8192 on a side"},
      {"track " + testing::Quoted(clip("two-cards.avi")) + " --camera-calibration calibration.json", 1,
       "calibration.json: \"fx\" is not a number"},
      {"track " + testing::Quoted(clip("two-cards.avi")) + " --camera-calibration none.json", 1,
       "cannot read the calibration file none.json"},
  };
  // EXPECT rather than ASSERT, so one wrong case does not hide the ones after it; the arguments in
  // the message tell which case failed.
  for (const auto& c : cases) {
    Outcome o = run(c.args);
    EXPECT_EQ(o.code, c.code) << c.args << "\n" << o.err;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << c.args << "\n" << o.err;
  }
}

TEST_F(TrackCliTest, AMissingCardImageLeavesThatCardOutWithOneLine) {
  // Works on a copy, since the next line deletes an image that the other tests need.
  fs::copy(FLASHCARDS_ASSETS_DIR, dir / "assets", fs::copy_options::recursive);
  fs::remove(dir / "assets/scenes/Cards/dog2.png");
  Outcome o = run("track " + testing::Quoted(clip("two-cards.avi")) + " --assets assets");
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_NE(o.err.find("card image dog2 ("), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("no such file; the card is left out"), std::string::npos) << o.err;
  // The last picture is used because the tracker has had the whole clip to find what it can. The
  // clip shows dog and dog2, so only dog may remain.
  const auto last = lines(o.out).back();
  ASSERT_EQ(last["cards"].size(), 1u) << last;
  EXPECT_EQ(last["cards"][0]["card"], "dog");
}

// Art whose features all sit in its bottom quarter, like a card that is all word and no picture.
cv::Mat AllWordArt() {
  cv::Mat art(600, 400, CV_8UC3, cv::Scalar(245, 245, 245));
  // The fixed seed gives the same art on each run, so the warnings expected of it do not vary.
  cv::RNG rng(5);
  for (int i = 0; i < 160; ++i) {
    // The bottom quarter of 600 rows starts at row 450. Starting the rectangles at 460 keeps their
    // edges, and the features around them, below that line. Those that reach past the border are
    // clipped by cv::rectangle.
    const cv::Point at(rng.uniform(10, 390), rng.uniform(460, 590));
    cv::rectangle(art, cv::Rect(at, cv::Size(rng.uniform(4, 30), rng.uniform(4, 20))),
                  cv::Scalar(rng.uniform(0, 200), rng.uniform(0, 200), rng.uniform(0, 200)), cv::FILLED);
  }
  return art;
}

TEST_F(TrackCliTest, CardsBuildLeavesATooPlainCardOutAndWarnsOfFeaturesInOneStrip) {
  fs::copy(FLASHCARDS_ASSETS_DIR, dir / "assets", fs::copy_options::recursive);
  // One flat colour has no corners or edges, so there is nothing to take features from.
  ASSERT_TRUE(cv::imwrite((dir / "assets/scenes/Cards/pear.png").string(), cv::Mat(600, 400, CV_8UC3, cv::Scalar(90, 140, 200))));
  ASSERT_TRUE(cv::imwrite((dir / "assets/scenes/Cards/animals.png").string(), AllWordArt()));
  Outcome built = run("cards build --assets assets");
  ASSERT_EQ(built.code, 0) << built.err;
  EXPECT_NE(built.err.find("warning: card image pear ("), std::string::npos) << built.err;
  EXPECT_NE(built.err.find("too plain to recognise"), std::string::npos) << built.err;
  EXPECT_NE(built.err.find("left out of the card database"), std::string::npos) << built.err;
  EXPECT_NE(built.err.find("warning: card animals: "), std::string::npos) << built.err;
  EXPECT_NE(built.err.find("% of its features lie in rows 450 to 600"), std::string::npos) << built.err;
  // One line for each of the two warnings and nothing else on stderr.
  EXPECT_EQ(std::count(built.err.begin(), built.err.end(), '\n'), 2) << built.err;
  // Ten cards less pear. The card animals is warned about but still built, so it counts among the
  // nine.
  EXPECT_NE(built.out.find("built 9 cards ("), std::string::npos) << built.out;
  EXPECT_NE(built.out.find("; 1 left out"), std::string::npos) << built.out;
  // The nine are kept: a later track finds them in the database, the plain card is left out once more.
  Outcome tracked = run("track " + testing::Quoted(clip("two-cards.avi")) + " --assets assets");
  ASSERT_EQ(tracked.code, 0) << tracked.err;
  EXPECT_NE(tracked.err.find("card image pear ("), std::string::npos) << tracked.err;
  // This message would mean that track had to work features out anew instead of reading them from
  // the database that `cards build` wrote.
  EXPECT_EQ(tracked.err.find("its features are built"), std::string::npos) << tracked.err;
}

TEST_F(TrackCliTest, CardsBuildKeepsTheFeaturesAndSheetLaysTheCardsOutOnA4) {
  fs::copy(FLASHCARDS_ASSETS_DIR, dir / "assets", fs::copy_options::recursive);
  Outcome built = run("cards build --assets assets");
  ASSERT_EQ(built.code, 0) << built.err;
  EXPECT_NE(built.out.find("built 10 cards ("), std::string::npos) << built.out;
  // The database lies beside the scene's folder, not in it.
  EXPECT_TRUE(fs::is_regular_file(dir / "assets/scenes/Cards.cards"));
  Outcome sheet = run("cards sheet cards.pdf --assets assets");
  ASSERT_EQ(sheet.code, 0) << sheet.err;
  EXPECT_EQ(sheet.out, "laid out 10 cards of Cards on 2 A4 page(s) in cards.pdf\n");
  // Needs the pdfinfo tool on the PATH; without it the shell returns a code other than 0 and the
  // test fails here.
  ASSERT_EQ(
      std::system(("pdfinfo " + testing::Quoted(dir / "cards.pdf") + " >" + testing::Quoted(dir / "info.txt")).c_str()),
      0);
  const std::string info = host::ReadTextFile(dir / "info.txt");
  // The run of spaces is pdfinfo's own column padding and has to match exactly.
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  // A4 is 210 x 297 mm, and a point is 1/72 inch: 210 / 25.4 * 72 = 595.28 and 297 / 25.4 * 72 =
  // 841.89.
  EXPECT_NE(info.find("595.28 x 841.89 pts (A4)"), std::string::npos) << info;
  Outcome wrong = run("cards sheet cards.txt --assets assets");
  EXPECT_EQ(wrong.code, 1);
  EXPECT_NE(wrong.err.find("the sheet must be a .pdf or .png file"), std::string::npos) << wrong.err;
}

}  // namespace
}  // namespace fc

namespace fc {
namespace {

// Each card target of a dump that is tracked, in the dump's order.
void forEachTrackedTarget(const json& dump, const std::function<void(const json& object)>& tracked) {
  // A std::function, because a plain lambda cannot call itself by name. It visits an object before
  // its children, and a missing "components", "state" or "children" counts as empty. The callback
  // runs once for each tracked component, so an object with two of them would be passed twice.
  std::function<void(const json&)> walk = [&](const json& object) {
    for (const json& c : object.value("components", json::array()))
      if (c.value("state", json::object()).value("tracked", false)) tracked(object);
    for (const json& child : object.value("children", json::array())) walk(child);
  };
  for (const json& scene : dump["scenes"])
    for (const json& root : scene["objects"]) walk(root);
}

// The card targets of a dump that are tracked, by object name.
std::vector<std::string> trackedTargets(const json& dump) {
  std::vector<std::string> out;
  forEachTrackedTarget(dump, [&](const json& object) { out.push_back(object["name"]); });
  return out;
}

// Where the tracked card targets of a dump are in the world, by object name.
std::map<std::string, std::vector<double>> trackedPlaces(const json& dump) {
  // Keyed by name, so two runs can be compared card by card; of two objects with the same name the
  // later one would be kept.
  std::map<std::string, std::vector<double>> out;
  forEachTrackedTarget(dump, [&](const json& object) {
    out[object["name"]] = object["worldPosition"].get<std::vector<double>>();
  });
  return out;
}

TEST_F(TrackCliTest, ARunWithACameraVideoFindsItsCardsTheSameWayEveryTime) {
  // The wait gives the run time to find the cards before the dump is written.
  testing::WriteFile(dir / "look.script", "wait 25\n");
  // Ends in an unfinished file name on purpose: "1.txt" and "2.txt" below complete it to log1.txt
  // and log2.txt.
  const std::string args =
      "run look.script --scene Cards --camera " + testing::Quoted(clip("two-cards.avi")) + " --log log";
  Outcome first = run(args + "1.txt --dump dump1.json");
  ASSERT_EQ(first.code, 0) << first.err;
  Outcome second = run(args + "2.txt --dump dump2.json");
  ASSERT_EQ(second.code, 0) << second.err;
  const json dump = json::parse(host::ReadTextFile(dir / "dump1.json"));
  // The order is that of the objects in the scene, as the dump is walked, not the order in which
  // the cards were found.
  EXPECT_EQ(trackedTargets(dump), (std::vector<std::string>{"dogTarget", "dog2Target"}));
  // Compared as whole text, so anything that differs from run to run, such as a time of day, would
  // fail here if it got into the dump or the log.
  EXPECT_EQ(host::ReadTextFile(dir / "dump1.json"), host::ReadTextFile(dir / "dump2.json"));
  EXPECT_EQ(host::ReadTextFile(dir / "log1.txt"), host::ReadTextFile(dir / "log2.txt"));
  EXPECT_NE(host::ReadTextFile(dir / "log1.txt").find("camera: recognising 10 cards of Cards"), std::string::npos);
  // The closing brace is missing, so the file fails as JSON before any field is looked at.
  testing::WriteFile(dir / "bad.json", "{\"width\": 640");
  Outcome bad = run("run look.script --scene Cards --camera " + testing::Quoted(clip("two-cards.avi")) +
                    " --camera-calibration bad.json");
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find("bad.json: not valid JSON"), std::string::npos) << bad.err;
}

// A run's calibration also holds for the cameras its script's camera lines open: a lens of a
// longer focal length than the field of view's puts the same cards elsewhere (farther away), and
// a broken file stops the run before it starts.
TEST_F(TrackCliTest, TheCalibrationHoldsForTheCamerasOfTheScriptsCameraLines) {
  // The video is opened by the script here, not by --camera, which is the path this test is about.
  testing::WriteFile(dir / "look.script", "camera " + clip("two-cards.avi").string() + "\nwait 25\n");
  // Only the focal length is meant to matter: 319.5 and 239.5 are the exact centre of 640 x 480
  // pixels, (640 - 1) / 2 and (480 - 1) / 2.
  testing::WriteFile(dir / "long.json",
                     R"({"width": 640, "height": 480, "fx": 2000, "fy": 2000, "cx": 319.5, "cy": 239.5})");
  // The same script without a calibration gives the places to compare with.
  ASSERT_EQ(run("run look.script --scene Cards --dump plain.json").code, 0);
  const Outcome calibrated = run("run look.script --scene Cards --dump long-lens.json --camera-calibration long.json");
  ASSERT_EQ(calibrated.code, 0) << calibrated.err;
  const auto plain = trackedPlaces(json::parse(host::ReadTextFile(dir / "plain.json")));
  const auto longLens = trackedPlaces(json::parse(host::ReadTextFile(dir / "long-lens.json")));
  ASSERT_EQ(plain.size(), 2u);
  ASSERT_EQ(longLens.size(), 2u);
  for (const auto& [name, place] : plain) {
    // Stops before at() below would throw for a card found in only one of the runs.
    ASSERT_TRUE(longLens.count(name)) << name;
    double moved = 0;
    for (int i = 0; i < 3; ++i) moved += (longLens.at(name)[i] - place[i]) * (longLens.at(name)[i] - place[i]);
    // The straight-line distance between the two places: a shift of (0, 0, 2) gives 2 and passes,
    // while an ignored calibration would give about 0.
    EXPECT_GT(std::sqrt(moved), 1.0) << name << " stayed where the field of view puts it";
  }
  testing::WriteFile(dir / "bad.json", "{\"width\": 640");
  const Outcome bad = run("run look.script --scene Cards --camera-calibration bad.json");
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find("bad.json: not valid JSON"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace fc
