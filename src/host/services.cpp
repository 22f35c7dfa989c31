// The host's services that hook into the frame order, in the order their hooks run inside a slot.
// Every new host declares them before anything runs, so that order never depends on which service
// happened to be used first. The rooms reach the frame loop only through this list.
#include "host/animation/animation_clock.h"
#include "host/audio/audio_system.h"
#include "host/camera/camera_service.h"
#include "host/draw/drawing.h"
#include "host/draw/frame_output.h"
#include "host/input/input_state.h"
#include "host/loop/host.h"
#include "host/phone/device.h"
#include "host/physics/physics_world.h"
#include "host/tracking/tracker.h"
#include "host/ui/ui_host.h"

namespace fc::host {

void DeclareServices(Host& host) {
  host.declareService<InputState>();      // input: the frame's input takes effect, first
  host.declareService<Tracker>();         // tracking: found and lost notifications
  host.declareService<PhysicsWorld>();    // physics: trigger contacts; taps: the tapped collider
  host.declareService<Ui>();              // taps: the pressed button, after the tapped collider
  host.declareService<Drawing>();         // drawing: the frame
  host.declareService<FrameOutput>();     // input: asks for the frame; after the frame: writes it
  host.declareService<CameraService>();   // input: the frame's camera picture
  host.declareService<AudioSystem>();     // after the frame: the mix advances
  host.declareService<AnimationClock>();  // after the frame: the clips advance
  host.service<Device>();                 // made at start: the device folder exists before anything runs,
  host.service<Ui>();                     // and a button can be pressed from the first frame on
}

}  // namespace fc::host
