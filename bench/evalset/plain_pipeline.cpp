// The plain peers (plain_pipeline.h). Depends on OpenCV's features2d, calib3d and video.
#include "evalset/plain_pipeline.h"

#include <algorithm>

#include <opencv2/calib3d.hpp>
#include <opencv2/video/tracking.hpp>

namespace fc::evalset {
namespace {

// Finds known cards in a grey picture, either by matching ORB descriptors or by moving earlier
// matches along with optical flow. Both ways yield Followed lists of paired card and picture
// points, which fit turns into corners. The survivors and a copy of the picture are kept for the
// next call, so a following pipeline needs the pictures of one sequence in order.
constexpr int kFeatures = 1000;
constexpr float kRatio = 0.75f;
constexpr int kFewestInliers = 15;
constexpr double kRansacPixels = 3;
constexpr int kDetectEvery = 5;

}  // namespace

// Point i must stay paired with descriptor row i, because detect uses a match's trainIdx to look
// up the point. A card's position in `cards` is the number reported for it.
PlainPipeline::PlainPipeline(const std::vector<cv::Mat>& cards, bool follow)
    : follow_(follow), orb_(cv::ORB::create(kFeatures)) {
  for (const cv::Mat& image : cards) {
    Card card{image.size(), {}, {}};
    std::vector<cv::KeyPoint> keys;
    orb_->detectAndCompute(image, cv::noArray(), keys, card.descriptors);
    for (const cv::KeyPoint& k : keys) card.points.push_back(k.pt);
    cards_.push_back(std::move(card));
  }
}

// On failure `f` and `out` are left as they were. On success `f` shrinks to the inliers, so the
// next flow starts only from points that agreed with the homography.
bool PlainPipeline::fit(Followed& f, const Card& card, PlainSighting& out) {
  if (static_cast<int>(f.cardPoints.size()) < kFewestInliers) return false;
  std::vector<unsigned char> inliers;
  const cv::Mat h = cv::findHomography(f.cardPoints, f.picturePoints, cv::RANSAC, kRansacPixels, inliers);
  if (h.empty() || cv::countNonZero(inliers) < kFewestInliers) return false;
  Followed kept{f.card, {}, {}};
  for (std::size_t i = 0; i < inliers.size(); ++i)
    if (inliers[i]) {
      kept.cardPoints.push_back(f.cardPoints[i]);
      kept.picturePoints.push_back(f.picturePoints[i]);
    }
  f = std::move(kept);
  const float w = static_cast<float>(card.size.width), ht = static_cast<float>(card.size.height);
  // Pixel centres lie on whole numbers, so the outer edges are half a pixel out: a 400 wide card
  // spans -0.5 to 399.5.
  std::vector<cv::Point2f> box{{-0.5f, -0.5f}, {w - 0.5f, -0.5f}, {w - 0.5f, ht - 0.5f}, {-0.5f, ht - 0.5f}}, mapped;
  cv::perspectiveTransform(box, mapped, h);
  out = {f.card, {mapped[0], mapped[1], mapped[2], mapped[3]}};
  return true;
}

void PlainPipeline::detect(const cv::Mat& grey, std::vector<Followed>& into) {
  std::vector<cv::KeyPoint> keys;
  cv::Mat descriptors;
  orb_->detectAndCompute(grey, cv::noArray(), keys, descriptors);
  if (descriptors.empty()) return;
  for (int c = 0; c < static_cast<int>(cards_.size()); ++c) {
    if (cards_[c].descriptors.rows < 2) continue;
    // A card still being followed is skipped, which keeps it from being reported twice.
    if (std::any_of(into.begin(), into.end(), [&](const Followed& f) { return f.card == c; })) continue;
    std::vector<std::vector<cv::DMatch>> near;
    matcher_.knnMatch(descriptors, cards_[c].descriptors, near, 2);
    Followed f{c, {}, {}};
    // The best match must clearly beat the second: distances 30 and 50 pass (30 < 37.5), 40 and 50
    // do not.
    for (const auto& m : near)
      if (m.size() == 2 && m[0].distance < kRatio * m[1].distance) {
        f.cardPoints.push_back(cards_[c].points[m[0].trainIdx]);
        f.picturePoints.push_back(keys[m[0].queryIdx].pt);
      }
    into.push_back(std::move(f));
  }
}

void PlainPipeline::followAll(const cv::Mat& grey) {
  for (Followed& f : followed_) {
    std::vector<cv::Point2f> moved;
    std::vector<unsigned char> status;
    std::vector<float> error;
    cv::calcOpticalFlowPyrLK(previous_, grey, f.picturePoints, moved, status, error);
    Followed next{f.card, {}, {}};
    for (std::size_t i = 0; i < moved.size(); ++i)
      if (status[i]) {
        next.cardPoints.push_back(f.cardPoints[i]);
        next.picturePoints.push_back(moved[i]);
      }
    f = std::move(next);
  }
}

std::vector<PlainSighting> PlainPipeline::process(const cv::Mat& grey) {
  std::vector<Followed> candidates;
  // Flow needs two pictures of equal size; after a size change the candidates stay empty, which
  // forces detection.
  if (follow_ && !previous_.empty() && previous_.size() == grey.size()) {
    followAll(grey);
    candidates = std::move(followed_);
  }
  // Checked before the erase below, which would hide the loss.
  const bool lostSome = std::any_of(candidates.begin(), candidates.end(),
                                    [](const Followed& f) { return static_cast<int>(f.cardPoints.size()) < kFewestInliers; });
  detected_ = !follow_ || candidates.empty() || lostSome || pictures_ % kDetectEvery == 0;
  candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                  [](const Followed& f) { return static_cast<int>(f.cardPoints.size()) < kFewestInliers; }),
                   candidates.end());
  if (detected_) detect(grey, candidates);
  std::vector<PlainSighting> found;
  followed_.clear();
  for (Followed& f : candidates) {
    PlainSighting s;
    // A card that fails here is no longer followed. If others remain, it may wait for the next
    // fifth picture to be detected again.
    if (!fit(f, cards_[f.card], s)) continue;
    found.push_back(s);
    followed_.push_back(std::move(f));
  }
  std::sort(found.begin(), found.end(), [](const PlainSighting& a, const PlainSighting& b) { return a.card < b.card; });
  // A plain assignment would share pixels with the caller's picture, which may be overwritten
  // before the next call.
  previous_ = grey.clone();
  ++pictures_;
  return found;
}

}  // namespace fc::evalset
