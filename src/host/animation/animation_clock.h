#pragma once
// The clock of the clip players: the live players, moved on by one frame time after each frame
// (see animation_clock.cpp). Reached as Host::current().service<AnimationClock>(); players join
// it at creation.
#include <vector>

#include "platform/animation.h"

namespace fc::host {

class Host;

class AnimationClock {
 public:
  explicit AnimationClock(Host& host);  // hangs the step into the after-frame slot
  AnimationClock(const AnimationClock&) = delete;
  AnimationClock& operator=(const AnimationClock&) = delete;

  void add(ClipPlayer& player);
  void remove(ClipPlayer& player);

 private:
  void step(float seconds);

  std::vector<ClipPlayer*> players_;  // in creation order
};

}  // namespace fc::host
