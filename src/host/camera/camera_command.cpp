// The session script's `camera SOURCE` line (docs/sessions.md): the camera service opens SOURCE
// (relative: in the host's assets folder) from the next frame on; a source that cannot be
// opened is a failed line and the camera stays.
// Depends on the camera service and the script runner.
#include "host/camera/camera_command.h"

#include <filesystem>

#include "host/camera/camera_service.h"
#include "host/loop/host.h"
#include "host/session/script.h"

namespace fc::host {

std::function<void(ScriptRun&, const ScriptCommand&)> ParseCameraCommand(const ScriptLine& line) {
  if (line.rest.empty())
    throw ScriptError("expected camera SOURCE (a video, a picture, a folder of pictures or a camera device)");
  const std::string source = line.rest;
  return [source](ScriptRun& run, const ScriptCommand& command) {
    Host& host = run.host();
    const std::filesystem::path path(source);
    try {
      host.service<CameraService>().open(path.is_absolute() ? source : (host.config().assetsDir / path).string());
    } catch (const CameraError& e) {
      run.fail(command.where, std::string("camera: ") + e.what());
    }
    run.expectFrame();
  };
}

}  // namespace fc::host
