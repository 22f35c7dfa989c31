// The audio player component: stands in for the engine's sound source. It keeps the play state
// and position of one clip; the sound service moves it on each frame and mixes what it plays.
// Limits: no pitch, no spatial sound, no fades; a player on a hidden object is stopped, and one
// with play-on-creation starts again each time its object is shown.
// Depends on: the sound service (audio_system) for registration and clip loading.
#include <algorithm>
#include <cmath>

#include "host/audio/audio_system.h"
#include "host/loop/host.h"
#include "platform/audio.h"

namespace fc {

AudioPlayer::~AudioPlayer() {
  if (!host::Host::exists()) return;  // removing one never added is a no-op
  if (auto* audio = host::Host::current().findService<host::AudioSystem>()) audio->remove(*this);
}

void AudioPlayer::setClip(std::shared_ptr<SoundClip> clip) {
  Stop();
  clip_ = std::move(clip);
}

void AudioPlayer::setVolume(float volume) noexcept {
  volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

void AudioPlayer::Play() {
  if (!clip_) return;
  if (state_ != State::Paused) position_ = 0;
  state_ = State::Playing;
}

void AudioPlayer::Stop() {
  state_ = State::Stopped;
  position_ = 0;
}

void AudioPlayer::Pause() {
  if (state_ == State::Playing) state_ = State::Paused;
}

void AudioPlayer::advance(double seconds) {
  if (state_ != State::Playing || !clip_) return;
  position_ += seconds;
  double length = clip_->length();
  if (position_ < length) return;
  if (loop_ && length > 0)
    position_ = std::fmod(position_, length);
  else
    Stop();
}

void AudioPlayer::OnCreate() {
  setVolume(volume_);  // a scene may have given any number
  host::Host::current().service<host::AudioSystem>().add(*this);
}

void AudioPlayer::OnEnabled() {
  if (playOnCreate_) Play();
}

void AudioPlayer::OnDisabled() { Stop(); }

void AudioPlayer::Describe(Schema& schema) {
  schema.field("clip", clip_);
  schema.field("loop", loop_);
  schema.field("playOnCreate", playOnCreate_);
  schema.field("volume", volume_);
  schema.operation("Play", &AudioPlayer::Play);
  schema.operation("Stop", &AudioPlayer::Stop);
  schema.operation("Pause", &AudioPlayer::Pause);
}

void AudioPlayer::DumpState(StateWriter& out) const {
  out.write("clip", clip_ ? std::string_view(clip_->name()) : std::string_view());
  out.write("position", position_);
  out.write("playing", isPlaying());
  out.write("looping", loop_);
  out.write("volume", static_cast<double>(volume_));
}

bool SceneCodec<std::shared_ptr<SoundClip>>::decode(const SceneValue& v, const SceneContext&,
                                                    std::shared_ptr<SoundClip>& out, std::string& e) {
  if (std::holds_alternative<std::monostate>(v)) {
    out = nullptr;
    return true;
  }
  const auto* path = std::get_if<std::string>(&v);
  if (!path) {
    e = "a sound clip is named by its resource path";
    return false;
  }
  out = LoadClip(*path);
  if (out) return true;
  e = "no sound clip at " + *path;
  return false;
}

}  // namespace fc
