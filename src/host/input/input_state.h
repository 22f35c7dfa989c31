#pragma once
// Input as the session script feeds it: events arrive between frames and take effect at the
// frame order's input slot, where "pressed" and "released" are worked out for that one frame.
#include <vector>

#include "platform/input.h"

namespace fc::host {

class InputState {
 public:
  // Fed between frames (session script, tests).
  void touch(int fingerId, TouchPhase phase, Vec2 position);  // several before one frame: multi-touch
  void pointerDown(Vec2 position);
  void pointerMove(Vec2 position);
  void pointerUp();
  void keyDown(Key key);
  void keyUp(Key key);

  void beginFrame();                        // the input slot

  const std::vector<Touch>& touches() const { return touches_; }
  bool pointerHeld() const { return held_; }
  bool pointerPressed() const { return pressed_; }
  Vec2 pointerPosition() const { return position_; }
  bool keyHeld(Key k) const { return keys_[index(k)].held; }
  bool keyPressed(Key k) const { return keys_[index(k)].pressed; }
  bool keyReleased(Key k) const { return keys_[index(k)].released; }

 private:
  static std::size_t index(Key k) { return static_cast<std::size_t>(k); }
  struct KeyState { bool held = false, pressed = false, released = false, pendingDown = false, pendingUp = false; };
  struct PendingTouch { int fingerId; TouchPhase phase; Vec2 position; };
  KeyState keys_[3];
  std::vector<PendingTouch> pendingTouches_;
  std::vector<Touch> touches_;
  bool held_ = false, pressed_ = false, pendingDown_ = false, pendingUp_ = false;
  Vec2 position_{0, 0};
  Vec2 pendingPosition_{0, 0};
};

}  // namespace fc::host
