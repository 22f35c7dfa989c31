#pragma once
// The benchmark's peer: OpenCV's plain detect-every-picture pipeline, as its tutorials build it.
// ORB features of the picture matched against each card by brute force with a ratio test, then a
// RANSAC homography; no index, no tracking, no alignment.
#include <array>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include "host/recognition/card_features.h"

namespace fc::evalset {

struct PlainSighting {
  int card = -1;
  std::array<cv::Point2f, 4> corners;
};

class PlainPipeline {
 public:
  explicit PlainPipeline(const std::vector<host::CardFeatures>& cards);
  std::vector<PlainSighting> detect(const cv::Mat& grey);

 private:
  const std::vector<host::CardFeatures>& cards_;
  cv::Ptr<cv::ORB> orb_;
  cv::BFMatcher matcher_{cv::NORM_HAMMING};
};

}  // namespace fc::evalset
