#pragma once
// Follows sighted cards from one picture to the next: the supporting points move by pyramidal
// Lucas-Kanade optical flow and the homography is fitted again to the points that survive.
#include <vector>

#include <opencv2/core.hpp>

#include "host/recognition/card_sighting.h"

namespace fc::host {

class FlowTracker {
 public:
  // Moves `sighting` from `previous` to `current` (both greyscale, the same size). False when too
  // few points survive or the refit fails its checks; the caller then detects the card afresh.
  bool follow(const std::vector<cv::Mat>& previousPyramid, const std::vector<cv::Mat>& currentPyramid,
              CardSighting& sighting, cv::Size cardSize) const;

  // The image pyramid of a picture, built once and shared by every followed card, into `levels`
  // (whose buffers are reused when the picture's size is unchanged).
  static void pyramid(const cv::Mat& grey, std::vector<cv::Mat>& levels);
};

}  // namespace fc::host
