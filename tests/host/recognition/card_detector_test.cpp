// Detection among many cards: the demo's cards among generated ones, with the ranking that many
// cards take (a detector told to rank above a few thousand features, so the test stays small).
#include "host/recognition/card_detector.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "evalset/card_clips.h"
#include "evalset/generated_cards.h"
#include "host/recognition/demo_cards.h"

namespace fc::host {
namespace {

// Builds a detector over the demo's cards and generated ones, shows it composed pictures of a few
// demo cards, and compares each sighting with the known placement. The demo cards come first in
// the list, so a card's number in a placement, in the truth and in a sighting means the same card.
// Generated cards are never shown, so a sighting of one is a false find.
std::vector<CardFeatures> demoAndGenerated(int generated) {
  std::vector<CardFeatures> cards = testing::DemoCardFeatures();
  for (int i = 0; i < generated; ++i) {
    cv::Mat grey;
    cv::cvtColor(evalset::GeneratedCardArt(i), grey, cv::COLOR_BGR2GRAY);
    cards.push_back(BuildCardFeatures(evalset::GeneratedCardName(i), grey, static_cast<std::uint64_t>(i)));
  }
  return cards;
}

// Corners are compared by index, so a card found in the right place but turned by a quarter gets a
// large error.
double worstCornerError(const std::array<cv::Point2f, 4>& a, const std::array<cv::Point2f, 4>& b) {
  double worst = 0;
  for (int i = 0; i < 4; ++i) worst = std::max(worst, cv::norm(a[i] - b[i]));
  return worst;
}

TEST(CardDetector, RankedAmongManyCardsEachShownCardIsFoundAndNoOther) {
  const std::vector<CardFeatures> cards = demoAndGenerated(20);
  CardDetector detector(cards, 5000);
  // One flag for each card in the list, all set, so the generated cards can be found too.
  const std::vector<bool> all(cards.size(), true);
  const cv::Mat background = evalset::Background(1, 3);
  const struct {
    std::vector<evalset::Placement> shown;
    const char* what;
  } cases[] = {
      {{{3, 0.15, 20, 5}}, "one card"},
      {{{7, 0.06, 10, -5, {200, 300}}}, "a small card"},
      {{{5, 0.04, 10, 5, {470, 160}}}, "a 4 % card away from the middle"},
      {{{1, 0.1, 20, -10, {180, 200}}, {6, 0.1, 30, 10, {470, 260}}}, "two cards"},
      {{{4, 0.15, 55, 0}}, "a tilted card"},
  };
  for (const auto& c : cases) {
    const evalset::Frame frame = evalset::Compose(background, testing::DemoCardArt(), c.shown, {}, 1);
    cv::Mat grey;
    cv::cvtColor(frame.picture, grey, cv::COLOR_BGR2GRAY);
    const std::vector<CardSighting> found = detector.detect(grey, all);
    EXPECT_EQ(found.size(), c.shown.size()) << c.what;
    for (const CardSighting& s : found) {
      // Sightings may come in another order than the placements, so the truth is looked up by card
      // number.
      const auto truth = std::find_if(frame.truth.begin(), frame.truth.end(), [&](const auto& t) { return t.card == s.card; });
      ASSERT_NE(truth, frame.truth.end()) << c.what << ": found card " << s.card << ", not shown";
      EXPECT_LT(worstCornerError(s.corners, truth->corners), 8.0) << c.what;  // before alignment
    }
  }
  cv::Mat clutter;
  cv::cvtColor(evalset::Background(0, 5), clutter, cv::COLOR_BGR2GRAY);
  // The same detector must also report nothing when the picture holds no card.
  EXPECT_TRUE(detector.detect(clutter, all).empty()) << "nothing on a table without cards";
}

}  // namespace
}  // namespace fc::host
