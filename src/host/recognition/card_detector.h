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

 private:
  struct Source {
    int card;
    int point;
  };
  std::vector<cv::Size> sizes_;
  std::vector<const std::vector<cv::Point2f>*> points_;
  std::vector<Source> sources_;  // one per row of the matcher's descriptors
  cv::Ptr<cv::ORB> orb_;
  std::unique_ptr<DescriptorIndex> index_;
  std::vector<DescriptorIndex::Neighbours> near_;  // per picture feature, kept to spare allocations
};

}  // namespace fc::host
