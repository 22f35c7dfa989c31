#pragma once
// The session's camera: the source given by --camera or by a script's `camera SOURCE` line, as
// the camera picture behind the app, and the recogniser looking at it for the scene's cards. A
// `camera` line switches the source for the rest of the session from the next frame on; the
// recogniser is started with the first source and stays, so the cards it has found are followed
// into the new source's pictures and lost there when they are not in them.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/recognition/camera_intrinsics.h"

namespace fc::host {
class CameraFeed;
class CardRecognition;
class Host;
}  // namespace fc::host

namespace fc::app {

class SessionCamera {
 public:
  explicit SessionCamera(host::Host& host);

  // How every source of the session is shown and its cards posed; before the first open().
  void configure(bool mirror, std::optional<host::CameraIntrinsics> calibration);
  // Makes `source` the camera from the next frame on. Throws host::CameraError naming the source.
  void open(const std::string& source);

 private:
  // The source shown now, shared with the recogniser's picture function. Pictures are numbered
  // on from the earlier sources', so the recogniser sees each new source's first picture as new.
  struct Shown;

  host::Host& host_;
  bool mirror_ = false;
  std::optional<host::CameraIntrinsics> calibration_;
  std::shared_ptr<Shown> shown_;
  std::shared_ptr<host::CardRecognition> recognition_;
};

// Adds the session script's `camera SOURCE` line (docs/sessions.md): a relative SOURCE is in the
// host's assets folder; a source that cannot be opened is a failed line and the camera stays.
void AddCameraCommand();

}  // namespace fc::app
