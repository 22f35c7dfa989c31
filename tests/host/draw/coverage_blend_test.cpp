// A coverage mask laid out for blending gives the same bytes as the plain mask, whatever the
// clip cuts, at any alpha, and at the frame's edges (where no byte past the frame is touched).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "host/draw/raster.h"
#include "host/image/coverage_mask.h"

namespace {

using fc::host::CoverageMask;
using fc::host::Raster;
using fc::host::Rgb;
using fc::host::ScreenRect;

// A glyph-like mask: zero margins, full ink inside, partial values at the edges.
std::vector<std::uint8_t> Mask(int width, int height, std::mt19937& random) {
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(width * height), 0);
  for (int y = 1; y + 1 < height; ++y)
    for (int x = 2 + y % 3; x + 2 < width; ++x) {
      const unsigned roll = random() % 4;
      mask[static_cast<std::size_t>(y * width + x)] = roll == 0   ? 0
                                                      : roll == 1 ? 255
                                                                  : static_cast<std::uint8_t>(random() % 256);
    }
  return mask;
}

// A frame whose every byte differs from its neighbours, so a byte blended in the wrong place shows.
void Paint(Raster& raster) {
  fc::host::RgbImage picture(raster.width(), raster.height());
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = static_cast<std::uint8_t>(i * 7 % 251);
  raster.clear(picture);
}

TEST(CoverageBlend, LaidOutMaskGivesThePlainMasksBytes) {
  std::mt19937 random(5);
  const struct {
    int left, top, width, height, alpha;
    ScreenRect clip;
  } cases[] = {
      {10, 10, 23, 17, 255, {0, 0, 64, 48}},   // inside the frame
      {10, 10, 23, 17, 130, {0, 0, 64, 48}},   // at an alpha
      {-5, 3, 31, 9, 255, {0, 0, 64, 48}},     // cut by the frame's left edge
      {50, 40, 30, 20, 255, {0, 0, 64, 48}},   // past the bottom-right corner: the frame's last bytes
      {50, 40, 30, 20, 77, {0, 0, 64, 48}},    // the same at an alpha
      {8, 8, 40, 20, 255, {14, 20, 17, 9}},    // the clip cuts the ink on every side
      {8, 8, 40, 20, 200, {20.5f, 0, 9, 64}},  // a clip narrower than the ink, at an alpha
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> mask = Mask(c.width, c.height, random);
    Raster plain(64, 48), laidOut(64, 48);
    Paint(plain), Paint(laidOut);
    plain.blendCoverage(c.left, c.top, c.width, c.height, mask.data(), Rgb{250, 20, 90}, c.alpha, c.clip);
    laidOut.blendCoverage(c.left, c.top, CoverageMask::of(mask.data(), c.width, c.height), Rgb{250, 20, 90}, c.alpha,
                          c.clip);
    EXPECT_TRUE(plain.image() == laidOut.image()) << c.left << "," << c.top << " alpha " << c.alpha;
  }
}

}  // namespace
