#pragma once
// Finds cards in a camera picture from scratch. With few cards, ORB features of the picture are
// matched against every card's at once. With many, in two steps so the cost hardly grows with
// their number: the picture's features are looked up in a vocabulary of every card's features
// (feature_vocabulary.h), and the cards they point to most are ranked; then they are matched
// against each of the few best-ranked cards' own features. Either way a ratio test keeps the
// clear matches, and a checked RANSAC homography is fitted per card (card_sighting.h).
#include <memory>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include "host/recognition/card_features.h"
#include "host/recognition/card_sighting.h"
#include "host/recognition/descriptor_index.h"
#include "host/recognition/feature_vocabulary.h"

namespace fc::host {

class CardDetector {
 public:
  // Cards with more than `mostUnranked` features in all are ranked first, through a vocabulary of
  // at most kRankingSample of their features (every other one of a thousand cards').
  static constexpr int kMostUnranked = 200000, kRankingSample = 1000000;
  explicit CardDetector(const std::vector<CardFeatures>& cards, int mostUnranked = kMostUnranked);

  // Sightings of the cards whose `wanted` entry is true, at most one per card.
  std::vector<CardSighting> detect(const cv::Mat& grey, const std::vector<bool>& wanted);
  // The same with the corners of `region` of the picture alone, and a budget of their own: a
  // second look where a card was last seen, in case the picture's other corners took its share.
  std::vector<CardSighting> detectIn(const cv::Mat& grey, cv::Rect region, const std::vector<bool>& wanted);

 private:
  // The wanted cards most of the picture's features point to, best first.
  std::vector<int> rank(const cv::Mat& descriptors, const std::vector<bool>& wanted);
  // Matches against the named cards' own indexes (many cards).
  std::vector<CardSighting> match(const cv::Mat& grey, const std::vector<cv::KeyPoint>& keys, const cv::Mat& descriptors,
                                  const std::vector<int>& cards);
  // Matches against every card at once through the index of all their features (few cards): a
  // picture feature counts for its nearest card when clearly nearer than any other.
  std::vector<CardSighting> matchAll(const cv::Mat& grey, const std::vector<cv::KeyPoint>& keys,
                                     const cv::Mat& descriptors, const std::vector<bool>& wanted);
  struct Match {
    int card = -1;
    int distance = 0;
    int rival = 256;  // the nearest at another spot of the card or at another candidate card
    cv::Point2f at;   // on the card
  };
  std::vector<CardSighting> fit(const cv::Mat& grey, const std::vector<cv::KeyPoint>& keys,
                                const std::vector<Match>& matches, const std::vector<int>& cards, bool dropWeak);
  // Gives each picture feature that matches `card` nearer than the card it has that card, and
  // keeps the nearest rival of each.
  void matchCard(int card, const cv::Mat& descriptors, std::vector<Match>& matches);

  std::vector<cv::Size> sizes_;
  std::vector<const std::vector<cv::Point2f>*> points_;
  cv::Ptr<cv::ORB> orb_;      // over the whole picture, and describes every corner
  cv::Ptr<cv::ORB> nearOrb_;  // in a region
  bool ranked_ = false;  // many cards: ranked first, then matched each in its own index
  bool anyFeatures_ = false;
  std::unique_ptr<FeatureVocabulary> vocabulary_;    // many cards: a sample of every card's features
  std::unique_ptr<DescriptorIndex> allIndex_;        // few cards: all their features
  std::vector<int> rowCard_, rowPoint_;        // per row of allIndex_, its card and feature
  std::vector<std::unique_ptr<CardDescriptorIndex>> cardIndex_;  // per card, all its features
  std::vector<DescriptorIndex::Neighbours> near_;    // per picture feature, kept to spare allocations
};

}  // namespace fc::host
