// The descriptor hash index (descriptor_index.h). Tables are flat arrays (a start per key, rows
// grouped by key), so a lookup is two reads and a scan, with no allocation per query; the search
// goes table by table, so one table's arrays stay in the cache for every query.
// Limits: up to 2^32 - 1 rows (2^16 - 1 with 16-bit row numbers). Depends on OpenCV's core for the descriptor matrices.
#include "host/recognition/descriptor_index.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <random>

#include "host/recognition/descriptor_bits.h"

namespace fc::host {
namespace {

constexpr int kDescriptorBytes = 32;

bool before(const DescriptorNeighbour& a, const DescriptorNeighbour& b) {
  return a.distance != b.distance ? a.distance < b.distance : a.row < b.row;
}

// Keeps `n` among the nearest; a row already kept (met again in another table) is not kept twice.
void keep(DescriptorNeighbours& found, DescriptorNeighbour n) {
  for (int i = 0; i < found.count; ++i)
    if (found.at[i].row == n.row) return;
  int at = found.count;
  if (at == DescriptorNeighbours::kNearest) {
    if (!before(n, found.at[at - 1])) return;
    --at;
  } else {
    ++found.count;
  }
  for (; at > 0 && before(n, found.at[at - 1]); --at) found.at[at] = found.at[at - 1];
  found.at[at] = n;
}

}  // namespace

template <class RowNumber>
BasicDescriptorIndex<RowNumber>::BasicDescriptorIndex(const cv::Mat& descriptors, Shape shape)
    : rows_(descriptors.isContinuous() ? descriptors : descriptors.clone()),
      keyBits_(std::clamp(shape.keyBits, 1, kLongestKey)) {
  CV_Assert(rows_.empty() || (rows_.type() == CV_8U && rows_.cols == kDescriptorBytes));
  const auto count = static_cast<std::size_t>(rows_.rows);
  CV_Assert(count < std::numeric_limits<RowNumber>::max());
  std::mt19937 random(0x5eed);
  for (int t = 0; t < shape.tables; ++t) {
    Table table;
    std::array<std::uint8_t, 256> order;
    std::iota(order.begin(), order.end(), 0);
    for (int i = 0; i < keyBits_; ++i) {
      std::swap(order[i], order[i + random() % (256 - i)]);
      table.bits[i] = order[i];
    }
    table.starts.assign((std::size_t{1} << keyBits_) + 1, 0);
    std::vector<std::uint32_t> keys(count);
    for (std::size_t r = 0; r < count; ++r)
      ++table.starts[(keys[r] = keyOf(table, row(static_cast<std::uint32_t>(r)))) + 1];
    std::partial_sum(table.starts.begin(), table.starts.end(), table.starts.begin());
    table.rows.resize(count);
    std::vector<RowNumber> next(table.starts.begin(), table.starts.end() - 1);
    for (std::size_t r = 0; r < count; ++r) table.rows[next[keys[r]]++] = static_cast<RowNumber>(r);
    tables_.push_back(std::move(table));
  }
}

template <class RowNumber>
typename BasicDescriptorIndex<RowNumber>::Descriptor BasicDescriptorIndex<RowNumber>::row(std::uint32_t r) const {
  Descriptor d;
  std::memcpy(d.data(), rows_.ptr(static_cast<int>(r)), kDescriptorBytes);
  return d;
}

template <class RowNumber>
std::uint32_t BasicDescriptorIndex<RowNumber>::keyOf(const Table& table, const Descriptor& d) const {
  std::uint32_t key = 0;
  for (int i = 0; i < keyBits_; ++i)
    key |= static_cast<std::uint32_t>((d[table.bits[i] >> 6] >> (table.bits[i] & 63)) & 1) << i;
  return key;
}

template <class RowNumber>
void BasicDescriptorIndex<RowNumber>::search(const cv::Mat& queries, std::vector<Neighbours>& found) {
  CV_Assert(queries.empty() || (queries.type() == CV_8U && queries.cols == kDescriptorBytes));
  found.assign(queries.rows, {});
  queries_.resize(queries.rows);
  for (int q = 0; q < queries.rows; ++q) std::memcpy(queries_[q].data(), queries.ptr(q), kDescriptorBytes);
  for (const Table& table : tables_)
    for (std::size_t q = 0; q < queries_.size(); ++q) {
      const std::uint32_t key = keyOf(table, queries_[q]);
      measureBucket(table, key, queries_[q], found[q]);
      for (int b = 0; b < keyBits_; ++b) measureBucket(table, key ^ (1u << b), queries_[q], found[q]);
    }
}

template <class RowNumber>
void BasicDescriptorIndex<RowNumber>::measureBucket(const Table& table, std::uint32_t key, const Descriptor& query,
                                    Neighbours& found) const {
  for (std::uint32_t i = table.starts[key]; i < table.starts[key + 1]; ++i) {
    const std::uint32_t r = table.rows[i];
    keep(found, {static_cast<int>(r), DescriptorBitsApart(query.data(), row(r).data())});
  }
}

template class BasicDescriptorIndex<std::uint16_t>;
template class BasicDescriptorIndex<std::uint32_t>;

}  // namespace fc::host
