/*
 * Sends each play call to one of three class-level players, building the carrier object when the
 * player is absent. A play call gets its player from ensure, swaps the clip only when it differs,
 * starts playback and, for the main and effects players, then settles the carrier's timed removal.
 * The stop, pause, resume and volume calls build nothing and have no effect on an absent player.
 */
#include "audio/music_manger.h"

#include <algorithm>

namespace fc {

Ref<AudioPlayer> MusicManger::player;
Ref<AudioPlayer> MusicManger::player1;
Ref<AudioPlayer> MusicManger::player2;
GameObject MusicManger::playerGo;
GameObject MusicManger::playerGo1;
GameObject MusicManger::playerGo2;
ScheduledDestroy MusicManger::removeMain;
ScheduledDestroy MusicManger::removeEffects;

// `survive` is read only when a carrier is made: a main player first made by Play is not marked to
// outlive scene loads by a later PlayResum.
AudioPlayer& MusicManger::ensure(Ref<AudioPlayer>& player, GameObject& carrier, const char* name, bool survive) {
  if (AudioPlayer* present = player.get()) return *present;
  carrier = CreateObject(name);
  if (survive) carrier.surviveSceneLoads();
  auto* made = carrier.addComponent<AudioPlayer>();
  made->setPlayOnCreate(false);
  player = Ref<AudioPlayer>(carrier);
  return *made;
}

void MusicManger::removeAfterClip(ScheduledDestroy& removal, GameObject carrier, const SoundClip& clip) {
  // Moving the pending removal keeps one per carrier; a second one beside it would let the earlier
  // end destroy the carrier mid-clip.
  if (removal.pending())
    removal.moveTo(clip.length());
  else
    removal = DestroyAfter(carrier, clip.length());
}

// A carrier's pending removal follows whatever it plays now, so a later clip is never cut at an
// earlier clip's end: a looping clip keeps its carrier, a one-shot one keeps it until it ends.
void MusicManger::followPlaying(ScheduledDestroy& removal, const AudioPlayer& p) {
  if (!removal.pending() || !p.clip()) return;
  // Time left counts, not full length: a 5 s clip at 2 s puts the removal 3 s ahead.
  if (p.loop())
    removal.cancel();
  else
    removal.moveTo(std::max(0.0, p.clip()->length() - p.time()));
}

void MusicManger::Play(std::shared_ptr<SoundClip> clip, bool /*loop: the main player's looping is PlayResum's*/) {
  AudioPlayer& p = ensure(player, playerGo, "MusicPlayer", false);
  if (!clip) return;
  if (p.clip() != clip) {
    LogInfo(FormatNumber(clip->length()));
    p.Stop();
    p.setClip(clip);
    p.Play();
  }
  // Asking for the clip that is already playing leaves it running; the same clip found idle is
  // started again.
  if (!p.isPlaying()) p.Play();
  followPlaying(removeMain, p);
}

void MusicManger::PlayResum(std::shared_ptr<SoundClip> clip, bool loop) {
  AudioPlayer& p = ensure(player, playerGo, "MusicPlayer", true);
  if (p.clip() != clip) {
    p.Stop();
    p.setClip(clip);
  }
  p.setLoop(loop);
  p.Play();
  if (!loop && clip)
    removeAfterClip(removeMain, playerGo, *clip);
  else
    followPlaying(removeMain, p);
}

void MusicManger::Play01(std::shared_ptr<SoundClip> clip, bool loop) {
  AudioPlayer& p = ensure(player1, playerGo1, "mm", false);
  if (p.clip() != clip) {
    p.Stop();
    p.setClip(clip);
  }
  p.setLoop(loop);
  p.Play();
  if (!loop && clip)
    removeAfterClip(removeEffects, playerGo1, *clip);
  else
    followPlaying(removeEffects, p);
}

// Schedules no removal, so the background carrier stays even after a clip that does not loop.
void MusicManger::Play03(std::shared_ptr<SoundClip> clip, bool loop) {
  AudioPlayer& p = ensure(player2, playerGo2, "backGame", false);
  if (p.clip() != clip) {
    p.setClip(clip);
    p.Stop();
  }
  p.setLoop(loop);
  p.Play();
}

void MusicManger::Stop() {
  if (AudioPlayer* p = player.get()) p->Stop();
}
void MusicManger::Stop1() {
  if (AudioPlayer* p = player1.get()) p->Stop();
}
void MusicManger::Stop2() {
  if (AudioPlayer* p = player2.get()) p->Stop();
}

void MusicManger::Pause() {
  if (AudioPlayer* p = player.get(); p && p->clip()) p->Pause();
}

void MusicManger::Resume() {
  if (AudioPlayer* p = player.get(); p && p->clip()) p->Play();
}

void MusicManger::SetVolume(float vol) {
  if (AudioPlayer* p = player.get(); p && p->clip()) p->setVolume(vol);
}

float MusicManger::GetVolume() {
  // A result of 0 can mean an absent player as well as a silent one.
  AudioPlayer* p = player.get();
  return p ? p->volume() : 0.0f;
}

void MusicManger::ResetProcessState() {
  player = player1 = player2 = {};
  playerGo = playerGo1 = playerGo2 = {};
  removeMain = removeEffects = {};
}

}  // namespace fc
