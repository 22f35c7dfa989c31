// Template alignment of a sighted card (card_refiner.h). Only the card's bounding box of the
// picture is warped into, so the cost follows the card's size, not the picture's.
// Depends on OpenCV's imgproc and video.
#include "host/recognition/card_refiner.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

namespace fc::host {
namespace {

// The flow's homography puts the anchors within a few pixels, so a small window over two levels
// reaches them; a larger one costs more and pins the corners down no better.
const cv::Size kWindow(11, 11);
constexpr int kLevels = 1;
constexpr int kFewestAnchors = 12;
constexpr float kWorstError = 20;
constexpr double kRefitPixels = 2, kLoosestRefit = 4;

// Gives the warped card the picture's brightness and contrast over the card, since optical flow
// takes a darker or paler card for a shifted one.
void matchExposure(cv::Mat& warped, const cv::Mat& picture, const std::array<cv::Point2f, 4>& corners,
                   cv::Point origin) {
  cv::Mat mask = cv::Mat::zeros(warped.size(), CV_8U);
  std::vector<cv::Point> quad;
  for (const cv::Point2f& c : corners) quad.emplace_back(cv::Point(c) - origin);
  cv::fillConvexPoly(mask, quad, cv::Scalar(255));
  cv::Scalar cardMean, cardDev, pictureMean, pictureDev;
  cv::meanStdDev(warped, cardMean, cardDev, mask);
  cv::meanStdDev(picture, pictureMean, pictureDev, mask);
  if (cardDev[0] < 1) return;
  const double gain = pictureDev[0] / cardDev[0];
  warped.convertTo(warped, -1, gain, pictureMean[0] - gain * cardMean[0]);
}

}  // namespace

bool RefineSighting(const CardFeatures& card, const cv::Mat& grey, CardSighting& s) {
  if (card.grey.empty() || static_cast<int>(card.anchors.size()) < kFewestAnchors) return false;
  const std::vector<cv::Point2f> quad(s.corners.begin(), s.corners.end());
  const cv::Rect box =
      (cv::boundingRect(quad) + cv::Size(16, 16) - cv::Point(8, 8)) & cv::Rect(0, 0, grey.cols, grey.rows);
  if (box.width < 16 || box.height < 16) return false;
  const cv::Matx33d shift(1, 0, -box.x, 0, 1, -box.y, 0, 0, 1);
  const cv::Matx33d toBox = shift * s.homography;
  cv::Mat warped;
  cv::warpPerspective(card.grey, warped, toBox, box.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
  matchExposure(warped, grey(box), s.corners, cv::Point(box.x, box.y));
  std::vector<cv::Point2f> predicted, cardPoints;
  cv::perspectiveTransform(card.anchors, predicted, toBox);
  const cv::Rect2f inside(0, 0, static_cast<float>(box.width), static_cast<float>(box.height));
  std::vector<cv::Point2f> start;
  for (std::size_t i = 0; i < predicted.size(); ++i)
    if (inside.contains(predicted[i])) {
      start.push_back(predicted[i]);
      cardPoints.push_back(card.anchors[i]);
    }
  if (static_cast<int>(start.size()) < kFewestAnchors) return false;
  std::vector<cv::Point2f> aligned;
  std::vector<unsigned char> status;
  std::vector<float> error;
  cv::calcOpticalFlowPyrLK(warped, grey(box), start, aligned, status, error, kWindow, kLevels,
                           cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 20, 0.01));
  const cv::Point2f offset(static_cast<float>(box.x), static_cast<float>(box.y));
  // The anchors that match well first; when too few do (a smeared or out-of-focus picture matches
  // every anchor loosely), the loosely matched ones, aligned more loosely.
  const float loose = WorstFlowError(error, status, kWorstError);
  for (const float worst : {kWorstError, loose}) {
    CardSighting refined;
    refined.card = s.card;
    refined.loose = s.loose;  // aligned with the card's own image, loosely or not
    for (std::size_t i = 0; i < aligned.size(); ++i) {
      if (!status[i] || error[i] > worst || !inside.contains(aligned[i])) continue;
      refined.cardPoints.push_back(cardPoints[i]);
      refined.picturePoints.push_back(aligned[i] + offset);
    }
    const double pixels = std::min(kLoosestRefit, kRefitPixels * worst / kWorstError);
    if (FitSighting(refined, {card.width, card.height}, grey.size(), pixels, kFewestAnchors)) {
      s = std::move(refined);
      return true;
    }
    if (loose <= kWorstError) break;
  }
  return false;
}

}  // namespace fc::host
