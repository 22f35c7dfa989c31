#pragma once
// The clock of the clip players: the live players, moved on by one frame time after each frame
// (see animation_clock.cpp). Reached as Host::current().service<AnimationClock>(); players join
// it at creation.
#include <vector>

#include "platform/animation.h"
#include "platform/model.h"

namespace fc::host {

class Host;

class AnimationClock {
 public:
  explicit AnimationClock(Host& host);  // hangs the step into the after-frame slot
  AnimationClock(const AnimationClock&) = delete;
  AnimationClock& operator=(const AnimationClock&) = delete;

  void add(ClipPlayer& player);
  void remove(ClipPlayer& player);
  void add(ModelRenderer& model);  // moved on after the players, so it sees their new times
  void remove(ModelRenderer& model);

 private:
  void step(float seconds);

  std::vector<ClipPlayer*> players_;  // in creation order
  std::vector<ModelRenderer*> models_;
};

}  // namespace fc::host
