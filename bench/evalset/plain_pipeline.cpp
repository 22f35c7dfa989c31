// The plain detect-every-picture pipeline (plain_pipeline.h). Depends on OpenCV's features2d
// and calib3d.
#include "evalset/plain_pipeline.h"

#include <opencv2/calib3d.hpp>

namespace fc::evalset {

// Keeps a reference to the caller's vector, which must outlive the pipeline.
PlainPipeline::PlainPipeline(const std::vector<host::CardFeatures>& cards)
    : cards_(cards), orb_(cv::ORB::create(1000)) {}

std::vector<PlainSighting> PlainPipeline::detect(const cv::Mat& grey) {
  std::vector<cv::KeyPoint> keys;
  cv::Mat descriptors;
  orb_->detectAndCompute(grey, cv::noArray(), keys, descriptors);
  std::vector<PlainSighting> found;
  if (descriptors.empty()) return found;
  for (int c = 0; c < static_cast<int>(cards_.size()); ++c) {
    std::vector<std::vector<cv::DMatch>> near;
    // The picture is the query and the card the train side, so queryIdx indexes keys and trainIdx
    // the card's points.
    matcher_.knnMatch(descriptors, cards_[c].descriptors, near, 2);
    std::vector<cv::Point2f> from, to;
    // Best distance 30 against second 50 passes (30 < 37.5); 40 against 50 is dropped as
    // ambiguous.
    for (const auto& m : near)
      if (m.size() == 2 && m[0].distance < 0.75f * m[1].distance) {
        from.push_back(cards_[c].points[m[0].trainIdx]);
        to.push_back(keys[m[0].queryIdx].pt);
      }
    if (from.size() < 15) continue;
    std::vector<unsigned char> inliers;
    // Maps card to picture, so the 3 is an error in picture pixels.
    const cv::Mat h = cv::findHomography(from, to, cv::RANSAC, 3, inliers);
    if (h.empty() || cv::countNonZero(inliers) < 15) continue;
    const float w = static_cast<float>(cards_[c].width), ht = static_cast<float>(cards_[c].height);
    // Pixel centres sit on whole coordinates, so a card 200 wide spans -0.5 to 199.5.
    std::vector<cv::Point2f> box{{-0.5f, -0.5f}, {w - 0.5f, -0.5f}, {w - 0.5f, ht - 0.5f}, {-0.5f, ht - 0.5f}}, mapped;
    cv::perspectiveTransform(box, mapped, h);
    found.push_back({c, {mapped[0], mapped[1], mapped[2], mapped[3]}});
  }
  return found;
}

}  // namespace fc::evalset
