// The canvas's design size (platform/ui.h) and the layout it gives a screen (ui_layout.h).
#include "host/ui/ui_layout.h"

#include <algorithm>

#include "host/world/world.h"

namespace fc {

void DesignScreen::Describe(Schema& s) {
  s.field("designWidth", designWidth_);
  s.field("designHeight", designHeight_);
}

}  // namespace fc

namespace fc::host {

UiLayout CurrentUiLayout(World& world, int screenWidth, int screenHeight) {
  const std::vector<DesignScreen*> screens = world.allOf<DesignScreen>();
  if (screens.empty()) return {};
  const float width = screens.front()->designWidth(), height = screens.front()->designHeight();
  // Written as a negated test so that NaN is refused too; this also keeps zero out of the
  // divisions below. The default layout maps every point to itself.
  if (!(width >= 1 && height >= 1)) return {};
  UiLayout layout;
  // The smaller ratio lets the whole design fit. A 1000x2000 design on a 1080x1920 screen gets
  // min(1.08, 0.96) = 0.96, so left is (1080 - 960) / 2 = 60 and bottom is 0.
  layout.scale = std::min(float(screenWidth) / width, float(screenHeight) / height);
  layout.left = (float(screenWidth) - width * layout.scale) / 2;
  layout.bottom = (float(screenHeight) - height * layout.scale) / 2;
  return layout;
}

}  // namespace fc::host
