// The rasteriser's blended overlays: rounded rectangles and coverage masks (see raster.h).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "host/draw/raster.h"

namespace fc::host {
namespace {

// (p * (255 - w) + c * w) / 255, rounded: the division by 255 exact for every sum it gets, in 16 bits
// so that compilers turn the byte loop of blendBytes into vector code.
std::uint8_t blendByte(std::uint8_t p, std::uint8_t c, std::uint8_t w) {
  const auto sum = static_cast<std::uint16_t>(p * (255 - w) + c * w + 127);
  return static_cast<std::uint8_t>((sum + 1 + (sum >> 8)) >> 8);
}

void blendPixel(std::uint8_t* p, Rgb colour, int weight) {  // weight 0 to 255
  const auto w = static_cast<std::uint8_t>(weight);
  p[0] = blendByte(p[0], colour.r, w);
  p[1] = blendByte(p[1], colour.g, w);
  p[2] = blendByte(p[2], colour.b, w);
}

// A weight at `alpha`, rounded.
std::uint32_t scaled(std::uint32_t weight, int alpha) {
  return (weight * static_cast<std::uint32_t>(alpha) + 127) / 255;
}

// Weight 0 leaves a byte as it is and 255 gives the colour's, so whole rows blend without a test.
void blendBytes(std::uint8_t* pixels, const std::uint8_t* colour, const std::uint8_t* weights, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) pixels[i] = blendByte(pixels[i], colour[i], weights[i]);
}

// The part of a mask's row [from, to) outside which it is zero, found eight bytes at a time: a
// glyph's rows are empty at their ends, and often all through.
std::pair<std::size_t, std::size_t> inkedSpan(const std::uint8_t* mask, std::size_t count) {
  auto blank = [mask](std::size_t at) {
    std::uint64_t eight;
    std::memcpy(&eight, mask + at, 8);
    return eight == 0;
  };
  std::size_t from = 0, to = count;
  while (from + 8 <= to && blank(from)) from += 8;
  while (from < to && mask[from] == 0) ++from;
  while (to >= from + 8 && blank(to - 8)) to -= 8;
  while (to > from && mask[to - 1] == 0) --to;
  return {from, to};
}

// Bytes blended at a time by the vector code compilers make of blendBytes.
constexpr std::size_t kVector = CoverageMask::kVector;

// The colour's bytes over `bytes` and a vector more, in `buffer`.
const std::uint8_t* repeated(std::vector<std::uint8_t>& buffer, Rgb colour, std::size_t bytes) {
  buffer.resize(bytes + kVector);
  for (std::size_t i = 0; i + 3 <= buffer.size(); i += 3)
    buffer[i] = colour.r, buffer[i + 1] = colour.g, buffer[i + 2] = colour.b;
  return buffer.data();
}

// Pixels [from, to) of a row (its first pixel at `row`, `room` bytes from there to the image's end)
// blended by their mask weights at `alpha`, with `colours` holding the colour byte by byte and
// `weights` room for the run's weights and a vector more.
void blendMaskRun(std::uint8_t* row, std::size_t room, const std::uint8_t* mask, std::size_t from, std::size_t to,
                  int alpha, const std::uint8_t* colours, std::uint8_t* weights) {
  for (std::size_t x = from; x < to; ++x) {
    const std::uint32_t weight = alpha == 255 ? mask[x] : scaled(mask[x], alpha);
    const std::uint32_t spread = weight * 0x01010101u;  // stored four bytes wide, the fourth overwritten
    std::memcpy(weights + (x - from) * 3, &spread, 4);
  }
  // Bytes past the run, weighted 0 and so left as they are, make it whole vectors: no byte-wise tail.
  std::size_t count = (to - from) * 3;
  if (const std::size_t whole = (count + kVector - 1) / kVector * kVector; whole <= room - from * 3) {
    std::memset(weights + count, 0, kVector);
    count = whole;
  }
  blendBytes(row + from * 3, colours, weights, count);
}

// How much of the pixel centred at (x, y) a rounded rectangle covers, from the distance of the
// centre to the corner's circle: exact along straight edges, a one-pixel ramp on the arcs.
double roundedCoverage(double x, double y, const ScreenRect& r, double radius) {
  const double cx = std::clamp(x, double(r.x) + radius, double(r.x) + r.width - radius);
  const double cy = std::clamp(y, double(r.y) + radius, double(r.y) + r.height - radius);
  const double dx = x - cx, dy = y - cy;
  if (dx == 0 && dy == 0) return 1;
  return std::clamp(radius - std::sqrt(dx * dx + dy * dy) + 0.5, 0.0, 1.0);
}

}  // namespace

void Raster::fillRoundedRect(const ScreenRect& rect, float radius, Rgb colour, int alpha) {
  auto [x0, x1] = pixelRange(rect.x, rect.width, image_.width);
  auto [b0, b1] = pixelRange(rect.y, rect.height, image_.height);
  const double r = std::clamp(double(radius), 0.0, std::min(rect.width, rect.height) / 2.0);
  const double left = rect.x + r, right = rect.x + rect.width - r;
  alpha = std::clamp(alpha, 0, 255);
  auto weight = [alpha](double cover) { return static_cast<int>(cover * alpha + 0.5); };
  // The columns whose centres lie between the corners, [middleFrom, middleTo): there the coverage
  // is the same all along a row.
  int middleFrom = x0, middleTo;
  while (middleFrom < x1 && !(middleFrom + 0.5 >= left)) ++middleFrom;
  for (middleTo = middleFrom; middleTo < x1 && middleTo + 0.5 <= right;) ++middleTo;
  // Rows beside the straight edges, clear of the arcs above and below, all cover the corner
  // columns alike (the bounds are roundedCoverage's own): worked out on the first, then reused.
  const double straightFrom = double(rect.y) + r, straightTo = double(rect.y) + rect.height - r;
  std::vector<int>& straight = cornerWeights_;
  straight.clear();
  for (int fromBottom = b0; fromBottom < b1; ++fromBottom) {
    std::uint8_t* row = image_.at(0, image_.height - 1 - fromBottom);
    const double y = fromBottom + 0.5;
    const bool beside = !(y < straightFrom) && !(straightTo < y);
    if (beside && straight.empty()) {
      for (int x = x0; x < middleFrom; ++x) straight.push_back(weight(roundedCoverage(x + 0.5, y, rect, r)));
      for (int x = middleTo; x < x1; ++x) straight.push_back(weight(roundedCoverage(x + 0.5, y, rect, r)));
    }
    auto corners = [&](int from, int to, std::size_t first) {
      for (int x = from; x < to; ++x) {
        const int w = beside ? straight[first + std::size_t(x - from)] : weight(roundedCoverage(x + 0.5, y, rect, r));
        std::uint8_t* p = row + std::size_t(x) * 3;
        if (w == 255)
          p[0] = colour.r, p[1] = colour.g, p[2] = colour.b;
        else if (w > 0)
          blendPixel(p, colour, w);
      }
    };
    corners(x0, middleFrom, 0);
    const int middle = weight(roundedCoverage((left + right) / 2, y, rect, r));
    if (middle == 255)
      fillRun(row + std::size_t(middleFrom) * 3, middleTo - middleFrom, colour);
    else if (middle > 0)
      for (int x = middleFrom; x < middleTo; ++x) blendPixel(row + std::size_t(x) * 3, colour, middle);
    corners(middleTo, x1, std::size_t(middleFrom - x0));
  }
}

void Raster::blendCoverage(int left, int top, int width, int height, const std::uint8_t* coverage, Rgb colour,
                           int alpha, const ScreenRect& clip) {
  auto [cx0, cx1] = pixelRange(clip.x, clip.width, image_.width);
  auto [b0, b1] = pixelRange(clip.y, clip.height, image_.height);
  const int x0 = std::max(left, cx0), x1 = std::min(left + width, cx1);
  const int y0 = std::max(top, image_.height - b1), y1 = std::min(top + height, image_.height - b0);
  if (x0 >= x1 || y0 >= y1) return;
  alpha = std::clamp(alpha, 0, 255);
  // The colour and each pixel's weight byte by byte, so that one plain loop blends a row's bytes.
  const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * 3;
  const std::uint8_t* const colours = repeated(blendColour_, colour, bytes);
  blendWeights_.resize(bytes + kVector);
  std::uint8_t* const weights = blendWeights_.data();
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* mask = coverage + static_cast<std::size_t>(y - top) * width + (x0 - left);
    std::uint8_t* row = image_.at(x0, y);
    const std::size_t room = static_cast<std::size_t>(image_.pixels.data() + image_.pixels.size() - row);
    const auto [from, to] = inkedSpan(mask, static_cast<std::size_t>(x1 - x0));
    blendMaskRun(row, room, mask, from, to, alpha, colours, weights);
  }
}

void Raster::blendCoverage(int left, int top, const CoverageMask& mask, Rgb colour, int alpha, const ScreenRect& clip) {
  auto [cx0, cx1] = pixelRange(clip.x, clip.width, image_.width);
  auto [b0, b1] = pixelRange(clip.y, clip.height, image_.height);
  const int x0 = std::max(left, cx0), x1 = std::min(left + mask.width, cx1);
  const int y0 = std::max(top, image_.height - b1), y1 = std::min(top + mask.height, image_.height - b0);
  if (x0 >= x1 || y0 >= y1) return;
  alpha = std::clamp(alpha, 0, 255);
  const std::uint8_t* const colours = repeated(blendColour_, colour, mask.stride);
  blendWeights_.resize(mask.stride);
  for (int y = y0; y < y1; ++y) {
    const auto row = static_cast<std::size_t>(y - top);
    const CoverageMask::Ink ink = mask.ink[row];
    const int from = std::max(ink.from, x0 - left), to = std::min(ink.to, x1 - left);
    if (from >= to) continue;
    const std::size_t first = static_cast<std::size_t>(from) * 3;
    const std::uint8_t* weights = mask.channels.data() + row * mask.stride + first;
    std::uint8_t* pixels = image_.at(left + from, y);
    // Past its ink a row is zero to its end, which keeps the bytes there as they are: unless the
    // clip cuts the ink, the run is blended in whole vectors, with no byte-wise tail.
    std::size_t count = static_cast<std::size_t>(to - from) * 3;
    const std::size_t whole = (count + kVector - 1) / kVector * kVector;
    if (to == ink.to && first + whole <= mask.stride &&
        whole <= static_cast<std::size_t>(image_.pixels.data() + image_.pixels.size() - pixels))
      count = whole;
    if (alpha != 255) {
      for (std::size_t i = 0; i < count; ++i) blendWeights_[i] = static_cast<std::uint8_t>(scaled(weights[i], alpha));
      weights = blendWeights_.data();
    }
    blendBytes(pixels, colours, weights, count);
  }
}

}  // namespace fc::host
