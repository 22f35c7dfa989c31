#pragma once
// Finger events as a window reports them, any number between two frames, made into what the
// input state takes: at most one touch per finger per frame (see finger_feed.cpp).
#include <deque>
#include <map>

#include <glm/vec2.hpp>

#include "platform/input.h"

namespace fc::host {

class InputState;

class FingerFeed {
 public:
  void down(int finger, glm::vec2 at);
  void move(int finger, glm::vec2 at);
  void up(int finger, glm::vec2 at);
  // Feeds one touch per finger: its oldest waiting event, with the moves after it merged into
  // the last; the rest wait for the next frame.
  void feed(InputState& input);
  bool down(int finger) const;         // held as of the events given so far
  int freeFinger(int from = 0) const;  // the smallest finger number from `from` not held

 private:
  struct Event {
    TouchPhase phase;
    glm::vec2 at;
  };
  std::map<int, std::deque<Event>> waiting_;
  std::map<int, bool> held_;
};

}  // namespace fc::host
