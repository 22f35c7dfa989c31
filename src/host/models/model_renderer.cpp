// The model component (platform/model.h): which clips show, their times, and the fade between
// one choice and the next. The drawing service draws the pose it gives.
// Depends on the model store, the animation clock, the clip player and the state animator.
#include <algorithm>
#include <cmath>

#include "host/animation/animation_clock.h"
#include "host/draw/drawing.h"
#include "host/loop/host.h"
#include "host/models/model_store.h"
#include "host/models/pose.h"
#include "platform/animation.h"
#include "platform/model.h"

namespace fc {
namespace {

// The value of showing_ that stands for whatever the ClipPlayer is playing, rather than for one
// clip of the model.
constexpr const char* kPlayer = "player";

// The nearest match wins, starting with the object itself. A component of the right type that
// fails `wanted` is passed over and the search goes on upwards.
template <class T>
T* onSelfOrAncestor(GameObject object, bool (*wanted)(const T&)) {
  for (GameObject o = object; o; o = o.parent())
    for (Component* c : o.components())
      if (auto* t = dynamic_cast<T*>(c); t && wanted(*t)) return t;
  return nullptr;
}

bool hasMove(const StateAnimator& animator) { return animator.hasParameter("Move"); }
bool anyPlaying(const ClipPlayer& player) { return !player.playing().empty(); }

// A clip's time within the model's own length of it: looping clips wrap, others stop at the end.
double within(const host::ModelClip& clip, double time, bool loop) {
  // Also keeps fmod from dividing by zero. With a length of 2, a time of 5 gives 1 when looping
  // and 2 when not.
  if (!(clip.length > 0)) return 0;
  return loop ? std::fmod(time, static_cast<double>(clip.length)) : std::min(time, static_cast<double>(clip.length));
}

}  // namespace

// The pose held at the moment the choice changed, and the seconds still to go until it has no more
// say.
struct ModelRenderer::Fade {
  host::Pose from;
  float left = 0;
};

bool SceneCodec<MoveClips>::decode(const SceneValue& v, const SceneContext&, MoveClips& out, std::string& e) {
  const auto* names = std::get_if<std::vector<std::string>>(&v);
  if (!names) {
    e = "expected a list of clip names, one for each value of \"Move\" (\"\" for none)";
    return false;
  }
  out.names = *names;
  return true;
}

void ModelRenderer::OnCreate() {
  host::Host& host = host::Host::current();
  host.service<host::Drawing>();
  host.service<host::AnimationClock>().add(*this);
  // Chosen here already, so the first advance() starts no fade unless the choice has changed
  // since.
  showing_ = chooseShowing();
}

ModelRenderer::ModelRenderer() = default;

ModelRenderer::~ModelRenderer() {
  // The component can outlive the host, and then there is no clock left to be removed from.
  if (!host::Host::exists()) return;
  if (auto* clock = host::Host::current().findService<host::AnimationClock>()) clock->remove(*this);
}

void ModelRenderer::Describe(Schema& s) {
  s.field("model", model_);
  s.field("clip", clip_);
  s.field("moveClips", moveClips_);
  s.field("fade", fade_);
}

void ModelRenderer::DumpState(StateWriter& w) const {
  w.write("model", model_);
  w.write("showing", showing_);
}

// With moveClips "idle", "walk", "run", a Move of 2 gives "run". A Move of 0, below 0 or past the
// list gives way to a playing ClipPlayer, then to "idle". clip_ comes last.
std::string ModelRenderer::chooseShowing() {
  const auto& byMove = moveClips_.names;
  const StateAnimator* animator = byMove.empty() ? nullptr : onSelfOrAncestor<StateAnimator>(gameObject(), hasMove);
  if (animator) {
    const int value = animator->integer("Move");
    if (value != 0 && value > 0 && static_cast<std::size_t>(value) < byMove.size() && !byMove[value].empty())
      return byMove[value];
  }
  if (onSelfOrAncestor<ClipPlayer>(gameObject(), anyPlaying)) return kPlayer;
  // Entry 0 exists: an animator is only looked for when the list is not empty.
  if (animator && !byMove[0].empty()) return byMove[0];
  return clip_;
}

void ModelRenderer::advance(float seconds) {
  const std::string next = chooseShowing();
  if (next != showing_) {
    const host::Model* model = host::Host::current().service<host::ModelStore>().find(model_);
    // Taken before showing_ and time_ change, since pose() reads both. It gives the blended pose
    // during a fade, so a change midway starts from what is on screen.
    if (model && fade_ > 0) fading_ = std::make_unique<Fade>(Fade{pose(*model), fade_});
    showing_ = next;
    time_ = 0;
    return;
  }
  time_ += seconds;
  if (fading_ && (fading_->left -= seconds) <= 0) fading_.reset();
}

std::vector<host::NodePose> ModelRenderer::livePose(const host::Model& model) {
  // Starting from rest gives every node a placement, including those no clip moves.
  host::Pose pose = host::restPose(model);
  std::vector<host::ClipMoment> moments;
  if (showing_ == kPlayer) {
    if (const ClipPlayer* player = onSelfOrAncestor<ClipPlayer>(gameObject(), anyPlaying))
      for (const Clip& declared : player->clips())
        if (const host::ModelClip* clip = model.clip(declared.name); clip && player->isPlaying(declared.name))
          moments.push_back(
              {clip, within(*clip, player->time(declared.name), declared.loop), player->weight(declared.name)});
  } else if (!showing_.empty()) {
    // Clips chosen by name always loop; only the ClipPlayer's can stop at their end.
    if (const host::ModelClip* clip = model.clip(showing_))
      moments.push_back({clip, within(*clip, time_, true), 1.0f});
    else if (std::find(reported_.begin(), reported_.end(), showing_) == reported_.end()) {
      // Remembered so that each missing name is logged once, not every time a pose is asked for.
      reported_.push_back(showing_);
      LogError("ModelRenderer on " + gameObject().name() + ": the model " + model_ + " has no clip \"" + showing_ +
               "\"; it is shown at rest");
    }
  }
  host::applyClips(pose, moments);
  return pose;
}

std::vector<host::NodePose> ModelRenderer::pose(const host::Model& model) {
  host::Pose live = livePose(model);
  // A differing node count means the held pose belongs to another model, so it cannot be blended.
  if (!fading_ || fading_->from.size() != live.size()) return live;
  host::Pose blended = fading_->from;
  // The share of the live pose grows from 0 to 1: with a fade of 0.2 s and 0.05 s left it is 0.75.
  // The blend works on a copy, leaving the held pose as it was.
  host::blendToward(blended, live, 1 - fading_->left / fade_);
  return blended;
}

}  // namespace fc
