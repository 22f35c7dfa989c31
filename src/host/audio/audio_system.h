#pragma once
// The host's sound service: clips by resource path, the live players, the frame's mix and
// its WAV output (see audio_system.cpp). Reached as Host::current().service<AudioSystem>().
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
  explicit AudioSystem(Host& host);   // hangs the frame step after the frame moments
  ~AudioSystem();                     // completes the output file
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // One clip object per file; null when there is none, logged when it does not decode.
  std::shared_ptr<SoundClip> loadClip(std::string_view resourcePath);

  // Players join at creation and leave at destruction.
  void add(AudioPlayer& player);
  void remove(AudioPlayer& player);
  const std::vector<AudioPlayer*>& players() const { return players_; }

  // From the next frame on, the mix goes to `path` (48 kHz stereo WAV). Throws
  // std::runtime_error naming the file when it cannot be written.
  void setOutputFile(const std::filesystem::path& path);
  void finish();                      // completes the file; later frames are not written
  bool writing() const { return output_ != nullptr; }

  // One frame: mixes what sounds during the next `seconds`, then moves every player on.
  void step(double seconds);

 private:
  void mix(double seconds);

  Host& host_;
  std::map<std::filesystem::path, std::shared_ptr<SoundClip>> clips_;
  std::vector<AudioPlayer*> players_;
  Mixer mixer_;
  std::unique_ptr<WavWriter> output_;
};

}  // namespace fc::host
