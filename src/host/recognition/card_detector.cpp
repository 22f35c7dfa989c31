// Detection of cards in a picture (card_detector.h). In the ranking, a picture feature points to a
// card when its nearest sample is clearly nearer than the nearest of another card. In the
// matching, a picture feature counts for a card when its best match there is clearly better than
// the best at another spot of the same card (the same spot found at another scale is no rival);
// cards are not rivals here, since with many cards some other card always has a near feature.
// Limits: lookups go through locality-sensitive hash indexes (descriptor_index.h), so a few true
// matches are missed; their tables are drawn from a fixed seed, so every run builds the same
// indexes. A card the ranking misses in one picture is looked for in the next. Depends on
// OpenCV's features2d.
#include "host/recognition/card_detector.h"

#include <algorithm>
#include <bit>
#include <numeric>

namespace fc::host {
namespace {

constexpr float kRatio = 0.8f;
constexpr int kWorstDistance = 80;  // bits of 256
constexpr float kSameSpot = 6;      // card pixels
constexpr int kFewestInliers = 10;
constexpr double kRansacPixels = 4;
// Corners are found generously, then thinned to the budget with a share for every cell of a
// grid, so a page of text beside a card cannot take the card's share.
constexpr int kCandidateCorners = 4000, kBudget = 1500;
constexpr int kNearBudget = 600;  // corners of a second look around where a card was
constexpr int kGridColumns = 8, kGridRows = 6;
// Corners are taken as near the picture's edge as half a descriptor's patch (ORB frames the
// picture by its mirror image for the rest): a card half out of the picture has its features there.
constexpr int kPictureEdge = 16;
// Ranking: a sample of each card's features stands for it, every few so the sample holds at most
// kRankingSample (card_detector.h); every picture feature votes (a card of 3 % of the picture has
// only a few dozen, often the weakest); the kCandidates cards with the most votes (at least
// kLeastVotes) are matched in full. With no more
// wanted cards than that, all are matched.
constexpr int kCandidates = 5, kLeastVotes = 3;
constexpr int kWeakestShare = 8;  // a candidate has at least an eighth of the best one's votes and matches
constexpr float kRankingRatio = 0.8f;
// A vote is a near match: among many cards some sample is always within kWorstDistance by chance.
constexpr int kFarthestVote = 56;
constexpr int kCardTables = 4;

// One card's index: short keys, about a row a bucket.
DescriptorIndex::Shape cardShape(int rows) {
  return {kCardTables, std::clamp(static_cast<int>(std::bit_width(static_cast<unsigned>(std::max(rows, 1)))) - 1, 6,
                                  DescriptorIndex::kLongestKey)};
}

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

CardDetector::CardDetector(const std::vector<CardFeatures>& cards, int mostUnranked)
    : orb_(cv::ORB::create(kCandidateCorners, 1.2f, 8, kPictureEdge, 0, 2, cv::ORB::HARRIS_SCORE, 31, 20)),
      nearOrb_(cv::ORB::create(kNearBudget, 1.2f, 8, kPictureEdge, 0, 2, cv::ORB::HARRIS_SCORE, 31, 20)) {
  int rows = 0;
  for (const CardFeatures& card : cards) rows += card.descriptors.rows;
  ranked_ = rows > mostUnranked;
  std::vector<const cv::Mat*> descriptors;
  std::vector<cv::Mat> all;
  for (int c = 0; c < static_cast<int>(cards.size()); ++c) {
    sizes_.emplace_back(cards[c].width, cards[c].height);
    points_.push_back(&cards[c].points);
    descriptors.push_back(&cards[c].descriptors);
    if (ranked_) {
      cardIndex_.push_back(std::make_unique<CardDescriptorIndex>(cards[c].descriptors, cardShape(cards[c].descriptors.rows)));
      continue;
    }
    if (!cards[c].descriptors.empty()) all.push_back(cards[c].descriptors);
    for (int p = 0; p < cards[c].descriptors.rows; ++p) {
      rowCard_.push_back(c);
      rowPoint_.push_back(p);
    }
  }
  anyFeatures_ = rows > 0;
  if (ranked_) {
    vocabulary_ = std::make_unique<FeatureVocabulary>(descriptors, rows / kRankingSample + 1);
    return;
  }
  cv::Mat joined;
  if (!all.empty()) cv::vconcat(all, joined);
  allIndex_ = std::make_unique<DescriptorIndex>(joined);
}

std::vector<CardSighting> CardDetector::detect(const cv::Mat& grey, const std::vector<bool>& wanted) {
  if (!anyFeatures_) return {};
  std::vector<cv::KeyPoint> keys;
  orb_->detect(grey, keys);
  spreadOver(keys, grey.size(), kBudget);
  cv::Mat descriptors;
  orb_->compute(grey, keys, descriptors);
  if (descriptors.empty()) return {};
  return ranked_ ? match(grey, keys, descriptors, rank(descriptors, wanted)) : matchAll(grey, keys, descriptors, wanted);
}

std::vector<CardSighting> CardDetector::detectIn(const cv::Mat& grey, cv::Rect region, const std::vector<bool>& wanted) {
  region &= cv::Rect(0, 0, grey.cols, grey.rows);
  if (!anyFeatures_ || region.width < 32 || region.height < 32) return {};
  std::vector<cv::KeyPoint> keys;
  nearOrb_->detect(grey(region), keys);
  for (cv::KeyPoint& k : keys) k.pt += cv::Point2f(static_cast<float>(region.x), static_cast<float>(region.y));
  cv::Mat descriptors;
  orb_->compute(grey, keys, descriptors);
  if (descriptors.empty()) return {};
  if (!ranked_) return matchAll(grey, keys, descriptors, wanted);
  std::vector<int> cards;
  for (int c = 0; c < static_cast<int>(wanted.size()); ++c)
    if (wanted[c]) cards.push_back(c);
  return match(grey, keys, descriptors, cards);
}

std::vector<int> CardDetector::rank(const cv::Mat& descriptors, const std::vector<bool>& wanted) {
  std::vector<int> cards;
  for (int c = 0; c < static_cast<int>(wanted.size()); ++c)
    if (wanted[c]) cards.push_back(c);
  if (static_cast<int>(cards.size()) <= kCandidates) return cards;
  std::vector<int> votes(wanted.size(), 0);
  for (int v = 0; v < descriptors.rows; ++v) {
    const FeatureVocabulary::Nearest n = vocabulary_->nearest(descriptors.ptr(v));
    if (n.card >= 0 && n.distance <= kFarthestVote && n.distance < kRankingRatio * n.rival) ++votes[n.card];
  }
  std::erase_if(cards, [&](int c) { return votes[c] < kLeastVotes; });
  std::stable_sort(cards.begin(), cards.end(), [&](int a, int b) { return votes[a] > votes[b]; });
  if (static_cast<int>(cards.size()) > kCandidates) cards.resize(kCandidates);
  return cards;
}

void CardDetector::matchCard(int card, const cv::Mat& descriptors, std::vector<Match>& matches) {
  cardIndex_[card]->search(descriptors, near_);
  const std::vector<cv::Point2f>& points = *points_[card];
  for (std::size_t q = 0; q < near_.size(); ++q) {
    const DescriptorIndex::Neighbours& candidates = near_[q];
    if (candidates.count == 0 || candidates.at[0].distance > kWorstDistance) continue;
    const int nearest = candidates.at[0].distance;
    Match& m = matches[q];
    if (m.card >= 0 && m.distance <= nearest) {  // nearer at another card: this one is its rival
      m.rival = std::min(m.rival, nearest);
      continue;
    }
    const cv::Point2f at = points[candidates.at[0].row];
    int rival = m.card >= 0 ? m.distance : 256;
    for (int k = 1; k < candidates.count; ++k)
      if (cv::norm(points[candidates.at[k].row] - at) >= kSameSpot) {
        rival = std::min(rival, candidates.at[k].distance);
        break;
      }
    m = {card, nearest, rival, at};
  }
}

std::vector<CardSighting> CardDetector::match(const cv::Mat& grey, const std::vector<cv::KeyPoint>& keys,
                                              const cv::Mat& descriptors, const std::vector<int>& cards) {
  std::vector<Match> matches(keys.size());
  for (int c : cards) matchCard(c, descriptors, matches);
  return fit(grey, keys, matches, cards, true);
}

std::vector<CardSighting> CardDetector::matchAll(const cv::Mat& grey, const std::vector<cv::KeyPoint>& keys,
                                                 const cv::Mat& descriptors, const std::vector<bool>& wanted) {
  allIndex_->search(descriptors, near_);
  std::vector<Match> matches(keys.size());
  for (std::size_t q = 0; q < near_.size(); ++q) {
    const DescriptorIndex::Neighbours& candidates = near_[q];
    if (candidates.count == 0 || candidates.at[0].distance > kWorstDistance) continue;
    const int card = rowCard_[candidates.at[0].row];
    if (!wanted[card]) continue;
    const cv::Point2f at = (*points_[card])[rowPoint_[candidates.at[0].row]];
    int rival = 256;
    for (int k = 1; k < candidates.count; ++k) {
      const int other = candidates.at[k].row;
      if (rowCard_[other] == card && cv::norm((*points_[card])[rowPoint_[other]] - at) < kSameSpot) continue;
      rival = candidates.at[k].distance;
      break;
    }
    matches[q] = {card, candidates.at[0].distance, rival, at};
  }
  std::vector<int> cards;
  for (int c = 0; c < static_cast<int>(wanted.size()); ++c)
    if (wanted[c]) cards.push_back(c);
  return fit(grey, keys, matches, cards, false);
}

std::vector<CardSighting> CardDetector::fit(const cv::Mat& grey, const std::vector<cv::KeyPoint>& keys,
                                            const std::vector<Match>& matches, const std::vector<int>& cards,
                                            bool dropWeak) {
  std::vector<CardSighting> byCard(sizes_.size());
  for (std::size_t q = 0; q < matches.size(); ++q)
    if (matches[q].card >= 0 && matches[q].distance < kRatio * matches[q].rival) {
      byCard[matches[q].card].cardPoints.push_back(matches[q].at);
      byCard[matches[q].card].picturePoints.push_back(keys[q].pt);
    }
  // Among ranked candidates, one with far fewer matches than the best has only chance ones.
  std::size_t most = 0;
  for (int c : cards) most = std::max(most, byCard[c].cardPoints.size());
  std::vector<CardSighting> found;
  for (int c : cards) {
    CardSighting& s = byCard[c];
    s.card = c;
    if (dropWeak && s.cardPoints.size() * kWeakestShare < most) continue;
    if (FitSighting(s, sizes_[c], grey.size(), kRansacPixels, kFewestInliers)) found.push_back(std::move(s));
  }
  return found;
}

}  // namespace fc::host
