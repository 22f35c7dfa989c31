#pragma once
// The one sound service: three players (main, effects, background), each on a carrier object of
// its own made the first time it is needed. Everything is class-level; nothing else makes,
// finds or holds a player.
#include <memory>

#include "platform/audio.h"
#include "platform/engine.h"

namespace fc {

class MusicManger : public Component {
 public:
  // The players; one counts as absent once its carrier object is gone.
  static Ref<AudioPlayer> player;   // main, on "MusicPlayer": names, weather, shutter
  static Ref<AudioPlayer> player1;  // effects, on "mm": the sound of a found card
  static Ref<AudioPlayer> player2;  // background, on "backGame": the menu music

  static void Play(std::shared_ptr<SoundClip> clip, bool loop);
  static void PlayResum(std::shared_ptr<SoundClip> clip, bool loop);
  static void Play01(std::shared_ptr<SoundClip> clip, bool loop);
  static void Play03(std::shared_ptr<SoundClip> clip, bool loop);
  static void Stop();
  static void Stop1();
  static void Stop2();
  static void Pause();
  static void Resume();
  static void SetVolume(float vol);
  static float GetVolume();

  static void ResetProcessState();  // every player absent, as at process start (each new host)

 private:
  // Each player's carrier has a record of its own, so a timed removal meant for one carrier can
  // never remove another (the background music's, say).
  static GameObject playerGo;   // carrier of the main player
  static GameObject playerGo1;  // carrier of the effects player
  static GameObject playerGo2;  // carrier of the background player
  // The pending removal of each one-shot carrier; every later play call moves it to its own end.
  static ScheduledDestroy removeMain;
  static ScheduledDestroy removeEffects;

  static AudioPlayer& ensure(Ref<AudioPlayer>& player, GameObject& carrier, const char* name, bool survive);
  static void removeAfterClip(ScheduledDestroy& removal, GameObject carrier, const SoundClip& clip);
  static void followPlaying(ScheduledDestroy& removal, const AudioPlayer& p);
};

}  // namespace fc
