// Frame-to-frame tracking of a card's points (flow_tracker.h). A point counts only when the flow
// found it and its match error is small; the refit keeps the homography's own checks, so a
// card that slides out of view or is covered is given up rather than followed onto the table.
// Depends on OpenCV's video (optical flow) and calib3d.
#include "host/recognition/flow_tracker.h"

#include <algorithm>

#include <opencv2/video/tracking.hpp>

namespace fc::host {
namespace {

const cv::Size kWindow(21, 21);
constexpr int kLevels = 3;
constexpr int kFewestPoints = 10;
// More followed points make the refit no steadier for its cost: the alignment that follows pins
// the corners down (card_refiner.h).
constexpr std::size_t kMostPoints = 48;
constexpr float kWorstError = 30;
constexpr double kRefitPixels = 3;

}  // namespace

void FlowTracker::pyramid(const cv::Mat& grey, std::vector<cv::Mat>& levels) {
  cv::buildOpticalFlowPyramid(grey, levels, kWindow, kLevels);
}

bool FlowTracker::follow(const std::vector<cv::Mat>& previous, const std::vector<cv::Mat>& current, CardSighting& s,
                         cv::Size cardSize) const {
  if (static_cast<int>(s.picturePoints.size()) < kFewestPoints) return false;
  // Every n-th point, so the followed ones spread over the card as all of them do.
  const std::size_t count = std::min(s.picturePoints.size(), kMostPoints);
  std::vector<cv::Point2f> from, cardPoints, moved;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t pick = i * s.picturePoints.size() / count;
    from.push_back(s.picturePoints[pick]);
    cardPoints.push_back(s.cardPoints[pick]);
  }
  std::vector<unsigned char> status;
  std::vector<float> error;
  cv::calcOpticalFlowPyrLK(previous, current, from, moved, status, error, kWindow, kLevels,
                           cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 20, 0.03));
  const cv::Rect inside(0, 0, current[0].cols, current[0].rows);
  // The points that match well first; when too few do, the loosely matched ones (the picture
  // smeared another way than the last one, or out of focus).
  const float loose = WorstFlowError(error, status, kWorstError);
  for (const float worst : {kWorstError, loose}) {
    CardSighting next;
    next.card = s.card;
    next.loose = worst > kWorstError;
    for (std::size_t i = 0; i < moved.size(); ++i) {
      if (!status[i] || error[i] > worst || !inside.contains(moved[i])) continue;
      next.cardPoints.push_back(cardPoints[i]);
      next.picturePoints.push_back(moved[i]);
    }
    // Most points lost at once means the card left or was covered, not that it moved.
    if (next.picturePoints.size() * 2 >= count &&
        FitSighting(next, cardSize, current[0].size(), kRefitPixels, kFewestPoints)) {
      s = std::move(next);
      return true;
    }
    if (loose <= kWorstError) break;
  }
  return false;
}

}  // namespace fc::host
