// The clip player: stands in for the engine's legacy animation component. Each declared clip
// has a state (playing, time, weight, fade); layers decide which clips a play or cross-fade
// stops, and the queue holds cross-fades that wait for the others to end. The animation clock
// (animation_clock.cpp) moves the states on.
// Limits: clips carry no poses, so weights only say how much each clip would show; a fade
// changes a weight at an even rate from where it stood.
// Depends on: the animation clock, the log.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "host/animation/animation_clock.h"
#include "host/loop/host.h"
#include "platform/animation.h"

namespace fc {
namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Empty pieces are kept: "a::b" gives "a", "" and "b", and an empty text gives one empty piece, so
// the result has at least one entry. The pieces are views into `text`, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char mark) {
  std::vector<std::string_view> parts;
  for (std::size_t at = 0;;) {
    const std::size_t end = text.find(mark, at);
    parts.push_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (end == std::string_view::npos) return parts;
    at = end + 1;
  }
}

// The whole text has to be consumed: "1.5s" fails, and so does "1.5" read into an integer, where
// parsing stops at the point.
template <class Number>
bool number(std::string_view text, Number& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool readClip(std::string_view text, Clip& clip, std::string& e) {
  const std::vector<std::string_view> parts = split(text, ':');
  // Set before the checks so that both failing returns below carry it; success is told by the
  // result, not by an empty `e`.
  e = "the clip \"" + std::string(text) + "\" is not NAME:SECONDS[:loop][:layerN]";
  // from_chars accepts "inf" and "nan", hence the finite test. A length of zero passes.
  if (parts.size() < 2 || parts[0].empty() || !number(parts[1], clip.length) || !std::isfinite(clip.length) ||
      clip.length < 0)
    return false;
  clip.name = std::string(parts[0]);
  // Options may come in any order: "walk:1.5:loop:layer2" is a looping clip of 1.5 seconds on
  // layer 2. A bare "layer" fails because its number is empty.
  for (std::size_t i = 2; i < parts.size(); ++i) {
    const std::string_view option = parts[i];
    if (option == "loop")
      clip.loop = true;
    else if (!option.starts_with("layer") || !number(option.substr(5), clip.layer) || clip.layer < 0)
      return false;
  }
  return true;
}

}  // namespace

bool SceneCodec<std::vector<Clip>>::decode(const SceneValue& v, const SceneContext&, std::vector<Clip>& out,
                                           std::string& e) {
  const auto* items = std::get_if<std::vector<std::string>>(&v);
  if (!items) {
    e = "expected a list of clips, each \"NAME:SECONDS\"";
    return false;
  }
  // Collected aside, so a bad entry leaves `out` as it was.
  std::vector<Clip> clips;
  for (const std::string& item : *items) {
    Clip clip;
    if (!readClip(item, clip, e)) return false;
    for (const Clip& other : clips)
      if (other.name == clip.name) {
        e = "the clip \"" + clip.name + "\" is declared twice";
        return false;
      }
    clips.push_back(std::move(clip));
  }
  out = std::move(clips);
  return true;
}

void ClipPlayer::OnCreate() {
  // One state per clip at the same index; the methods below use one index for both lists, so their
  // sizes must stay equal.
  states_.assign(clips_.size(), State{});
  host::Host::current().service<host::AnimationClock>().add(*this);
}

ClipPlayer::~ClipPlayer() {
  if (!host::Host::exists()) return;  // removing one never added is a no-op
  if (auto* clock = host::Host::current().findService<host::AnimationClock>()) clock->remove(*this);
}

void ClipPlayer::OnDisabled() { stopAll(); }

// The silent lookup, for queries; find() adds the error line for calls that name a clip to start.
std::size_t ClipPlayer::indexOf(std::string_view clip) const {
  for (std::size_t i = 0; i < clips_.size(); ++i)
    if (clips_[i].name == clip) return i;
  return kNone;
}

std::size_t ClipPlayer::find(std::string_view clip) const {
  const std::size_t c = indexOf(clip);
  if (c != kNone) return c;
  LogError("ClipPlayer on " + gameObject().name() + ": no clip \"" + std::string(clip) + "\"");
  return kNone;
}

// Restarts the clip even if it is already playing and cuts off the others on its layer without a
// fade. Other layers and the queue are untouched.
bool ClipPlayer::play(std::string_view clip) {
  const std::size_t c = find(clip);
  if (c == kNone) return false;
  for (std::size_t i = 0; i < clips_.size(); ++i)
    if (i != c && clips_[i].layer == clips_[c].layer) states_[i] = State{};
  states_[c] = State{};
  states_[c].playing = true;
  return true;
}

void ClipPlayer::fade(State& state, float to, float seconds) {
  state.fadeFrom = state.weight;
  state.fadeTo = to;
  state.fadeLength = seconds;
  state.fadeTime = 0;
}

// Fades out, or with no fade time stops at once, whatever else plays on the clip's layer. A clip
// that is already playing keeps its time and only has its weight led back to 1.
void ClipPlayer::start(std::size_t c, float seconds) {
  for (std::size_t i = 0; i < clips_.size(); ++i) {
    State& other = states_[i];
    if (i == c || clips_[i].layer != clips_[c].layer || !other.playing) continue;
    if (seconds > 0)
      fade(other, 0, seconds);
    else
      other = State{};
  }
  State& s = states_[c];
  if (!s.playing) {
    s = State{};
    s.playing = true;
    s.weight = 0;
  }
  if (seconds > 0) {
    fade(s, 1, seconds);
  } else {
    s.weight = 1;
    s.fadeLength = 0;
  }
}

bool ClipPlayer::crossFade(std::string_view clip, float seconds) {
  const std::size_t c = find(clip);
  if (c == kNone) return false;
  start(c, seconds);
  return true;
}

bool ClipPlayer::queueCrossFade(std::string_view clip, float seconds) {
  const std::size_t c = find(clip);
  if (c == kNone) return false;
  queue_.push_back({c, seconds});
  startQueued();
  return true;
}

// A clip on any layer holds the queue back, and a looping one does so until it is stopped or faded
// out. Since start() marks its clip as playing, a call starts at most one entry.
void ClipPlayer::startQueued() {
  auto anyPlaying = [this] {
    for (const State& s : states_)
      if (s.playing) return true;
    return false;
  };
  while (!queue_.empty() && !anyPlaying()) {
    const Queued next = queue_.front();
    queue_.pop_front();
    start(next.clip, next.seconds);
  }
}

void ClipPlayer::stopAll() {
  states_.assign(clips_.size(), State{});
  // Without this, the waiting cross-fades would start at the next advance, when nothing plays any
  // more.
  queue_.clear();
}

void ClipPlayer::advance(float seconds) {
  for (std::size_t i = 0; i < clips_.size(); ++i) {
    State& s = states_[i];
    const Clip& clip = clips_[i];
    if (!s.playing) continue;
    s.time += seconds;
    if (!clip.loop && s.time >= clip.length) {
      s = State{};
      continue;
    }
    // Carries the overshoot into the next round: 1.4 + 0.2 in a clip of 1.5 gives 0.1. A zero
    // length is kept at 0, as fmod by zero would give NaN.
    if (clip.loop) s.time = clip.length > 0 ? std::fmod(s.time, static_cast<double>(clip.length)) : 0;
    if (s.fadeLength <= 0) continue;
    s.fadeTime += seconds;
    // Capped at 1 so a long frame can't overshoot. Fading from 0.4 to 1 over 0.5 seconds, 0.25
    // seconds in, gives 0.5 and a weight of 0.7.
    const double done = std::min(1.0, s.fadeTime / s.fadeLength);
    s.weight = static_cast<float>(s.fadeFrom + (s.fadeTo - s.fadeFrom) * done);
    if (done < 1) continue;
    s.fadeLength = 0;
    // A finished fade-out counts as a stop; left playing at weight 0, the clip would still block
    // the queue.
    if (s.fadeTo <= 0) s = State{};
  }
  // Comes after the loop, so a clip that ended in this step frees the queue at once, and the newly
  // started clip first moves on in the next step.
  startQueued();
}

bool ClipPlayer::isPlaying(std::string_view clip) const {
  const std::size_t c = indexOf(clip);
  return c != kNone && states_[c].playing;
}

std::vector<std::string> ClipPlayer::playing() const {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < clips_.size(); ++i)
    if (states_[i].playing) names.push_back(clips_[i].name);
  return names;
}

float ClipPlayer::time(std::string_view clip) const {
  const std::size_t c = indexOf(clip);
  return c == kNone ? 0 : static_cast<float>(states_[c].time);
}

float ClipPlayer::weight(std::string_view clip) const {
  const std::size_t c = indexOf(clip);
  return c == kNone || !states_[c].playing ? 0 : states_[c].weight;
}

void ClipPlayer::Describe(Schema& s) { s.field("clips", clips_); }

void ClipPlayer::DumpState(StateWriter& w) const {
  std::string playingNames, queuedNames;
  for (const std::string& name : playing()) playingNames += (playingNames.empty() ? "" : ", ") + name;
  for (const Queued& q : queue_) queuedNames += (queuedNames.empty() ? "" : ", ") + clips_[q.clip].name;
  w.write("playing", playingNames);
  w.write("queued", queuedNames);
}

}  // namespace fc
