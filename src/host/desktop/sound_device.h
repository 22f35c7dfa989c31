#pragma once
// The mix heard through the computer's default sound device (see sound_device.cpp). Hand it to
// the sound service as an audio sink.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/audio/audio_sink.h"

namespace fc::host {

class Log;

class SoundDevice : public AudioSink {
 public:
  // Opens the default device for 48 kHz stereo, its ring sized for frames of `fps`; null when
  // none opens, which one info line in `log` says.
  static std::shared_ptr<SoundDevice> open(Log& log, int fps);
  ~SoundDevice() override;
  SoundDevice(const SoundDevice&) = delete;
  SoundDevice& operator=(const SoundDevice&) = delete;

  bool write(std::span<const float> block, std::string& error) override;
  void finish() override;  // lets what is queued play out (at most 0.2 s), then closes

  std::uint64_t underruns() const { return underruns_; }  // device asks that found the ring short
  std::uint64_t overruns() const { return overruns_; }    // frames dropped on a full ring
  std::uint64_t framesTaken() const { return taken_; }    // frames the device has taken so far
  std::uint64_t framesQueued() const { return queued_; }  // frames written into the ring so far

  static constexpr int kDeviceFrames = 480;  // the device's buffer: 10 ms

 private:
  SoundDevice(std::uint32_t device, std::size_t ringFrames);
  static void pull(void* self, std::uint8_t* stream, int bytes);
  void take(float* out, std::size_t frames);

  std::uint32_t device_;
  std::vector<float> ring_;  // interleaved frames; one writer, the device reads
  std::size_t ringFrames_;
  std::size_t startFrames_;  // the device starts once this much is queued
  std::atomic<std::uint64_t> queued_{0}, taken_{0}, underruns_{0};
  std::uint64_t overruns_ = 0;
  std::atomic<bool> started_{false}, finishing_{false};
  bool closed_ = false;
};

}  // namespace fc::host
