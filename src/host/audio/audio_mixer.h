#pragma once
// The mix of everything the players play, one block per frame (see audio_mixer.cpp).
#include <cstdint>
#include <vector>

#include "host/audio/audio_limiter.h"
#include "platform/audio.h"

namespace fc::host {

class Mixer {
 public:
  static constexpr int kRate = 48000;
  static constexpr int kChannels = 2;

  // Starts a silent block covering the next `seconds` of the run. Block lengths are rounded so
  // that all blocks together stay within one sample of the time covered.
  void begin(double seconds);
  // Adds `clip` as heard from `position` seconds on, for the length of the block, at `volume`.
  void add(const SoundClip& clip, double position, bool loop, float volume);
  // Ends the block as the output takes it: held below full scale by the limiter.
  void end() { limiter_.process(block_); }
  const std::vector<float>& block() const { return block_; }  // interleaved left, right
  std::size_t blockFrames() const { return block_.size() / kChannels; }

 private:
  double covered_ = 0;
  std::int64_t framesDone_ = 0;
  std::vector<float> block_;
  Limiter limiter_{kRate, kChannels};
};

}  // namespace fc::host
