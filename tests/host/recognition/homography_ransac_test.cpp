// RANSAC of homographies: the pairs of one tilted view among chance pairs are told apart and the
// view recovered; pairs that agree with no view, too few pairs and pairs on one line give no model
// that many agree with.
#include "host/recognition/homography_ransac.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <opencv2/core.hpp>

namespace fc::host {
namespace {

cv::Point2f mapped(const cv::Matx33d& h, cv::Point2f p) {
  const cv::Vec3d v = h * cv::Vec3d(p.x, p.y, 1);
  return {static_cast<float>(v[0] / v[2]), static_cast<float>(v[1] / v[2])};
}

// A card of 400 x 300 seen tilted and turned, about 200 px wide in a 640 x 480 picture.
const cv::Matx33d kView(0.42, 0.08, 180, -0.05, 0.38, 140, 0.0004, -0.0002, 1);

struct Pairs {
  std::vector<cv::Point2f> from, to;
  std::vector<bool> agree;  // the truth
};

Pairs mixed(int agreeing, int chance, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> x(0, 400), y(0, 300), px(0, 640), py(0, 480), jitter(-1, 1);
  std::vector<bool> agree(agreeing + chance, false);
  std::fill_n(agree.begin(), agreeing, true);
  std::shuffle(agree.begin(), agree.end(), random);  // the true pairs anywhere among the others
  Pairs p;
  for (const bool agrees : agree) {
    const cv::Point2f from(x(random), y(random));
    p.from.push_back(from);
    p.to.push_back(agrees ? mapped(kView, from) + cv::Point2f(jitter(random), jitter(random)) : cv::Point2f(px(random), py(random)));
    p.agree.push_back(agrees);
  }
  return p;
}

TEST(RansacHomography, FindsTheViewThatTheTruePairsShareAmongChanceOnes) {
  const struct {
    int agreeing, chance;
  } cases[] = {{40, 0}, {30, 30}, {20, 40}};
  for (const auto& c : cases) {
    const Pairs p = mixed(c.agreeing, c.chance, 7);
    std::vector<unsigned char> agrees;
    const auto h = RansacHomography(p.from, p.to, {}, agrees);
    ASSERT_TRUE(h) << c.agreeing << " of " << c.agreeing + c.chance;
    int right = 0, wrong = 0;  // pairs taken that are true, and that are not
    for (std::size_t i = 0; i < agrees.size(); ++i)
      if (agrees[i]) ++(p.agree[i] ? right : wrong);
    EXPECT_GE(right, c.agreeing - 1) << c.agreeing << " of " << c.agreeing + c.chance;
    EXPECT_LE(wrong, 1) << c.agreeing << " of " << c.agreeing + c.chance;
    for (cv::Point2f corner : {cv::Point2f(0, 0), cv::Point2f(400, 0), cv::Point2f(400, 300), cv::Point2f(0, 300)})
      EXPECT_LT(cv::norm(mapped(*h, corner) - mapped(kView, corner)), 3.0) << c.agreeing << " of " << c.agreeing + c.chance;
  }
}

TEST(RansacHomography, ChanceDegenerateAndTooFewPairsGiveNoWellSupportedModel) {
  std::vector<unsigned char> agrees;
  const Pairs chance = mixed(0, 80, 11);
  RansacHomography(chance.from, chance.to, {}, agrees);
  EXPECT_LT(std::count(agrees.begin(), agrees.end(), 1), 8) << "chance pairs";
  std::vector<cv::Point2f> line, lineTo;
  for (int i = 0; i < 20; ++i) {
    line.emplace_back(10.0f * i, 5.0f * i);
    lineTo.push_back(mapped(kView, line.back()));
  }
  EXPECT_FALSE(RansacHomography(line, lineTo, {}, agrees)) << "pairs on one line";
  EXPECT_EQ(std::count(agrees.begin(), agrees.end(), 1), 0);
  const std::vector<cv::Point2f> three{{0, 0}, {100, 0}, {0, 100}};
  EXPECT_FALSE(RansacHomography(three, three, {}, agrees)) << "three pairs";
}

TEST(RansacHomography, AMirroredViewIsNotTaken) {
  Pairs p = mixed(40, 0, 3);
  for (cv::Point2f& q : p.to) q.x = 640 - q.x;
  std::vector<unsigned char> agrees;
  RansacHomography(p.from, p.to, {}, agrees);
  EXPECT_EQ(std::count(agrees.begin(), agrees.end(), 1), 0);
}

}  // namespace
}  // namespace fc::host
