/*
 * Compares the width the camera shows with devWidth and enlarges the orthographic size when it
 * falls short. That size is half the visible height.
 */
#include "screens/game_camera.h"

#include "platform/physics.h"
#include "platform/screen.h"

namespace fc {

void GameCamera::OnFirstFrame() {
  const float h = static_cast<float>(ScreenHeight());
  LogInfo("screenHeight = " + FormatNumber(h));

  Camera* camera = gameObject().getComponent<Camera>();
  if (!camera || !camera->orthographic()) {
    LogError("GameCamera on " + gameObject().name() + ": no orthographic camera on this object");
    return;
  }
  const float o = camera->orthographicSize();
  const float aspect = static_cast<float>(ScreenWidth()) / h;
  const float cameraWidth = (o + o) * aspect;
  LogInfo("cameraWidth = " + FormatNumber(cameraWidth));

  if (cameraWidth < devWidth) {
    // Solves devWidth = 2 * size * aspect for the size: 6.4 units on a 720 by 1280 screen (aspect
    // 0.5625) give about 5.69.
    const float fitted = devWidth / (aspect + aspect);
    LogInfo("new orthographicSize = " + FormatNumber(fitted));
    camera->setOrthographicSize(fitted);
  }
}

}  // namespace fc
