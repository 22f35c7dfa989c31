/*
 * Gives audio tests raw sample files, clips built from plain numbers, and a host whose scene is
 * empty, so that what is heard comes from what a test adds. A test loads or builds a clip, hands
 * it to a new player, and steps the shared host to move time on. Resource files have to be copied
 * in before the clip or scene that names them is loaded.
 */
#pragma once
// What the audio tests share: the clips made by scripts/make_demo_audio.sh and a host with an
// empty scene to put players in.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/audio/audio_system.h"
#include "platform/audio.h"
#include "support/audio_assets.h"
#include "support/test_host.h"

namespace fc::testing {

// A file that cannot be opened gives empty bytes and no error here; the decoder is left to report
// it.
inline Bytes ReadAudioData(const std::string& name) {
  std::ifstream in(kAudioData / name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::shared_ptr<SoundClip> MakeClip(std::vector<float> samples, int rate, int channels = 1) {
  return std::make_shared<SoundClip>("test", rate, channels, std::move(samples));
}

class AudioHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.writeScene("S", R"({"objects":[]})");
    t.loadScene("S");
  }
  // Creates the folders on the way to the target first, since copy_file does not. It throws if the
  // target exists already, so each target name can be used once per test.
  void copyResource(const std::string& data, const std::string& to) {
    std::filesystem::create_directories((t.assets() / "resources" / to).parent_path());
    std::filesystem::copy_file(kAudioData / data, t.assets() / "resources" / to);
  }
  AudioPlayer* newPlayer(std::shared_ptr<SoundClip> clip) {
    auto* player = CreateObject("player").addComponent<AudioPlayer>();
    player->setClip(std::move(clip));
    return player;
  }
  host::AudioSystem& audio() { return t.host().service<host::AudioSystem>(); }
  TestHost t;
};

}  // namespace fc::testing
