// The worklet sound: stands in for the phone's speaker in a browser. The mixer's block of each
// frame goes into a ring in the program's shared memory, which the page's audio worklet
// (sound_worklet.js) empties on the browser's audio thread, 128 frames at a time, with no
// message between the two: the counters are atomics both sides read. The ring holds a frame's
// block and 4,096 frames more (about 100 ms at 48 kHz), since an animation frame may come late
// by more than a frame; a block that finds the ring full loses what does not fit (an overrun),
// which also drops the sound made before a person has allowed the page to play any. Both
// counters run modulo twice the ring's size, so a full ring and an empty one differ and a long
// session never wraps them mid-ring.
// Limits: 48 kHz stereo; the page's audio context runs at 48 kHz. Depends on emscripten.
#include "host/web/worklet_sound.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>

#include "host/audio/audio_mixer.h"

namespace fc::host {
namespace {

EM_JS(void, offer_ring, (const void* shared, const float* ring, int frames, int blockFrames), {
  const page = globalThis.flashcardsPage;
  if (page && page.offerSound)
    page.offerSound({buffer : wasmMemory.buffer, counters : shared, ring : ring, frames : frames, blockFrames : blockFrames});
});

EM_JS(void, withdraw_ring, (), {
  const page = globalThis.flashcardsPage;
  if (page && page.withdrawSound) page.withdrawSound();
});

}  // namespace

static_assert(sizeof(WorkletSound::Shared) == 16, "the worklet reads four 32-bit counters");

WorkletSound::WorkletSound(int fps) {
  const int blockFrames = Mixer::kRate / std::max(1, fps);
  const std::size_t frames = std::size_t(blockFrames) + 4096;
  ring_.assign(frames * Mixer::kChannels, 0.0f);
  shared_.frames = std::uint32_t(frames);
  offer_ring(&shared_, ring_.data(), int(frames), blockFrames);
}

WorkletSound::~WorkletSound() { withdraw_ring(); }

bool WorkletSound::write(std::span<const float> block, std::string&) {
  const std::uint32_t frames = shared_.frames.load(std::memory_order_relaxed);
  const std::uint32_t head = shared_.written.load(std::memory_order_relaxed);
  const std::uint32_t tail = shared_.taken.load(std::memory_order_acquire);
  const std::uint32_t room = frames - (head + 2 * frames - tail) % (2 * frames);
  const std::size_t given = block.size() / Mixer::kChannels;
  const std::size_t fits = std::min<std::size_t>(given, room);
  overruns_ += given - fits;
  for (std::size_t i = 0; i < fits; ++i) {
    const std::size_t at = std::size_t((head + i) % frames) * Mixer::kChannels;
    std::memcpy(&ring_[at], &block[i * Mixer::kChannels], sizeof(float) * Mixer::kChannels);
  }
  shared_.written.store((head + std::uint32_t(fits)) % (2 * frames), std::memory_order_release);
  return true;
}

}  // namespace fc::host
