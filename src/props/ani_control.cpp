/*
 * OnEnabled and OnTriggerContact get the clip player through player(), which logs an empty
 * reference. Without one no clip is played, yet a contact still destroys, records and logs the
 * object that entered.
 */
#include "props/ani_control.h"

namespace fc {
namespace {

constexpr float kFade = 0.3f;

}  // namespace

ClipPlayer* AniControl::player() const {
  ClipPlayer* clips = Ani.get();
  if (!clips) LogError("AniControl on " + gameObject().name() + ": Ani names no clip player");
  return clips;
}

void AniControl::OnEnabled() {
  ClipPlayer* clips = player();
  if (!clips) return;
  clips->crossFade("teyou", kFade);
  clips->queueCrossFade("idle", kFade);
}

// The destruction waits for the frame's destruction pass, so the name can still be read.
void AniControl::OnTriggerContact(Collider& other) {
  GameObject entered = other.gameObject();
  Destroy(entered);
  AniName = entered.name();
  ClipPlayer* clips = player();
  if (clips) clips->stopAll();
  LogInfo(*AniName);
  if (!clips) return;
  clips->play("daoju");
  clips->queueCrossFade("idle", kFade);
}

void AniControl::Describe(Schema& s) { s.field("Ani", Ani); }

void AniControl::DumpState(StateWriter& w) const {
  // Left out of the dump until a collider has entered, so "none yet" differs from an empty name.
  if (AniName) w.write("AniName", *AniName);
}

}  // namespace fc
