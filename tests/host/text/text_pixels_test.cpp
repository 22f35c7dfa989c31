// Drawn text as pixels: one label per script family against a reference image rendered once and
// committed (tests/data/text/), within a small tolerance for anti-aliasing; and English lines
// read back by tesseract's OCR, wrapped and aligned as they were drawn.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/draw/frame_sink.h"
#include "host/draw/png.h"
#include "host/draw/raster.h"
#include "host/text/text_engine.h"
#include "support/ocr.h"
#include "support/test_host.h"

namespace fc::host::text {
namespace {

// Draws labels through the text engine onto a white raster and judges the pixels in two ways, by
// comparison with a stored PNG and by reading them back with OCR. Draw is the path both tests
// share: the engine lays the text out in a box the size of the image, and each placed glyph's
// coverage is blended in at its position. The fixture collects the engine's error lines, so the
// comparison can also demand that no script went undrawn.
const std::filesystem::path kReferences = std::filesystem::path(FLASHCARDS_SOURCE_DIR) / "tests/data/text";

// Dark text on white, as a label is drawn into a frame.
RgbImage Draw(TextEngine& engine, std::string_view text, const TextStyle& style, int width, int height) {
  Raster raster(width, height);
  raster.clear(Rgb{255, 255, 255});
  for (const PlacedGlyph& g : engine.layout(text, style, width, height).glyphs)
    raster.blendCoverage(g.x, g.y, g.image->width, g.image->height, g.image->coverage.data(), Rgb{20, 20, 40}, 255,
                         ScreenRect{0, 0, float(width), float(height)});
  return raster.image();
}

class TextPixelsTest : public ::testing::Test {
 protected:
  // The lookup finds no file for any name, so a style that named a font could not load it here;
  // both tests leave the font unset.
  TextEngine engine{[](std::string_view) { return std::nullopt; },
                    [this](std::string_view line) { errors.emplace_back(line); }};
  std::vector<std::string> errors;
};

TEST_F(TextPixelsTest, EachScriptFamilyDrawsAsItsReferenceImage) {
  struct Case {
    const char* family;
    const char* text;
  };
  const Case cases[] = {{"latin", "Čeština Français Tiếng Việt Türkçe"},
                        {"cyrillic", "Українська Русский"},
                        {"arabic", "العربية فارسی ٣ 2024"},
                        {"hebrew", "עברית שלום"},
                        {"devanagari", "हिन्दी भाषा"},
                        {"thai", "ภาษาไทย สวัสดี"},
                        {"cjk", "中文 日本語 한국어"}};
  TextStyle style;
  style.size = 40;
  // Only the variable's presence counts, not its value: setting it to 0 also rewrites the
  // references.
  const bool write = std::getenv("FLASHCARDS_WRITE_TEXT_REFERENCES") != nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    const RgbImage drawn = Draw(engine, c.text, style, 640, 80);
    const std::filesystem::path file = kReferences / (std::string(c.family) + ".png");
    std::string error;
    // In this mode the file is replaced and then read back, so the comparison below is of the
    // drawing with itself after a trip through PNG.
    if (write) {
      ASSERT_TRUE(WritePngFile(drawn, file, error)) << error;
    }
    ASSERT_TRUE(std::filesystem::exists(file)) << file << " is missing; FLASHCARDS_WRITE_TEXT_REFERENCES=1 writes it";
    const RgbImage reference = readPngFile(file);
    // The loop below pairs entries by index alone, so both sizes must match before it runs.
    ASSERT_EQ(reference.width, drawn.width);
    ASSERT_EQ(reference.height, drawn.height);
    long total = 0, far = 0, ink = 0;
    for (std::size_t i = 0; i < drawn.pixels.size(); ++i) {
      const int d = std::abs(int(drawn.pixels[i]) - int(reference.pixels[i]));
      total += d;
      far += d > 64;
      ink += reference.pixels[i] < 128;
    }
    // A blank reference would match a blank drawing with a total of 0, so the reference must hold
    // dark text first.
    EXPECT_GT(ink, 500) << "the reference shows text";
    // The two limits catch different faults. The average shows a slight change spread over the
    // image, while one wrong glyph would vanish in it among the white and is caught by the count
    // of far entries. That limit is a whole-number division: 1250 dark entries allow 12 far ones.
    EXPECT_LE(double(total) / double(drawn.pixels.size()), 1.0);
    EXPECT_LE(far, ink / 100) << "pixels far from the reference";
  }
  // The message is built only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(errors.empty()) << errors.front();
}

using testing::Ocr;

// The expected text has no line breaks, so Ocr has to give the wrapped lines joined by single
// spaces. A word cut in two or a line out of order fails the comparison.
TEST_F(TextPixelsTest, OcrReadsWrappedAndAlignedLinesBackWordForWord) {
  testing::TempDir dir;
  const std::string text = "Point the camera at a card and listen to its name";
  for (HAlign align : {HAlign::Left, HAlign::Centre, HAlign::Right}) {
    SCOPED_TRACE(int(align));
    TextStyle style;
    style.size = 44;
    style.align = align;
    EXPECT_EQ(Ocr(Draw(engine, text, style, 560, 260), dir), text);
  }
}

}  // namespace
}  // namespace fc::host::text
