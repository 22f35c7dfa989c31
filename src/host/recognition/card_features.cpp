// Card features: ORB keypoints and descriptors of a card image at several scales, so that a card
// far from the camera (small in the picture) matches as well as one held close.
// Limits: images of 64 to 4096 pixels a side (read by their header before they are decoded) and
// files up to 64 MB; others are refused. Depends on the picture files (host/media) and OpenCV's
// features2d.
#include "host/recognition/card_features.h"

#include <algorithm>

#include <opencv2/features2d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "host/media/picture_file.h"
#include "host/recognition/card_verifier.h"

namespace fc::host {
namespace {

constexpr PictureLimits kCardImageLimits{64, 4096};
struct Scale {
  double factor;
  int features;
};
constexpr Scale kScales[] = {{1.0, 300}, {0.6, 250}, {0.36, 200}, {0.22, 150}, {0.14, 100}};
// A view this small (its shorter side, pixels) is framed by its own edge pixels before its
// features are found, so corners near its edge count too: ORB leaves a patch's width at the edge
// bare, and on a card a few dozen pixels wide that is most of it.
constexpr int kFramedBelow = 128, kFrame = 32;
// The card seen square on, and leaning back or sideways by about 50 degrees (squashed along one
// axis), so a tilted card still meets features that look like it.
struct View {
  double x, y, share;
};
constexpr View kViews[] = {{1, 1, 1}, {1, 0.62, 0.5}, {0.62, 1, 0.5}, {1, 0.36, 0.4}, {0.36, 1, 0.4}};
// Two features nearer than this (in bits) look alike to the matcher.
constexpr int kAlikeBits = 40;

// Features whose nearest other feature (away from its own spot) differs clearly: a repeated
// pattern gives many features but few distinct ones.
int countDistinct(const std::vector<cv::KeyPoint>& points, const cv::Mat& descriptors) {
  if (descriptors.rows < 2) return descriptors.rows;
  cv::BFMatcher matcher(cv::NORM_HAMMING);
  std::vector<std::vector<cv::DMatch>> near;
  matcher.knnMatch(descriptors, descriptors, near, 4);
  int distinct = 0;
  for (std::size_t i = 0; i < near.size(); ++i) {
    bool alike = false;
    for (const cv::DMatch& m : near[i]) {
      if (m.trainIdx == static_cast<int>(i)) continue;
      const bool elsewhere = cv::norm(points[i].pt - points[m.trainIdx].pt) > 8;
      if (elsewhere && m.distance < kAlikeBits) alike = true;
    }
    distinct += alike ? 0 : 1;
  }
  return distinct;
}

// ORB features of one view of the card, their points in the view's pixels.
void viewFeatures(const cv::Mat& seen, int count, std::vector<cv::KeyPoint>& points, cv::Mat& descriptors) {
  auto orb = cv::ORB::create(count, 1.2f, 3);
  if (std::min(seen.cols, seen.rows) >= kFramedBelow) {
    orb->detectAndCompute(seen, cv::noArray(), points, descriptors);
    return;
  }
  cv::Mat framed, inside = cv::Mat::zeros(seen.rows + 2 * kFrame, seen.cols + 2 * kFrame, CV_8U);
  cv::copyMakeBorder(seen, framed, kFrame, kFrame, kFrame, kFrame, cv::BORDER_REPLICATE);
  inside(cv::Rect(kFrame, kFrame, seen.cols, seen.rows)).setTo(255);
  orb->detectAndCompute(framed, inside, points, descriptors);
  for (cv::KeyPoint& p : points) p.pt -= cv::Point2f(kFrame, kFrame);
}

}  // namespace

CrowdedStrip MostCrowdedStrip(const CardFeatures& card) {
  CrowdedStrip most;
  if (card.points.empty() || card.width <= 0 || card.height <= 0) return most;
  int rows[4] = {}, columns[4] = {};
  for (const cv::Point2f& p : card.points) {
    ++rows[std::clamp(static_cast<int>(p.y * 4 / card.height), 0, 3)];
    ++columns[std::clamp(static_cast<int>(p.x * 4 / card.width), 0, 3)];
  }
  const double all = static_cast<double>(card.points.size());
  for (int i = 0; i < 4; ++i) {
    if (rows[i] / all > most.share)
      most = {rows[i] / all, "rows " + std::to_string(card.height * i / 4) + " to " + std::to_string(card.height * (i + 1) / 4)};
    if (columns[i] / all > most.share)
      most = {columns[i] / all,
              "columns " + std::to_string(card.width * i / 4) + " to " + std::to_string(card.width * (i + 1) / 4)};
  }
  return most;
}

std::uint64_t HashBytes(const std::string& bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

namespace {

// Runs `read` on a card image's file; a missing or refused file is a CardImageError naming both.
template <class Read>
auto readCardFile(const std::string& name, const std::filesystem::path& file, Read read) {
  const std::string where = "card image " + name + " (" + file.string() + ")";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) throw CardImageError(where + ": no such file");
  try {
    return read();
  } catch (const PictureError& e) {
    throw CardImageError(where + ": " + e.what());
  }
}

}  // namespace

cv::Mat ReadCardImage(const std::string& name, const std::filesystem::path& file, std::uint64_t& hash) {
  return readCardFile(name, file, [&] {
    PictureFile read = ReadPicture(file, kCardImageLimits, cv::IMREAD_GRAYSCALE);
    hash = HashBytes(read.bytes);
    return read.picture;
  });
}

CardImageStamp StampCardImage(const std::string& name, const std::filesystem::path& file) {
  return readCardFile(name, file, [&] {
    PictureHeader header;
    const std::string bytes = ReadPictureBytes(file, kCardImageLimits, header);
    return CardImageStamp{HashBytes(bytes), static_cast<int>(header.width), static_cast<int>(header.height)};
  });
}

bool ReadImageAgain(CardFeatures& card) {
  if (card.imageFile.empty()) return false;
  try {
    std::uint64_t hash = 0;
    cv::Mat grey = ReadCardImage(card.name, card.imageFile, hash);
    if (hash != card.imageHash || grey.cols != card.width || grey.rows != card.height) return false;
    card.grey = std::move(grey);
    return true;
  } catch (const CardImageError&) {
    return false;
  }
}

CardFeatures BuildCardFeatures(const std::string& name, const std::filesystem::path& file) {
  std::uint64_t hash = 0;
  const cv::Mat grey = ReadCardImage(name, file, hash);
  try {
    CardFeatures card = BuildCardFeatures(name, grey, hash);
    card.imageFile = file;
    return card;
  } catch (const CardImageError& e) {
    throw CardImageError("card image " + name + " (" + file.string() + "): " + e.what());
  }
}

namespace {

void attachImage(CardFeatures& card, const cv::Mat& grey) {
  card.grey = grey;
  card.likeness = LikenessReference(card);
  const int margin = std::max(8, grey.cols / 12);
  cv::Mat inner = cv::Mat::zeros(grey.size(), CV_8U);
  inner(cv::Rect(margin, margin, grey.cols - 2 * margin, grey.rows - 2 * margin)).setTo(255);
  std::vector<cv::Point2f> corners;
  cv::goodFeaturesToTrack(grey, corners, 160, 0.02, std::max(6.0, grey.cols / 40.0), inner, 5);
  card.anchors = std::move(corners);
}

}  // namespace

CardFeatures BuildCardFeatures(const std::string& name, const cv::Mat& grey, std::uint64_t imageHash) {
  CardFeatures card;
  card.name = name;
  card.imageHash = imageHash;
  card.width = grey.cols;
  card.height = grey.rows;
  int distinct = 0;
  std::vector<cv::Mat> rows;
  for (const View& view : kViews)
    for (const Scale& scale : kScales) {
      cv::Mat seen;
      const cv::Size size(static_cast<int>(grey.cols * scale.factor * view.x),
                          static_cast<int>(grey.rows * scale.factor * view.y));
      if (size.width < 32 || size.height < 32) continue;
      cv::resize(grey, seen, size, 0, 0, cv::INTER_AREA);
      std::vector<cv::KeyPoint> points;
      cv::Mat descriptors;
      viewFeatures(seen, static_cast<int>(scale.features * view.share), points, descriptors);
      if (scale.factor == 1.0 && view.x == 1 && view.y == 1) distinct = countDistinct(points, descriptors);
      const double backX = static_cast<double>(grey.cols) / size.width,
                   backY = static_cast<double>(grey.rows) / size.height;
      for (const cv::KeyPoint& p : points)
        card.points.emplace_back(static_cast<float>(p.pt.x * backX), static_cast<float>(p.pt.y * backY));
      if (!descriptors.empty()) rows.push_back(descriptors);
    }
  if (distinct < kFewestCardFeatures)
    throw CardImageError("too plain to recognise: " + std::to_string(distinct) + " distinct features, at least " +
                         std::to_string(kFewestCardFeatures) + " needed (add texture: shapes, edges, contrast)");
  cv::vconcat(rows, card.descriptors);
  attachImage(card, grey);
  return card;
}

}  // namespace fc::host
