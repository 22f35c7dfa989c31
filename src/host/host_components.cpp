// The scene-file names of the host's own components: cameras and colliders, drawing, UI, audio,
// tracking targets and animation. Every host runs this list as it starts.
#include "host/tracking/card_tracking.h"
#include "host/world/registry.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/graphics.h"
#include "platform/model.h"
#include "platform/physics.h"
#include "platform/tracking.h"
#include "platform/ui.h"

namespace fc::host {

void RegisterHostComponents() {
  RegisterComponent<Camera>("Camera");
  RegisterComponent<BoxCollider>("BoxCollider");
  RegisterComponent<SphereCollider>("SphereCollider");
  RegisterComponent<PlaneCollider>("PlaneCollider");
  RegisterComponent<MovingBody>("MovingBody");
  RegisterComponent<Shape>("Shape");
  RegisterComponent<CameraBackground>("CameraBackground");
  RegisterComponent<TextLabel>("TextLabel");
  RegisterComponent<ImageControl>("ImageControl");
  RegisterComponent<Button>("Button");
  RegisterComponent<DesignScreen>("DesignScreen");
  RegisterComponent<AudioPlayer>("AudioPlayer");
  RegisterComponent<CardTarget>("CardTarget");
  RegisterComponent<CardTracking>("CardTracking");
  RegisterComponent<StateAnimator>("StateAnimator");
  RegisterComponent<ClipPlayer>("ClipPlayer");
  RegisterComponent<ModelRenderer>("Model");
}

}  // namespace fc::host
