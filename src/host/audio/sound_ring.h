#pragma once
// The ring between the main thread, which puts each frame's mix in, and a live audio thread,
// which plays it as it goes (see sound_ring.cpp). Hand it to the sound service as a sink.
#include <atomic>
#include <cstdint>
#include <vector>

#include "host/audio/audio_sink.h"

namespace fc::host {

class SoundRing : public AudioSink {
 public:
  // What the audio thread reads and moves on, four 32-bit counters side by side. The positions
  // run modulo twice the ring's size, so a full ring and an empty one differ.
  struct Counters {
    std::atomic<std::uint32_t> written{0};    // where the frames it may play end
    std::atomic<std::uint32_t> taken{0};      // where the frames it has played end
    std::atomic<std::uint32_t> underruns{0};  // its calls that found fewer frames than they wanted
    std::atomic<std::uint32_t> frames{0};     // the ring's size in frames
  };

  // The sound queued ahead of the speaker once it plays: enough for the longest wait between two
  // feeds it rides through, a 30 fps host's frame and a stall of 100 ms after it, with a 60 fps
  // frame more for the callbacks' jitter.
  static constexpr double kCushionSeconds = 1.0 / 30 + 0.1 + 1.0 / 60;

  // A ring for a host stepping `fps` frames a second.
  explicit SoundRing(int fps);

  bool write(std::span<const float> block, std::string& error) override;

  Counters& counters() { return counters_; }
  float* samples() { return ring_.data(); }  // interleaved left, right, frames() of them
  std::uint32_t frames() const { return counters_.frames.load(std::memory_order_relaxed); }
  std::uint32_t cushion() const { return cushion_; }
  std::uint64_t overruns() const { return overruns_; }  // frames dropped on a full ring

 private:
  std::uint32_t queuedFrom(std::uint32_t position, std::uint32_t taken) const;

  Counters counters_;
  std::vector<float> ring_;
  std::uint32_t cushion_ = 0;
  std::uint32_t head_ = 0;  // where the next frame goes; ahead of `written` while holding back
  bool holding_ = true;
  std::uint64_t overruns_ = 0;
};

}  // namespace fc::host
