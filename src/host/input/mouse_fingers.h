#pragma once
// How a mouse makes every gesture of a touch screen (see mouse_fingers.cpp and kMouseMapping).
#include <glm/vec2.hpp>

#include "host/input/finger_feed.h"

namespace fc::host {

// What each button does, for --help and the window's title bar.
inline constexpr const char* kMouseMapping =
    "left button: finger 0 (tap, drag); right button: a second finger mirrored about a point left of where it went "
    "down "
    "(drag to or from it to pinch, around it to turn); shift+right or middle button: two fingers side by side "
    "(two-finger "
    "drag); wheel: pinch at the pointer; Esc or Backspace: back; F11: full screen";

class MouseFingers {
 public:
  // `screen` is the phone's screen size; the two fingers start a fifth of its width apart.
  MouseFingers(FingerFeed& feed, glm::vec2 screen);

  // Positions are screen pixels from the bottom left.
  void leftDown(glm::vec2 at);
  void rightDown(glm::vec2 at, bool sideBySide);
  void moved(glm::vec2 at);
  void buttonUp(glm::vec2 at);              // the button that began the gesture
  void wheel(float notches, glm::vec2 at);  // up spreads the fingers, down pinches them
  void frame();                             // a wheel pinch ends a quarter second after its last notch

 private:
  enum class Mode { None, One, Mirrored, SideBySide, Wheel };
  glm::vec2 second(glm::vec2 first) const;
  glm::vec2 clamped(glm::vec2 at) const;
  void endWheel();

  FingerFeed& feed_;
  glm::vec2 screen_;
  float reach_;  // half the fingers' distance when a gesture starts
  Mode mode_ = Mode::None;
  glm::vec2 centre_{0, 0};  // mirrored: the point between the fingers; wheel: the pointer
  float spread_ = 0;
  int idleFrames_ = 0;
};

}  // namespace fc::host
