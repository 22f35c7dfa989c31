// Drawing the card-free word pages (word_pages.h). Depends on FreeType and OpenCV's imgproc.
#include "evalset/word_pages.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <opencv2/imgproc.hpp>

namespace fc::evalset {
namespace {

// Draws a page of text from a seed: tinted paper, then one of four layouts picked by the seed
// modulo 4. The layouts take words from CardWords, shrink or wrap them by textWidth, and put them
// down through drawText, which blends FreeType's glyph bitmaps into the page. One random generator
// runs through the whole page, so the order of draws decides its look. The font faces are shared
// and change state whenever a size is set or a glyph loaded, so pages must not be drawn on several
// threads at once.
const char* const kFontDir = "/usr/share/fonts/truetype/";
// The labels' font first: the one most like the cards' own words.
const char* const kFontFiles[] = {"noto/NotoSans-Bold.ttf",   "noto/NotoSans-Regular.ttf",  "noto/NotoSerif-Regular.ttf",
                                  "noto/NotoSerif-Bold.ttf",  "noto/NotoSans-Italic.ttf",   "dejavu/DejaVuSansMono.ttf",
                                  "dejavu/DejaVuSans-Bold.ttf"};
// The hue of each card's word, as scripts/make_card_art.sh colours it, in CardWords() order.
const int kWordHues[] = {20, 200, 55, 0, 48, 95, 170, 225, 320};
const char* const kFiller[] = {"the", "a", "my", "is", "and", "big", "sees", "little", "on", "with", "red"};

// Owns the FreeType library and the faces that opened. Fonts that are not installed are skipped,
// so a face number is a position among those found, and the same seed can look different on a
// machine with other fonts.
class Fonts {
 public:
  Fonts() {
    if (FT_Init_FreeType(&library_)) throw std::runtime_error("word pages: FreeType does not start");
    for (const char* file : kFontFiles) {
      const std::string path = std::string(kFontDir) + file;
      FT_Face face = nullptr;
      if (std::filesystem::exists(path) && FT_New_Face(library_, path.c_str(), 0, &face) == 0) faces_.push_back(face);
    }
    if (faces_.empty()) throw std::runtime_error("word pages: none of the fonts is installed under " + std::string(kFontDir));
  }
  ~Fonts() {
    // The faces belong to the library, and closing it would free them too, so they must go first.
    for (FT_Face f : faces_) FT_Done_Face(f);
    FT_Done_FreeType(library_);
  }
  // Numbers past the end wrap round: with three faces, 4 gives face 1.
  FT_Face face(int i) const { return faces_[static_cast<std::size_t>(i) % faces_.size()]; }
  int count() const { return static_cast<int>(faces_.size()); }

 private:
  FT_Library library_ = nullptr;
  std::vector<FT_Face> faces_;
};

// The fonts open on the first call, so a missing-font exception comes from the first page that
// draws text.
const Fonts& fonts() {
  static const Fonts f;
  return f;
}

// Here c is the spread between the strongest and weakest channel, x the middle channel and m the
// lift that sets the lightness. Hue 20 with 0.7 and 0.3 gives c = 0.42, x = 0.14, m = 0.09, so red
// 130, green 59, blue 23, returned in BGR order.
cv::Scalar hsl(double hue, double saturation, double lightness) {
  const double c = (1 - std::abs(2 * lightness - 1)) * saturation, h = std::fmod(hue, 360) / 60;
  const double x = c * (1 - std::abs(std::fmod(h, 2) - 1)), m = lightness - c / 2;
  double r = 0, g = 0, b = 0;
  if (h < 1) r = c, g = x;
  else if (h < 2) r = x, g = c;
  else if (h < 3) g = c, b = x;
  else if (h < 4) g = x, b = c;
  else if (h < 5) r = x, b = c;
  else r = c, b = x;
  return {(b + m) * 255, (g + m) * 255, (r + m) * 255};
}

// Advances come in 64ths of a pixel, hence the shift by 6. drawText cuts them the same way, so the
// measured width matches the drawn one. The face is left set to `pixels`.
int textWidth(FT_Face face, const std::string& text, int pixels) {
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
  int width = 0;
  for (char ch : text)
    if (FT_Load_Char(face, static_cast<unsigned char>(ch), FT_LOAD_DEFAULT) == 0) width += static_cast<int>(face->glyph->advance.x >> 6);
  return width;
}

// Blends `colour` into the page by `coverage` (CV_8U) placed with its top left at `at`.
void blend(cv::Mat& page, const cv::Mat& coverage, cv::Point at, const cv::Scalar& colour) {
  // Clipping to the page lets callers place text partly outside it; `at` may even be negative.
  const cv::Rect box = cv::Rect(at, coverage.size()) & cv::Rect(0, 0, page.cols, page.rows);
  for (int y = box.y; y < box.br().y; ++y)
    for (int x = box.x; x < box.br().x; ++x) {
      // Coverage 51 gives a = 0.2, so a page value of 200 under ink of 30 becomes 166.
      const double a = coverage.at<uchar>(y - at.y, x - at.x) / 255.0;
      cv::Vec3b& p = page.at<cv::Vec3b>(y, x);
      for (int k = 0; k < 3; ++k) p[k] = cv::saturate_cast<uchar>(p[k] * (1 - a) + colour[k] * a);
    }
}

// Draws `text` with its baseline starting at `origin`; an outline of `outline` pixels in near
// black goes under it, as on the cards' labels.
void drawText(cv::Mat& page, FT_Face face, const std::string& text, cv::Point origin, int pixels,
              const cv::Scalar& colour, int outline) {
  // Set again here because the face is shared and may have been left at another size.
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
  for (char ch : text) {
    if (FT_Load_Char(face, static_cast<unsigned char>(ch), FT_LOAD_RENDER) != 0) continue;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    // A space has no bitmap but still moves the origin on below.
    if (bitmap.width > 0 && bitmap.rows > 0) {
      // This wraps FreeType's own buffer without copying. The next FT_Load_Char overwrites it, so
      // both blends must finish within this turn of the loop.
      const cv::Mat glyph(static_cast<int>(bitmap.rows), static_cast<int>(bitmap.width), CV_8U, bitmap.buffer,
                          static_cast<std::size_t>(bitmap.pitch));
      // bitmap_top counts upwards from the baseline while picture rows count downwards, hence the
      // subtraction.
      const cv::Point at(origin.x + face->glyph->bitmap_left, origin.y - face->glyph->bitmap_top);
      if (outline > 0) {
        cv::Mat padded, ring;
        // The border gives the dilation room to grow: an outline of 2 uses a 5x5 kernel and
        // spreads two pixels each way. The ring is then placed that much further up and left,
        // under the glyph.
        cv::copyMakeBorder(glyph, padded, outline, outline, outline, outline, cv::BORDER_CONSTANT, 0);
        cv::dilate(padded, ring, cv::getStructuringElement(cv::MORPH_ELLIPSE, {2 * outline + 1, 2 * outline + 1}));
        blend(page, ring, at - cv::Point(outline, outline), cv::Scalar(26, 26, 26));
      }
      blend(page, glyph, at, colour);
    }
    origin.x += static_cast<int>(face->glyph->advance.x >> 6);
  }
}

// Lightness stays under 0.45 so the text stands out from the pale paper.
cv::Scalar ink(cv::RNG& rng) { return hsl(rng.uniform(0, 360), rng.uniform(0.4, 0.9), rng.uniform(0.15, 0.45)); }

// One card word, large, in the labels' bold sans and a card's colours.
void oneWord(cv::Mat& page, cv::RNG& rng) {
  const int w = rng.uniform(0, static_cast<int>(CardWords().size()));
  const std::string& word = CardWords()[w];
  // Starts at a fifth to a half of the page height, then drops by tenths (100, 90, 81) until the
  // word fits nine tenths of the width or the size is 20 or less.
  int pixels = rng.uniform(page.rows / 5, page.rows / 2);
  FT_Face face = fonts().face(0);
  while (pixels > 20 && textWidth(face, word, pixels) > page.cols * 9 / 10) pixels = pixels * 9 / 10;
  const int width = textWidth(face, word, pixels);
  // The origin is the baseline, so a third of the text size is added to bring the letters near the
  // middle.
  const cv::Point origin((page.cols - width) / 2 + rng.uniform(-20, 21), page.rows / 2 + pixels / 3);
  drawText(page, face, word, origin, pixels, hsl(kWordHues[w], 0.7, 0.3), rng.uniform(0, 2) * 2);
}

// A poster: card words in a grid, each in a font, size and colour of its own.
void poster(cv::Mat& page, cv::RNG& rng) {
  const int columns = rng.uniform(2, 4), rows = rng.uniform(3, 6);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const std::string& word = CardWords()[rng.uniform(0, static_cast<int>(CardWords().size()))];
      FT_Face face = fonts().face(rng.uniform(0, fonts().count()));
      int pixels = rng.uniform(30, 90);
      while (pixels > 12 && textWidth(face, word, pixels) > page.cols / columns - 10) pixels = pixels * 9 / 10;
      // Dividing by rows + 1 leaves space at top and bottom: three rows on a 480 high page start
      // from 120, 240 and 360.
      const cv::Point origin(c * page.cols / columns + 5, (r + 1) * page.rows / (rows + 1) + pixels / 3);
      drawText(page, face, word, origin, pixels, ink(rng), rng.uniform(0, 3) == 0 ? 2 : 0);
    }
}

// A book's page: lines of small text, card words among common ones.
void lines(cv::Mat& page, cv::RNG& rng) {
  FT_Face face = fonts().face(rng.uniform(0, fonts().count()));
  const int pixels = rng.uniform(18, 40);
  const cv::Scalar colour = rng.uniform(0, 2) ? cv::Scalar(30, 30, 30) : ink(rng);
  for (int y = pixels + 10; y < page.rows - 10; y += pixels * 14 / 10) {
    std::string line;
    // Adds words until the next would pass the width less 20 pixels on each side; that last word
    // is dropped, though its random draws are spent.
    while (true) {
      const std::string word = rng.uniform(0, 3) == 0 ? CardWords()[rng.uniform(0, static_cast<int>(CardWords().size()))]
                                                      : kFiller[rng.uniform(0, static_cast<int>(std::size(kFiller)))];
      if (textWidth(face, line + " " + word, pixels) > page.cols - 40) break;
      line += (line.empty() ? "" : " ") + word;
    }
    drawText(page, face, line, {20, y}, pixels, colour, 0);
  }
}

// The word band of a card, drawn as scripts/make_card_art.sh draws it, alone on the page.
void band(cv::Mat& page, cv::RNG& rng) {
  const int w = rng.uniform(0, static_cast<int>(CardWords().size()));
  const double s = rng.uniform(0.5, 1.5);  // of the art's 400 pixel width
  // The band is 372x110 on art 400 wide, so s = 0.5 gives 186x55; the border, text size and
  // baseline scale by the same s.
  const cv::Size size(static_cast<int>(372 * s), static_cast<int>(110 * s));
  const cv::Point at((page.cols - size.width) / 2 + rng.uniform(-30, 31), (page.rows - size.height) / 2 + rng.uniform(-40, 41));
  const cv::Rect box(at, size);
  cv::rectangle(page, box, cv::Scalar(244, 250, 251), cv::FILLED);
  cv::rectangle(page, box, cv::Scalar(26, 26, 26), std::max(1, static_cast<int>(4 * s)), cv::LINE_AA);
  FT_Face face = fonts().face(0);
  const int pixels = static_cast<int>(76 * s * 1.33);  // ImageMagick's point size at 96 dots an inch
  const int width = textWidth(face, CardWords()[w], pixels);
  drawText(page, face, CardWords()[w], {at.x + (size.width - width) / 2, box.br().y - static_cast<int>(30 * s)}, pixels,
           hsl(kWordHues[w], 0.7, 0.3), std::max(1, static_cast<int>(2 * s)));
}

}  // namespace

const std::vector<std::string>& CardWords() {
  // The order must match kWordHues, since one index reads both; a new word needs a hue there too.
  static const std::vector<std::string> words{"cat", "dog", "duck", "apple", "banana", "pear", "scene", "weather", "animals"};
  return words;
}

cv::Mat WordPage(int seed, cv::Size size) {
  // Widening before the multiplication keeps large seeds from overflowing an int.
  cv::RNG rng(static_cast<std::uint64_t>(seed) * 6151 + 29);
  const double paper = rng.uniform(225, 252);
  // In BGR order, blue loses up to 15 and green up to 8 from red's level, which gives the paper a
  // warm tint.
  cv::Mat page(size, CV_8UC3, cv::Scalar(paper - rng.uniform(0, 15), paper - rng.uniform(0, 8), paper));
  switch (seed % 4) {
    case 0: oneWord(page, rng); break;
    case 1: poster(page, rng); break;
    case 2: lines(page, rng); break;
    default: band(page, rng); break;
  }
  return page;
}

}  // namespace fc::evalset
