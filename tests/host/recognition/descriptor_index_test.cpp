// The descriptor hash index on random descriptors with near copies at known distances.
#include "host/recognition/descriptor_index.h"

#include <gtest/gtest.h>

#include <random>

namespace fc::host {
namespace {

cv::Mat randomDescriptors(int rows, unsigned seed) {
  cv::Mat d(rows, 32, CV_8U);
  std::mt19937 random(seed);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 32; ++c) d.at<uchar>(r, c) = static_cast<uchar>(random());
  return d;
}

// A copy of `row` with its first `bits` bits flipped.
cv::Mat flipped(const cv::Mat& row, int bits) {
  cv::Mat copy = row.clone();
  for (int b = 0; b < bits; ++b) copy.at<uchar>(0, b / 8) ^= static_cast<uchar>(1 << (b % 8));
  return copy;
}

TEST(DescriptorIndex, FindsNearCopiesNearestFirstEachRowOnceAndNothingInAnEmptyIndex) {
  const cv::Mat rows = randomDescriptors(5000, 1);
  // Row 7 and two near copies of it stored at the end; the query is row 7 itself.
  cv::Mat stored;
  cv::vconcat(std::vector<cv::Mat>{rows, flipped(rows.row(7), 3), flipped(rows.row(7), 1)}, stored);
  DescriptorIndex withCopies(stored);
  std::vector<DescriptorIndex::Neighbours> found;
  withCopies.search(rows.row(7), found);
  ASSERT_EQ(found.size(), 1u);
  ASSERT_GE(found[0].count, 3);
  EXPECT_EQ(found[0].at[0].row, 7);
  EXPECT_EQ(found[0].at[0].distance, 0);
  EXPECT_EQ(found[0].at[1].row, 5001);
  EXPECT_EQ(found[0].at[1].distance, 1);
  EXPECT_EQ(found[0].at[2].row, 5000);
  EXPECT_EQ(found[0].at[2].distance, 3);
  for (int k = 3; k < found[0].count; ++k) {
    EXPECT_GE(found[0].at[k].distance, found[0].at[k - 1].distance);
    EXPECT_NE(found[0].at[k].row, 7);
  }
  DescriptorIndex empty{cv::Mat()};
  empty.search(rows.rowRange(0, 3), found);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].count, 0);
}

TEST(DescriptorIndex, FindsMostMatchesAsFarApartAsTheDetectorAcceptsTheSameOnEveryBuild) {
  const cv::Mat rows = randomDescriptors(20000, 2);
  cv::Mat queries;
  for (int q = 0; q < 400; ++q) queries.push_back(flipped(rows.row(q * 50), 30));
  std::vector<DescriptorIndex::Neighbours> first, again;
  DescriptorIndex(rows).search(queries, first);
  DescriptorIndex(rows).search(queries, again);
  int hits = 0;
  for (int q = 0; q < queries.rows; ++q) {
    hits += first[q].count > 0 && first[q].at[0].row == q * 50 && first[q].at[0].distance == 30;
    ASSERT_EQ(first[q].count, again[q].count);
    for (int k = 0; k < first[q].count; ++k) EXPECT_EQ(first[q].at[k].row, again[q].at[k].row);
  }
  // Six tables of 18 bits, each also looked up one bit off, meet about 93 % of such matches.
  EXPECT_GT(hits, queries.rows * 85 / 100);
}

}  // namespace
}  // namespace fc::host
