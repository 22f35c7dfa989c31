// Detection of cards in a picture (card_detector.h). A picture feature counts for a card only
// when its best match is clearly better than the best match elsewhere: at another card, or at
// another spot of the same card (the same spot found at another scale is no rival).
// Limits: matching goes through a locality-sensitive hash index (descriptor_index.h), so a few
// true matches are missed; its tables are drawn from a fixed seed, so every run builds the same
// index. Depends on OpenCV's features2d.
#include "host/recognition/card_detector.h"

#include <algorithm>

namespace fc::host {
namespace {

constexpr float kRatio = 0.8f;
constexpr int kWorstDistance = 80;  // bits of 256
constexpr float kSameSpot = 6;      // card pixels
constexpr int kFewestInliers = 10;
constexpr double kRansacPixels = 4;
// Corners are found generously, then thinned to the budget with a share for every cell of a
// grid, so a page of text beside a card cannot take the card's share.
constexpr int kCandidates = 4000, kBudget = 1500;
constexpr int kNearBudget = 600;  // corners of a second look around where a card was
constexpr int kGridColumns = 8, kGridRows = 6;

// Keeps `budget` of the keypoints: first the strongest of each cell up to an even share, then the
// strongest of the rest.
void spreadOver(std::vector<cv::KeyPoint>& keys, cv::Size picture, int budget) {
  if (static_cast<int>(keys.size()) <= budget) return;
  std::stable_sort(keys.begin(), keys.end(), [](const cv::KeyPoint& a, const cv::KeyPoint& b) { return a.response > b.response; });
  const int share = budget / (kGridColumns * kGridRows);
  std::vector<int> inCell(kGridColumns * kGridRows, 0);
  std::vector<cv::KeyPoint> kept, rest;
  kept.reserve(budget);
  for (const cv::KeyPoint& k : keys) {
    const int cx = std::clamp(static_cast<int>(k.pt.x * kGridColumns / picture.width), 0, kGridColumns - 1);
    const int cy = std::clamp(static_cast<int>(k.pt.y * kGridRows / picture.height), 0, kGridRows - 1);
    if (inCell[cy * kGridColumns + cx]++ < share)
      kept.push_back(k);
    else
      rest.push_back(k);
  }
  for (std::size_t i = 0; i < rest.size() && static_cast<int>(kept.size()) < budget; ++i) kept.push_back(rest[i]);
  keys = std::move(kept);
}

}  // namespace

CardDetector::CardDetector(const std::vector<CardFeatures>& cards)
    : orb_(cv::ORB::create(kCandidates, 1.2f, 8, 31, 0, 2, cv::ORB::HARRIS_SCORE, 31, 20)),
      nearOrb_(cv::ORB::create(kNearBudget, 1.2f, 8, 31, 0, 2, cv::ORB::HARRIS_SCORE, 31, 20)) {
  std::vector<cv::Mat> all;
  for (int c = 0; c < static_cast<int>(cards.size()); ++c) {
    sizes_.emplace_back(cards[c].width, cards[c].height);
    points_.push_back(&cards[c].points);
    for (int p = 0; p < cards[c].descriptors.rows; ++p) sources_.push_back({c, p});
    if (!cards[c].descriptors.empty()) all.push_back(cards[c].descriptors);
  }
  cv::Mat joined;
  if (!all.empty()) cv::vconcat(all, joined);
  index_ = std::make_unique<DescriptorIndex>(joined);
}

std::vector<CardSighting> CardDetector::detect(const cv::Mat& grey, const std::vector<bool>& wanted) {
  if (sources_.empty()) return {};
  std::vector<cv::KeyPoint> keys;
  orb_->detect(grey, keys);
  spreadOver(keys, grey.size(), kBudget);
  return match(grey, keys, wanted);
}

std::vector<CardSighting> CardDetector::detectIn(const cv::Mat& grey, cv::Rect region, const std::vector<bool>& wanted) {
  region &= cv::Rect(0, 0, grey.cols, grey.rows);
  if (sources_.empty() || region.width < 32 || region.height < 32) return {};
  std::vector<cv::KeyPoint> keys;
  nearOrb_->detect(grey(region), keys);
  for (cv::KeyPoint& k : keys) k.pt += cv::Point2f(static_cast<float>(region.x), static_cast<float>(region.y));
  return match(grey, keys, wanted);
}

std::vector<CardSighting> CardDetector::match(const cv::Mat& grey, std::vector<cv::KeyPoint>& keys,
                                              const std::vector<bool>& wanted) {
  std::vector<CardSighting> found;
  cv::Mat descriptors;
  orb_->compute(grey, keys, descriptors);
  if (descriptors.empty()) return found;
  index_->search(descriptors, near_);
  std::vector<CardSighting> byCard(sizes_.size());
  for (std::size_t q = 0; q < near_.size(); ++q) {
    const DescriptorIndex::Neighbours& candidates = near_[q];
    if (candidates.count == 0 || candidates.at[0].distance > kWorstDistance) continue;
    const Source best = sources_[candidates.at[0].row];
    const cv::Point2f bestAt = (*points_[best.card])[best.point];
    int rival = 256;
    for (int k = 1; k < candidates.count; ++k) {
      const Source other = sources_[candidates.at[k].row];
      if (other.card == best.card && cv::norm((*points_[other.card])[other.point] - bestAt) < kSameSpot) continue;
      rival = candidates.at[k].distance;
      break;
    }
    if (candidates.at[0].distance >= kRatio * rival || !wanted[best.card]) continue;
    byCard[best.card].cardPoints.push_back(bestAt);
    byCard[best.card].picturePoints.push_back(keys[q].pt);
  }
  for (int c = 0; c < static_cast<int>(byCard.size()); ++c) {
    CardSighting& s = byCard[c];
    s.card = c;
    if (FitSighting(s, sizes_[c], grey.size(), kRansacPixels, kFewestInliers)) found.push_back(std::move(s));
  }
  return found;
}

}  // namespace fc::host
