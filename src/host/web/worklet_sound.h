#pragma once
// The mix heard through the page's audio worklet (see worklet_sound.cpp). Hand it to the sound
// service as an audio sink.
#include "host/audio/sound_ring.h"

namespace fc::host {

class WorkletSound : public SoundRing {
 public:
  // A ring for frames of `fps`, offered to the page, which plays it once sound is allowed.
  explicit WorkletSound(int fps);
  ~WorkletSound() override;
  WorkletSound(const WorkletSound&) = delete;
  WorkletSound& operator=(const WorkletSound&) = delete;
};

}  // namespace fc::host
