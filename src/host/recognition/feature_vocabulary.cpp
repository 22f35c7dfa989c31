// The feature vocabulary (feature_vocabulary.h). Centres are found by a few rounds of k-majority
// (k-means for bits) on an even sample of the features they are to stand for, then every feature
// goes to its nearest centre; a centre left without features keeps its starting feature.
// Limits: up to 2^32 - 1 features. Depends on OpenCV's core for the descriptor matrices.
#include "host/recognition/feature_vocabulary.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "host/recognition/descriptor_bits.h"

namespace fc::host {
namespace {

using Descriptor = std::array<std::uint64_t, 4>;
constexpr int kBranches = FeatureVocabulary::kBranches, kLeaves = FeatureVocabulary::kLeaves;
// At most this many features, evenly taken, find the root's centres, and each branch's.
constexpr int kRootTraining = 8192, kBranchTraining = 1024;
constexpr int kClusterRounds = 3;
// A query walks to the nearest few branches, and in each to as many of its nearest leaves.
constexpr int kWalked = 2;

int bitsApart(const Descriptor& a, const Descriptor& b) { return BitsApart(a.data(), b.data()); }

Descriptor load(const std::uint8_t* row) {
  Descriptor d;
  std::memcpy(d.data(), row, sizeof d);
  return d;
}

FC_POPCOUNT_CLONES int nearestOf(const Descriptor* centres, int count, const Descriptor& d) {
  int best = 0, bestDistance = 257;
  for (int c = 0; c < count; ++c)
    if (const int distance = bitsApart(centres[c], d); distance < bestDistance) {
      best = c;
      bestDistance = distance;
    }
  return best;
}

// The kWalked nearest of the `all` `centres` to `query`, nearest first. Not a template: clang
// builds no processor-specific clones of one.
FC_POPCOUNT_CLONES std::array<int, kWalked> nearestCentres(const Descriptor* centres, int all, const Descriptor& query) {
  std::array<int, kWalked> found{}, distance;
  distance.fill(257);
  for (int c = 0; c < all; ++c) {
    int d = bitsApart(centres[c], query), at = c;
    for (int k = 0; k < kWalked; ++k)
      if (d < distance[k]) {
        std::swap(d, distance[k]);
        std::swap(at, found[k]);
      }
  }
  return found;
}

// `count` centres for `members` of `rows`, written to `centres`.
void cluster(const std::vector<const std::uint8_t*>& rows, const std::vector<std::uint32_t>& members, Descriptor* centres,
             int count, int mostTraining) {
  std::vector<Descriptor> training;
  const std::size_t every = members.size() / mostTraining + 1;
  for (std::size_t i = 0; i < members.size(); i += every) training.push_back(load(rows[members[i]]));
  for (int c = 0; c < count; ++c) centres[c] = training.empty() ? Descriptor{} : training[c * training.size() / count];
  std::vector<int> bitCounts(count * 256), memberCounts(count);
  for (int round = 0; round < kClusterRounds; ++round) {
    std::fill(bitCounts.begin(), bitCounts.end(), 0);
    std::fill(memberCounts.begin(), memberCounts.end(), 0);
    for (const Descriptor& f : training) {
      const int c = nearestOf(centres, count, f);
      ++memberCounts[c];
      int* bits = &bitCounts[c * 256];
      for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 64; ++b) bits[w * 64 + b] += static_cast<int>((f[w] >> b) & 1);
    }
    for (int c = 0; c < count; ++c) {
      if (memberCounts[c] == 0) continue;
      Descriptor majority{};
      for (int b = 0; b < 256; ++b)
        if (2 * bitCounts[c * 256 + b] > memberCounts[c]) majority[b >> 6] |= std::uint64_t{1} << (b & 63);
      centres[c] = majority;
    }
  }
}

// Takes the features `from` to `to` into `n`, the nearest and the nearest of another card.
FC_POPCOUNT_CLONES void scan(const Descriptor* features, const std::uint32_t* cards, std::uint32_t from, std::uint32_t to,
                             const Descriptor& query, FeatureVocabulary::Nearest& n) {
  for (std::uint32_t f = from; f < to; ++f) {
    const int d = bitsApart(features[f], query), card = cards[f];
    if (card == n.card) {
      n.distance = std::min(n.distance, d);
    } else if (d < n.distance) {  // a new nearest: the old one is now the nearest of another card
      n = {card, d, n.distance};
    } else {
      n.rival = std::min(n.rival, d);
    }
  }
}

}  // namespace

FeatureVocabulary::FeatureVocabulary(const std::vector<const cv::Mat*>& descriptors, int every) {
  CV_Assert(every >= 1);
  std::vector<const std::uint8_t*> rows;
  std::vector<std::uint32_t> cardOf;
  for (std::size_t c = 0; c < descriptors.size(); ++c) {
    const cv::Mat& m = *descriptors[c];
    CV_Assert(m.empty() || (m.type() == CV_8U && m.cols == 32));
    for (int r = 0; r < m.rows; r += every) {
      rows.push_back(m.ptr(r));
      cardOf.push_back(static_cast<std::uint32_t>(c));
    }
  }
  centres_.resize(kBranches + kBranches * kLeaves);
  std::vector<std::uint32_t> members(rows.size());
  std::iota(members.begin(), members.end(), 0);
  cluster(rows, members, centres_.data(), kBranches, kRootTraining);
  std::vector<std::vector<std::uint32_t>> inBranch(kBranches);
  for (std::uint32_t f : members) inBranch[nearestOf(centres_.data(), kBranches, load(rows[f]))].push_back(f);
  members = {};
  std::vector<std::uint32_t> leafOf(rows.size());
  for (int b = 0; b < kBranches; ++b) {
    Descriptor* children = centres_.data() + kBranches + kLeaves * b;
    cluster(rows, inBranch[b], children, kLeaves, kBranchTraining);
    if (inBranch[b].empty()) std::fill(children, children + kLeaves, centres_[b]);
    for (std::uint32_t f : inBranch[b]) leafOf[f] = b * kLeaves + nearestOf(children, kLeaves, load(rows[f]));
    inBranch[b] = {};
  }
  // Each leaf's features, leaf after leaf.
  leafStart_.assign(kBranches * kLeaves + 1, 0);
  for (std::uint32_t leaf : leafOf) ++leafStart_[leaf + 1];
  std::partial_sum(leafStart_.begin(), leafStart_.end(), leafStart_.begin());
  std::vector<std::uint32_t> next(leafStart_.begin(), leafStart_.end() - 1);
  features_.resize(rows.size());
  cards_.resize(rows.size());
  for (std::size_t f = 0; f < rows.size(); ++f) {
    const std::uint32_t at = next[leafOf[f]]++;
    features_[at] = load(rows[f]);
    cards_[at] = cardOf[f];
  }
}

FeatureVocabulary::Nearest FeatureVocabulary::nearest(const std::uint8_t* query) const {
  const Descriptor q = load(query);
  Nearest n;
  for (int b : nearestCentres(centres_.data(), kBranches, q))
    for (int l : nearestCentres(centres_.data() + kBranches + kLeaves * b, kLeaves, q)) {
      const int leaf = b * kLeaves + l;
      scan(features_.data(), cards_.data(), leafStart_[leaf], leafStart_[leaf + 1], q, n);
    }
  return n;
}

}  // namespace fc::host
