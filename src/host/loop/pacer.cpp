// Pacing the frames of a front end (see pacer.h).
#include "host/loop/pacer.h"

#include <thread>

#include "host/loop/host.h"

namespace fc::host {

void FramePacer::step(Host& host) {
  beforeStep(host);
  host.step();
}

void Host::run(std::uint64_t frames) {
  DueWorkPacer pacer;
  // The quit flag is read before each frame, so a quit requested during a step lets that step
  // finish.
  for (std::uint64_t i = 0; i < frames && !quitRequested(); ++i) pacer.step(*this);
}

void DueWorkPacer::beforeStep(Host& host) {
  host.background().awaitDue(host.frame() + 1, host.config().waitLimitSeconds);
}

void WallClockPacer::beforeStep(Host& host) {
  using Clock = std::chrono::steady_clock;
  auto at = [](double seconds) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  };
  const double dueSeconds = host.time();  // the next frame starts when this one's time is up
  const auto now = Clock::now();
  if (!started_) {
    started_ = true;
    // Backdates the start by the virtual time already run, so the first step is due at once. At
    // frame 120 and 60 fps the start lies 2 seconds back.
    wallStart_ = now - at(dueSeconds);
  }
  auto due = wallStart_ + at(dueSeconds);
  if (now - due > kMaxLag) {
    // The whole delay moves into the start, so later frames keep their normal spacing instead of
    // rushing.
    wallStart_ += now - due;
    due = now;
  }
  std::this_thread::sleep_until(due);
}

int FrameCallbackPacer::stepDue(Host& host, double nowSeconds) {
  int steps = 0;
  // Each step advances host.time(), so due() must be asked again before the next one.
  while (steps < kMostSteps && !host.quitRequested() && due(host, nowSeconds)) {
    step(host);
    ++steps;
  }
  return steps;
}

bool FrameCallbackPacer::due(const Host& host, double nowSeconds) {
  const double frameTime = host.frameTime();
  if (!started_) {
    started_ = true;
    start_ = nowSeconds - host.time();
  }
  const double dueAt = start_ + host.time();
  if (nowSeconds - dueAt > kMaxLag) start_ += nowSeconds - dueAt;
  // Reads start_ again because the line above may have moved it. At 60 fps the allowance is about
  // 4.2 ms.
  return nowSeconds >= start_ + host.time() - 0.25 * frameTime;
}

}  // namespace fc::host
