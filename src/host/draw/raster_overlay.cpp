// The rasteriser's blended overlays: rounded rectangles and coverage masks (see raster.h).
#include <algorithm>
#include <cmath>
#include <vector>

#include "host/draw/raster.h"

namespace fc::host {
namespace {

void blendPixel(std::uint8_t* p, Rgb colour, int weight) {  // weight 0 to 255
  const int keep = 255 - weight;
  p[0] = static_cast<std::uint8_t>((p[0] * keep + colour.r * weight + 127) / 255);
  p[1] = static_cast<std::uint8_t>((p[1] * keep + colour.g * weight + 127) / 255);
  p[2] = static_cast<std::uint8_t>((p[2] * keep + colour.b * weight + 127) / 255);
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
  alpha = std::clamp(alpha, 0, 255);
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* mask = coverage + static_cast<std::size_t>(y - top) * width + (x0 - left);
    std::uint8_t* p = image_.at(x0, y);
    for (int x = x0; x < x1; ++x, ++mask, p += 3)
      if (*mask) blendPixel(p, colour, alpha == 255 ? *mask : (*mask * alpha + 127) / 255);
  }
}

}  // namespace fc::host
