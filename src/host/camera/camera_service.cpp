// The camera service: stands in for the phone camera's preview behind the app and for the
// pictures the image-recognition package looks at. At the input slot of each frame it takes the
// frame's picture from the feed shown: on the virtual clock the picture due at the frame's time
// since the feed was opened (background work that the headless runner waits for before the
// frame, for at most the host's wait limit; a feed silent that long has ended), in real time the
// newest. When the feed ends or fails, one log line says so and its last picture stays. A new
// feed replaces the shown one from the next frame on; its pictures are numbered on from the
// earlier feeds', so what looks at them sees the new feed's first picture as new, and the cards
// found in the old feed are followed into the new one and lost there when they are not in it.
// Limits: one feed at a time; the picture stands behind every shown CameraBackground in place
// of its own image.
// Depends on the drawing service (the camera picture seam), the host's clock, background work
// and log.
#include "host/camera/camera_service.h"

#include "host/draw/camera_picture.h"
#include "host/draw/drawing.h"
#include "host/loop/host.h"
#include "host/loop/log.h"

namespace fc::host {
namespace {

CameraBackends& backends() {
  static CameraBackends chosen;
  return chosen;
}

}  // namespace

void UseCameraBackends(CameraBackends chosen) { backends() = std::move(chosen); }

// The feed shown now and what it gave; the drawing's camera picture while it is shown.
class CameraService::Showing : public CameraPicture {
 public:
  Showing(std::shared_ptr<CameraFeed> feed, std::uint64_t firstFrame) : feed(std::move(feed)), firstFrame(firstFrame) {}
  const RgbImage* picture(const CameraBackground&, std::uint64_t) override {
    return current ? &current->image : nullptr;
  }
  double secondsAt(std::uint64_t frame, int fps) const { return static_cast<double>(frame - firstFrame) / fps; }
  // A still picture is a new look in every frame; any other feed's pictures have their own numbers.
  std::uint64_t pictureNumber() const {
    if (!current) return 0;
    return feed->still() ? framesShown - 1 : current->index;
  }

  std::shared_ptr<CameraFeed> feed;
  std::uint64_t firstFrame;
  std::shared_ptr<const CameraFrame> current;
  std::uint64_t framesShown = 0;  // frames that had a picture
  bool ended = false;
};

// The picture of a coming frame, as background work: finished once the feed knows it.
class CameraService::NextPicture : public BackgroundJob {
 public:
  NextPicture(std::weak_ptr<Showing> showing, double seconds, double waitLimit)
      : showing_(std::move(showing)), seconds_(seconds), waitLimit_(waitLimit) {}
  bool finished() override {
    auto showing = showing_.lock();
    return !showing || showing->feed->knows(seconds_);
  }
  void waitSome(std::chrono::milliseconds limit) override {
    if (auto showing = showing_.lock()) showing->feed->waitToKnow(seconds_, limit);
  }
  void handOver() override {}  // the service takes the picture at the input slot
  bool outlasted() override {
    // The service's end line says so, as for any feed that ends.
    if (auto showing = showing_.lock()) showing->feed->giveUp(std::chrono::duration<double>(waitLimit_));
    return false;
  }

 private:
  std::weak_ptr<Showing> showing_;
  double seconds_;
  double waitLimit_;
};

CameraService::CameraService(Host& host) : host_(host) {
  host_.addHook(Host::Slot::Input, *this, [this] { handOver(); });
}

CameraService::~CameraService() = default;

void CameraService::open(const std::string& source) {
  if (!backends().openSource)
    throw CameraError("cannot open the camera source " + source + ": this program reads no camera sources");
  show(backends().openSource(source, {settings_.mirror, host_.config().realtime}));
}

std::shared_ptr<HandedPictures> CameraService::openHanded(const std::string& name) {
  auto feed = std::make_shared<HandedPictures>(name, settings_.mirror);
  show(feed);
  return feed;
}

void CameraService::show(std::shared_ptr<CameraFeed> feed) {
  if (showing_ && showing_->current) earlierPictures_ += showing_->pictureNumber() + 1;
  showing_ = std::make_shared<Showing>(std::move(feed), host_.frame() + 1);
  host_.service<Drawing>().setCameraPicture(showing_);
  if (!host_.config().realtime) expectPicture(showing_->firstFrame);
  if (watched_ || !backends().watch) return;
  watched_ = true;
  backends().watch(host_, *this);
}

void CameraService::handOver() {
  if (!showing_) return;
  Showing& s = *showing_;
  if (host_.config().realtime) {
    s.current = s.feed->newest();
  } else {
    s.current = s.feed->pictureAt(s.secondsAt(host_.frame(), host_.config().fps));
    expectPicture(host_.frame() + 1);
  }
  if (s.current) ++s.framesShown;
  if (const std::optional<SourceEnd> end = s.feed->takeEndNote()) noteEnd(*end);
}

void CameraService::noteEnd(const SourceEnd& end) {
  Showing& s = *showing_;
  s.ended = true;
  const std::uint64_t pictures = s.current ? s.current->index + 1 : 0;
  const std::string line = "camera: the " + std::string(s.feed->kindName()) + " " + s.feed->name() + " ended after " +
                           std::to_string(pictures) + " pictures (" + end.why + "); its last picture stays";
  if (end.failed)
    host_.log().error(line);
  else
    host_.log().info(line);
}

void CameraService::expectPicture(std::uint64_t frame) {
  if (showing_->ended) return;
  host_.background().add(std::make_shared<NextPicture>(showing_, showing_->secondsAt(frame, host_.config().fps),
                                                       host_.config().waitLimitSeconds),
                         frame - 1, "the camera picture");
}

std::shared_ptr<const CameraFrame> CameraService::current() const { return showing_ ? showing_->current : nullptr; }

bool CameraService::ended() const { return showing_ && showing_->ended; }

FeedPicture CameraService::picture() const {
  if (!showing_ || !showing_->current) return {};
  return {earlierPictures_ + showing_->pictureNumber(), showing_->current, showing_->ended};
}

}  // namespace fc::host
