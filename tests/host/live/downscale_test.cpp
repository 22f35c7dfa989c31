// The window's pixels: the frame packed as 0x00RRGGBB, and shrunk by the mean of 2 x 2 pixels.
#include <gtest/gtest.h>

#include <vector>

#include "host/live/downscale.h"

namespace fc {
namespace {

host::RgbImage Picture(int width, int height, std::vector<std::uint8_t> pixels) {
  host::RgbImage picture;
  picture.width = width, picture.height = height, picture.pixels = std::move(pixels);
  return picture;
}

TEST(WindowPixels, AtTheFramesSizeTheyArePackedAndAtHalfEachIsTheMeanOfItsFour) {
  // 4 x 2: left half red shades, right half a blue and a white column.
  const host::RgbImage frame =
      Picture(4, 2, {10, 0, 0, 30, 0, 0, 0, 0, 200, 255, 255, 255, 50, 0, 0, 70, 0, 0, 0, 0, 100, 255, 255, 255});
  std::vector<std::uint32_t> out;
  host::ToWindowPixels(frame, 4, 2, out);
  ASSERT_EQ(out.size(), 8u);
  EXPECT_EQ(out[0], 0x0A0000u);
  EXPECT_EQ(out[2], 0x0000C8u);
  EXPECT_EQ(out[7], 0xFFFFFFu);
  host::ToWindowPixels(frame, 2, 1, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], 0x280000u) << "(10 + 30 + 50 + 70) / 4 = 40";
  EXPECT_EQ(out[1], 0x8080CBu) << "red and green (255 + 255 + 2) / 4, blue (200 + 255 + 100 + 255 + 2) / 4";
}

}  // namespace
}  // namespace fc
