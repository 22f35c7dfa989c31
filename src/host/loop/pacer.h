#pragma once
// What a front end does before each Host::step, which never sleeps or waits itself. The headless
// runner waits for the background work due at the next frame start (DueWorkPacer), so a
// virtual-clock run is the same on every machine; a person's window waits for the frame's time
// on the wall clock (WallClockPacer) and hands over only what has finished. A browser's
// animation-frame callback or a phone's frame callback paces in their place and steps the host.
#include <chrono>

namespace fc::host {

class Host;

class FramePacer {
 public:
  virtual ~FramePacer() = default;
  virtual void beforeStep(Host& host) = 0;
  void step(Host& host);  // beforeStep, then Host::step
};

// Waits for the work due at the next frame start, at most the host's wait limit.
class DueWorkPacer : public FramePacer {
 public:
  void beforeStep(Host& host) override;
};

// Starts frame N at N / fps seconds of wall-clock time from the first frame on. A stall (a slow
// frame, a long load) is not made up by a burst of frames, which a person would see and hear as
// a jump: the clock moves on by the time lost once a frame is more than kMaxLag late.
class WallClockPacer : public FramePacer {
 public:
  void beforeStep(Host& host) override;
  static constexpr std::chrono::milliseconds kMaxLag{100};

 private:
  bool started_ = false;
  std::chrono::steady_clock::time_point wallStart_;  // when frame 0 was due
};

}  // namespace fc::host
