#pragma once
// Handling of a shown model: one finger moving sideways turns it about its own z axis, two
// fingers pinch it larger or smaller within the scale band, and a tap on its collider while
// two or more fingers are down drags it with the pointer. The content spawner attaches it to
// the lost-card model it places for a found card.
#include "platform/engine.h"
#include "platform/input.h"
#include "touch/tap_drag.h"

namespace fc {

class RoateAndScale : public Component {
 public:
  static constexpr float kTurnPerPixelSecond = 10;         // degrees per pixel of movement per second of frame
  static constexpr float kPixelsPerScale = 200;            // spread change that adds 1 to the scale
  static constexpr float kMinScale = 0.5f, kMaxScale = 6;  // the band, both bounds excluded

  void OnCreate() override;
  void OnFrame() override;  // the gesture step
  void OnTapped() override;
  void DumpState(StateWriter& out) const override;

 private:
  void turn(const Touch& t0);
  void pinch(const Touch& t0, const Touch& t1);

  // Touches 0 and 1 as they stood at the end of the last two-finger frame.
  Touch oldTouch1;
  Touch oldTouch2;
  GameObject _trans;
  DragState drag_;
};

}  // namespace fc
