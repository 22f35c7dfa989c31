// The camera feed: stands in for the phone camera's preview behind the app. At the input slot
// of each frame it takes the frame's picture from the camera source: on the virtual clock the
// picture due at the frame's time since the source was opened (background work that the headless
// runner waits for before the frame, for at most the host's wait limit; a source silent that long
// has ended), in real time the newest decoded. When the source ends or fails,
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

// The picture of a coming frame, as background work: finished once the source knows it.
class CameraFeed::NextPicture : public BackgroundJob {
 public:
  NextPicture(std::weak_ptr<CameraFeed> feed, double seconds) : feed_(std::move(feed)), seconds_(seconds) {}
  bool finished() override {
    auto feed = feed_.lock();
    return !feed || feed->source_->knows(seconds_);
  }
  void waitSome(std::chrono::milliseconds limit) override {
    if (auto feed = feed_.lock()) feed->source_->waitToKnow(seconds_, limit);
  }
  void handOver() override {}  // the feed takes the picture at the input slot
  bool outlasted() override {
    // The feed's end line says so, as for any source that ends.
    if (auto feed = feed_.lock())
      feed->source_->giveUp(std::chrono::duration<double>(feed->host_.config().waitLimitSeconds));
    return false;
  }

 private:
  std::weak_ptr<CameraFeed> feed_;
  double seconds_;
};

std::shared_ptr<CameraFeed> CameraFeed::Attach(Host& host, const std::string& source, bool mirror) {
  CameraOptions options;
  options.mirror = mirror;
  options.pacing = host.config().realtime ? CameraPacing::Live : CameraPacing::Recorded;
  auto feed = std::make_shared<CameraFeed>(host, std::make_unique<CameraSource>(source, options));
  host.addHook(Host::Slot::Input, [weak = std::weak_ptr<CameraFeed>(feed)] {
    if (auto live = weak.lock()) live->handOver();
  });
  host.service<Drawing>().setCameraPicture(feed);
  if (!host.config().realtime) feed->expectPicture(feed->firstFrame_);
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
    picture_ = source_->pictureAt(secondsAt(host_.frame()));
    expectPicture(host_.frame() + 1);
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

double CameraFeed::secondsAt(std::uint64_t frame) const {
  return static_cast<double>(frame - firstFrame_) / host_.config().fps;
}

void CameraFeed::expectPicture(std::uint64_t frame) {
  if (ended_) return;
  host_.background().add(std::make_shared<NextPicture>(weak_from_this(), secondsAt(frame)), frame - 1,
                         "the camera picture");
}

std::uint64_t CameraFeed::pictureNumber() const {
  if (!picture_) return 0;
  return source_->kind() == SourceKind::StillImage ? framesShown_ - 1 : picture_->index;
}

}  // namespace fc::host
