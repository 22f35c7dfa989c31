#pragma once
// Real clips for tests: the committed test recordings copied into a test host's resource store.
#include <filesystem>
#include <string>

#include "support/test_host.h"

namespace fc::testing {

// The committed test recordings: tones of 2 and 3 s, and speech as WAV, Ogg and MP3.
inline const std::filesystem::path kAudioData = std::filesystem::path(FLASHCARDS_SOURCE_DIR) / "tests/data/audio";

// "test/tone2" (2 s), "test/tone3" (3 s), "test/speech" (1.5 s, WAV), "test/music" (the menu loop).
inline void AddTestClips(TestHost& t) {
  const std::filesystem::path& data = kAudioData;
  const std::filesystem::path to = t.assets() / "resources/test";
  std::filesystem::create_directories(to);
  std::filesystem::copy_file(data / "tone_2s.wav", to / "tone2.wav");
  std::filesystem::copy_file(data / "tone_3s.wav", to / "tone3.wav");
  std::filesystem::copy_file(data / "speech.wav", to / "speech.wav");
  std::filesystem::copy_file(std::filesystem::path(FLASHCARDS_SOURCE_DIR) / "assets/resources/music/menu.ogg",
                             to / "music.ogg");
}

}  // namespace fc::testing
