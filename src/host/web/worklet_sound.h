#pragma once
// The mix heard through the page's audio worklet (see worklet_sound.cpp). Hand it to the sound
// service as an audio sink.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/audio/audio_sink.h"

namespace fc::host {

class WorkletSound : public AudioSink {
 public:
  // A ring for frames of `fps`, offered to the page, which plays it once sound is allowed.
  explicit WorkletSound(int fps);
  ~WorkletSound() override;
  WorkletSound(const WorkletSound&) = delete;
  WorkletSound& operator=(const WorkletSound&) = delete;

  bool write(std::span<const float> block, std::string& error) override;

  std::uint64_t overruns() const { return overruns_; }  // frames dropped on a full ring

  // What the worklet reads, laid out for its Int32Array and Float32Array views of the memory.
  struct Shared {
    std::atomic<std::uint32_t> written{0};    // frames put in, modulo 2 * frames
    std::atomic<std::uint32_t> taken{0};      // frames the worklet has taken, modulo 2 * frames
    std::atomic<std::uint32_t> underruns{0};  // worklet calls that found the ring short
    std::atomic<std::uint32_t> frames{0};     // the ring's size in frames
  };

 private:
  Shared shared_;
  std::vector<float> ring_;  // interleaved left, right
  std::uint64_t overruns_ = 0;
};

}  // namespace fc::host
