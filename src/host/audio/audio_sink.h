#pragma once
// Where the frame's mix goes: the seam between the sound service and what makes it heard. The
// sound service hands every sink the same block once per frame, at the frame's audio step, on
// the main thread. The host's own sink is the WAV file (audio_output.h); a live backend adds
// one that feeds a sound device.
#include <span>
#include <string>

namespace fc::host {

class AudioSink {
 public:
  virtual ~AudioSink() = default;
  // One frame's block: interleaved left, right at 48 kHz. False with `error` set when the sink
  // takes no more; the sound service then logs the error and drops the sink.
  virtual bool write(std::span<const float> interleaved, std::string& error) = 0;
  // No more blocks follow (the run ends or the output is replaced).
  virtual void finish() {}
};

}  // namespace fc::host
