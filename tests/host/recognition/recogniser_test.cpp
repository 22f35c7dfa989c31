// The recogniser on pictures drawn from the demo's card art with known corners.
#include "host/recognition/recogniser.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <opencv2/calib3d.hpp>

#include "evalset/card_clips.h"
#include "evalset/clip_score.h"
#include "host/recognition/demo_cards.h"

namespace fc::host {
namespace {

using evalset::Placement;
using testing::DemoCardArt;
using testing::DemoCardFeatures;

// The worst of the four distances, so a single stray corner fails a test. Both arrays must list
// the corners in the same order, as they are compared index by index.
double cornerError(const std::array<glm::vec2, 4>& reported, const std::array<cv::Point2f, 4>& truth) {
  const std::array<cv::Point2f, 4> a = evalset::PointsOf(reported);
  double worst = 0;
  for (int i = 0; i < 4; ++i) worst = std::max(worst, cv::norm(a[i] - truth[i]));
  return worst;
}

// The mean of the four corners' distances, as the evaluation set's NearEnough is held to.
double meanCornerError(const std::array<glm::vec2, 4>& reported, const std::array<cv::Point2f, 4>& truth) {
  const std::array<cv::Point2f, 4> a = evalset::PointsOf(reported);
  double sum = 0;
  for (int i = 0; i < 4; ++i) sum += cv::norm(a[i] - truth[i]);
  return sum / 4;
}

// reports[i] is the recogniser's answer to frames[i], whose `truth` holds the corners the cards
// were drawn with.
struct ClipRun {
  std::vector<PictureReport> reports;
  std::vector<evalset::Frame> frames;
};

// Pictures 0 .. n-1 with `at(i)` placed (none when it gives no placements), spoiled so.
ClipRun runClip(Recogniser& recogniser, int n, const std::function<std::vector<Placement>(int)>& at,
                const evalset::Spoil& spoil = {}) {
  // The recogniser is not reset here: cards it still holds from an earlier clip carry over into
  // this one.
  ClipRun run;
  const cv::Mat background = evalset::Background(0, 4);
  for (int i = 0; i < n; ++i) {
    run.frames.push_back(evalset::Compose(background, DemoCardArt(), at(i), spoil, i));
    run.reports.push_back(recogniser.process(evalset::GreyPicture(run.frames.back().picture)));
  }
  return run;
}

// The 1.0 is the width given for each card, so poses are measured in card widths;
// PosesFollowTheCardsTiltAndDistance relies on it.
Recogniser demoRecogniser(RecogniserSettings settings = {}) {
  return Recogniser(DemoCardFeatures(), std::vector<double>(DemoCardFeatures().size(), 1.0), settings);
}

TEST(Recogniser, ACardIsFoundAfterKPicturesFollowedWithSubpixelCornersAndLostAfterM) {
  // Found after 3 pictures in a row, lost after 4 misses.
  Recogniser recogniser(DemoCardFeatures(), std::vector<double>(DemoCardFeatures().size(), 1.0), {3, 4, 4});
  // The cat card drifts and turns across the table for 12 pictures, then is gone.
  ClipRun run = runClip(recogniser, 20, [](int i) {
    if (i >= 12) return std::vector<Placement>{};
    // By picture 11 the card has turned to 55 degrees and its centre has moved from (280, 240) to
    // (324, 218).
    return std::vector<Placement>{{0, 0.15, 30, 5.0 * i, {280.0 + 4 * i, 240.0 - 2 * i}}};
  });
  for (int i = 0; i < 20; ++i) {
    const auto& r = run.reports[i];
    SCOPED_TRACE("picture " + std::to_string(i));
    // Pictures 0, 1 and 2 are the three sightings, so the card becomes found at 2. Pictures 12 to
    // 15 are the four misses, so it becomes lost at 15.
    EXPECT_EQ(r.becameFound, (i == 2 ? std::vector<int>{0} : std::vector<int>{}));
    EXPECT_EQ(r.becameLost, (i == 15 ? std::vector<int>{0} : std::vector<int>{}));
    // The card stays listed through the misses at 12, 13 and 14; in the picture that reports it
    // lost it is already off the list.
    ASSERT_EQ(r.found.size(), (i >= 2 && i < 15) ? 1u : 0u);
    if (i >= 2 && i < 12) {
      EXPECT_TRUE(r.found[0].seen);
      EXPECT_LT(cornerError(r.found[0].corners, run.frames[i].truth[0].corners), 1.5);
    }
    if (i >= 12 && i < 15) {
      // Still found but not seen: its corners are not compared, as the picture has no true ones.
      EXPECT_FALSE(r.found[0].seen);
    }
  }
  // Between detections the card is followed, not searched for.
  EXPECT_GT(std::count_if(run.reports.begin(), run.reports.begin() + 12, [](const auto& r) { return !r.detected; }), 5);
}

TEST(Recogniser, SeveralCardsAtOnceAreEachFoundAndNeverTakenForOneAnother) {
  Recogniser recogniser = demoRecogniser();
  ClipRun run = runClip(recogniser, 6, [](int) {
    return std::vector<Placement>{
        {1, 0.08, 20, -10, {130, 150}}, {2, 0.08, 0, 15, {480, 160}}, {6, 0.08, 40, 0, {320, 360}}};
  });
  const auto& last = run.reports.back();
  ASSERT_EQ(last.found.size(), 3u);
  for (const CardReport& card : last.found) {
    // Matched by card number, so the order in which the cards are reported does not matter.
    const auto truth = std::find_if(run.frames.back().truth.begin(), run.frames.back().truth.end(),
                                    [&](const auto& t) { return t.card == card.card; });
    // Must stop the test here, because the next line dereferences `truth`.
    ASSERT_NE(truth, run.frames.back().truth.end()) << "reported a card not in the picture: " << card.card;
    EXPECT_LT(cornerError(card.corners, truth->corners), 2.0);
  }
}

TEST(Recogniser, ACardIsFoundSteeplyTiltedSmallPartlyOutOfThePictureOrSmeared) {
  const struct {
    const char* what;
    Placement card;
    evalset::Spoil spoil;
    double near = 1;  // of evalset::NearEnough: a smeared card's corners are known to about the smear
  } cases[] = {
      {"tilted back by 70 degrees", {4, 0.15, 70, 5}, {}},
      {"2 % of the picture", {7, 0.02, 10, -5, {250, 200}}, {}},
      {"two fifths below the picture's edge", {3, 0.15, 10, 5, {330, 454}}, {}},
      {"smeared by 22 px of motion", {5, 0.15, 15, 5}, {.blur = 22, .blurAngle = 60}, 2},
  };
  for (const auto& c : cases) {
    Recogniser recogniser = demoRecogniser();
    ClipRun run = runClip(
        recogniser, 6,
        [&](int i) {
          Placement p = c.card;
          // The card moves 2 px right and 1 px up per picture, 10 and 5 px by the last, so it has
          // to be followed and not just found once.
          p.centre += cv::Point2d(2.0 * i, -1.0 * i);
          return std::vector{p};
        },
        c.spoil);
    const auto& last = run.reports.back();
    ASSERT_EQ(last.found.size(), 1u) << c.what;
    EXPECT_EQ(last.found[0].card, c.card.card) << c.what;
    EXPECT_TRUE(last.found[0].seen) << c.what;
    const auto& truth = run.frames.back().truth[0].corners;
    // The allowance is worked out from the true corners and doubled for the smeared card; it is
    // held against the mean corner distance, not the worst.
    EXPECT_LT(meanCornerError(last.found[0].corners, truth), c.near * evalset::NearEnough(truth)) << c.what;
  }
}

TEST(Recogniser, ACardPutInPlaceOfAnotherIsNotFollowedAsTheFirst) {
  // The banana card held still, then the pear card in its place: the flow's points hardly move.
  Recogniser recogniser = demoRecogniser();
  // Card 5 is shown in pictures 0 to 3 and card 6 in 4 to 7, at the same size, tilt and place.
  ClipRun run = runClip(recogniser, 8, [](int i) { return std::vector<Placement>{{i < 4 ? 5 : 6, 0.15, 10, 5}}; });
  for (int i = 4; i < 8; ++i)
    for (const CardReport& card : run.reports[i].found)
      EXPECT_FALSE(card.card == 5 && card.seen) << "picture " << i << " still sees the banana card";
  // The banana card may still be listed while its misses are counted, as long as it is not `seen`.
  // The pear card has had four pictures by now and must be both found and seen.
  const auto& last = run.reports.back().found;
  EXPECT_TRUE(std::any_of(last.begin(), last.end(), [](const CardReport& c) { return c.card == 6 && c.seen; }));
}

TEST(Recogniser, ASinglePictureWithACardOrWithoutItChangesNothing) {
  // Found after 2 pictures, lost after 3 misses.
  Recogniser recogniser = demoRecogniser({2, 3, 4});
  const std::vector<Placement> cat{{0, 0.2, 0, 0}};
  // seen once, gone, seen for good, missed once, seen again
  const std::vector<bool> shown{true, false, false, true, true, true, false, true, true};
  ClipRun run = runClip(recogniser, static_cast<int>(shown.size()),
                        [&](int i) { return shown[i] ? cat : std::vector<Placement>{}; });
  std::vector<int> foundAt, lostAt;
  for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
    if (!run.reports[i].becameFound.empty()) foundAt.push_back(i);
    if (!run.reports[i].becameLost.empty()) lostAt.push_back(i);
  }
  // The sighting in picture 0 does not count towards picture 3, because the gap between them
  // starts the count again; pictures 3 and 4 make the two. The one miss at picture 6 is short of
  // three, so nothing is lost.
  EXPECT_EQ(foundAt, std::vector<int>{4});
  EXPECT_TRUE(lostAt.empty());
}

TEST(Recogniser, PosesFollowTheCardsTiltAndDistance) {
  Recogniser recogniser = demoRecogniser();
  const cv::Matx33d k = evalset::CameraMatrix();
  // The same camera the pictures are drawn with; with another focal length the expected depth
  // below would not hold.
  recogniser.setIntrinsics({evalset::kWidth, evalset::kHeight, k(0, 0), k(1, 1), k(0, 2), k(1, 2), {}});
  for (double tilt : {0.0, 45.0}) {
    ClipRun run = runClip(recogniser, 3, [&](int) { return std::vector<Placement>{{3, 0.1, tilt, 0}}; });
    ASSERT_EQ(run.reports.back().found.size(), 1u);
    const auto& pose = run.reports.back().found[0].pose;
    ASSERT_TRUE(pose.has_value());
    cv::Matx33d r;
    // The pose holds its rotation as a vector, axis times angle; Rodrigues turns it into a matrix
    // whose entry (2, 2) is the cosine of the tilt.
    cv::Rodrigues(cv::Vec3d(pose->rotation.x, pose->rotation.y, pose->rotation.z), r);
    // The card's normal (its model z) against the camera's axis.
    const double angle = std::acos(std::clamp(r(2, 2), -1.0, 1.0)) * 180 / CV_PI;
    EXPECT_NEAR(angle, tilt, 3) << "tilt " << tilt;
    // A card of 1 x 1.5 at distance d, seen square on, covers 1.5 * f * f / (d * d) pixels.
    // Setting that to a tenth of the picture and solving for d gives this; for 640 x 480 it is f /
    // 143. The same depth is expected at 45 degrees, within 3 %.
    const double depth = k(0, 0) * std::sqrt(1.5 / (0.1 * evalset::kWidth * evalset::kHeight));
    EXPECT_NEAR(pose->translation[2], depth, depth * 0.03) << "tilt " << tilt;
    // The recogniser lives on into the next tilt, so the card held from this clip has to be
    // dropped first, or the next clip would begin with it already found.
    recogniser.miss();
    recogniser.miss();
    recogniser.miss();
    recogniser.miss();
  }
}

TEST(Recogniser, PagesOfTheCardsOwnWordsRaiseNothing) {
  // One word in the labels' font, posters, book pages and copies of a word band: four of each.
  Recogniser recogniser = demoRecogniser();
  for (int page = 0; page < 16; ++page) {
    const cv::Mat background = evalset::Background(3, page);
    // Three pictures of each page, so a false match gets the chance to repeat itself, with one
    // recogniser kept for all the pages.
    for (int i = 0; i < 3; ++i) {
      const PictureReport r =
          recogniser.process(evalset::GreyPicture(evalset::Compose(background, DemoCardArt(), {}, {}, i).picture));
      // found[0] is read only when the check fails, and then the list is not empty.
      EXPECT_TRUE(r.found.empty()) << "page " << page << " reported card " << r.found[0].card;
    }
  }
}

TEST(Recogniser, ACardHeldOverPrintedTextIsFound) {
  Recogniser recogniser = demoRecogniser();
  const cv::Mat text = evalset::Background(3, 2);  // a book's page of small words
  std::vector<PictureReport> reports;
  std::vector<evalset::Frame> frames;
  for (int i = 0; i < 5; ++i) {
    // The card turns 4 degrees and moves 5 px right per picture while the text behind it stays
    // still.
    frames.push_back(evalset::Compose(text, DemoCardArt(), {{5, 0.12, 20, 4.0 * i, {300.0 + 5 * i, 250}}}, {}, i));
    reports.push_back(recogniser.process(evalset::GreyPicture(frames.back().picture)));
  }
  ASSERT_EQ(reports.back().found.size(), 1u);
  EXPECT_EQ(reports.back().found[0].card, 5);
  EXPECT_LT(cornerError(reports.back().found[0].corners, frames.back().truth[0].corners), 1.5);
}

TEST(Recogniser, ClutterAloneRaisesNothing) {
  Recogniser recogniser = demoRecogniser();
  for (int kind = 0; kind < 3; ++kind)
    for (int seed = 0; seed < 10; ++seed) {
      // One recogniser takes thirty unrelated backgrounds in a row, so whatever it keeps from one
      // goes into the next. Kind 3, the printed pages, has its own test above.
      const PictureReport r =
          recogniser.process(evalset::GreyPicture(
              evalset::Compose(evalset::Background(kind, seed), DemoCardArt(), {}, {}, seed).picture));
      EXPECT_TRUE(r.becameFound.empty() && r.found.empty()) << "background " << kind << " seed " << seed;
    }
}

}  // namespace
}  // namespace fc::host
