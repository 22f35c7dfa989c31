// The feature vocabulary: a card's own feature, a little changed, is found nearest at that card
// with another card's feature farther off; nothing is found in an empty vocabulary.
#include "host/recognition/feature_vocabulary.h"

#include <gtest/gtest.h>

#include <random>

#include "host/recognition/demo_cards.h"

namespace fc::host {
namespace {

TEST(FeatureVocabulary, AFeatureALittleChangedIsFoundAtItsOwnCard) {
  const auto& cards = testing::DemoCardFeatures();
  std::vector<const cv::Mat*> descriptors;
  for (const CardFeatures& c : cards) descriptors.push_back(&c.descriptors);
  const FeatureVocabulary vocabulary(descriptors, 1);
  std::mt19937 random(5);
  std::uniform_int_distribution<int> bit(0, 255);
  for (const int changed : {0, 8, 16}) {
    int own = 0, asked = 0;
    for (std::size_t c = 0; c < cards.size(); ++c)
      for (int r = 0; r < cards[c].descriptors.rows; r += 7, ++asked) {
        cv::Mat query = cards[c].descriptors.row(r).clone();
        for (int k = 0; k < changed; ++k) {
          const int b = bit(random);
          query.data[b / 8] ^= static_cast<std::uint8_t>(1 << (b % 8));
        }
        const FeatureVocabulary::Nearest n = vocabulary.nearest(query.data);
        ASSERT_LE(n.distance, n.rival);
        if (n.card == static_cast<int>(c)) ++own;
      }
    // Unchanged, each is found where it is, but for the few that two cards share (the two dogs).
    EXPECT_GE(own, asked * (changed == 0 ? 99 : changed == 8 ? 95 : 90) / 100) << changed << " bits changed";
  }
  const FeatureVocabulary empty({}, 1);
  EXPECT_EQ(empty.nearest(cards[0].descriptors.ptr(0)).card, -1);
}

}  // namespace
}  // namespace fc::host
