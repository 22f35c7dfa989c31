#pragma once
// Where the controls stand on this screen: their rectangles are in the pixels of the screen the
// scene was laid out for (its DesignScreen), and one uniform scale with the layout centred takes
// them to this screen's pixels. Drawing maps rectangles and font sizes through it, and a press is
// mapped back before it is tested against the buttons. Without a DesignScreen, or on a screen of
// the design size, it changes nothing.
#include "platform/ui.h"

namespace fc::host {

class World;

struct UiLayout {
  float scale = 1, left = 0, bottom = 0;  // screen = design * scale + (left, bottom)

  Rect toScreen(const Rect& r) const { return {left + r.x * scale, bottom + r.y * scale, r.width * scale, r.height * scale}; }
  float toScreen(float length) const { return length * scale; }
  Vec2 toDesign(Vec2 screen) const { return {(screen.x - left) / scale, (screen.y - bottom) / scale}; }
};

// The layout of the world's first DesignScreen on a screen of that size.
UiLayout CurrentUiLayout(World& world, int screenWidth, int screenHeight);

}  // namespace fc::host
