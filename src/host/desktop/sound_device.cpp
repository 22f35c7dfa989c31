// The sound device: stands in for the phone's speaker on a desktop. The mixer's block of each
// frame goes into a small ring that the device's own thread empties; the device starts once
// about a frame's worth is queued, so it rarely finds the ring empty. A ring of one frame's
// block plus 1,024 frames, and a device buffer of 480 (10 ms), keep the delay from mix to speaker under
// 50 ms at 60 frames a second. A device ask that finds the ring short plays silence for the
// rest and counts as an underrun; a block that finds the ring full loses what does not fit
// (an overrun), which keeps the delay bounded when the device's clock runs slow.
// Limits: the default device only; 48 kHz stereo floats (SDL converts for the device).
// Depends on SDL2's audio and the log.
#include "host/desktop/sound_device.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "host/audio/audio_mixer.h"
#include "host/desktop/sdl_release.h"
#include "host/loop/log.h"

namespace fc::host {

std::shared_ptr<SoundDevice> SoundDevice::open(Log& log, int fps) {
  auto silent = [&log](const std::string& why) {
    log.info("no sound device could be opened (" + why + "); the app plays silent");
    return nullptr;
  };
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return silent(SDL_GetError());
  const std::size_t ringFrames = std::size_t(Mixer::kRate / std::max(1, fps)) + 1024;
  std::shared_ptr<SoundDevice> sound(new SoundDevice(0, ringFrames));
  SDL_AudioSpec want{}, have{};
  want.freq = Mixer::kRate;
  want.format = AUDIO_F32SYS;
  want.channels = Mixer::kChannels;
  want.samples = kDeviceFrames;
  want.callback = [](void* self, Uint8* stream, int bytes) { pull(self, stream, bytes); };
  want.userdata = sound.get();
  sound->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (sound->device_ == 0) {
    std::string why = SDL_GetError();
    sound->closed_ = true;
    ReleaseSdl(SDL_INIT_AUDIO);
    return silent(why);
  }
  return sound;
}

SoundDevice::SoundDevice(std::uint32_t device, std::size_t ringFrames)
    : device_(device),
      ring_(ringFrames * Mixer::kChannels),
      ringFrames_(ringFrames),
      startFrames_(ringFrames - 1024 + 256) {}

SoundDevice::~SoundDevice() { finish(); }

bool SoundDevice::write(std::span<const float> block, std::string&) {
  const std::uint64_t head = queued_.load(std::memory_order_relaxed);
  const std::uint64_t room = ringFrames_ - (head - taken_.load(std::memory_order_acquire));
  const std::size_t frames = block.size() / Mixer::kChannels;
  const std::size_t fits = std::min<std::size_t>(frames, room);
  overruns_ += frames - fits;
  for (std::size_t i = 0; i < fits; ++i) {
    const std::size_t at = std::size_t((head + i) % ringFrames_) * Mixer::kChannels;
    std::memcpy(&ring_[at], &block[i * Mixer::kChannels], sizeof(float) * Mixer::kChannels);
  }
  queued_.store(head + fits, std::memory_order_release);
  if (!started_ && head + fits >= startFrames_) {
    started_ = true;
    SDL_PauseAudioDevice(device_, 0);
  }
  return true;
}

void SoundDevice::pull(void* self, std::uint8_t* stream, int bytes) {
  static_cast<SoundDevice*>(self)->take(reinterpret_cast<float*>(stream),
                                        std::size_t(bytes) / (sizeof(float) * Mixer::kChannels));
}

void SoundDevice::take(float* out, std::size_t frames) {
  const std::uint64_t tail = taken_.load(std::memory_order_relaxed);
  const std::size_t ready = std::min<std::uint64_t>(frames, queued_.load(std::memory_order_acquire) - tail);
  for (std::size_t i = 0; i < ready; ++i) {
    const std::size_t at = std::size_t((tail + i) % ringFrames_) * Mixer::kChannels;
    std::memcpy(out + i * Mixer::kChannels, &ring_[at], sizeof(float) * Mixer::kChannels);
  }
  std::fill(out + ready * Mixer::kChannels, out + frames * Mixer::kChannels, 0.0f);
  taken_.store(tail + ready, std::memory_order_release);
  if (ready < frames && started_ && !finishing_) underruns_.fetch_add(1, std::memory_order_relaxed);
}

void SoundDevice::finish() {
  if (closed_) return;
  closed_ = true;
  finishing_ = true;
  if (!started_ && queued_ > 0) SDL_PauseAudioDevice(device_, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  while (taken_ < queued_ && queued_ > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  SDL_CloseAudioDevice(device_);
  ReleaseSdl(SDL_INIT_AUDIO);
}

}  // namespace fc::host
