#pragma once
// The page's touch screen, mouse and keys as the host's input (see page_input.cpp). Hand it to
// the input state as an input source once the canvas is on the page.
#include <map>
#include <optional>
#include <string>

#include <glm/vec2.hpp>

#include "host/input/finger_feed.h"
#include "host/input/input_source.h"
#include "host/input/mouse_fingers.h"
#include "platform/input.h"

namespace fc::host {

class PageInput : public InputSource {
 public:
  // `canvas` is the canvas's selector ("#canvas"); the screen is `width` x `height` pixels.
  PageInput(std::string canvas, int width, int height);
  ~PageInput() override;
  PageInput(const PageInput&) = delete;
  PageInput& operator=(const PageInput&) = delete;

  void poll(InputState& input) override;

  // The events, as the callbacks hand them over (client pixels of the page).
  void touch(int phase, long identifier, glm::vec2 client);
  void mouse(int phase, int button, bool shift, glm::vec2 client);
  void wheel(double deltaY, glm::vec2 client);
  void key(bool down, Key key) { keys_.push_back({down, key}); }

 private:
  struct KeyEvent {
    bool down;
    Key key;
  };
  void listen(PageInput* self);
  std::optional<glm::vec2> onScreen(glm::vec2 client) const;
  glm::vec2 clamped(glm::vec2 client) const;

  std::string canvas_;
  int width_, height_;
  FingerFeed fingers_;
  MouseFingers mouse_;
  int mouseButton_ = -1;             // the button that began the mouse's gesture; -1: none
  std::map<long, int> touchFingers_;  // the browser's touch identifier to finger
  std::vector<KeyEvent> keys_;
};

}  // namespace fc::host
