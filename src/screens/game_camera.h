#pragma once
// Widens an orthographic camera on narrow screens, once before the first frame, so that at least
// devWidth world units are visible across the screen. Put it on the camera's own object.
#include "platform/engine.h"

namespace fc {

class GameCamera : public Component {
 public:
  float devWidth = 6.4f;  // the design width that must stay visible

  // Logs the screen height and the visible width, and on a screen that shows less than devWidth
  // the orthographic size that makes it fit, which it then sets. It only ever enlarges the size.
  void OnFirstFrame() override;
};

}  // namespace fc
