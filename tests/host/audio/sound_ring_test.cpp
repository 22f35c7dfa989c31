// The sound ring fed as a browser feeds it: the sound service mixing a rising ramp at each frame
// the pacer steps at a display's callbacks, and the audio thread taking 128 frames every
// 128 / 48,000 s of the same clock, as the page's worklet (web/sound_worklet.js) does. Every
// frame played must follow the one before it on the ramp (nothing lost or played twice), and
// the speaker must not fall silent once it has started, through a slow display and a stall.
#include "host/audio/sound_ring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "audio_fixtures.h"
#include "host/audio/audio_mixer.h"
#include "host/audio/audio_system.h"
#include "host/loop/pacer.h"

namespace fc {
namespace {

constexpr std::size_t kQuantum = 128;  // frames an audio worklet call plays
constexpr int kRamp = 7 * 48000;       // the clip's frames, a rising ramp longer than a run
constexpr float kLow = 0.25f, kStep = 0.5f / kRamp;

// The page's worklet, call for call: it skips what was mixed before it started, plays what it
// is given and counts the calls that found less than they wanted once it has played anything.
struct Worklet {
  explicit Worklet(host::SoundRing& ring) : ring(ring) {
    ring.counters().taken.store(ring.counters().written.load());
  }
  void process() {
    auto& c = ring.counters();
    const std::uint32_t twice = 2 * ring.frames(), written = c.written.load(), taken = c.taken.load();
    const std::size_t count = std::min<std::size_t>(kQuantum, (written + twice - taken) % twice);
    for (std::size_t i = 0; i < count; ++i) played.push_back(ring.samples()[((taken + i) % ring.frames()) * 2]);
    started = started || count > 0;
    if (started && count < kQuantum) {
      if (!inGap) ++gaps;
      inGap = true;
      played.insert(played.end(), kQuantum - count, 0.0f);
    } else {
      inGap = false;
    }
    c.taken.store(std::uint32_t((taken + count) % twice));
  }
  host::SoundRing& ring;
  bool started = false, inGap = false;
  int gaps = 0;               // silences heard after the start
  std::vector<float> played;  // the left channel from the start on, silences included
};

// Frames played that do not follow the one before on the ramp, silences left out.
int Breaks(const std::vector<float>& played) {
  int breaks = 0;
  float previous = -1;
  for (float sample : played) {
    if (sample == 0.0f) continue;
    if (previous >= 0 && std::abs(sample - previous - kStep) > kStep / 4) ++breaks;
    previous = sample;
  }
  return breaks;
}

struct Heard {
  int gaps = 0, breaks = 0;
  std::size_t played = 0;
  std::uint32_t mostQueued = 0;  // over the last second
};

// Runs `seconds` of display callbacks at `rate` (alternately `jitter` early and late), none
// between `stallAt` and `stallAt + stall` (and again every `every` seconds when that is not 0),
// with the worklet starting at `soundFrom`.
Heard Play(double rate, double jitter, double stallAt, double stall, double soundFrom = 0.5, double seconds = 6,
           double every = 0) {
  testing::TestHost t;
  t.config().realtime = true;
  t.writeScene("S", R"({"objects":[]})");
  t.loadScene("S");
  std::vector<float> ramp(kRamp);
  for (int i = 0; i < kRamp; ++i) ramp[std::size_t(i)] = kLow + float(i) * kStep;
  auto* player = CreateObject("player").addComponent<AudioPlayer>();
  player->setClip(testing::MakeClip(std::move(ramp), host::Mixer::kRate));
  player->Play();
  auto ring = std::make_shared<host::SoundRing>(t.host().config().fps);
  t.host().service<host::AudioSystem>().addSink(ring);
  host::FrameCallbackPacer pacer;
  std::unique_ptr<Worklet> worklet;
  Heard run;
  const double quantum = double(kQuantum) / host::Mixer::kRate;
  double nextCall = soundFrom;
  for (int i = 0;; ++i) {
    double callback = i / rate + (i % 2 ? jitter : -jitter);
    const double sinceStall = every > 0 && callback > stallAt ? std::fmod(callback - stallAt, every) : callback - stallAt;
    if (sinceStall > 0 && sinceStall < stall) continue;
    if (callback > seconds) break;
    for (; nextCall <= callback; nextCall += quantum) {
      if (!worklet) worklet = std::make_unique<Worklet>(*ring);
      worklet->process();
      auto& c = ring->counters();
      const std::uint32_t twice = 2 * ring->frames();
      if (nextCall > seconds - 1) run.mostQueued = std::max(run.mostQueued, (c.written + twice - c.taken) % twice);
    }
    pacer.stepDue(t.host(), callback);
  }
  run.gaps = worklet->gaps;
  run.breaks = Breaks(worklet->played);
  run.played = worklet->played.size();
  return run;
}

TEST(SoundRing, TheSpeakerNeverFallsSilentThroughASlowDisplayOrAShortStall) {
  struct Case {
    const char* what;
    double rate, jitter, stallAt, stall;
  };
  const Case cases[] = {
      {"60 Hz", 60, 0.002, 99, 0},
      {"50 Hz", 50, 0.003, 99, 0},
      {"30 Hz", 30, 0.004, 99, 0},
      {"60 Hz, a 100 ms stall", 60, 0.002, 2.0, 0.1},
      {"30 Hz, a 100 ms stall", 30, 0.004, 2.0, 0.1},
  };
  for (const Case& c : cases) {
    const Heard run = Play(c.rate, c.jitter, c.stallAt, c.stall);
    EXPECT_EQ(run.gaps, 0) << c.what;
    EXPECT_EQ(run.breaks, 0) << c.what;
    EXPECT_GT(run.played, 5u * host::Mixer::kRate) << c.what;
  }
}

// A 30 fps display steps two frames a callback, so only a late callback's third frame makes up
// what a stall left behind: without it, each stall would eat into the cushion for good.
TEST(SoundRing, A30FpsDisplayRidesThroughAStallEverySecond) {
  const Heard run = Play(30, 0.004, 1.0, 0.1, 0.5, 6, 1.0);
  EXPECT_EQ(run.gaps, 0);
  EXPECT_EQ(run.breaks, 0);
}

// A stall the cushion cannot cover costs one silence: the ring holds back until the cushion is
// queued again, instead of playing each late frame's block as it comes, a crackle from then on.
TEST(SoundRing, AStallLongerThanTheCushionCostsOneSilenceAndNothingOfTheMix) {
  const Heard run = Play(30, 0.004, 2.0, 0.4);
  EXPECT_EQ(run.gaps, 1);
  EXPECT_EQ(run.breaks, 0);
}

// What was mixed before sound was allowed is not heard late: the speaker runs the cushion
// behind the mix, not a full ring behind it.
TEST(SoundRing, SoundAllowedLateStillPlaysTheCushionBehindTheMix) {
  const Heard run = Play(60, 0.002, 99, 0, 3.0);
  host::SoundRing ring(60);
  EXPECT_EQ(run.gaps, 0);
  EXPECT_EQ(run.breaks, 0);
  EXPECT_LE(run.mostQueued, ring.cushion() + 2 * host::Mixer::kRate / 60);
  EXPECT_LT(run.mostQueued + host::Mixer::kRate / 60, ring.frames()) << "well short of a full ring";
}

}  // namespace
}  // namespace fc
