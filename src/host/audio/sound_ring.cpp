// The sound ring: the frames' mix on its way to a live audio thread (the page's audio worklet),
// which takes 128 frames at a time with no message between the two; each side only reads the
// other's counter. The host feeds it a block per frame, but a display at 30 fps steps two
// frames a callback, 33 ms apart, and a page may stall for a while: so the audio thread is given
// nothing until a cushion of kCushionSeconds is queued, and whenever it has played all it was
// given (it has gone or is about to go silent), the ring holds back again until the cushion is
// full. A gap so costs one wait for the cushion instead of a crackle at every late frame after
// it. The ring holds the cushion and four frames' blocks more; a block that finds it full loses
// what does not fit (an overrun), as before a person has allowed the page to play sound.
// Limits: 48 kHz stereo. The latency is the cushion, 150 ms.
#include "host/audio/sound_ring.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/audio/audio_mixer.h"

namespace fc::host {

static_assert(sizeof(SoundRing::Counters) == 16, "the audio thread reads four 32-bit counters");

SoundRing::SoundRing(int fps) {
  const auto block = std::uint32_t(Mixer::kRate / std::max(1, fps));
  cushion_ = std::uint32_t(std::lround(kCushionSeconds * Mixer::kRate));
  const std::uint32_t frames = cushion_ + 4 * block;
  ring_.assign(std::size_t(frames) * Mixer::kChannels, 0.0f);
  counters_.frames = frames;
}

std::uint32_t SoundRing::queuedFrom(std::uint32_t position, std::uint32_t taken) const {
  const std::uint32_t twice = 2 * frames();
  return (position + twice - taken) % twice;
}

bool SoundRing::write(std::span<const float> block, std::string&) {
  const std::uint32_t frames = this->frames();
  const std::uint32_t taken = counters_.taken.load(std::memory_order_acquire);
  if (queuedFrom(counters_.written.load(std::memory_order_relaxed), taken) == 0) holding_ = true;
  const std::size_t given = block.size() / Mixer::kChannels;
  const std::size_t fits = std::min<std::size_t>(given, frames - queuedFrom(head_, taken));
  overruns_ += given - fits;
  for (std::size_t i = 0; i < fits; ++i) {
    const std::size_t at = std::size_t((head_ + i) % frames) * Mixer::kChannels;
    std::memcpy(&ring_[at], &block[i * Mixer::kChannels], sizeof(float) * Mixer::kChannels);
  }
  head_ = (head_ + std::uint32_t(fits)) % (2 * frames);
  if (holding_ && queuedFrom(head_, taken) >= cushion_) holding_ = false;
  if (!holding_) counters_.written.store(head_, std::memory_order_release);
  return true;
}

}  // namespace fc::host
