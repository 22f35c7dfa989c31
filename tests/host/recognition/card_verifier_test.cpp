// Verifying a sighting: the card itself passes, seen whole, covered in part, half out of the
// picture or smeared by motion; a shifted fit, another card's image, a word band alone or a view
// no camera gives do not.
#include "host/recognition/card_verifier.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "evalset/card_clips.h"
#include "host/recognition/demo_cards.h"

namespace fc::host {
namespace {

using testing::DemoCardArt;
using testing::DemoCardFeatures;

// Places in DemoCardNames(); the same number picks a card's art for drawing and its features for
// checking.
constexpr int kCat = 0, kDog = 1;

// The sighting of card `card` whose corners are `corners`.
CardSighting sightingAt(int card, const std::array<cv::Point2f, 4>& corners) {
  const CardFeatures& f = DemoCardFeatures()[card];
  const float w = static_cast<float>(f.width), h = static_cast<float>(f.height);
  // Pixel centres lie on whole numbers, so the card's outer edges are half a pixel out: a 400 px
  // wide card runs from -0.5 to 399.5. The order, clockwise from the top left, must be that of
  // `corners`, since the transform pairs the points by index.
  const std::vector<cv::Point2f> from{{-0.5f, -0.5f}, {w - 0.5f, -0.5f}, {w - 0.5f, h - 0.5f}, {-0.5f, h - 0.5f}};
  CardSighting s;
  s.card = card;
  // Maps card image pixels to picture pixels, fitted exactly through the four pairs.
  s.homography = cv::Matx33d(cv::getPerspectiveTransform(from, std::vector<cv::Point2f>(corners.begin(), corners.end())));
  s.corners = corners;
  return s;
}

TEST(CardVerifier, ThePictureMustShowTheCardWhereTheSightingPutsIt) {
  const struct {
    const char* what;
    evalset::Placement placement;
    cv::Point2f shift;
    int as;
    // The answers expected at kLeastShareNew and at kLeastShareFollowed. The second bar is the
    // lower: a half-covered card passes only there, and so does the dog checked against a cat, so
    // that bar alone does not tell cards apart.
    bool asNew, asFollowed;
    evalset::Spoil spoil{};
  } cases[] = {
      {"the card, square on", {kCat, 0.15, 0, 5}, {}, kCat, true, true},
      {"the card, tilted and small", {kCat, 0.04, 45, -20}, {}, kCat, true, true},
      {"the card, half under a hand", {kCat, 0.15, 20, 0, {320, 240}, 0.5}, {}, kCat, false, true},
      {"the card, half out of the picture", {kCat, 0.2, 10, 0, {600, 240}}, {}, kCat, true, true},
      {"the fit 40 px off the card", {kCat, 0.15, 0, 5}, {40, 25}, kCat, false, false},
      {"another card's image there", {kCat, 0.15, 0, 5}, {}, kDog, false, true},
      {"the card, small and smeared by 20 px of motion", {kCat, 0.06, 10, 5}, {}, kCat, true, true, {.blur = 20}},
      {"the fit 40 px off a smeared card", {kCat, 0.15, 10, 5}, {40, 25}, kCat, false, false, {.blur = 20, .blurAngle = 30}},
      {"another card's image, smeared", {kCat, 0.06, 10, 5}, {}, kDog, false, true, {.blur = 20, .blurAngle = 90}},
  };
  const cv::Mat background = evalset::Background(0, 3);
  for (const auto& c : cases) {
    const evalset::Frame frame = evalset::Compose(background, DemoCardArt(), {c.placement}, c.spoil, 7);
    cv::Mat grey;
    cv::cvtColor(frame.picture, grey, cv::COLOR_BGR2GRAY);
    auto corners = frame.truth[0].corners;
    // Only the sighting moves, not the drawn card: a shift of (40, 25) puts the fit about 47 px
    // off the card.
    for (auto& p : corners) p += c.shift;
    const CardSighting s = sightingAt(c.as, corners);
    const CardFeatures& card = DemoCardFeatures()[c.as];
    EXPECT_EQ(LooksLikeCard(card, grey, s, kLeastShareNew), c.asNew) << c.what;
    EXPECT_EQ(LooksLikeCard(card, grey, s, kLeastShareFollowed), c.asFollowed) << c.what;
  }
}

TEST(CardVerifier, PointsOnTheWordBandAloneAreNotSpreadOverTheCard) {
  const CardFeatures& cat = DemoCardFeatures()[kCat];
  const cv::Size size(cat.width, cat.height);
  CardSighting band, whole;
  for (int i = 0; i < 40; ++i) {
    // Forty points in five rows, x from 60 to 333 but y only from 490 to 562.
    band.cardPoints.emplace_back(60.0f + 7 * i, 490.0f + (i % 5) * 18);  // the word's strip, rows 476-586
    // The strides 97 and 131 wrap round and scatter the points over x 20-379 and y 20-579; i = 4
    // gives (48, 544).
    whole.cardPoints.emplace_back(20.0f + (i * 97) % 360, 20.0f + (i * 131) % 560);
  }
  EXPECT_FALSE(SpreadOverCard(band, size));
  EXPECT_TRUE(SpreadOverCard(whole, size));
  // A sighting without any points counts as not spread.
  EXPECT_FALSE(SpreadOverCard(CardSighting{}, size));
}

TEST(CardVerifier, AViewThatNoCameraGivesOfAFlatCardIsRefusedWhateverTheLens) {
  const cv::Size picture(evalset::kWidth, evalset::kHeight);
  const CardSighting tilted = sightingAt(kCat, evalset::CornersOf({kCat, 0.15, 55, 20, {380, 200}}, {400, 600}));
  CameraIntrinsics longLens = AssumedIntrinsics(picture);
  // The homography stays as it was and only the assumed lens changes.
  longLens.fx = longLens.fy = 2000;
  EXPECT_TRUE(PlausibleView(tilted, AssumedIntrinsics(picture)));
  EXPECT_TRUE(PlausibleView(tilted, longLens)) << "a wrong calibration does not lose the card";
  // A square card image drawn as a long thin parallelogram, or sheared flat: giant, impossible quads.
  CardSighting stretched = tilted, sheared = tilted;
  // Only the homographies are replaced; both sightings keep the corners of `tilted`, so the
  // refusal comes from the matrix. This one scales x by 4 and y by 0.5, making a 400 x 600 card
  // 1600 x 300. The next leans the card's long side 900 px sideways over a drop of 360.
  stretched.homography = cv::Matx33d(4, 0, 10, 0, 0.5, 20, 0, 0, 1);
  sheared.homography = cv::Matx33d(1, 1.5, 10, 0, 0.6, 20, 0, 0, 1);
  EXPECT_FALSE(PlausibleView(stretched, AssumedIntrinsics(picture)));
  EXPECT_FALSE(PlausibleView(sheared, AssumedIntrinsics(picture)));
}

}  // namespace
}  // namespace fc::host
