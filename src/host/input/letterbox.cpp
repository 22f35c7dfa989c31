// Letterboxing: where the phone's screen sits in a window of any size. Scales by the smaller of
// the two ratios, so the whole screen shows and its pixels stay square; the rest is bars.
// Limits: whole window pixels, rounded to the nearest. Depends on nothing but GLM's vectors.
#include "host/input/letterbox.h"

#include <algorithm>
#include <cmath>

namespace fc::host {

Letterbox Letterbox::fit(int windowWidth, int windowHeight, int screenWidth, int screenHeight) {
  if (windowWidth <= 0 || windowHeight <= 0 || screenWidth <= 0 || screenHeight <= 0) return {};
  const double scale = std::min(double(windowWidth) / screenWidth, double(windowHeight) / screenHeight);
  Letterbox box;
  box.width = std::max(1, static_cast<int>(std::lround(screenWidth * scale)));
  box.height = std::max(1, static_cast<int>(std::lround(screenHeight * scale)));
  box.x = (windowWidth - box.width) / 2;
  box.y = (windowHeight - box.height) / 2;
  return box;
}

Vec2 Letterbox::toScreenClamped(Vec2 window, int screenWidth, int screenHeight) const {
  if (width <= 0 || height <= 0) return {0, 0};
  const float fromLeft = (window.x - float(x)) * float(screenWidth) / float(width);
  const float fromTop = (window.y - float(y)) * float(screenHeight) / float(height);
  return {std::clamp(fromLeft, 0.0f, float(screenWidth)),
          std::clamp(float(screenHeight) - fromTop, 0.0f, float(screenHeight))};
}

std::optional<Vec2> Letterbox::toScreen(Vec2 window, int screenWidth, int screenHeight) const {
  const bool inside =
      window.x >= float(x) && window.x < float(x + width) && window.y >= float(y) && window.y < float(y + height);
  if (!inside) return std::nullopt;
  return toScreenClamped(window, screenWidth, screenHeight);
}

}  // namespace fc::host
