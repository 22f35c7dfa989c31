#pragma once
// Near neighbours of binary (ORB) descriptors among many: locality-sensitive hash tables, each
// keyed by a fixed sample of the descriptor's bits, looked up at the query's own key and at the
// keys one bit away. Approximate: a row that differs in sampled bits of every table is missed.
// Its shape suits the rows: many tables of long keys for the rows of many cards, a few of short
// keys for one card's.
#include <array>
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

namespace fc::host {

struct IndexShape {
  static constexpr int kLongestKey = 18;
  int tables = 6;
  int keyBits = kLongestKey;  // 1 to kLongestKey
};

struct DescriptorNeighbour {
  int row = -1;
  int distance = 0;  // bits that differ
};

struct DescriptorNeighbours {
  static constexpr int kNearest = 4;
  std::array<DescriptorNeighbour, kNearest> at;  // nearest first; ties by row
  int count = 0;
};

// `RowNumber`: wide enough for every row's number (16 bits for one card's features).
template <class RowNumber>
class BasicDescriptorIndex {
 public:
  static constexpr int kNearest = DescriptorNeighbours::kNearest;
  static constexpr int kLongestKey = IndexShape::kLongestKey;
  using Shape = IndexShape;
  using Neighbour = DescriptorNeighbour;
  using Neighbours = DescriptorNeighbours;

  // `descriptors`: CV_8U, 32 bytes a row, kept (not copied) by the index. The bits each table
  // samples come from a fixed seed, so the same rows always give the same index.
  explicit BasicDescriptorIndex(const cv::Mat& descriptors, Shape shape = {});

  // The nearest rows found for each row of `queries` (CV_8U, 32 bytes a row).
  void search(const cv::Mat& queries, std::vector<Neighbours>& found);

 private:
  struct Table {
    std::array<std::uint8_t, kLongestKey> bits;  // the descriptor bits of the key, lowest first
    std::vector<RowNumber> starts;  // per key, where its rows begin in `rows`; one past the last key
    std::vector<RowNumber> rows;    // the rows, grouped by key
  };
  using Descriptor = std::array<std::uint64_t, 4>;
  std::uint32_t keyOf(const Table& table, const Descriptor& d) const;
  void measureBucket(const Table& table, std::uint32_t key, const Descriptor& query, Neighbours& found) const;

  Descriptor row(std::uint32_t r) const;

  cv::Mat rows_;  // continuous
  int keyBits_;
  std::vector<Table> tables_;
  std::vector<Descriptor> queries_;  // the last search's, kept to spare allocations
};

using DescriptorIndex = BasicDescriptorIndex<std::uint32_t>;
using CardDescriptorIndex = BasicDescriptorIndex<std::uint16_t>;  // at most 65,535 rows

}  // namespace fc::host
