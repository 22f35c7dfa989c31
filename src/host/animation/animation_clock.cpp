// The animation clock: stands in for the engine's animation update. After each frame (the
// after-frame slot, where the audio moves on too) it moves every clip player whose object is
// shown on by one frame time of the virtual clock, so clip times follow virtual time exactly.
// Limits: no poses are computed; clips are names, lengths, times and weights.
// Depends on: the host's slots and frame time, the world's shown state.
#include "host/animation/animation_clock.h"

#include <algorithm>

#include "host/loop/host.h"

namespace fc {}  // namespace fc

namespace fc::host {

AnimationClock::AnimationClock(Host& host) {
  host.addHook(Host::Slot::AfterFrame, *this, [this, &host] { step(host.frameTime()); });
}

void AnimationClock::add(ClipPlayer& player) {
  if (std::find(players_.begin(), players_.end(), &player) == players_.end()) players_.push_back(&player);
}

void AnimationClock::remove(ClipPlayer& player) { std::erase(players_, &player); }

void AnimationClock::step(float seconds) {
  // A player only counts its own clips, so none joins or leaves while the list is walked.
  for (ClipPlayer* player : players_)
    if (player->gameObject().activeInHierarchy()) player->advance(seconds);
}

}  // namespace fc::host
