// Drawing one card's art (card_art.h). The card is drawn three times larger than its picture and
// then averaged down, so outlines, the models' edges and the word come out smooth. Everything
// is integer arithmetic or the host's rasteriser, and the seed's dice are the standard library's
// Mersenne twister read directly (its distributions differ between libraries), so the same list
// gives the same bytes everywhere.
#include <cmath>
#include <random>

#include <opencv2/imgproc.hpp>

#include "card_art.h"
#include "card_sticker.h"
#include "host/text/text_engine.h"
#include "run.h"

namespace fc::app {
namespace {

constexpr int kScale = 3;                      // drawn at this many times the picture's size
constexpr int kWidth = kCardArtWidth * kScale, kHeight = kCardArtHeight * kScale;
constexpr int kBandHeight = 110 * kScale;      // the word band, above the bottom margin
constexpr int kMargin = 14 * kScale;
constexpr int kBandTop = kHeight - kMargin - kBandHeight;
constexpr int kShapes = 170;
const cv::Scalar kInk(26, 26, 26);

class Dice {
 public:
  explicit Dice(std::uint32_t seed) : twister_(seed) {}
  double unit() { return twister_() / 4294967296.0; }  // [0, 1)
  int upTo(int low, int high) { return low + static_cast<int>(unit() * (high - low + 1)); }

 private:
  std::mt19937 twister_;
};

// hue in degrees, saturation and lightness in percent; OpenCV's channel order (B, G, R).
cv::Scalar hsl(int hue, int saturation, int lightness) {
  const int h = ((hue % 360) + 360) % 360;
  const double s = saturation / 100.0, l = lightness / 100.0;
  const double c = (1 - std::abs(2 * l - 1)) * s, x = c * (1 - std::abs(std::fmod(h / 60.0, 2) - 1)), m = l - c / 2;
  double r = 0, g = 0, b = 0;
  switch (h / 60) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
  }
  const auto byte = [m](double v) { return static_cast<double>(std::lround((v + m) * 255)); };
  return {byte(b), byte(g), byte(r)};
}

void outlined(cv::Mat& canvas, const std::vector<cv::Point>& corners, const cv::Scalar& fill, const cv::Scalar& line,
              int width) {
  const std::vector<std::vector<cv::Point>> polygon{corners};
  cv::fillPoly(canvas, polygon, fill, cv::LINE_AA);
  cv::polylines(canvas, polygon, true, line, width, cv::LINE_AA);
}

// A field of overlapping outlined shapes in colours around the card's hue: corners and edges all
// over the card for the recogniser, laid out by the card's own seed.
void paintBackground(cv::Mat& canvas, const CardArt& card) {
  Dice dice(card.seed);
  canvas.setTo(hsl(card.hue + 180, 35, 84));
  for (int i = 0; i < kShapes; ++i) {
    const int x = dice.upTo(0, kWidth), y = dice.upTo(0, kBandTop + kMargin), r = dice.upTo(8, 50) * kScale;
    const cv::Scalar fill = hsl(card.hue + dice.upTo(-70, 70), dice.upTo(40, 95), dice.upTo(45, 85));
    const cv::Scalar line = dice.unit() < 0.5 ? kInk : cv::Scalar(250, 250, 250);
    const int width = dice.upTo(1, 4) * kScale;
    switch (dice.upTo(0, 3)) {
      case 0:
        cv::circle(canvas, {x, y}, r, fill, cv::FILLED, cv::LINE_AA);
        cv::circle(canvas, {x, y}, r, line, width, cv::LINE_AA);
        break;
      case 1: outlined(canvas, {{x - r, y - r / 2}, {x + r, y - r / 2}, {x + r, y + r}, {x - r, y + r}}, fill, line, width); break;
      case 2: {
        const int dx = static_cast<int>(r * dice.unit()), dy = static_cast<int>(r * dice.unit());
        outlined(canvas, {{x, y - r}, {x + r, y + r}, {x - dx, y + dy}}, fill, line, width);
        break;
      }
      default:
        outlined(canvas, {{x, y - r}, {x + r / 3, y - r / 3}, {x + r, y}, {x + r / 3, y + r / 3}, {x, y + r},
                          {x - r / 3, y + r / 3}, {x - r, y}, {x - r / 3, y - r / 3}},
                 fill, line, width);
    }
  }
}

void roundedBox(cv::Mat& canvas, const cv::Rect& box, int radius, const cv::Scalar& colour) {
  const cv::Rect wide(box.x, box.y + radius, box.width, box.height - 2 * radius);
  const cv::Rect tall(box.x + radius, box.y, box.width - 2 * radius, box.height);
  cv::rectangle(canvas, wide, colour, cv::FILLED);
  cv::rectangle(canvas, tall, colour, cv::FILLED);
  for (const cv::Point corner : {cv::Point(tall.x, wide.y), cv::Point(tall.br().x - 1, wide.y),
                                 cv::Point(tall.x, wide.br().y - 1), cv::Point(tall.br().x - 1, wide.br().y - 1)})
    cv::circle(canvas, corner, radius, colour, cv::FILLED, cv::LINE_AA);
}

// Glyph coverage blended into the canvas in `colour`.
void blendText(cv::Mat& canvas, const host::text::TextBlock& block, const cv::Point& at, const cv::Scalar& colour) {
  for (const host::text::PlacedGlyph& g : block.glyphs)
    for (int row = 0; row < g.image->height; ++row)
      for (int column = 0; column < g.image->width; ++column) {
        const int x = at.x + g.x + column, y = at.y + g.y + row;
        const int cover = g.image->coverage[static_cast<std::size_t>(row) * g.image->width + column];
        if (cover == 0 || x < 0 || y < 0 || x >= canvas.cols || y >= canvas.rows) continue;
        auto& pixel = canvas.at<cv::Vec3b>(y, x);
        for (int k = 0; k < 3; ++k)
          pixel[k] = static_cast<std::uint8_t>((pixel[k] * (255 - cover) + static_cast<int>(colour[k]) * cover + 127) / 255);
      }
}

// The word in the card's colour on a light band with a dark edge, across the card's foot.
void paintWord(cv::Mat& canvas, const CardArt& card, host::text::TextEngine& text) {
  const cv::Rect band(kMargin, kBandTop, kWidth - 2 * kMargin, kBandHeight);
  roundedBox(canvas, band, 22 * kScale, kInk);
  const int edge = 4 * kScale;
  const cv::Rect inside(band.x + edge, band.y + edge, band.width - 2 * edge, band.height - 2 * edge);
  roundedBox(canvas, inside, 22 * kScale - edge, {244, 250, 251});
  host::text::TextStyle style;
  style.size = 78 * kScale;
  style.weight = host::text::Weight::Bold;
  style.wrap = false;
  const int pad = 10 * kScale;
  const host::text::TextBlock& block = text.layout(card.word, style, inside.width - 2 * pad, inside.height - pad);
  blendText(canvas, block, {inside.x + pad, inside.y}, hsl(card.hue, 70, 30));
}

// The average of each kScale x kScale block, rounded: the card at its picture's size.
host::RgbImage shrink(const cv::Mat& canvas) {
  host::RgbImage out(kCardArtWidth, kCardArtHeight);
  constexpr int kCount = kScale * kScale;
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      for (int k = 0; k < 3; ++k) {
        int sum = 0;
        for (int dy = 0; dy < kScale; ++dy)
          for (int dx = 0; dx < kScale; ++dx) sum += canvas.at<cv::Vec3b>(y * kScale + dy, x * kScale + dx)[k];
        out.at(x, y)[2 - k] = static_cast<std::uint8_t>((sum + kCount / 2) / kCount);
      }
  return out;
}

}  // namespace

host::RgbImage PaintCard(const CardArt& card, const std::filesystem::path& resourcesDir, host::text::TextEngine& text) {
  cv::Mat canvas(kHeight, kWidth, CV_8UC3);
  paintBackground(canvas, card);
  const cv::Rect picture(kMargin, kMargin, kWidth - 2 * kMargin, kBandTop - 2 * kMargin);
  for (const ArtModel& m : card.models) {
    const cv::Rect box(picture.x + static_cast<int>(m.box[0] * picture.width),
                       picture.y + static_cast<int>(m.box[1] * picture.height),
                       static_cast<int>(m.box[2] * picture.width), static_cast<int>(m.box[3] * picture.height));
    PasteSticker(canvas, ModelSticker(resourcesDir, m, box, canvas.size()), 5 * kScale, 3 * kScale);
  }
  paintWord(canvas, card, text);
  cv::rectangle(canvas, {0, 0, kWidth, kHeight}, kInk, 6 * kScale);
  return shrink(canvas);
}

}  // namespace fc::app
