#pragma once
// The homography most point pairs agree with, found by random samples of four (RANSAC). Each
// sample's homography is solved in closed form (through the unit square), and a sample whose
// points lie nearly on a line, or whose order turns the other way in the picture, is not tried,
// so a thousand samples cost a fraction of a millisecond: candidates with chance matches, which
// run every sample, are cheap to turn down.
#include <optional>
#include <vector>

#include <opencv2/core.hpp>

namespace fc::host {

struct RansacOptions {
  double threshold = 4;      // pixels in `to` a pair may be off and still agree
  int rounds = 1000;         // samples at most
  double confidence = 0.995; // stop once a better sample is this unlikely
};

// The best sample's homography (from -> to) and, per pair, whether it agrees; none when no sample
// could be tried (fewer than four pairs, or all of them degenerate). Samples come from a fixed
// seed, so the same pairs give the same answer.
std::optional<cv::Matx33d> RansacHomography(const std::vector<cv::Point2f>& from, const std::vector<cv::Point2f>& to,
                                            const RansacOptions& options, std::vector<unsigned char>& agrees);

}  // namespace fc::host
