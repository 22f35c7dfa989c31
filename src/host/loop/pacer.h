#pragma once
// What a front end does before each Host::step, which never sleeps or waits itself. The headless
// runner waits for the background work due at the next frame start (DueWorkPacer), so a
// virtual-clock run is the same on every machine; a person's window waits for the frame's time
// on the wall clock (WallClockPacer) and hands over only what has finished. A browser's
// animation-frame callback or a phone's frame callback asks a FrameCallbackPacer whether the
// frame is due at the callback's time and steps the host when it is.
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

// For a front end whose display calls it back once per refresh (a browser's animation frames,
// a phone's frame callback): it never waits, it steps the frames due at the callback's time. A
// display faster than the frame rate (120 Hz for 60 fps) skips callbacks; a callback a little
// early (less than a quarter frame) still steps, so a display at the frame rate steps at every
// one despite its jitter; a late one steps up to three frames to catch up, so the sound, a
// block per frame, keeps up with the speaker: a display at 30 Hz takes two a callback and still
// makes up what a short stall left behind, and one at 20 Hz keeps the frame rate. A stall is
// not made up by a burst, as with the wall clock: the clock moves on once a frame is more than
// kMaxLag late.
class FrameCallbackPacer : public FramePacer {
 public:
  // Steps the host for each frame due at `nowSeconds`, the callback's clock (any origin), at
  // most kMostSteps; returns how many it stepped.
  int stepDue(Host& host, double nowSeconds);
  bool due(const Host& host, double nowSeconds);  // the host's next frame is due
  void beforeStep(Host&) override {}
  static constexpr double kMaxLag = 0.1;
  static constexpr int kMostSteps = 3;

 private:
  bool started_ = false;
  double start_ = 0;  // the callback clock's time of frame 0
};

}  // namespace fc::host
