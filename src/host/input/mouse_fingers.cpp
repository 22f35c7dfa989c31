// The mouse as fingers: the left button is finger 0, which is also the primary pointer; the
// right button adds finger 1 mirrored about a centre, so moving the mouse pinches and turns;
// shift+right or the middle button adds finger 1 beside finger 0, moving with it, for
// two-finger drags; the wheel opens or closes a two-finger pinch at the pointer, which lifts a
// quarter second (15 frames) after the last notch.
// Limits: one gesture at a time; a button pressed during another gesture is ignored. Depends on
// the finger feed.
#include "host/input/mouse_fingers.h"

#include <algorithm>
#include <cmath>

namespace fc::host {

MouseFingers::MouseFingers(FingerFeed& feed, glm::vec2 screen) : feed_(feed), screen_(screen), reach_(screen.x / 10) {}

glm::vec2 MouseFingers::clamped(glm::vec2 at) const { return glm::clamp(at, glm::vec2(0, 0), screen_); }

glm::vec2 MouseFingers::second(glm::vec2 first) const {
  if (mode_ == Mode::Mirrored) return clamped(2.0f * centre_ - first);
  return clamped(first - glm::vec2(2 * reach_, 0));
}

void MouseFingers::leftDown(glm::vec2 at) {
  endWheel();
  if (mode_ != Mode::None || feed_.down(0)) return;
  mode_ = Mode::One;
  feed_.down(0, at);
}

void MouseFingers::rightDown(glm::vec2 at, bool sideBySide) {
  endWheel();
  if (mode_ != Mode::None || feed_.down(0) || feed_.down(1)) return;
  mode_ = sideBySide ? Mode::SideBySide : Mode::Mirrored;
  centre_ = at - glm::vec2(reach_, 0);
  feed_.down(0, at);
  feed_.down(1, second(at));
}

void MouseFingers::moved(glm::vec2 at) {
  if (mode_ == Mode::None || mode_ == Mode::Wheel) return;
  feed_.move(0, at);
  if (mode_ != Mode::One) feed_.move(1, second(at));
}

void MouseFingers::buttonUp(glm::vec2 at) {
  if (mode_ == Mode::None || mode_ == Mode::Wheel) return;
  feed_.up(0, at);
  if (mode_ != Mode::One) feed_.up(1, second(at));
  mode_ = Mode::None;
}

void MouseFingers::wheel(float notches, glm::vec2 at) {
  if (mode_ != Mode::None && mode_ != Mode::Wheel) return;
  if (mode_ == Mode::None) {
    if (feed_.down(0) || feed_.down(1)) return;
    mode_ = Mode::Wheel;
    centre_ = at;
    spread_ = reach_;
    feed_.down(0, clamped(centre_ + glm::vec2(spread_, 0)));
    feed_.down(1, clamped(centre_ - glm::vec2(spread_, 0)));
  }
  spread_ = std::clamp(spread_ * std::pow(1.15f, notches), 4.0f, screen_.x);
  feed_.move(0, clamped(centre_ + glm::vec2(spread_, 0)));
  feed_.move(1, clamped(centre_ - glm::vec2(spread_, 0)));
  idleFrames_ = 0;
}

void MouseFingers::frame() {
  if (mode_ == Mode::Wheel && ++idleFrames_ > 15) endWheel();
}

void MouseFingers::endWheel() {
  if (mode_ != Mode::Wheel) return;
  feed_.up(0, clamped(centre_ + glm::vec2(spread_, 0)));
  feed_.up(1, clamped(centre_ - glm::vec2(spread_, 0)));
  mode_ = Mode::None;
}

}  // namespace fc::host
