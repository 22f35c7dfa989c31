// RANSAC for homographies (homography_ransac.h). The number of rounds shrinks as a better model
// is found, as in OpenCV's own: enough that a sample of four agreeing pairs would have been
// drawn with the asked confidence. Counting a model's agreeing pairs stops as soon as it can no
// longer beat the best. A new best model is refitted over the pairs that agree with it, a few
// times while more agree: four pairs a pixel off give a model that strays over the card, and
// the refit takes in the true pairs it missed. Depends on OpenCV's calib3d for the refit.
#include "host/recognition/homography_ransac.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

#include <opencv2/calib3d.hpp>

namespace fc::host {
namespace {

using Quad = std::array<cv::Point2d, 4>;

// Twice the signed area of the triangle a b c.
double turn(const cv::Point2d& a, const cv::Point2d& b, const cv::Point2d& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// The map from the unit square's corners (0,0), (1,0), (1,1), (0,1) to the quad's, in closed form.
cv::Matx33d fromUnitSquare(const Quad& q) {
  const double sx = q[0].x - q[1].x + q[2].x - q[3].x, sy = q[0].y - q[1].y + q[2].y - q[3].y;
  const double dx1 = q[1].x - q[2].x, dx2 = q[3].x - q[2].x, dy1 = q[1].y - q[2].y, dy2 = q[3].y - q[2].y;
  const double den = dx1 * dy2 - dx2 * dy1;
  const double g = (sx * dy2 - dx2 * sy) / den, h = (dx1 * sy - sx * dy1) / den;
  return {q[1].x - q[0].x + g * q[1].x, q[3].x - q[0].x + h * q[3].x, q[0].x,
          q[1].y - q[0].y + g * q[1].y, q[3].y - q[0].y + h * q[3].y, q[0].y,
          g,                            h,                            1};
}

// The adjugate: the inverse up to scale, which is all a homography needs.
cv::Matx33d adjugate(const cv::Matx33d& m) {
  return {m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1), m(0, 2) * m(2, 1) - m(0, 1) * m(2, 2), m(0, 1) * m(1, 2) - m(0, 2) * m(1, 1),
          m(1, 2) * m(2, 0) - m(1, 0) * m(2, 2), m(0, 0) * m(2, 2) - m(0, 2) * m(2, 0), m(0, 2) * m(1, 0) - m(0, 0) * m(1, 2),
          m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0), m(0, 1) * m(2, 0) - m(0, 0) * m(2, 1), m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0)};
}

// A sample is tried when no three of its points lie nearly on a line in either set and every
// three turn the same way in both (a card seen from the front keeps its order).
bool usable(const Quad& a, const Quad& b) {
  static constexpr int kTriples[4][3] = {{0, 1, 2}, {1, 2, 3}, {2, 3, 0}, {3, 0, 1}};
  for (const auto& t : kTriples) {
    const double ta = turn(a[t[0]], a[t[1]], a[t[2]]), tb = turn(b[t[0]], b[t[1]], b[t[2]]);
    if (std::abs(ta) < 1 || std::abs(tb) < 1 || (ta > 0) != (tb > 0)) return false;
  }
  return true;
}

bool agreesWith(const cv::Matx33d& h, const cv::Point2f& from, const cv::Point2f& to, double threshold2) {
  const double w = h(2, 0) * from.x + h(2, 1) * from.y + h(2, 2);
  if (w <= 0) return false;  // behind the camera
  const double dx = (h(0, 0) * from.x + h(0, 1) * from.y + h(0, 2)) / w - to.x;
  const double dy = (h(1, 0) * from.x + h(1, 1) * from.y + h(1, 2)) / w - to.y;
  return dx * dx + dy * dy <= threshold2;
}

// Pairs that agree with `h`, or fewer than `toBeat` once it cannot reach that.
int countAgreeing(const cv::Matx33d& h, const std::vector<cv::Point2f>& from, const std::vector<cv::Point2f>& to,
                  double threshold2, int toBeat) {
  const int n = static_cast<int>(from.size());
  int count = 0;
  for (int i = 0; i < n && count + (n - i) > toBeat; ++i) count += agreesWith(h, from[i], to[i], threshold2);
  return count;
}

// Refits `model` over the pairs that agree with it while that makes more of them agree.
void refit(cv::Matx33d& model, int& agreeing, const std::vector<cv::Point2f>& from, const std::vector<cv::Point2f>& to,
           double threshold2) {
  static constexpr int kRefits = 3;
  for (int i = 0; i < kRefits; ++i) {
    std::vector<cv::Point2f> fromIn, toIn;
    for (std::size_t p = 0; p < from.size(); ++p)
      if (agreesWith(model, from[p], to[p], threshold2)) {
        fromIn.push_back(from[p]);
        toIn.push_back(to[p]);
      }
    if (fromIn.size() < 5) return;
    const cv::Mat fitted = cv::findHomography(fromIn, toIn, 0);
    if (fitted.empty()) return;
    const cv::Matx33d better(fitted);
    const int count = countAgreeing(better, from, to, threshold2, agreeing);
    if (count <= agreeing) return;
    model = better;
    agreeing = count;
  }
}

int roundsNeeded(int agreeing, int pairs, double confidence, int most) {
  const double allAgree = std::pow(static_cast<double>(agreeing) / pairs, 4);
  if (allAgree >= 1) return 0;
  const double needed = std::log(1 - confidence) / std::log(1 - allAgree);
  return needed < most ? static_cast<int>(std::ceil(needed)) : most;
}

}  // namespace

std::optional<cv::Matx33d> RansacHomography(const std::vector<cv::Point2f>& from, const std::vector<cv::Point2f>& to,
                                            const RansacOptions& options, std::vector<unsigned char>& agrees) {
  CV_Assert(from.size() == to.size());
  const int n = static_cast<int>(from.size());
  agrees.assign(from.size(), 0);
  if (n < 4) return std::nullopt;
  const double threshold2 = options.threshold * options.threshold;
  std::mt19937 random(0x4a11);
  std::uniform_int_distribution<int> pick(0, n - 1);
  std::optional<cv::Matx33d> best;
  int bestCount = 0, rounds = options.rounds;
  for (int round = 0; round < rounds; ++round) {
    std::array<int, 4> at{};
    for (int k = 0; k < 4; ++k) {
      do at[k] = pick(random);
      while (std::find(at.begin(), at.begin() + k, at[k]) != at.begin() + k);
    }
    Quad a, b;
    for (int k = 0; k < 4; ++k) a[k] = from[at[k]], b[k] = to[at[k]];
    if (!usable(a, b)) continue;
    cv::Matx33d h = fromUnitSquare(b) * adjugate(fromUnitSquare(a));
    // Up to scale, and the sign too: the one that puts the sample in front of the camera.
    if (h(2, 0) * a[0].x + h(2, 1) * a[0].y + h(2, 2) < 0) h = -h;
    const int count = countAgreeing(h, from, to, threshold2, bestCount);
    if (count <= bestCount) continue;
    cv::Matx33d model = h * (1 / cv::norm(h));
    int agreeing = count;
    refit(model, agreeing, from, to, threshold2);
    best = model;
    bestCount = agreeing;
    rounds = std::min(rounds, roundsNeeded(bestCount, n, options.confidence, options.rounds));
  }
  if (!best) return std::nullopt;
  for (int i = 0; i < n; ++i) agrees[i] = agreesWith(*best, from[i], to[i], threshold2);
  return best;
}

}  // namespace fc::host
