#pragma once
// A vocabulary of binary (ORB) features for ranking many cards: a two-level tree of centres
// (each the bitwise majority of the features it stands for) over a sample of every card's
// features, and per leaf its features' descriptors and cards side by side. A query walks down to
// the few leaves nearest it and measures only their features, reading each leaf in one sweep, so
// a look-up costs a few hundred nanoseconds however many cards there are and misses the cache
// only a handful of times. Approximate: a feature whose nearest sits in a leaf not walked to is
// missed. The tree is drawn from its features in a fixed way, so the same features always give
// the same vocabulary.
#include <array>
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

namespace fc::host {

class FeatureVocabulary {
 public:
  // Every `every`-th row of each card's `descriptors` (CV_8U, 32 bytes a row; copied), the
  // cards numbered in order.
  FeatureVocabulary(const std::vector<const cv::Mat*>& descriptors, int every);

  struct Nearest {
    int card = -1;        // of the nearest feature found; -1: none
    int distance = 256;   // bits that differ
    int rival = 256;      // the nearest found of another card
  };
  // `query`: one 32-byte descriptor.
  Nearest nearest(const std::uint8_t* query) const;

  static constexpr int kBranches = 64, kLeaves = 128;  // children of the root, and of each of them

 private:
  using Descriptor = std::array<std::uint64_t, 4>;

  std::vector<Descriptor> centres_;       // the root's children, then each one's children in turn
  std::vector<std::uint32_t> leafStart_;  // per leaf, where its features begin; one past the last leaf
  std::vector<Descriptor> features_;      // grouped by leaf
  std::vector<std::uint32_t> cards_;      // the card of each feature, in the same order
};

}  // namespace fc::host
