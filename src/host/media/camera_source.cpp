// The camera source's worker and hand-out: stands in for the phone's camera pipeline, which
// decodes pictures beside the app and gives the newest to the screen. Here one worker reads and
// decodes (scaled down to fit, turned into RGB and grey, mirrored when asked) ahead of the main thread
// into a queue of a few pictures; the main thread takes from it and never decodes.
// Limits: one worker per source; a device read that never returns holds up the end of the run
// by one read. Depends on the frame reader.
#include "host/media/camera_source.h"

#include <cstdio>

namespace fc::host {
namespace {

// A time on the caller's clock matches a picture's when they differ by less than this.
constexpr double kSameTime = 1e-6;

}  // namespace

CameraSource::CameraSource(std::string source, CameraOptions options)
    : name_(std::move(source)), options_(options), reader_(name_, options.mirror, options.largestSide) {
  SourceEnd end;
  current_ = reader_.next(end);
  if (!current_)
    throw CameraError("the camera source " + name_ + " opened as a " + KindName(kind()) +
                      " but gave no picture: " + end.why);
  liveStart_ = std::chrono::steady_clock::now();
  worker_ = std::thread([this] { work(); });
}

CameraSource::~CameraSource() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void CameraSource::work() {
  for (;;) {
    SourceEnd end;
    const std::shared_ptr<const CameraFrame> decoded = reader_.next(end);
    const bool paced = options_.pacing == CameraPacing::Live && kind() != SourceKind::Device;
    if (decoded && paced && !waitForPace(decoded->seconds)) return;
    std::unique_lock lock(mutex_);
    if (!decoded) {
      ended_ = true;
      end_ = end;
      changed_.notify_all();
      return;
    }
    hold(decoded);
    changed_.wait(lock, [this] { return stopping_ || ended_ || queue_.size() < options_.queued; });
    if (stopping_ || ended_) return;
  }
}

// Called with the lock held.
void CameraSource::hold(const std::shared_ptr<const CameraFrame>& picture) {
  if (ended_) return;
  if (options_.pacing == CameraPacing::Live)
    current_ = picture;
  else
    queue_.push_back(picture);
  changed_.notify_all();
}

// A file read live shows each picture at its time after the first; false when stopping.
bool CameraSource::waitForPace(double seconds) {
  std::unique_lock lock(mutex_);
  const auto due = liveStart_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(seconds));
  changed_.wait_until(lock, due, [this] { return stopping_; });
  return !stopping_;
}

bool CameraSource::takeUpTo(double seconds) {
  while (!queue_.empty() && queue_.front()->seconds <= seconds + kSameTime) {
    current_ = std::move(queue_.front());
    queue_.pop_front();
    changed_.notify_all();
  }
  return !queue_.empty() || ended_;
}

std::shared_ptr<const CameraFrame> CameraSource::pictureAt(double seconds) {
  std::lock_guard lock(mutex_);
  takeUpTo(seconds);
  return current_;
}

bool CameraSource::knows(double seconds) {
  std::lock_guard lock(mutex_);
  return takeUpTo(seconds);
}

void CameraSource::waitToKnow(double seconds, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Taking pictures up to `seconds` makes room in the queue for the worker to decode past it.
  while (!takeUpTo(seconds))
    if (!changed_.wait_until(lock, deadline, [this] { return !queue_.empty() || ended_; })) return;
}

void CameraSource::giveUp(std::chrono::duration<double> waited) {
  std::lock_guard lock(mutex_);
  if (ended_) return;
  ended_ = true;
  char why[64];
  std::snprintf(why, sizeof why, "no picture came within %g s", waited.count());
  end_ = {why, true};
  changed_.notify_all();
}

std::shared_ptr<const CameraFrame> CameraSource::newest() {
  std::lock_guard lock(mutex_);
  return current_;
}

std::optional<SourceEnd> CameraSource::takeEndNote() {
  std::lock_guard lock(mutex_);
  if (!ended_ || !queue_.empty() || noted_) return std::nullopt;
  noted_ = true;
  if (kind() == SourceKind::StillImage && !end_.failed) return std::nullopt;
  return end_;
}

std::unique_ptr<CameraFeed> OpenCameraSource(const std::string& source, const CameraReading& reading) {
  CameraOptions options;
  options.mirror = reading.mirror;
  options.pacing = reading.live ? CameraPacing::Live : CameraPacing::Recorded;
  return std::make_unique<CameraSource>(source, options);
}

}  // namespace fc::host
