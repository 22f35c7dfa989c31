#pragma once
// The host's sound service: clips by resource path, the live players, the frame's mix and
// the sinks it goes to (see audio_system.cpp). Reached as Host::current().service<AudioSystem>().
#include <filesystem>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "host/audio/audio_mixer.h"
#include "host/audio/audio_output.h"
#include "platform/audio.h"

namespace fc::host {

class Host;

class AudioSystem {
 public:
  explicit AudioSystem(Host& host);  // hangs the frame step after the frame moments
  ~AudioSystem();                    // finishes the sinks
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // One clip object per file; null when there is none, logged when it does not decode.
  std::shared_ptr<SoundClip> loadClip(std::string_view resourcePath);

  // Players join at creation and leave at destruction.
  void add(AudioPlayer& player);
  void remove(AudioPlayer& player);
  const std::vector<AudioPlayer*>& players() const { return players_; }

  // From the next frame on, the mix also goes to `sink`. The first sink starts the mix's
  // timeline; later ones join it where it stands.
  void addSink(std::shared_ptr<AudioSink> sink);
  // Replaces every sink by the WAV file at `path` (48 kHz stereo). Throws std::runtime_error
  // naming the file when it cannot be written.
  void setOutputFile(const std::filesystem::path& path);
  void finish();  // finishes and drops every sink; later frames are not mixed
  bool writing() const { return !sinks_.empty(); }

  // One frame: mixes what sounds during the next `seconds`, then moves every player on.
  void step(double seconds);

 private:
  void mix(double seconds);

  Host& host_;
  std::map<std::filesystem::path, std::shared_ptr<SoundClip>> clips_;
  std::vector<AudioPlayer*> players_;
  Mixer mixer_;
  std::vector<std::shared_ptr<AudioSink>> sinks_;
};

}  // namespace fc::host
