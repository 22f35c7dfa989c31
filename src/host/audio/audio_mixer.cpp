// The mixer: stands in for the phone's audio output, which sums the sounding players into what
// the speaker plays. Renders 48 kHz stereo float blocks, one per frame of the virtual clock.
// Limits: clips at other rates are resampled by linear interpolation (no filtering, so high
// frequencies alias a little); mono clips go to both sides, a clip's channels beyond the first
// two are left out; a sum that would pass full scale is brought down by the limiter at the block's
// end (audio_limiter.cpp) rather than clipped by the output.
// Depends on: decoded clips only.
#include "host/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace fc::host {

void Mixer::begin(double seconds) {
  covered_ += seconds;
  auto target = static_cast<std::int64_t>(std::llround(covered_ * kRate));
  auto frames = std::max<std::int64_t>(0, target - framesDone_);
  framesDone_ += frames;
  block_.assign(static_cast<std::size_t>(frames) * kChannels, 0.0f);
}

void Mixer::add(const SoundClip& clip, double position, bool loop, float volume) {
  const std::int64_t frames = clip.frames();
  if (frames == 0 || volume <= 0 || clip.sampleRate() <= 0) return;
  const int channels = clip.channels();
  const int right = std::min(1, channels - 1);
  const float* src = clip.samples().data();
  const double step = static_cast<double>(clip.sampleRate()) / kRate;
  double at = position * clip.sampleRate();
  const auto length = static_cast<double>(frames);
  for (std::size_t i = 0; i < blockFrames(); ++i, at += step) {
    if (at >= length) {
      if (!loop) break;
      at = std::fmod(at, length);
    }
    auto i0 = static_cast<std::int64_t>(at);
    auto frac = static_cast<float>(at - static_cast<double>(i0));
    std::int64_t i1 = i0 + 1 < frames ? i0 + 1 : (loop ? 0 : -1);  // past the end is silence
    for (int side = 0; side < kChannels; ++side) {
      int c = side == 0 ? 0 : right;
      float a = src[i0 * channels + c];
      float b = i1 < 0 ? 0.0f : src[i1 * channels + c];
      block_[i * kChannels + static_cast<std::size_t>(side)] += volume * (a + (b - a) * frac);
    }
  }
}

}  // namespace fc::host
