// The window's pixels: the framebuffer's own format (32 bits a pixel, 0x00RRGGBB), so that no
// conversion runs after us, scaled here to the size the window shows the screen at. Half size (a
// 1080 x 1920 phone in a 540 x 960 window) is the common case and has its own loop, an exact 2 x 2
// box filter that reads each source pixel once; every other size blends bilinearly (weights in
// 256ths), which blurs a little when growing and aliases below half size.
// Limits: any sizes of at least one pixel. Depends on nothing but the frame's pixels.
#include "host/live/downscale.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace fc::host {
namespace {

std::uint32_t packed(unsigned r, unsigned g, unsigned b) { return (r << 16) | (g << 8) | b; }

// Where a destination pixel's centre falls among the source's: the first of its two source
// pixels (in bytes or rows, by `unit`) and the second's weight in 256ths.
struct Tap {
  std::size_t first;
  unsigned weight;
};

std::vector<Tap> taps(int from, int to, std::size_t unit) {
  std::vector<Tap> out(static_cast<std::size_t>(to));
  for (int i = 0; i < to; ++i) {
    const double centre = std::clamp((i + 0.5) * from / to - 0.5, 0.0, double(from - 1));
    const int first = std::min(int(centre), std::max(0, from - 2));
    const unsigned weight = unsigned(std::lround((centre - first) * 256));
    out[std::size_t(i)] = {std::size_t(first) * unit, std::min(weight, 256u)};
  }
  return out;
}

void copyPacked(const RgbImage& from, const WindowPixels& to) {
  for (int y = 0; y < to.height; ++y) {
    const std::uint8_t* p = from.at(0, y);
    std::uint32_t* out = to.pixels + y * to.pitch;
    for (int x = 0; x < to.width; ++x, p += 3) out[x] = packed(p[0], p[1], p[2]);
  }
}

void halve(const RgbImage& from, const WindowPixels& to) {
  for (int y = 0; y < to.height; ++y) {
    const std::uint8_t* a = from.at(0, 2 * y);
    const std::uint8_t* b = from.at(0, 2 * y + 1);
    std::uint32_t* out = to.pixels + y * to.pitch;
    for (int x = 0; x < to.width; ++x, a += 6, b += 6) {
      const unsigned r = (a[0] + a[3] + b[0] + b[3] + 2) >> 2;
      const unsigned g = (a[1] + a[4] + b[1] + b[4] + 2) >> 2;
      const unsigned bl = (a[2] + a[5] + b[2] + b[5] + 2) >> 2;
      out[x] = packed(r, g, bl);
    }
  }
}

void blend(const RgbImage& from, const WindowPixels& to) {
  const std::size_t stride = std::size_t(from.width) * 3;
  const std::vector<Tap> columns = taps(from.width, to.width, 3), rows = taps(from.height, to.height, stride);
  const std::size_t right = from.width > 1 ? 3 : 0, below = from.height > 1 ? stride : 0;
  for (int y = 0; y < to.height; ++y) {
    const Tap row = rows[std::size_t(y)];
    const std::uint8_t* top = from.pixels.data() + row.first;
    std::uint32_t* out = to.pixels + y * to.pitch;
    for (int x = 0; x < to.width; ++x) {
      const Tap column = columns[std::size_t(x)];
      const std::uint8_t* p = top + column.first;
      auto mix = [&](int c) {
        const unsigned upper = p[c] * (256 - column.weight) + p[c + right] * column.weight;
        const unsigned lower = p[c + below] * (256 - column.weight) + p[c + below + right] * column.weight;
        return (upper * (256 - row.weight) + lower * row.weight + 32768) >> 16;
      };
      out[x] = packed(mix(0), mix(1), mix(2));
    }
  }
}

}  // namespace

void ToWindowPixels(const RgbImage& from, const WindowPixels& to) {
  if (to.width <= 0 || to.height <= 0 || from.width <= 0 || from.height <= 0) return;
  if (to.width == from.width && to.height == from.height) return copyPacked(from, to);
  if (2 * to.width == from.width && 2 * to.height == from.height) return halve(from, to);
  blend(from, to);
}

}  // namespace fc::host
