#pragma once
// Finds cards in a camera picture from scratch: ORB features of the picture matched against every
// card's features at once (so each picture feature goes to at most one card), a ratio test, then
// a checked RANSAC homography per card (card_sighting.h).
#include <memory>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include "host/recognition/card_features.h"
#include "host/recognition/card_sighting.h"
#include "host/recognition/descriptor_index.h"

namespace fc::host {

class CardDetector {
 public:
  explicit CardDetector(const std::vector<CardFeatures>& cards);

  // Sightings of the cards whose `wanted` entry is true, at most one per card, in card order.
  std::vector<CardSighting> detect(const cv::Mat& grey, const std::vector<bool>& wanted);
  // The same with the corners of `region` of the picture alone, and a budget of their own: a
  // second look where a card was last seen, in case the picture's other corners took its share.
  std::vector<CardSighting> detectIn(const cv::Mat& grey, cv::Rect region, const std::vector<bool>& wanted);

 private:
  struct Source {
    int card;
    int point;
  };
  std::vector<CardSighting> match(const cv::Mat& grey, std::vector<cv::KeyPoint>& keys, const std::vector<bool>& wanted);

  std::vector<cv::Size> sizes_;
  std::vector<const std::vector<cv::Point2f>*> points_;
  std::vector<Source> sources_;  // one per row of the matcher's descriptors
  cv::Ptr<cv::ORB> orb_;      // over the whole picture, and describes every corner
  cv::Ptr<cv::ORB> nearOrb_;  // in a region
  std::unique_ptr<DescriptorIndex> index_;
  std::vector<DescriptorIndex::Neighbours> near_;  // per picture feature, kept to spare allocations
};

}  // namespace fc::host
