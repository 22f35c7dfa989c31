// The window's pixels: the framebuffer's own format (32 bits a pixel, 0x00RRGGBB), so that no
// conversion runs after us, scaled here to the size the window shows the screen at. Half size (a
// 1080 x 1920 phone in a 540 x 960 window) is the common case and has its own loop, an exact 2 x 2
// box filter that reads each source pixel once; every other size blends bilinearly (weights in
// 256ths), which blurs a little when growing and aliases below half size.
// Limits: any sizes of at least one pixel. Depends on nothing but the frame's pixels.
#include "host/desktop/downscale.h"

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

// Half size, a row pair at a time: the two rows summed byte by byte, each sum added to the one a
// pixel to its right and rounded, then every other pixel packed. Each step is a plain loop over
// bytes, which the compiler runs on vector registers; a row goes through in chunks so that the
// sums stay in small buffers on the stack.
void halve(const RgbImage& from, const WindowPixels& to) {
  constexpr int kChunk = 256;  // window pixels
  std::uint16_t sums[kChunk * 6];
  std::uint8_t means[kChunk * 6];
  for (int y = 0; y < to.height; ++y) {
    const std::uint8_t* upper = from.at(0, 2 * y);
    const std::uint8_t* lower = from.at(0, 2 * y + 1);
    std::uint32_t* out = to.pixels + y * to.pitch;
    for (int start = 0; start < to.width; start += kChunk) {
      const int count = std::min(kChunk, to.width - start);
      const std::size_t bytes = std::size_t(count) * 6, first = std::size_t(start) * 6;
      for (std::size_t i = 0; i < bytes; ++i) sums[i] = std::uint16_t(upper[first + i] + lower[first + i]);
      for (std::size_t i = 0; i + 3 < bytes; ++i) means[i] = std::uint8_t((sums[i] + sums[i + 3] + 2) >> 2);
      for (int x = 0; x < count; ++x) out[start + x] = packed(means[6 * x], means[6 * x + 1], means[6 * x + 2]);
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
