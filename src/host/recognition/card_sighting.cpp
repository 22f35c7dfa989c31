// Fitting and checking a card sighting (card_sighting.h). The least-squares refit over the
// RANSAC inliers gives steadier corners than the RANSAC model alone.
// Depends on OpenCV's calib3d and imgproc.
#include "host/recognition/card_sighting.h"

#include <algorithm>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "host/recognition/homography_ransac.h"

namespace fc::host {
namespace {

// Enough for a sample of four inliers with 99 % odds when a sixth of the matches are inliers, and
// still a fraction of a millisecond for a candidate whose matches are all chance ones.
constexpr int kRansacRounds = 2500;

bool plausibleQuad(const std::array<cv::Point2f, 4>& corners, cv::Size picture) {
  std::vector<cv::Point2f> quad(corners.begin(), corners.end());
  if (!cv::isContourConvex(quad)) return false;
  for (int i = 0; i < 4; ++i)
    if (cv::norm(quad[i] - quad[(i + 1) % 4]) < 8) return false;
  // Seen from the front, the image's corner order keeps its turn (a positive shoelace sum with y
  // down); a mirrored or back-facing fit turns the other way.
  double twiceArea = 0;
  for (int i = 0; i < 4; ++i) twiceArea += quad[i].x * quad[(i + 1) % 4].y - quad[(i + 1) % 4].x * quad[i].y;
  const double area = twiceArea / 2, pictureArea = static_cast<double>(picture.area());
  return area > 0.001 * pictureArea && area < 1.5 * pictureArea;
}

// How far above the error of the best-matched quarter of the points a point may be
// (WorstFlowError): a hand may cover half the card, and the quarter is still of points in view.
constexpr float kAboveBestQuarter = 2;

}  // namespace

float WorstFlowError(const std::vector<float>& error, const std::vector<unsigned char>& status, float least) {
  std::vector<float> found;
  for (std::size_t i = 0; i < error.size() && i < status.size(); ++i)
    if (status[i]) found.push_back(error[i]);
  if (found.empty()) return least;
  std::nth_element(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(found.size() / 4), found.end());
  return std::max(least, kAboveBestQuarter * found[found.size() / 4]);
}

bool FitSighting(CardSighting& s, cv::Size cardSize, cv::Size pictureSize, double threshold, int fewestInliers) {
  if (static_cast<int>(s.cardPoints.size()) < fewestInliers) return false;
  std::vector<unsigned char> inlier;
  const std::optional<cv::Matx33d> model = RansacHomography(s.cardPoints, s.picturePoints, {threshold, kRansacRounds, 0.995}, inlier);
  if (!model) return false;
  cv::Mat h(*model);
  std::vector<cv::Point2f> cardIn, pictureIn;
  for (std::size_t i = 0; i < inlier.size(); ++i)
    if (inlier[i]) {
      cardIn.push_back(s.cardPoints[i]);
      pictureIn.push_back(s.picturePoints[i]);
    }
  if (static_cast<int>(cardIn.size()) < fewestInliers) return false;
  cv::Mat refined = cv::findHomography(cardIn, pictureIn, 0);
  if (!refined.empty()) h = refined;
  const float w = static_cast<float>(cardSize.width), ht = static_cast<float>(cardSize.height);
  // The card's outer edge: pixel centres are at whole numbers, so the edge is half a pixel out.
  std::vector<cv::Point2f> box{{-0.5f, -0.5f}, {w - 0.5f, -0.5f}, {w - 0.5f, ht - 0.5f}, {-0.5f, ht - 0.5f}}, mapped;
  for (const cv::Point2f& p : box)  // every corner in front of the camera
    if (h.at<double>(2, 0) * p.x + h.at<double>(2, 1) * p.y + h.at<double>(2, 2) <= 0) return false;
  cv::perspectiveTransform(box, mapped, h);
  std::array<cv::Point2f, 4> corners{mapped[0], mapped[1], mapped[2], mapped[3]};
  if (!plausibleQuad(corners, pictureSize)) return false;
  s.homography = cv::Matx33d(h);
  s.corners = corners;
  s.cardPoints = std::move(cardIn);
  s.picturePoints = std::move(pictureIn);
  return true;
}

}  // namespace fc::host
