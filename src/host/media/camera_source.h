#pragma once
// A camera source read and decoded on the host's worker pool (see camera_source.cpp). The main
// thread asks it for the picture of each frame: with recorded pacing the picture due at a time
// on the source's own clock (the headless runner waits for the pool to read it first, so runs
// stay deterministic), with live pacing the newest one due. Pictures wait in a small queue, so
// memory stays bounded.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "host/camera/camera_feed.h"
#include "host/loop/worker_pool.h"
#include "host/media/frame_reader.h"

namespace fc::host {

enum class CameraPacing {
  Recorded,  // every picture in order, handed out by the caller's clock
  Live,      // the newest picture; a file is read at its own pace on the wall clock
};

struct CameraOptions {
  bool mirror = false;  // flipped left to right, as a front camera shows its user
  CameraPacing pacing = CameraPacing::Recorded;
  int largestSide = kLargestShownSide;  // larger pictures are scaled down to fit, keeping their shape
  std::size_t queued = 3;  // decoded pictures waiting at most
};

class CameraSource : public CameraFeed {
 public:
  // Opens the source and decodes its first picture, then reads on in the pool. Throws
  // CameraError naming the source and what was tried.
  CameraSource(std::string source, CameraOptions options);
  ~CameraSource() override;  // withdraws the reading, or waits for the one picture being read
  CameraSource(const CameraSource&) = delete;
  CameraSource& operator=(const CameraSource&) = delete;

  const std::string& name() const override { return name_; }
  SourceKind kind() const { return reader_.kind(); }
  const char* kindName() const override { return KindName(kind()); }
  bool still() const override { return kind() == SourceKind::StillImage; }

  // Recorded pacing: the last picture at or before `seconds`, never waiting. It is sure once
  // knows(seconds): the pool read past it, or the source ended.
  std::shared_ptr<const CameraFrame> pictureAt(double seconds) override;
  bool knows(double seconds) override;
  void waitToKnow(double seconds, std::chrono::milliseconds limit) override;
  // A wait of `waited` for a picture ran out: the silent source counts as ended.
  void giveUp(std::chrono::duration<double> waited) override;
  // Live pacing: the newest picture decoded.
  std::shared_ptr<const CameraFrame> newest() override;

  // Once, after the source gave its last picture: how it ended (never for a still image).
  std::optional<SourceEnd> takeEndNote() override;

 private:
  // Under the lock: starts reading the next picture in the pool unless one is being read, the
  // source ended or there is no room for it.
  void readMore();
  void readOn();      // in the pool
  bool room() const;  // under the lock: the next picture has somewhere to go
  void hold(std::shared_ptr<const CameraFrame> picture);
  bool takeUpTo(double seconds);  // under the lock; true once the picture at `seconds` is sure
  bool due(const CameraFrame& picture) const;  // live pacing of a file: its time has come

  std::string name_;
  CameraOptions options_;
  FrameReader reader_;
  std::chrono::steady_clock::time_point liveStart_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<const CameraFrame>> queue_;  // recorded pacing: in order
  std::shared_ptr<const CameraFrame> current_;            // the last handed out, or the newest
  std::shared_ptr<const CameraFrame> coming_;             // live pacing of a file: read, not yet due
  std::shared_ptr<PoolWork> reading_;                     // the picture being read
  bool busy_ = false, ended_ = false, stopping_ = false, noted_ = false;
  SourceEnd end_;
};

// The camera service's reader of named sources (camera_service.h's CameraBackends).
std::unique_ptr<CameraFeed> OpenCameraSource(const std::string& source, const CameraReading& reading);

}  // namespace fc::host
