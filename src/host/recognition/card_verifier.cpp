// Verification of card sightings (card_verifier.h). The likeness check compares the card and the
// picture at a coarse size (a few dozen pixels a side), where blur, noise and a slightly-off
// homography matter little but a different picture still differs in every patch; the picture is
// shrunk by area first, so a card held close does not alias.
// Depends on OpenCV's imgproc.
#include "host/recognition/card_verifier.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include <opencv2/imgproc.hpp>

namespace fc::host {
namespace {

// Spread: the points' extent along each side of the card, and the cells of a 4x4 grid they reach.
// A word band is under a tenth of its card's height; a small or far card gives few points.
constexpr double kLeastExtent = 0.15;
constexpr int kGrid = 4, kLeastCells = 2;
// View: how far the card's two axes, with the lens taken out, may differ in length and squareness.
constexpr double kMostStretch = 1.6, kMostSkew = 0.35;
// Likeness: the coarse card is kCoarseWidth pixels wide, in square patches of kPatch pixels. A
// patch agrees when it correlates closely: a patch with one edge in it often correlates loosely
// with any other, but seldom closely. A hand or glare may hide most of the card, while another
// picture agrees in a few patches by chance and a page with the card's word in its band alone.
constexpr int kCoarseWidth = 64, kPatch = 8;
constexpr double kFlatCard = 4, kFlatPicture = 2;  // grey levels of spread in a patch
constexpr double kAlike = 0.85;                    // least correlation of a patch that agrees
constexpr int kLeastPatches = 24;                  // agreeing for a new sighting: a quarter of the card
// Smears tried when the card does not agree as it is: lengths in coarse pixels (a card 200 pixels
// wide smeared by 10 to 25 pixels), every kSmearStep degrees.
constexpr int kSmears[] = {4, 7};
constexpr int kSmearStep = 45;

// Takes coarse card pixels to full card pixels (pixel centres to pixel centres).
cv::Matx33d fromCoarse(cv::Size coarse, cv::Size card) {
  const double sx = static_cast<double>(card.width) / coarse.width, sy = static_cast<double>(card.height) / coarse.height;
  return {sx, 0, 0.5 * sx - 0.5, 0, sy, 0.5 * sy - 0.5, 0, 0, 1};
}

double correlation(const cv::Mat& a, const cv::Mat& b, double& spreadA, double& spreadB) {
  cv::Scalar meanA, devA, meanB, devB;
  cv::meanStdDev(a, meanA, devA);
  cv::meanStdDev(b, meanB, devB);
  spreadA = devA[0];
  spreadB = devB[0];
  if (spreadA < 1e-6 || spreadB < 1e-6) return 0;
  cv::Mat za, zb;
  a.convertTo(za, CV_32F, 1, -meanA[0]);
  b.convertTo(zb, CV_32F, 1, -meanB[0]);
  return za.dot(zb) / (static_cast<double>(a.total()) * spreadA * spreadB);
}

struct Agreement {
  int agreeing = 0;
  double patches = 0;  // compared: in view and not plain on the card
};

// How many patches of the card, warped back from the picture (`seen`, where `inside` says it is
// in the picture), agree with `reference`.
Agreement agreement(const cv::Mat& reference, const cv::Mat& seen, const cv::Mat& inside) {
  Agreement out;
  for (int y = 0; y + kPatch <= reference.rows; y += kPatch)
    for (int x = 0; x + kPatch <= reference.cols; x += kPatch) {
      const cv::Rect patch(x, y, kPatch, kPatch);
      double lowest = 0;
      cv::minMaxLoc(inside(patch), &lowest);
      if (lowest < 255) continue;  // partly out of the picture
      double cardSpread = 0, pictureSpread = 0;
      const double r = correlation(reference(patch), seen(patch), cardSpread, pictureSpread);
      if (cardSpread < kFlatCard) continue;  // a plain patch of the card says nothing
      ++out.patches;
      out.agreeing += pictureSpread >= kFlatPicture && r >= kAlike ? 1 : 0;
    }
  return out;
}

// The coarse card smeared along a line of `length` coarse pixels at `angle` degrees.
cv::Mat smeared(const cv::Mat& coarse, int length, int angle) {
  cv::Mat kernel = cv::Mat::zeros(length | 1, length | 1, CV_32F), out;
  const cv::Point2f middle(kernel.cols / 2.0f, kernel.rows / 2.0f);
  const double radians = angle * std::numbers::pi / 180;
  const cv::Point2f half(static_cast<float>(std::cos(radians) * length / 2), static_cast<float>(std::sin(radians) * length / 2));
  cv::line(kernel, middle - half, middle + half, cv::Scalar(1), 1, cv::LINE_AA);
  cv::filter2D(coarse, out, -1, kernel / cv::sum(kernel)[0], {-1, -1}, 0, cv::BORDER_REPLICATE);
  return out;
}

}  // namespace

cv::Size LikenessSize(cv::Size card) {
  return {kCoarseWidth, std::max(kPatch, static_cast<int>(std::lround(kCoarseWidth * card.height / double(card.width))))};
}

CameraIntrinsics AssumedIntrinsics(cv::Size picture) {
  CameraIntrinsics k;
  k.width = picture.width;
  k.height = picture.height;
  k.fx = k.fy = picture.height / 2.0 / std::tan(30 * std::numbers::pi / 180);
  k.cx = picture.width / 2.0;
  k.cy = picture.height / 2.0;
  return k;
}

bool SpreadOverCard(const CardSighting& s, cv::Size card) {
  if (s.cardPoints.empty()) return false;
  const cv::Rect2f box = cv::boundingRect(s.cardPoints);
  bool cells[kGrid][kGrid] = {};
  int reached = 0;
  for (const cv::Point2f& p : s.cardPoints) {
    const int cx = std::clamp(static_cast<int>(p.x * kGrid / card.width), 0, kGrid - 1);
    const int cy = std::clamp(static_cast<int>(p.y * kGrid / card.height), 0, kGrid - 1);
    reached += cells[cy][cx] ? 0 : 1;
    cells[cy][cx] = true;
  }
  return box.width >= kLeastExtent * card.width && box.height >= kLeastExtent * card.height && reached >= kLeastCells;
}

bool PlausibleView(const CardSighting& s, const CameraIntrinsics& k) {
  // The lens may be known only roughly (a field of view, a calibration of another camera), so
  // the view counts when some focal length of a phone's range, or the lens's own, gives one.
  double best = 1e9;
  for (double f : {k.fy, 0.3 * k.height, 0.45 * k.height, 0.65 * k.height, 0.9 * k.height, 1.25 * k.height,
                   1.75 * k.height, 2.5 * k.height, 3.5 * k.height}) {
    const cv::Matx33d lens(f * k.fx / k.fy, 0, k.cx, 0, f, k.cy, 0, 0, 1);
    const cv::Matx33d b = lens.inv() * s.homography;
    const cv::Vec3d x(b(0, 0), b(1, 0), b(2, 0)), y(b(0, 1), b(1, 1), b(2, 1));
    const double nx = cv::norm(x), ny = cv::norm(y);
    if (nx < 1e-12 || ny < 1e-12) continue;
    const double stretch = std::max(nx / ny, ny / nx), skew = std::abs(x.dot(y)) / (nx * ny);
    const double badness = std::max((stretch - 1) / (kMostStretch - 1), skew / kMostSkew);
    best = std::min(best, badness);
  }
  return best <= 1;
}

cv::Mat LikenessReference(const CardFeatures& card) {
  cv::Mat reference;
  if (card.grey.empty()) return reference;
  cv::resize(card.grey, reference, LikenessSize({card.width, card.height}), 0, 0, cv::INTER_AREA);
  cv::GaussianBlur(reference, reference, {3, 3}, 0);
  return reference;
}

bool LooksLikeCard(const CardFeatures& card, const cv::Mat& grey, const CardSighting& s, double leastShare) {
  const cv::Mat& reference = card.likeness;
  if (reference.empty()) return true;  // nothing to compare with: the other checks decide
  const cv::Size cardSize(card.width, card.height), coarse = reference.size();
  const std::vector<cv::Point2f> quad(s.corners.begin(), s.corners.end());
  const cv::Rect box = cv::boundingRect(quad) & cv::Rect(0, 0, grey.cols, grey.rows);
  if (box.width < 4 || box.height < 4) return false;
  // Shrink the card's part of the picture to about twice the coarse size.
  const double across = std::max(cv::norm(quad[1] - quad[0]), cv::norm(quad[2] - quad[3]));
  const double shrink = std::min(1.0, 2.0 * coarse.width / std::max(1.0, across));
  cv::Mat part;
  cv::resize(grey(box), part, cv::Size(), shrink, shrink, cv::INTER_AREA);
  const cv::Matx33d toPart(part.cols / double(box.width), 0, 0, 0, part.rows / double(box.height), 0, 0, 0, 1);
  const cv::Matx33d shift(1, 0, -box.x + 0.5, 0, 1, -box.y + 0.5, 0, 0, 1), back(1, 0, -0.5, 0, 1, -0.5, 0, 0, 1);
  const cv::Matx33d map = back * toPart * shift * s.homography * fromCoarse(coarse, cardSize);
  cv::Mat seen, inside;
  cv::warpPerspective(part, seen, map, coarse, cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT, 0);
  cv::warpPerspective(cv::Mat(part.size(), CV_8U, cv::Scalar(255)), inside, map, coarse,
                      cv::INTER_NEAREST | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT, 0);
  cv::GaussianBlur(seen, seen, {3, 3}, 0);
  const auto passes = [&](const cv::Mat& like) {
    const Agreement a = agreement(like, seen, inside);
    return a.agreeing >= leastShare * a.patches && a.agreeing >= leastShare * kLeastPatches / kLeastShareNew;
  };
  if (passes(reference)) return true;
  // A followed card agrees loosely enough as it is: smeared too, a drifting track would be kept.
  if (leastShare < kLeastShareNew) return false;
  // A card moving, or the phone shaking, smears the picture along one line: the card smeared the
  // same way must agree instead.
  for (int length : kSmears)
    for (int angle = 0; angle < 180; angle += kSmearStep)
      if (passes(smeared(reference, length, angle))) return true;
  return false;
}

}  // namespace fc::host
