#pragma once
// Sound output as the system sees it.
//
//   SoundClip     decoded sound: interleaved float samples, rate, channels, length
//   LoadClip      clips from the resource store by path, one clip object per path
//   DecodeClip    clips from bytes (what audio requests use), a new clip each time
//   AudioPlayer   the component that plays a clip, moved on by the virtual clock
//
// Every call here is made on the main thread, except DecodeClip, which any thread may call.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/files.h"

namespace fc {

class SoundClip {
 public:
  SoundClip(std::string name, int sampleRate, int channels, std::vector<float> samples)
      : name_(std::move(name)), sampleRate_(sampleRate), channels_(channels), samples_(std::move(samples)) {}

  const std::string& name() const noexcept { return name_; }  // the resource path or URL
  int sampleRate() const noexcept { return sampleRate_; }
  int channels() const noexcept { return channels_; }
  std::int64_t frames() const noexcept {
    return channels_ > 0 ? static_cast<std::int64_t>(samples_.size()) / channels_ : 0;
  }
  double length() const noexcept { return sampleRate_ > 0 ? static_cast<double>(frames()) / sampleRate_ : 0.0; }
  const std::vector<float>& samples() const noexcept { return samples_; }  // frame by frame, channels interleaved

 private:
  std::string name_;
  int sampleRate_;
  int channels_;
  std::vector<float> samples_;
};

// The clip at `resourcePath` (a WAV, Ogg Vorbis or MP3 file; the extension is not part of the
// path). Null when there is none; a file that does not decode is logged as an error.
std::shared_ptr<SoundClip> LoadClip(std::string_view resourcePath);

enum class AudioFormat { OggVorbis, Wav, Mpeg };
// Decodes bytes that must hold audio of `format`; the clip is called `name`. Null when they do
// not, with the reason in `error` when given.
std::shared_ptr<SoundClip> DecodeClip(const Bytes& data, std::string name, AudioFormat format,
                                      std::string* error = nullptr);

// Plays one clip. Stopped, playing or paused; a stop or the end of a clip rewinds to its start.
class AudioPlayer : public Component {
 public:
  AudioPlayer() = default;
  ~AudioPlayer() override;

  const std::shared_ptr<SoundClip>& clip() const noexcept { return clip_; }
  void setClip(std::shared_ptr<SoundClip> clip);  // stops the player
  bool loop() const noexcept { return loop_; }
  void setLoop(bool loop) noexcept { loop_ = loop; }
  bool playOnCreate() const noexcept { return playOnCreate_; }
  void setPlayOnCreate(bool play) noexcept { playOnCreate_ = play; }
  float volume() const noexcept { return volume_; }
  void setVolume(float volume) noexcept;  // kept within 0 (silent) to 1 (full)

  // Stopped or ended: from the start; paused: on from the pause point; playing: from the start.
  // Without a clip nothing happens.
  void Play();
  void Stop();
  void Pause();  // only a playing player pauses
  bool isPlaying() const noexcept { return state_ == State::Playing; }
  bool isPaused() const noexcept { return state_ == State::Paused; }
  double time() const noexcept { return position_; }  // seconds into the clip

  // One step of the clock while playing: a looping clip wraps, any other ends at its length.
  void advance(double seconds);

  void OnCreate() override;
  void OnEnabled() override;   // plays each time it is shown, if asked to
  void OnDisabled() override;  // a hidden player falls silent
  void Describe(Schema& schema) override;
  void DumpState(StateWriter& out) const override;

 private:
  enum class State { Stopped, Playing, Paused };
  std::shared_ptr<SoundClip> clip_;
  bool loop_ = false;
  bool playOnCreate_ = true;
  float volume_ = 1.0f;
  State state_ = State::Stopped;
  double position_ = 0;
};

// Scene files name a clip by its resource path; a path with no clip is an error.
template <>
struct SceneCodec<std::shared_ptr<SoundClip>> {
  static bool decode(const SceneValue& v, const SceneContext&, std::shared_ptr<SoundClip>& out, std::string& e);
};

}  // namespace fc
