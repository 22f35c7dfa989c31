#pragma once
// Input as the session script and the input sources feed it: events arrive between frames (or
// from the sources polled at the slot's start) and take effect at the frame order's input slot,
// where "pressed" and "released" are worked out for that one frame. Reached as
// Host::service<InputState>().
#include <memory>
#include <vector>

#include "host/input/input_source.h"
#include "platform/input.h"

namespace fc::host {

class Host;

class InputState {
 public:
  InputState() = default;           // fed and stepped by hand (tests of the sources)
  explicit InputState(Host& host);  // takes effect at the start of the host's input slot

  // Fed between frames (session script, tests).
  void touch(int fingerId, TouchPhase phase, Vec2 position);  // several before one frame: multi-touch
  void pointerDown(Vec2 position);
  void pointerMove(Vec2 position);
  void pointerUp();
  void keyDown(Key key);
  void keyUp(Key key);

  // From the next frame on, `source` is polled at the start of every input slot.
  void addSource(std::shared_ptr<InputSource> source) { sources_.push_back(std::move(source)); }

  void beginFrame();  // the input slot: polls the sources, then takes effect

  const std::vector<Touch>& touches() const { return touches_; }
  bool pointerHeld() const { return held_; }
  bool pointerPressed() const { return pressed_; }
  Vec2 pointerPosition() const { return position_; }
  bool keyHeld(Key k) const { return keys_[index(k)].held; }
  bool keyPressed(Key k) const { return keys_[index(k)].pressed; }
  bool keyReleased(Key k) const { return keys_[index(k)].released; }

 private:
  static std::size_t index(Key k) { return static_cast<std::size_t>(k); }
  struct KeyState {
    bool held = false, pressed = false, released = false, pendingDown = false, pendingUp = false;
  };
  struct PendingTouch {
    int fingerId;
    TouchPhase phase;
    Vec2 position;
  };
  std::vector<std::shared_ptr<InputSource>> sources_;
  KeyState keys_[3];
  std::vector<PendingTouch> pendingTouches_;
  std::vector<Touch> touches_;
  bool held_ = false, pressed_ = false, pendingDown_ = false, pendingUp_ = false;
  Vec2 position_{0, 0};
  Vec2 pendingPosition_{0, 0};
};

}  // namespace fc::host
