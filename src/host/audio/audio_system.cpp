// The sound service: stands in for the engine's audio runtime. It keeps one decoded clip per
// resource file, knows every live player, moves them on by the frame time after each frame's
// moments and, when a sink is set (the WAV file by default), mixes what they play into it.
// Limits: clips stay loaded for the whole run; the mix is made only while some sink takes it.
// Depends on: the resource store, the log, audio_decode, audio_mixer, audio_output.
#include "host/audio/audio_system.h"

#include <algorithm>
#include <fstream>
#include <string>

#include "host/audio/audio_decode.h"
#include "host/loop/host.h"
#include "host/loop/log.h"
#include "host/scenes/resources.h"

namespace fc::host {
namespace {

bool readWhole(const std::filesystem::path& file, Bytes& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::error_code ec;
  auto size = std::filesystem::file_size(file, ec);
  if (ec) return false;
  out.resize(size);
  return static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size)));
}

}  // namespace

AudioSystem::AudioSystem(Host& host) : host_(host) {
  host.addHook(Host::Slot::AfterFrame, *this, [this] { step(host_.frameTime()); });
}

AudioSystem::~AudioSystem() { finish(); }

std::shared_ptr<SoundClip> AudioSystem::loadClip(std::string_view resourcePath) {
  auto file = host_.resources().find(resourcePath, {".wav", ".ogg", ".mp3"});
  if (!file) return nullptr;
  auto key = file->lexically_normal();
  if (auto it = clips_.find(key); it != clips_.end()) return it->second;
  Bytes bytes;
  if (!readWhole(*file, bytes)) {
    host_.log().error("cannot read the sound clip " + std::string(resourcePath));
    return nullptr;
  }
  std::string error;
  auto clip = DecodeAudio(bytes.data(), bytes.size(), std::string(resourcePath), std::nullopt, error);
  if (!clip) {
    host_.log().error("the sound clip " + std::string(resourcePath) + " does not decode: " + error);
    return nullptr;
  }
  clips_.emplace(std::move(key), clip);
  return clip;
}

void AudioSystem::add(AudioPlayer& player) {
  if (std::find(players_.begin(), players_.end(), &player) == players_.end()) players_.push_back(&player);
}

void AudioSystem::remove(AudioPlayer& player) { std::erase(players_, &player); }

void AudioSystem::addSink(std::shared_ptr<AudioSink> sink) {
  if (sinks_.empty()) mixer_ = Mixer();
  sinks_.push_back(std::move(sink));
}

void AudioSystem::setOutputFile(const std::filesystem::path& path) {
  finish();
  addSink(std::make_shared<WavWriter>(path, Mixer::kRate, Mixer::kChannels));
}

void AudioSystem::finish() {
  for (auto& sink : sinks_) sink->finish();
  sinks_.clear();
}

void AudioSystem::step(double seconds) {
  if (!sinks_.empty()) mix(seconds);
  for (AudioPlayer* player : players_) player->advance(seconds);
}

void AudioSystem::mix(double seconds) {
  mixer_.begin(seconds);
  for (const AudioPlayer* player : players_)
    if (player->isPlaying() && player->clip())
      mixer_.add(*player->clip(), player->time(), player->loop(), player->volume());
  mixer_.end();
  std::string error;
  std::erase_if(sinks_, [&](const std::shared_ptr<AudioSink>& sink) {
    if (sink->write(mixer_.block(), error)) return false;
    host_.log().error(error);
    sink->finish();
    return true;
  });
}

}  // namespace fc::host

namespace fc {

std::shared_ptr<SoundClip> LoadClip(std::string_view resourcePath) {
  return host::Host::current().service<host::AudioSystem>().loadClip(resourcePath);
}

}  // namespace fc
