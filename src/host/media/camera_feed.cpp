// The camera feed: stands in for the phone camera's preview behind the app. At the input slot
// of each frame it takes the frame's picture from the camera source: on the virtual clock the
// picture due at the frame's time since the source was opened (waiting for the worker, for at
// most the host's wait limit), in real time the newest decoded. When the source ends or fails,
// one log line says so and its last picture stays.
// Limits: one source a feed (a script's `camera` line attaches a new feed in place of the last);
// the picture stands behind every shown CameraBackground in place of its own image.
// Depends on the camera source, the drawing service, the host's clock and log.
#include "host/media/camera_feed.h"

#include <chrono>

#include "host/draw/drawing.h"
#include "host/loop/host.h"
#include "host/loop/log.h"

namespace fc::host {

std::shared_ptr<CameraFeed> CameraFeed::Attach(Host& host, const std::string& source, bool mirror) {
  CameraOptions options;
  options.mirror = mirror;
  options.pacing = host.config().realtime ? CameraPacing::Live : CameraPacing::Recorded;
  auto feed = std::make_shared<CameraFeed>(host, std::make_unique<CameraSource>(source, options));
  host.addHook(Host::Slot::Input, [weak = std::weak_ptr<CameraFeed>(feed)] {
    if (auto live = weak.lock()) live->handOver();
  });
  host.service<Drawing>().setCameraPicture(feed);
  return feed;
}

CameraFeed::CameraFeed(Host& host, std::unique_ptr<CameraSource> source)
    : host_(host), source_(std::move(source)), firstFrame_(host.frame() + 1) {}

const RgbImage* CameraFeed::picture(const CameraBackground&, std::uint64_t) {
  return picture_ ? &picture_->image : nullptr;
}

void CameraFeed::handOver() {
  if (host_.config().realtime) {
    picture_ = source_->newest();
  } else {
    const double seconds = static_cast<double>(host_.frame() - firstFrame_) / host_.config().fps;
    picture_ = source_->pictureAt(seconds, std::chrono::duration<double>(host_.config().waitLimitSeconds));
  }
  if (picture_) ++framesShown_;
  const auto end = source_->takeEndNote();
  if (!end) return;
  ended_ = true;
  const std::string line = "camera: the " + std::string(KindName(source_->kind())) + " " + source_->name() +
                           " ended after " + std::to_string(picture_->index + 1) + " pictures (" + end->why +
                           "); its last picture stays";
  if (end->failed)
    host_.log().error(line);
  else
    host_.log().info(line);
}

std::uint64_t CameraFeed::pictureNumber() const {
  if (!picture_) return 0;
  return source_->kind() == SourceKind::StillImage ? framesShown_ - 1 : picture_->index;
}

}  // namespace fc::host
