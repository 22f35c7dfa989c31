// The camera source's reading and hand-out: stands in for the phone's camera pipeline, which
// decodes pictures beside the app and gives the newest to the screen. Here the host's worker
// pool reads and decodes one picture at a time (scaled down to fit, turned into RGB and grey,
// mirrored when asked) ahead of the main thread, into a queue of a few pictures; taking one makes
// room and starts the next read. The main thread never decodes and never sleeps on a source: a
// file read live waits, decoded, until its time comes.
// Limits: one picture read at a time per source; a camera device's read holds a pool worker
// until the camera gives its picture, and a read that never returns holds up the end of the run
// by one read. Depends on the frame reader and the worker pool.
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
  std::lock_guard lock(mutex_);
  readMore();
}

CameraSource::~CameraSource() {
  std::shared_ptr<PoolWork> reading;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    reading = reading_;
  }
  if (reading) reading->settle();
}

bool CameraSource::room() const {
  if (ended_ || stopping_) return false;
  return options_.pacing == CameraPacing::Live ? !coming_ : queue_.size() < options_.queued;
}

void CameraSource::readMore() {
  if (busy_ || !room()) return;
  busy_ = true;
  // The pool's work outlives no source: the destructor settles it first.
  reading_ = WorkerPool::shared().run([this] { readOn(); });
}

// Recorded pacing reads on while the queue has room, so a run that waits for pictures waits for
// their decoding alone, not for a worker to wake for each; a live source gives the pool back
// after each picture, as a camera's come only at its own pace.
void CameraSource::readOn() {
  for (;;) {
    SourceEnd end;
    std::shared_ptr<const CameraFrame> picture = reader_.next(end);  // only this work reads
    std::lock_guard lock(mutex_);
    if (!picture) {
      ended_ = true;
      end_ = end;
    } else {
      hold(std::move(picture));
    }
    changed_.notify_all();
    if (options_.pacing == CameraPacing::Recorded && room()) continue;
    busy_ = false;
    readMore();
    return;
  }
}

// Called with the lock held.
void CameraSource::hold(std::shared_ptr<const CameraFrame> picture) {
  if (ended_ || stopping_) return;
  if (options_.pacing == CameraPacing::Recorded)
    queue_.push_back(std::move(picture));
  else if (kind() == SourceKind::Device)
    current_ = std::move(picture);  // a camera's picture is due as it comes
  else
    coming_ = std::move(picture);  // a file's waits for its time (newest)
}

bool CameraSource::due(const CameraFrame& picture) const {
  return std::chrono::steady_clock::now() >= liveStart_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                              std::chrono::duration<double>(picture.seconds));
}

bool CameraSource::takeUpTo(double seconds) {
  while (!queue_.empty() && queue_.front()->seconds <= seconds + kSameTime) {
    current_ = std::move(queue_.front());
    queue_.pop_front();
    readMore();  // there is room for one more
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
  // Taking pictures up to `seconds` makes room in the queue for the pool to read past it.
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
  if (coming_ && due(*coming_)) {
    current_ = std::move(coming_);
    coming_.reset();
    readMore();
  }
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
