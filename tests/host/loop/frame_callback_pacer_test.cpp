// The pacer of a display's frame callbacks: how many frames each callback steps, for displays at
// the frame rate (with jitter), faster and slower than it, and after a stall.
#include <gtest/gtest.h>

#include <vector>

#include "host/loop/pacer.h"
#include "support/test_host.h"

namespace fc {
namespace {

// Calls back at each of `times` (seconds) and returns the frames the host has stepped by each.
std::vector<std::uint64_t> Steps(const std::vector<double>& times) {
  testing::TestHost test;
  test.config().realtime = true;
  host::Host& host = test.host();
  host::FrameCallbackPacer pacer;
  std::vector<std::uint64_t> frames;
  for (double now : times) {
    pacer.stepDue(host, now);
    frames.push_back(host.frame());
  }
  return frames;
}

std::vector<double> Callbacks(double start, double rate, int count, double jitter = 0) {
  std::vector<double> times;
  for (int i = 0; i < count; ++i) times.push_back(start + i / rate + (i % 2 ? jitter : -jitter));
  return times;
}

// A display slower than the frame rate gets the frames due at each callback, up to three.
TEST(FrameCallbackPacer, StepsAtTheFrameRateWhateverTheDisplaysRate) {
  struct Case {
    double rate, jitter;
    int callbacks;
    std::uint64_t frames;  // at 60 frames a second
  };
  for (const Case& c : {Case{60, 0, 60, 60}, Case{60, 0.002, 60, 60}, Case{120, 0, 120, 60}, Case{144, 0.001, 144, 60},
                        Case{50, 0, 50, 60}, Case{30, 0, 30, 60}, Case{20, 0, 21, 60}}) {
    const auto frames = Steps(Callbacks(1000.0, c.rate, c.callbacks, c.jitter));
    EXPECT_NEAR(double(frames.back()), double(c.frames), 1.0) << c.rate << " Hz, jitter " << c.jitter;
  }
}

TEST(FrameCallbackPacer, ADisplayFarSlowerThanTheFrameRateGetsThreeFramesACallbackAtMost) {
  const auto frames = Steps(Callbacks(0.0, 15, 40));
  for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_LE(frames[i] - frames[i - 1], 3u) << "callback " << i;
  EXPECT_GT(frames.back(), 2u * frames.size()) << "more than two frames a callback: not held to thirty a second";
}

TEST(FrameCallbackPacer, AStallIsNotMadeUpByABurst) {
  std::vector<double> times = Callbacks(5.0, 60, 30);
  for (double t : Callbacks(5.5 + 2.0, 60, 30)) times.push_back(t);  // two seconds without a callback
  const auto frames = Steps(times);
  EXPECT_EQ(frames[29], 30u);
  EXPECT_EQ(frames[30], 31u) << "one frame after the stall, not a burst";
  EXPECT_EQ(frames.back(), 60u);
}

}  // namespace
}  // namespace fc
