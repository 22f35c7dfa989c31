// The finger feed: a window's finger events, which come as fast as the hand moves, become the
// touches of each frame. A finger that goes down and up between two frames still has its
// Began frame and its Ended frame, so a quick tap is seen as a tap; moves within one frame
// merge into the last position.
// Limits: events for a finger that is not down (a move or up without a down) are dropped.
// Depends on the host's input state.
#include "host/input/finger_feed.h"

#include "host/input/input_state.h"

namespace fc::host {

void FingerFeed::down(int finger, glm::vec2 at) {
  if (down(finger)) return;
  held_[finger] = true;
  waiting_[finger].push_back({TouchPhase::Began, at});
}

void FingerFeed::move(int finger, glm::vec2 at) {
  if (down(finger)) waiting_[finger].push_back({TouchPhase::Moved, at});
}

void FingerFeed::up(int finger, glm::vec2 at) {
  if (!down(finger)) return;
  held_[finger] = false;
  waiting_[finger].push_back({TouchPhase::Ended, at});
}

bool FingerFeed::down(int finger) const {
  auto it = held_.find(finger);
  return it != held_.end() && it->second;
}

int FingerFeed::freeFinger(int from) const {
  int finger = from;
  while (down(finger) || waiting_.contains(finger)) ++finger;
  return finger;
}

void FingerFeed::feed(InputState& input) {
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    auto& events = it->second;
    Event event = events.front();
    events.pop_front();
    // A finger's first frame is where it went down; its moves begin in the next.
    while (event.phase == TouchPhase::Moved && !events.empty() && events.front().phase == TouchPhase::Moved) {
      event.at = events.front().at;
      events.pop_front();
    }
    input.touch(it->first, event.phase, event.at);
    it = events.empty() ? waiting_.erase(it) : std::next(it);
  }
}

}  // namespace fc::host
