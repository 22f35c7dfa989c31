// Input fed by session scripts, tests and input sources (see input_state.h).
#include "host/input/input_state.h"

#include <algorithm>

#include "host/loop/host.h"

namespace fc::host {

// Gathers touches, pointer and key events as pending and turns them into one frame's state when
// the host runs its Input hook. The functions at the end read that state from the current host's
// service, so an event fed after `beginFrame` shows only in the next frame.
InputState::InputState(Host& host) {
  host.addHook(Host::Slot::Input, *this, [this] { beginFrame(); });
}

void InputState::touch(int fingerId, TouchPhase phase, Vec2 position) {
  pendingTouches_.push_back({fingerId, phase, position});
}
void InputState::pointerDown(Vec2 position) {
  pendingDown_ = true;
  pendingPosition_ = position;
}
void InputState::pointerMove(Vec2 position) { pendingPosition_ = position; }
void InputState::pointerUp() { pendingUp_ = true; }
void InputState::keyDown(Key key) { keys_[index(key)].pendingDown = true; }
void InputState::keyUp(Key key) { keys_[index(key)].pendingUp = true; }

void InputState::beginFrame() {
  // Sources are polled before anything pending is read, so what they feed counts in this frame.
  for (std::size_t i = 0; i < sources_.size(); ++i) sources_[i]->poll(*this);
  for (auto& k : keys_) {
    k.pressed = k.pendingDown && !k.held;
    // A key that goes down and up between two frames is pressed and released in the same frame and
    // ends not held. A repeated down while held is not a new press.
    k.released = k.pendingUp && (k.held || k.pendingDown);
    if (k.pendingDown) k.held = true;
    if (k.pendingUp) k.held = false;
    k.pendingDown = k.pendingUp = false;
  }
  // Fingers that ended last frame are gone; the others stay where they were unless told.
  std::vector<Touch> previous;
  for (const auto& t : touches_)
    if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) previous.push_back(t);
  touches_.clear();
  for (const auto& p : pendingTouches_) {
    auto before =
        std::find_if(previous.begin(), previous.end(), [&](const Touch& t) { return t.fingerId == p.fingerId; });
    // Movement since the last frame: from (10, 20) to (14, 20) gives (4, 0). A finger that has
    // just begun, or was not known, has moved by zero.
    Vec2 delta =
        (before != previous.end() && p.phase != TouchPhase::Began) ? p.position - before->position : Vec2(0, 0);
    touches_.push_back({p.fingerId, p.phase, p.position, delta});
    // What remains in `previous` had no event this frame and is carried on as Stationary below.
    if (before != previous.end()) previous.erase(before);
    // Finger 0 also drives the pointer. This must come before the pointer's pending values are
    // consumed below, or the pointer would lag a frame behind the touch.
    if (p.fingerId == 0 && p.phase == TouchPhase::Began) pointerDown(p.position);
    if (p.fingerId == 0 && p.phase != TouchPhase::Began) pointerMove(p.position);
    if (p.fingerId == 0 && (p.phase == TouchPhase::Ended || p.phase == TouchPhase::Canceled)) pointerUp();
  }
  for (auto& t : previous) touches_.push_back({t.fingerId, TouchPhase::Stationary, t.position, {0, 0}});
  std::sort(touches_.begin(), touches_.end(), [](const Touch& a, const Touch& b) { return a.fingerId < b.fingerId; });
  pendingTouches_.clear();

  // Compared with last frame's `held_`, so it must precede the update. A down and up in one frame
  // still reads as pressed, though `held_` ends false.
  pressed_ = pendingDown_ && !held_;
  if (pendingDown_) held_ = true;
  position_ = pendingPosition_;
  if (pendingUp_) held_ = false;
  pendingDown_ = pendingUp_ = false;
}

}  // namespace fc::host

namespace fc {

using host::Host;

std::size_t TouchCount() { return Host::current().service<host::InputState>().touches().size(); }
Touch GetTouch(std::size_t i) {
  const auto& t = Host::current().service<host::InputState>().touches();
  // An index past the end gives a default Touch.
  return i < t.size() ? t[i] : Touch{};
}
bool PointerHeld() { return Host::current().service<host::InputState>().pointerHeld(); }
bool PointerPressed() { return Host::current().service<host::InputState>().pointerPressed(); }
Vec2 PointerPosition() { return Host::current().service<host::InputState>().pointerPosition(); }
bool KeyHeld(Key k) { return Host::current().service<host::InputState>().keyHeld(k); }
bool KeyPressed(Key k) { return Host::current().service<host::InputState>().keyPressed(k); }
bool KeyReleased(Key k) { return Host::current().service<host::InputState>().keyReleased(k); }

}  // namespace fc
