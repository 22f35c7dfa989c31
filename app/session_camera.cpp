// The session's camera (see session_camera.h). Depends on the camera feed, the recogniser, the
// script runner's table of commands and the host's assets folder.
#include "session_camera.h"

#include "host/loop/host.h"
#include "host/media/camera_feed.h"
#include "host/recognition/card_recognition.h"
#include "host/session/script.h"

namespace fc::app {

// Lets the recogniser follow a change of source. open() swaps the feed inside one shared Shown,
// and the picture function handed over at the first open() looks there again at each call. The
// calibration goes into the options only at that first open(), so configure() has to come earlier.
// The script's command ends in the same open().
struct SessionCamera::Shown {
  std::shared_ptr<host::CameraFeed> feed;
  std::uint64_t earlierPictures = 0;  // of the sources before this one
};

SessionCamera::SessionCamera(host::Host& host) : host_(host), shown_(std::make_shared<Shown>()) {}

void SessionCamera::configure(bool mirror, std::optional<host::CameraIntrinsics> calibration) {
  mirror_ = mirror;
  calibration_ = std::move(calibration);
}

void SessionCamera::open(const std::string& source) {
  // Attach comes before any change to shown_, so when it throws, the earlier feed and its
  // numbering stay.
  auto feed = host::CameraFeed::Attach(host_, source, mirror_);
  // A source left at picture 41 adds 42, so picture 0 of the next goes out as 42.
  if (shown_->feed && shown_->feed->current()) shown_->earlierPictures += shown_->feed->pictureNumber() + 1;
  shown_->feed = std::move(feed);
  if (recognition_) return;
  host::RecognitionOptions options;
  options.calibration = calibration_;
  options.pictures = [shown = shown_] {
    const auto& picture = shown->feed->current();
    if (!picture) return host::FeedPicture{};
    // The image pointer shares ownership of the whole picture, so the pixels stay valid after the
    // feed moves on.
    return host::FeedPicture{shown->earlierPictures + shown->feed->pictureNumber(),
                             std::shared_ptr<const host::RgbImage>(picture, &picture->image), shown->feed->ended()};
  };
  recognition_ = host::CardRecognition::Attach(host_, std::move(options));
}

void AddCameraCommand() {
  host::AddScriptCommand("camera", [](const host::ScriptLine& line) {
    if (line.rest.empty())
      throw host::ScriptError("expected camera SOURCE (a video, a picture, a folder of pictures or a camera device)");
    const std::string source = line.rest;
    return [source](host::ScriptRun& run, const host::ScriptCommand& command) {
      host::Host& host = run.host();
      const std::filesystem::path path(source);
      try {
        host.service<SessionCamera>().open(path.is_absolute() ? source : (host.config().assetsDir / path).string());
      } catch (const host::CameraError& e) {
        run.fail(command.where, std::string("camera: ") + e.what());
      }
      run.expectFrame();
    };
  });
}

}  // namespace fc::app
