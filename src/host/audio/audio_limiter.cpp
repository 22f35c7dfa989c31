// A peak limiter without look-ahead: instant attack, exponential release. Its state runs on from
// block to block, so the same blocks give the same samples however the frames divide them.
#include "host/audio/audio_limiter.h"

#include <algorithm>
#include <cmath>

namespace fc::host {

Limiter::Limiter(int sampleRate, int channels)
    : channels_(channels), release_(1 - std::exp(-1 / (kReleaseSeconds * sampleRate))) {}

void Limiter::process(std::vector<float>& interleaved) {
  for (std::size_t at = 0; at + channels_ <= interleaved.size(); at += channels_) {
    double peak = 0;
    for (int c = 0; c < channels_; ++c) peak = std::max(peak, double(std::abs(interleaved[at + c])));
    gain_ += (1 - gain_) * release_;
    if (gain_ > 1 - 1e-6) gain_ = 1;  // the last step back, far below hearing
    if (peak * gain_ > kCeiling) gain_ = kCeiling / peak;
    if (gain_ == 1) continue;
    for (int c = 0; c < channels_; ++c) interleaved[at + c] = static_cast<float>(interleaved[at + c] * gain_);
  }
}

}  // namespace fc::host
