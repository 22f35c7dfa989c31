// The window's pixels: the frame packed as 0x00RRGGBB at its own size, the mean of 2 x 2 pixels at
// half size, a bilinear blend at any other, written into a rectangle of a wider buffer.
#include <gtest/gtest.h>

#include <vector>

#include "host/desktop/downscale.h"

namespace fc {
namespace {

host::RgbImage Picture(int width, int height, std::vector<std::uint8_t> pixels) {
  host::RgbImage picture;
  picture.width = width, picture.height = height, picture.pixels = std::move(pixels);
  return picture;
}

// `frame` scaled to width x height inside a buffer one pixel wider, whose last column must stay.
std::vector<std::uint32_t> Scaled(const host::RgbImage& frame, int width, int height) {
  std::vector<std::uint32_t> buffer(std::size_t((width + 1) * height), 0xDEADBEEF);
  host::ToWindowPixels(frame, {buffer.data(), width, height, width + 1});
  std::vector<std::uint32_t> out;
  for (int y = 0; y < height; ++y) {
    EXPECT_EQ(buffer[std::size_t(y * (width + 1) + width)], 0xDEADBEEFu) << "past the rectangle, row " << y;
    out.insert(out.end(), buffer.begin() + y * (width + 1), buffer.begin() + y * (width + 1) + width);
  }
  return out;
}

TEST(WindowPixels, TheFrameIsPackedAtItsSizeBoxFilteredAtHalfAndBlendedElsewhere) {
  // 4 x 2: left half red shades, right half a blue and a white column.
  const host::RgbImage frame =
      Picture(4, 2, {10, 0, 0, 30, 0, 0, 0, 0, 200, 255, 255, 255, 50, 0, 0, 70, 0, 0, 0, 0, 100, 255, 255, 255});
  const auto same = Scaled(frame, 4, 2);
  EXPECT_EQ(same, std::vector<std::uint32_t>(
                      {0x0A0000, 0x1E0000, 0x0000C8, 0xFFFFFF, 0x320000, 0x460000, 0x000064, 0xFFFFFF}));
  EXPECT_EQ(Scaled(frame, 2, 1), std::vector<std::uint32_t>({0x280000, 0x8080CB}))
      << "(10 + 30 + 50 + 70) / 4 = 40; red and green (255 + 255 + 2) / 4, blue (200 + 255 + 100 + 255 + 2) / 4";
  // 8 x 4: each centre lies a quarter of a source pixel from its nearest: 3/4 of it, 1/4 of the next.
  const auto grown = Scaled(frame, 8, 4);
  EXPECT_EQ(grown[0], 0x0A0000u) << "the corner clamps to the corner pixel";
  EXPECT_EQ(grown[1], 0x0F0000u) << "10 * 3/4 + 30 * 1/4 = 15";
  EXPECT_EQ(grown[8 + 1], 0x190000u) << "one row down: 15 * 3/4 + (50 * 3/4 + 70 * 1/4) * 1/4 = 25";
  EXPECT_EQ(grown[3 * 8 + 7], 0xFFFFFFu);
}

TEST(WindowPixels, AWideFrameAtHalfSizeIsTheMeanOfEachBlockAllAlongItsRows) {
  // Wider than the rows' working chunks, with pixels that differ everywhere.
  const int width = 1202, height = 6;
  host::RgbImage frame(width, height);
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) frame.pixels[i] = std::uint8_t((i * 2654435761u) >> 13);
  const auto half = Scaled(frame, width / 2, height / 2);
  for (int y = 0; y < height / 2; ++y)
    for (int x = 0; x < width / 2; ++x) {
      std::uint32_t want = 0;
      for (int c = 0; c < 3; ++c) {
        const int sum = frame.at(2 * x, 2 * y)[c] + frame.at(2 * x + 1, 2 * y)[c] + frame.at(2 * x, 2 * y + 1)[c] +
                        frame.at(2 * x + 1, 2 * y + 1)[c];
        want = want << 8 | std::uint32_t((sum + 2) / 4);
      }
      ASSERT_EQ(half[std::size_t(y * (width / 2) + x)], want) << x << "," << y;
    }
}

}  // namespace
}  // namespace fc
