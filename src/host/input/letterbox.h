#pragma once
// The phone's screen shown in a window of another shape: scaled to fit, its aspect kept, centred
// between black bars (see letterbox.cpp).
#include <optional>

#include <glm/vec2.hpp>

namespace fc::host {

using Vec2 = glm::vec2;

struct Letterbox {
  int x = 0, y = 0, width = 0, height = 0;  // the screen's place in the window, from its top left

  // The largest rectangle of the screen's aspect that fits the window, centred.
  static Letterbox fit(int windowWidth, int windowHeight, int screenWidth, int screenHeight);

  // A window point (pixels from the top left) as a screen point (pixels from the bottom left);
  // none when it falls on a bar.
  std::optional<Vec2> toScreen(Vec2 window, int screenWidth, int screenHeight) const;
  // The same, with points on the bars moved to the screen's nearest edge.
  Vec2 toScreenClamped(Vec2 window, int screenWidth, int screenHeight) const;
};

}  // namespace fc::host
