// The animation clock: stands in for the engine's animation update. After each frame (the
// after-frame slot, where the audio moves on too) it moves every clip player whose object is
// shown on by one frame time of the virtual clock, so clip times follow virtual time exactly.
// Then it moves the shown models' own clips on (platform/model.h); their poses are worked out
// when a frame is drawn.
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

void AnimationClock::add(ModelRenderer& model) {
  if (std::find(models_.begin(), models_.end(), &model) == models_.end()) models_.push_back(&model);
}

void AnimationClock::remove(ModelRenderer& model) { std::erase(models_, &model); }

void AnimationClock::step(float seconds) {
  // A player only counts its own clips, so none joins or leaves while the list is walked.
  for (ClipPlayer* player : players_)
    if (player->gameObject().activeInHierarchy()) player->advance(seconds);
  for (ModelRenderer* model : models_)
    if (model->gameObject().activeInHierarchy()) model->advance(seconds);
}

}  // namespace fc::host
