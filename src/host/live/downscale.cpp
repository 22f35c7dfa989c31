// The window's pixels: the renderer's own format (32 bits a pixel), so that no conversion runs
// inside it, and shrunk here when the window shows the frame smaller, which sends a quarter of
// the pixels at half size. At half size (a 1080 x 1920 phone in a 540 x 960 window) shrinking is
// an exact 2 x 2 box filter; at other sizes it takes the 2 x 2 pixels nearest each centre, which
// blurs less than a box but aliases below half size.
// Limits: the frame's size or smaller. Depends on nothing but the frame's pixels.
#include "host/live/downscale.h"

#include <algorithm>

namespace fc::host {
namespace {

// The first of the two source pixels around each destination pixel's centre.
std::vector<int> firstSources(int from, int to) {
  std::vector<int> first(static_cast<std::size_t>(to));
  for (int i = 0; i < to; ++i) {
    const long twiceLessOne = (2L * i + 1) * from / to - 1;  // twice the centre, less one, in source pixels
    first[std::size_t(i)] = std::clamp(int(twiceLessOne / 2), 0, std::max(0, from - 2));
  }
  return first;
}

std::uint32_t packed(unsigned r, unsigned g, unsigned b) { return (r << 16) | (g << 8) | b; }

}  // namespace

void ToWindowPixels(const RgbImage& from, int width, int height, std::vector<std::uint32_t>& to) {
  to.resize(std::size_t(width) * std::size_t(height));
  std::uint32_t* out = to.data();
  if (width == from.width && height == from.height) {
    for (const std::uint8_t* p = from.pixels.data(); out != to.data() + to.size(); p += 3)
      *out++ = packed(p[0], p[1], p[2]);
    return;
  }
  const std::vector<int> xs = firstSources(from.width, width), ys = firstSources(from.height, height);
  const std::size_t stride = std::size_t(from.width) * 3;
  const std::size_t right = from.width > 1 ? 3 : 0, below = from.height > 1 ? stride : 0;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = from.pixels.data() + std::size_t(ys[std::size_t(y)]) * stride;
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = row + std::size_t(xs[std::size_t(x)]) * 3;
      auto mean = [p, right, below](int c) {
        return unsigned(p[c] + p[c + right] + p[c + below] + p[c + right + below] + 2) >> 2;
      };
      *out++ = packed(mean(0), mean(1), mean(2));
    }
  }
}

}  // namespace fc::host
