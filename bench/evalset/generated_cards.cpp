// Drawing the generated cards (generated_cards.h). Depends on OpenCV's imgproc.
#include "evalset/generated_cards.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include <opencv2/imgproc.hpp>

namespace fc::evalset {
namespace {

// Builds a card picture from its number, painting back to front: a softened background, kShapes
// outlined shapes, the band with its word, then the outer frame. One random generator, seeded from
// the number, is passed by reference through drawShape and colourNear, so each draw shifts those
// after it. Adding or reordering a draw therefore changes the art of existing cards.
constexpr int kWidth = 400, kHeight = 600, kBand = 130, kShapes = 170;
const char* const kWords[] = {"otter", "kite",  "drum", "pear",  "fox",  "boat", "moon",  "frog", "bread", "lamp",
                              "shell", "horse", "sock", "plum",  "owl",  "bell", "train", "leaf", "crab",  "cake"};

// The hue strays up to 70 degrees either way; adding 360 before the modulo keeps it from going
// negative. OpenCV's 8-bit hue counts in steps of two degrees, hence the halving: hue 10 at the
// lowest draw becomes 300, stored as 150.
cv::Scalar colourNear(cv::RNG& random, double hue) {
  const double h = std::fmod(hue + (random.uniform(0.0, 1.0) - 0.5) * 140 + 360, 360);
  cv::Mat hls(1, 1, CV_8UC3, cv::Scalar(h / 2, 255 * random.uniform(0.25, 0.8), 255 * random.uniform(0.45, 1.0)));
  cv::Mat bgr;
  cv::cvtColor(hls, bgr, cv::COLOR_HLS2BGR);
  const cv::Vec3b c = bgr.at<cv::Vec3b>(0, 0);
  return {double(c[0]), double(c[1]), double(c[2])};
}

// Integer uniform excludes its upper bound: the radius is 8 to 53, the stroke 1 to 4. Centres stay
// above the last kBand rows, though shapes may overhang them; the band is painted later.
void drawShape(cv::Mat& art, cv::RNG& random, double hue) {
  const cv::Point at(random.uniform(0, kWidth), random.uniform(0, kHeight - kBand));
  const int r = random.uniform(8, 54);
  const cv::Scalar fill = colourNear(random, hue);
  const cv::Scalar edge = random.uniform(0, 2) ? cv::Scalar(16, 16, 16) : cv::Scalar(250, 250, 250);
  const int stroke = random.uniform(1, 5);
  std::vector<cv::Point> outline;
  switch (random.uniform(0, 4)) {
    case 0:
      cv::circle(art, at, r, fill, cv::FILLED, cv::LINE_AA);
      cv::circle(art, at, r, edge, stroke, cv::LINE_AA);
      return;
    case 1:
      outline = {at + cv::Point(-r, -r / 2), at + cv::Point(r, -r / 2), at + cv::Point(r, r), at + cv::Point(-r, r)};
      break;
    case 2:
      outline = {at + cv::Point(0, -r), at + cv::Point(r, r),
                 at + cv::Point(-static_cast<int>(r * random.uniform(0.0, 1.0)), static_cast<int>(r * random.uniform(0.0, 1.0)))};
      break;
    default:
      outline = {at + cv::Point(0, -r), at + cv::Point(r / 3, -r / 3), at + cv::Point(r, 0), at + cv::Point(r / 3, r / 3),
                 at + cv::Point(0, r)};
  }
  cv::fillPoly(art, std::vector{outline}, fill, cv::LINE_AA);
  cv::polylines(art, std::vector{outline}, true, edge, stroke, cv::LINE_AA);
}

}  // namespace

std::string GeneratedCardName(int index) {
  char name[16];
  std::snprintf(name, sizeof name, "made%04d", index);
  return name;
}

cv::Mat GeneratedCardArt(int index) {
  cv::RNG random(0xC0FFEEull + static_cast<unsigned>(index) * 7919ull);
  const double hue = (index * 137.508);  // golden-angle hues: neighbours differ
  // Halving and adding 110 holds each channel between 110 and about 238, a pale ground in the
  // opposite hue.
  cv::Mat art(kHeight, kWidth, CV_8UC3, colourNear(random, std::fmod(hue + 180, 360)) * 0.5 + cv::Scalar(110, 110, 110));
  for (int i = 0; i < kShapes; ++i) drawShape(art, random, std::fmod(hue, 360));
  const cv::Rect band(14, kHeight - 124, kWidth - 29, 110);
  cv::rectangle(art, band, cv::Scalar(244, 250, 251), cv::FILLED);
  cv::rectangle(art, band, cv::Scalar(26, 26, 26), 4);
  // Words repeat every 20 cards, so cards 3 and 23 both say "pear" but differ in art.
  const std::string word = kWords[index % std::size(kWords)];
  int baseline = 0;
  // Font, scale and thickness must match the putText call, or the word sits off centre.
  const cv::Size text = cv::getTextSize(word, cv::FONT_HERSHEY_DUPLEX, 2.4, 5, &baseline);
  cv::putText(art, word, {(kWidth - text.width) / 2, kHeight - 44}, cv::FONT_HERSHEY_DUPLEX, 2.4,
              colourNear(random, std::fmod(hue, 360)) * 0.5, 5, cv::LINE_AA);
  cv::rectangle(art, {3, 3}, {kWidth - 4, kHeight - 4}, cv::Scalar(26, 26, 26), 6);
  return art;
}

}  // namespace fc::evalset
