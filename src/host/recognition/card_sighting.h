#pragma once
// One card seen in one camera picture: the homography that takes the card image's pixels to the
// picture's, the card's corners in the picture, and the point pairs that support it (followed
// into the next picture by the flow tracker).
#include <array>
#include <vector>

#include <opencv2/core.hpp>

namespace fc::host {

struct CardSighting {
  int card = -1;                           // index into the recogniser's cards
  cv::Matx33d homography;                  // card image pixels -> picture pixels
  std::array<cv::Point2f, 4> corners;      // top left, top right, bottom right, bottom left
  std::vector<cv::Point2f> cardPoints;     // in card image pixels
  std::vector<cv::Point2f> picturePoints;  // the same points in the picture
  // Followed from the last picture on loosely matched points (WorstFlowError): this picture is
  // smeared or out of focus, or shows something else where the card was, so it is checked as a
  // new sighting.
  bool loose = false;
};

// Fits a homography to the pairs with RANSAC (`threshold` pixels) and checks that the card it
// gives is plausible: at least `fewestInliers` inliers, the corners a convex quadrilateral in
// front of the camera, an area between 0.1% and 150% of the picture, no side shorter than 8 px.
// Keeps only the inlier pairs. False when any check fails.
bool FitSighting(CardSighting& sighting, cv::Size cardSize, cv::Size pictureSize, double threshold, int fewestInliers);

// The worst optical-flow match error (of the points `status` marks as found) a point may have to
// be kept: `least`, or more when even the best-matched points match loosely, as every point of a
// smeared or out-of-focus picture does.
float WorstFlowError(const std::vector<float>& error, const std::vector<unsigned char>& status, float least);

}  // namespace fc::host
